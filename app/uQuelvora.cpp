#include "app/uQuelvora.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/Accessibility.h"
#include "app/CatalogModel.h"
#include "app/Dialogs.h"
#include "app/HistoryViewer.h"
#include "app/MarkPictures.h"
#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "db/DbError.h"
#include "session/DryRunReport.h"

namespace quelvora {

namespace {

const QSize kClientDesign(design::kClientDesign.width, design::kClientDesign.height);
using design::kDryRunCaption;
using design::kInterruptionQuestion;
using design::kStatusCaption;
using design::kWindowCaption;

QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

// A widget where Space is typed as text rather than taken as a command.
bool isTextEntry(const QWidget* widget) {
    if (widget == nullptr) return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return false;
}

}  // namespace

Tfrm_Quelvora::Tfrm_Quelvora(const Settings& settings, QWidget* parent,
                             std::span<const operations::Operation> operations)
    : QWidget(parent),
      settings_(settings),
      operations_(operations),
      // As Firebird's own tools: ISC_USER, ISC_PASSWORD and ISC_ROLE before the settings.
      session_(*this, settings_, resolveCredentials(settings_, {}, credentialEnvironment())),
      runs_(session_),
      layout_(this, kClientDesign) {
    installWindowAccessibility();
    imgExcluir = transparentPicture(excluirBitmap());
    imgNaoExcluir = transparentPicture(naoExcluirBitmap());

    setWindowTitle(qs(kWindowCaption));
    // Tahoma where it is installed; otherwise faces of similar width, so the
    // captions fit the design's button sizes.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    createControls();
    connectHandlers();
    createActions();

    // The outer minimum of 800 x 600 is the design client area plus a
    // standard frame; Qt's minimum applies to the client area.
    setMinimumSize(kClientDesign);
    resize(kClientDesign);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    CDS_TABELAS.setObserver([this](CatalogTable::Change change, int row) { catalogChanged(change, row); });
    session_.control().addObserver(this);
    // Key preview: the window sees every key before the focused control. The
    // same application-wide filter also sees the grid's double-clicks.
    qApp->installEventFilter(this);
}

Tfrm_Quelvora::~Tfrm_Quelvora() {
    qApp->removeEventFilter(this);
    CDS_TABELAS.setObserver({});
    // The grid and its model read the catalog and the pictures, which are
    // members and so die before QWidget deletes its children: go first.
    delete dbg_Tabelas;
    delete DS_TABELAS;
    if (busy_) QApplication::restoreOverrideCursor();
}

void Tfrm_Quelvora::connectHandlers() {
    connect(rg_BancoItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) rg_BancoClick();
    });
    connect(btnIniciar, &QPushButton::clicked, this, [this] { btnIniciarClick(); });
    connect(btn_Remover_Estabelecimento_Zorvan, &QPushButton::clicked, this,
            [this] { btn_Remover_Estabelecimento_ZorvanClick(); });
    connect(btn_Remover_Local_99, &QPushButton::clicked, this, [this] { btn_Remover_Local_99Click(); });
    connect(btn_Remover_Usuario, &QPushButton::clicked, this, [this] { btn_Remover_UsuarioClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
    connect(btn_AbrirSelecao, &QPushButton::clicked, this, [this] { btn_AbrirSelecaoClick(); });
    connect(btn_SalvarSelecao, &QPushButton::clicked, this, [this] { btn_SalvarSelecaoClick(); });
    connect(cb_Produtos, &QCheckBox::clicked, this, [this] { cb_ProdutosClick(); });
    connect(cb_Tabelas, &QCheckBox::clicked, this, [this] { cb_TabelasClick(); });
}

void Tfrm_Quelvora::createActions() {
    // The key is shown in the menu only: Esc is taken by the window's key
    // handler, and only while a run goes on.
    act_Interromper = new QAction(qs(design::kMenuInterromper) + QStringLiteral("\tEsc"), this);
    connect(act_Interromper, &QAction::triggered, this, [this] { AskInterruption(); });

    act_Simular = new QAction(qs(design::kMenuSimular), this);
    act_Simular->setCheckable(true);
    act_Simular->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(design::kMenuSimularAltKey)));
    // Added to the window so that its key works with the menu closed.
    addAction(act_Simular);
    connect(act_Simular, &QAction::toggled, this, [this](bool on) { showDryRun(on); });

    act_CopiaSeguranca = new QAction(qs(design::kMenuCopiaSeguranca), this);
    act_CopiaSeguranca->setCheckable(true);
    // For this window only: the program never writes the settings file.
    act_CopiaSeguranca->setChecked(settings_.backupBeforeRun);

    act_AbrirRegistros = new QAction(qs(design::kMenuAbrirRegistros), this);
    connect(act_AbrirRegistros, &QAction::triggered, this, [this] { AbrirPastaRegistros(); });

    act_Historico = new QAction(qs(design::kMenuHistorico), this);
    connect(act_Historico, &QAction::triggered, this, [this] { AbrirHistorico(); });
    createCareActions();
}

