#include "app/uQuelvora.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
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
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <exception>

#include "app/Accessibility.h"
#include "app/CatalogModel.h"
#include "app/Dialogs.h"
#include "app/HistoryViewer.h"
#include "app/MarkPictures.h"
#include "db/DbError.h"

namespace quelvora {

namespace {

using W = Tfrm_Quelvora;

const QSize kClientDesign(design::kClientDesign.width, design::kClientDesign.height);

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

// The member that holds each menu item's action, by MenuItem; the care
// entries are in act_Manutencao.
QAction* W::*const kActionMembers[] = {&W::act_Interromper,    &W::act_Simular,
                                       &W::act_CopiaSeguranca, nullptr,
                                       &W::act_AbrirRegistros, &W::act_Historico};

}  // namespace

Tfrm_Quelvora::Tfrm_Quelvora(const Settings& settings, QWidget* parent,
                             std::span<const operations::Operation> operations)
    : QWidget(parent),
      settings_(settings),
      operations_(operations),
      // As Firebird's own tools: ISC_USER, ISC_PASSWORD and ISC_ROLE before the settings.
      session_(*this, settings_, resolveCredentials(settings_, {}, credentialEnvironment())),
      model_(*this, *this, settings_, operations_, session_, CDS_TABELAS),
      layout_(this, kClientDesign) {
    installWindowAccessibility();
    imgExcluir = transparentPicture(excluirBitmap());
    imgNaoExcluir = transparentPicture(naoExcluirBitmap());

    setWindowTitle(qs(model_.caption()));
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
    for (const design::ControlRow& row : design::kControls)
        if (auto* button = qobject_cast<QAbstractButton*>(widget(row.control)))
            connect(button, &QAbstractButton::clicked, this,
                    [this, control = row.control](bool checked) { controlClicked(control, checked); });
}

void Tfrm_Quelvora::createActions() {
    for (const MenuEntry& entry : model_.contextMenu()) {
        // A key the window's key handler takes (Esc, during a run only) is
        // shown in the menu only.
        auto* action = new QAction(
            qs(entry.text) + (entry.key != nullptr ? QLatin1Char('\t') + qs(entry.key) : QString()), this);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        if (entry.altKey != 0) {
            action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(entry.altKey)));
            // Added to the window so that its key works with the menu closed.
            addAction(action);
        }
        if (entry.checkable)
            connect(action, &QAction::toggled, this,
                    [this, item = entry.item](bool on) { model_.check(item, on); });
        else
            connect(action, &QAction::triggered, this,
                    [this, item = entry.item, row = entry.careRow] { model_.choose(item, row); });
        menuActions_.push_back(action);
        if (entry.item == MenuItem::Manutencao)
            act_Manutencao.emplace_back(action, &operations_[entry.careRow]);
        else
            this->*kActionMembers[static_cast<int>(entry.item)] = action;
    }
}

void Tfrm_Quelvora::menuChanged() {
    const std::vector<MenuEntry> entries = model_.contextMenu();
    for (std::size_t i = 0; i < menuActions_.size(); ++i) {
        menuActions_[i]->setEnabled(entries[i].enabled);
        if (entries[i].checkable) menuActions_[i]->setChecked(entries[i].checked);
    }
}

void Tfrm_Quelvora::contextMenuEvent(QContextMenuEvent* event) {
    // Whether an interruption was asked for changes without a word to the window.
    menuChanged();
    QMenu menu(this);
    const std::vector<MenuEntry> entries = model_.contextMenu();
    for (std::size_t i = 0; i < menuActions_.size(); ++i) {
        if (entries[i].separatorBefore) menu.addSeparator();
        menu.addAction(menuActions_[i]);
    }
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

void Tfrm_Quelvora::operate(const operations::Operation& operation, std::optional<std::int32_t> code) {
    handle([&] {
        model_.run(operation, *this, code);
    });
}

void Tfrm_Quelvora::runEnded(const operations::Operation&, const operations::RunOutcome& outcome) {
    // A stop ends quietly: its one log entry is the run control's.
    if (outcome.showsError())
        errorBox(this, qs(errorBoxText(outcome.error)));
}

void Tfrm_Quelvora::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
        // Told once the window is on the screen, never silently dropped.
        if (model_.reportSettingsProblems())
            QTimer::singleShot(0, this, [this] { model_.showSettingsProblems(); });
    }
}

void Tfrm_Quelvora::FormShow() {
    handle([this] {
        model_.start();
        edt_Caminho->setFocus();
    });
}

void Tfrm_Quelvora::rg_BancoClick() {
    handle(
        [this] { model_.chooseKind(rg_BancoItemIndex() == 0 ? DatabaseKind::Zorvan : DatabaseKind::Pdv); });
}

void Tfrm_Quelvora::dbg_TabelasDblClick() {
    handle([this] { model_.clicked(Control::dbg_Tabelas); });
}

void Tfrm_Quelvora::controlClicked(Control control, bool checked) {
    if (control == Control::btnFechar) return btnFecharClick();
    if (operations::findControl(operations_, control) != nullptr) return operate(control);
    handle([&] { model_.clicked(control, checked); });
}

void Tfrm_Quelvora::FormKeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Space) return;
    const auto key = event->key() == Qt::Key_Escape ? WindowModel::Key::Escape : WindowModel::Key::Space;
    handle([&] { model_.keyPressed(key, event->modifiers() != Qt::NoModifier, isTextEntry(focusWidget())); });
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

void Tfrm_Quelvora::btnFecharClick() {
    handle([this] { close(); });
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

}  // namespace quelvora