void Tfrm_Quelvora::AbrirHistorico() {
    HistoryViewer viewer(stateFolder(), this);
    viewer.exec();
}

void Tfrm_Quelvora::createCareActions() {
    for (const operations::Operation& operation : operations_) {
        if (operation.menuText == nullptr) continue;
        auto* action = new QAction(qs(operation.menuText), this);
        const operations::Operation* row = &operation;
        connect(action, &QAction::triggered, this, [this, row] { operate(*row); });
        act_Manutencao.emplace_back(action, row);
    }
}

void Tfrm_Quelvora::AbrirPastaRegistros() {
    const std::string folder = stateFolder();
    if (folder.empty() || !makePrivateFolder(folder)) {
        showMessage("Não foi possível criar a pasta dos registros" +
                    (folder.empty() ? std::string() : " " + folder) + ".");
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(qs(folder))))
        showMessage("Não foi possível abrir a pasta dos registros: " + folder);
}

void Tfrm_Quelvora::showDryRun(bool on) {
    setWindowTitle(on ? qs(kWindowCaption) + qs(kDryRunCaption) : qs(kWindowCaption));
}

void Tfrm_Quelvora::contextMenuEvent(QContextMenuEvent* event) {
    const bool running = session_.running();
    act_Interromper->setEnabled(running && !session_.control().interruptionRequested());
    QMenu menu(this);
    menu.addAction(act_Interromper);
    menu.addSeparator();
    menu.addAction(act_Simular);
    menu.addAction(act_CopiaSeguranca);
    if (!act_Manutencao.empty()) {
        menu.addSeparator();
        const DatabaseKind kind = databaseKind();
        for (const auto& [action, row] : act_Manutencao) {
            action->setEnabled(!running && row->kinds.has(kind));
            menu.addAction(action);
        }
    }
    menu.addSeparator();
    menu.addAction(act_AbrirRegistros);
    menu.addAction(act_Historico);
    menu.exec(event->globalPos());
    event->accept();
}

void Tfrm_Quelvora::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_.apply();
}

QRadioButton* Tfrm_Quelvora::rg_BancoItem(int index) const {
    return qobject_cast<QRadioButton*>(rg_BancoItems->button(index));
}

int Tfrm_Quelvora::rg_BancoItemIndex() const { return rg_BancoItems->checkedId(); }

// ---------------------------------------------------------------------------
// Catalog and grid

void Tfrm_Quelvora::catalogChanged(CatalogTable::Change change, int row) {
    DS_TABELAS->refresh(change, row);
    // The grid's current row follows the catalog's cursor.
    const int cursor = CDS_TABELAS.recNo();
    if (cursor < 0) return;
    const QModelIndex current = dbg_Tabelas->currentIndex();
    if (current.isValid() && current.row() == cursor) return;
    syncingCursor_ = true;
    dbg_Tabelas->setCurrentIndex(DS_TABELAS->index(cursor, current.isValid() ? current.column() : 0));
    syncingCursor_ = false;
}

void Tfrm_Quelvora::currentRowChanged(int row) {
    if (syncingCursor_ || row < 0 || row == CDS_TABELAS.recNo()) return;
    CDS_TABELAS.setRecNo(row);
}

// ---------------------------------------------------------------------------
// Event handlers

template <typename Body>
void Tfrm_Quelvora::handle(Body&& body) {
    try {
        body();
    } catch (const OperationError& error) {
        errorBox(this, qs(errorBoxText(error.what())));
    } catch (const db::DbError& error) {
        errorBox(this, qs(errorBoxText(error.what())));
    } catch (const std::exception& error) {
        // No operation ends this way: told as any error, and in the exit
        // status, as the command line does.
        unexpectedError_ = true;
        std::fprintf(stderr, "Quelvora: erro inesperado: %s\n", error.what());
        errorBox(this, qs(errorBoxText(error.what())));
    } catch (...) {
        unexpectedError_ = true;
        std::fprintf(stderr, "Quelvora: erro inesperado\n");
        errorBox(this, qs(errorBoxText("Erro inesperado")));
    }
    // A close that arrived while an operation ran; the frame's closing steps
    // (final commit, disconnect) are done by now.
    if (closePending_ && !session_.running()) {
        closePending_ = false;
        close();
    }
}

void Tfrm_Quelvora::operate(FrameControl button) {
    if (const operations::Operation* operation = operations::findControl(operations_, button)) operate(*operation);
}

void Tfrm_Quelvora::operate(const operations::Operation& operation) {
    handle([&] {
        runs_.run(operations::windowRequest(operations_, operation, CDS_TABELAS, settings_, act_Simular->isChecked(),
                                            act_CopiaSeguranca->isChecked()),
                  *this);
    });
}

void Tfrm_Quelvora::runEnded(const operations::Operation&, const operations::RunOutcome& outcome) {
    // A stop ends quietly: its one log entry is the run control's.
    if (outcome.end == operations::RunEnd::Failed || outcome.end == operations::RunEnd::BackupFailed)
        errorBox(this, qs(errorBoxText(outcome.error)));
}

void Tfrm_Quelvora::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
        // What the settings file held that could not be used is told once the
        // window is on the screen, never silently dropped; on stderr too, as
        // the command line tells it.
        for (const SettingsProblem& problem : settings_.problems)
            std::fprintf(stderr, "Quelvora: %s\n", settingsProblemLine(problem).c_str());
        if (!settings_.problems.empty())
            QTimer::singleShot(0, this, [this] { showMessage(settingsProblemsMessage(settings_.problems)); });
    }
}

void Tfrm_Quelvora::FormShow() {
    handle([this] {
        {
            // Selecting the item here must not run rg_BancoClick a second time.
            const QSignalBlocker blocker(rg_BancoItems);
            rg_BancoItem(0)->setChecked(true);
        }
        rg_BancoClick();
        edt_Caminho->setFocus();
    });
}

void Tfrm_Quelvora::rg_BancoClick() {
    handle([this] {
        const bool zorvan = rg_BancoItemIndex() == 0;
        edt_Caminho->setText(qs(zorvan ? settings_.zorvanPath : settings_.pdvPath));
        cb_Produtos->setVisible(zorvan);
        cb_Tabelas->setVisible(zorvan);
        const DatabaseKind kind = zorvan ? DatabaseKind::Zorvan : DatabaseKind::Pdv;
        for (const operations::Operation& operation : operations_)
            if (operation.control) setControlEnabled(*operation.control, operation.buttonKinds.has(kind));
        CatalogBuilder(CDS_TABELAS).BuildCatalog(kind);
        if (zorvan) {
            cb_Produtos->setChecked(false);
            cb_ProdutosClick();
            cb_Tabelas->setChecked(false);
            cb_TabelasClick();
        }
    });
}

void Tfrm_Quelvora::cb_ProdutosClick() {
    handle([this] { ApplyGroupMark(CDS_TABELAS, produtosGroup(), cb_Produtos->isChecked()); });
}

void Tfrm_Quelvora::cb_TabelasClick() {
    handle([this] { ApplyGroupMark(CDS_TABELAS, tabelasGroup(), cb_Tabelas->isChecked()); });
}

void Tfrm_Quelvora::dbg_TabelasDblClick() {
    handle([this] { ToggleCurrentMark(CDS_TABELAS); });
}

void Tfrm_Quelvora::AskInterruption() {
    // Asked from inside the run (its window messages are handled before each
    // statement): the run waits for the answer.
    if (!session_.running() || askingInterruption_ || session_.control().interruptionRequested()) return;
    askingInterruption_ = true;
    const bool stop = confirmBoxDefaultNo(this, qs(kInterruptionQuestion));
    askingInterruption_ = false;
    if (stop) session_.control().requestInterruption();
}

void Tfrm_Quelvora::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (session_.running()) AskInterruption();
        return;
    }
    if (event->key() != Qt::Key_Space) return;
    // A blank typed into a text entry (the path box) is only text: it must
    // not also change which tables get emptied.
    if (isTextEntry(focusWidget())) return;
    dbg_TabelasDblClick();
}

bool Tfrm_Quelvora::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // A key that the focused control ignores is sent on to its parents;
        // take it only at its first delivery, to the focused control of this
        // window (or the window itself when nothing has the focus).
        QWidget* first = focusWidget() != nullptr ? focusWidget() : this;
        if (target == first && target->window() == this) FormKeyDown(static_cast<QKeyEvent*>(event));
        return false;  // the key still reaches the control
    }
    // Qt hands a disabled widget's mouse events to the application's filters
    // all the same: a double-click on the grid that an operation disabled
    // would toggle whatever entry the run made current.
    if (event->type() == QEvent::MouseButtonDblClick && watched == dbg_Tabelas->viewport() &&
        dbg_Tabelas->isEnabled()) {
        dbg_TabelasDblClick();
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm_Quelvora::btnIniciarClick() { operate(FrameControl::btnIniciar); }

void Tfrm_Quelvora::btn_Remover_Estabelecimento_ZorvanClick() {
    operate(FrameControl::btn_Remover_Estabelecimento_Zorvan);
}

void Tfrm_Quelvora::btn_Remover_Local_99Click() { operate(FrameControl::btn_Remover_Local_99); }

// Input box, conversion, confirmation, then the removal.
void Tfrm_Quelvora::btn_Remover_UsuarioClick() { operate(FrameControl::btn_Remover_Usuario); }

void Tfrm_Quelvora::btnFecharClick() {
    handle([this] { close(); });
}

void Tfrm_Quelvora::btn_SalvarSelecaoClick() {
    handle([this] { showMessage(saveSelection(selectionFileLocation(settings_), CDS_TABELAS)); });
}

void Tfrm_Quelvora::btn_AbrirSelecaoClick() {
    handle([this] {
        const std::string message = loadSelection(selectionFileLocation(settings_), CDS_TABELAS);
        if (!message.empty()) showMessage(message);
    });
}

void Tfrm_Quelvora::closeEvent(QCloseEvent* event) {
    if (session_.running()) {
        // Never tear the window down under a running operation: remember the
        // close and carry it out when the operation's handler returns.
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// What the window hears of each run

void Tfrm_Quelvora::runStarted(const RunInfo&) {
    pgb_Progresso->hide();
    // The kind of run is fixed once it starts.
    act_Simular->setEnabled(false);
    act_CopiaSeguranca->setEnabled(false);
    // The viewer is modal: opened from a run's RefreshWindow it would hold
    // the run until it is closed.
    act_Historico->setEnabled(false);
}

void Tfrm_Quelvora::runFinished(const RunSummary& summary) {
    pgb_Progresso->hide();
    act_Simular->setEnabled(true);
    act_CopiaSeguranca->setEnabled(true);
    act_Historico->setEnabled(true);
    // Told where a person starting the program from a terminal sees it; the
    // window's own flows have no place for it.
    if (!runs_.record().written()) std::fprintf(stderr, "Quelvora: %s\n", runs_.record().failure().c_str());
    if (summary.dryRun)
        for (const std::string& line : dryRunTotalsLines(summary)) appendLog(line);
}

// ---------------------------------------------------------------------------
// RefreshWindow and the OperationHost

void Tfrm_Quelvora::RefreshWindow() {
    raise();
    // Only the status text changed since the last statement: painting the
    // status bar at once and letting the message handling paint whatever else
    // changed (new log lines) shows the same as a whole-window repaint, at a
    // fraction of its cost in runs of many small statements.
    sbr_MsgPanel->repaint();
    QCoreApplication::processEvents();
}

void Tfrm_Quelvora::refreshWindow() { RefreshWindow(); }

void Tfrm_Quelvora::processMessages() { QCoreApplication::processEvents(); }

void Tfrm_Quelvora::setStatusText(const std::string& text) {
    setStatusMessage(sbr_MsgPanel, qs(text), qs(kStatusCaption));
}

void Tfrm_Quelvora::clearLog() { mmo_Log->clear(); }

void Tfrm_Quelvora::appendLog(const std::string& text) { mmo_Log->appendPlainText(toDisplayText(qs(text))); }

void Tfrm_Quelvora::setControlEnabled(FrameControl control, bool enabled) {
    QWidget* widget = nullptr;
    switch (control) {
        case FrameControl::btnIniciar:
            widget = btnIniciar;
            break;
        case FrameControl::btnFechar:
            widget = btnFechar;
            break;
        case FrameControl::btn_Remover_Estabelecimento_Zorvan:
            widget = btn_Remover_Estabelecimento_Zorvan;
            break;
        case FrameControl::btn_Remover_Local_99:
            widget = btn_Remover_Local_99;
            break;
        case FrameControl::btn_Remover_Usuario:
            widget = btn_Remover_Usuario;
            break;
        case FrameControl::dbg_Tabelas:
            widget = dbg_Tabelas;
            break;
        case FrameControl::mmo_Log:
            widget = mmo_Log;
            break;
        case FrameControl::rg_Banco:
            widget = rg_Banco;
            break;
        case FrameControl::gbx_Caminho:
            widget = gbx_Caminho;  // takes edt_Caminho with it
            break;
    }
    if (widget != nullptr) widget->setEnabled(enabled);
}

bool Tfrm_Quelvora::controlAvailable(FrameControl control, DatabaseKind kind) {
    return operations::controlAvailable(operations_, control, kind);
}

void Tfrm_Quelvora::setBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string Tfrm_Quelvora::databasePath() { return edt_Caminho->text().toStdString(); }

DatabaseKind Tfrm_Quelvora::databaseKind() {
    return rg_BancoItemIndex() == 0 ? DatabaseKind::Zorvan : DatabaseKind::Pdv;
}

bool Tfrm_Quelvora::confirm(const std::string& text) { return confirmBox(this, qs(text)); }

std::string Tfrm_Quelvora::inputBox(const std::string& caption, const std::string& prompt,
                                    const std::string& defaultAnswer) {
    return quelvora::inputBox(this, qs(caption), qs(prompt), qs(defaultAnswer)).toStdString();
}

void Tfrm_Quelvora::showMessage(const std::string& text) { messageBox(this, qs(text)); }

std::optional<std::string> Tfrm_Quelvora::chooseFile(FileChoice choice, const std::string& caption,
                                                     const std::string& filter, const std::string& start) {
    // Qt's own dialog, not the desktop's: its captions are set here in
    // Portuguese, and tests answer it as they answer the other boxes.
    QFileDialog dialog(this, qs(caption), qs(start), qs(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool open = choice == FileChoice::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Choosing an existing file is answered by the operation itself (a
    // restore over the database asks its own question; over another file it
    // is refused).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::Accept, open ? QStringLiteral("Abrir") : QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void Tfrm_Quelvora::progress(int done, int total) {
    // Shown as the command line shows it: the step that starts, of the total.
    const int maximum = std::max(total, 1);
    const int value = std::clamp(done + 1, 0, maximum);
    // Painting the bar at every step doubles what a run of small statements
    // spends on the window: its value is set when the run shows it first,
    // on the last step, and otherwise at most ten times a second, which is
    // every step of a run slow enough to be watched.
    const bool first = pgb_Progresso->isHidden();
    if (!first && value != maximum && progressShown_.isValid() && progressShown_.elapsed() < 100) return;
    progressShown_.start();
    // QProgressBar repaints itself at once on a new value; with its updates
    // held it only marks itself for painting, and the status panel's repaint
    // in RefreshWindow, which follows before the statement, paints it along.
    pgb_Progresso->setUpdatesEnabled(false);
    pgb_Progresso->setRange(0, maximum);
    pgb_Progresso->setValue(value);
    pgb_Progresso->setUpdatesEnabled(true);
    if (first) pgb_Progresso->show();
}

}  // namespace quelvora
