// The window's additions beside the fixed flows, through the real window on
// generated databases: the progress bar, interruption by Esc and by the
// context menu, the dry run, the run record and the backup before a run.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "ModalAnswerer.h"
#include "WindowSuite.h"
#include "app/Dialogs.h"
#include "app/HistoryViewer.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "db/Services.h"
#include "db/Statement.h"
#include "refdb/ReferenceDatabase.h"
#include "session/Session.h"
#include "support/WindowScenario.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

const QString kEndOfRun = QStringLiteral("Fim de Processamento...");
const QString kExecuting = QStringLiteral("Executando Comando : ");

// Picks the entry whose text starts with the given words from the context
// menu the next time one is open, as a user's click would (nothing when the
// entry is disabled: the menu is closed instead). Records whether the entry
// was enabled.
class MenuPicker : public QObject {
public:
    explicit MenuPicker(QString entry) : entry_(std::move(entry)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    int menusSeen = 0;
    bool entryEnabled = false;
    QStringList entries;

private:
    void tick() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        ++menusSeen;
        QAction* chosen = nullptr;
        entries.clear();
        for (QAction* a : menu->actions()) {
            entries << a->text();
            if (a->text().startsWith(entry_)) chosen = a;
        }
        entryEnabled = chosen != nullptr && chosen->isEnabled();
        if (!entryEnabled) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    QString entry_;
    QTimer timer_;
};

// Every user table's row count and every user generator's value.
std::map<std::string, long long> snapshot(const std::string& path) {
    test::Probe probe(path);
    std::map<std::string, long long> values;
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
        values["table " + table] = probe.count(table);
    for (const std::string& generator : probe.column("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        values["generator " + generator] = probe.generatorValue(generator);
    return values;
}

void openContextMenu(QWidget& window) {
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &event);
}

// A care step that only says it ran, inside a frame of its own.
void probeRun(Session& session, const operations::Request&) {
    session.runInFrame(ConnectFailureText::Removals,
                       [&] { session.AddLog(LogKind::Information, "sonda executada"); });
}

// The operations of the window's buttons and a care step named sweep.
std::vector<operations::Operation> tableWithProbe() {
    std::vector<operations::Operation> rows;
    for (const operations::Operation& row : operations::table())
        if (row.control) rows.push_back(row);
    rows.push_back(operations::Operation{
        .command = "sweep",
        .appears = operations::kContextMenuAndCommandLine,
        .control = std::nullopt,
        .kinds = operations::kBothKinds,
        .buttonKinds = operations::kBothKinds,
        .usesMarks = false,
        .input = operations::InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = probeRun,
        .recordParameter = {},
        .menuText = "Sonda de manutenção",
        .afterRun = true,
    });
    return rows;
}

}  // namespace

namespace {

// What the history viewer showed when it was opened from the context menu:
// its caption, headings, rows, the notice, and the record of each row as it
// is selected; then it is closed as a user would.
struct ViewerSeen {
    bool opened = false;
    bool modal = false;
    bool readOnly = false;
    QString title;
    QStringList headings;
    QList<QStringList> rows;
    QString notice;
    QStringList records;  // per row, once selected
};

ViewerSeen openHistoryViewer(QWidget& window) {
    ViewerSeen seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<HistoryViewer*>(QApplication::activeModalWidget());
        if (viewer == nullptr || !viewer->isVisible() || seen.opened) return;
        seen.opened = true;
        seen.modal = viewer->isModal();
        seen.title = viewer->windowTitle();
        seen.readOnly = viewer->mmo_Registro->isReadOnly();
        seen.notice = viewer->lbl_Aviso->isVisible() ? viewer->lbl_Aviso->text() : QString();
        QTableWidget* list = viewer->grd_Execucoes;
        for (int c = 0; c < list->columnCount(); ++c) seen.headings << list->horizontalHeaderItem(c)->text();
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) cells << list->item(r, c)->text();
            seen.rows << cells;
            list->selectRow(r);
            seen.records << viewer->mmo_Registro->toPlainText();
        }
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    look.start();
    MenuPicker picker(QStringLiteral("Histórico de execuções"));
    openContextMenu(window);
    // The menu, the entry and the viewer have all come and gone when the
    // context menu's event returns.
    return seen;
}

}  // namespace

// Takes the file URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class WindowFeaturesTest : public test::WindowSuite {
    Q_OBJECT

private:
    std::string zorvanTemplate_;
    std::string pdvTemplate_;
    int copies_ = 0;

    // A fresh copy of a generated database.
    std::string copyOf(const std::string& source) {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(source, path);
        return path;
    }

    // The context-menu entry of a care command.
    QAction* careAction(const char* command) {
        for (const auto& [action, row] : w_->act_Manutencao)
            if (row->command == command) return action;
        return nullptr;
    }

    // A window of the table with the probe step, after_run naming it, on a
    // copy of the reference ZORVAN database; null when it was never shown.
    std::unique_ptr<Tfrm_Quelvora> windowWithProbeStep() {
        static const std::vector<operations::Operation> rows = tableWithProbe();
        Settings settings = loadSettings();
        settings.afterRun = "sweep";
        auto w = std::make_unique<Tfrm_Quelvora>(settings, nullptr, rows);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        w->edt_Caminho->setText(qs(copyOf(zorvanTemplate_)));
        return w;
    }

private slots:
    void initTestCase() {
        setUpSuite();
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        pdvTemplate_ = dir_->file("pdv-modelo.fdb");
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {3, 600});
        refdb::buildReferenceDatabase(pdvTemplate_, DatabaseKind::Pdv, {3, 300});
    }

    void init() { QVERIFY(openWindow(Focus::Active)); }
    void cleanup() { closeWindow(); }

    // A window whose settings ask for a backup before every run into folder.
    void openWithBackup(const std::string& folder) {
        Settings settings = loadSettings();
        settings.backupBeforeRun = true;
        settings.backupFolder = folder;
        QVERIFY(openWindow(Focus::Exposed, settings));
    }

    void progressBarDuringARemoval_data() {
        QTest::addColumn<int>("statementMilliseconds");
        QTest::newRow("statements slow enough to watch") << 120;
        QTest::newRow("fast statements") << 0;
    }

    // Hidden outside runs; during a removal it counts the statement being
    // sent of those the script sends, at the right of the status message.
    // Steps slower than a tenth of a second are each shown; faster ones are
    // shown at most ten times a second, always the first and the last.
    void progressBarDuringARemoval() {
        QFETCH(int, statementMilliseconds);
        Tfrm_Quelvora& w = *w_;
        QProgressBar* bar = w.pgb_Progresso;
        QVERIFY(bar != nullptr);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->parentWidget(), static_cast<QWidget*>(w.sbr_Msg));
        w.edt_Caminho->setText(qs(copyOf(zorvanTemplate_)));

        QStringList seen;
        bool rightOfMessage = true;
        db::setTraceHook([&](db::TraceKind kind, const std::string&) {
            if (kind != db::TraceKind::Execute) return;
            seen << (bar->isVisible() ? QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum())
                                      : QStringLiteral("hidden"));
            rightOfMessage = rightOfMessage && bar->geometry().left() >= w.sbr_MsgPanel->geometry().right();
            if (statementMilliseconds > 0) QThread::msleep(static_cast<unsigned long>(statementMilliseconds));
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(rightOfMessage);
        QVERIFY(!bar->isVisible());
        QCOMPARE(status(), kEndOfRun);
        QCOMPARE(seen.size(), 7);
        if (statementMilliseconds > 0) {
            QCOMPARE(seen, (QStringList{"1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7"}));
            return;
        }
        QCOMPARE(seen.first(), QStringLiteral("1/7"));
        QCOMPARE(seen.last(), QStringLiteral("7/7"));
        for (qsizetype i = 1; i < seen.size(); ++i) {
            const int shown = seen[i].section(QLatin1Char('/'), 0, 0).toInt();
            QVERIFY2(shown >= seen[i - 1].section(QLatin1Char('/'), 0, 0).toInt() && shown <= i + 1,
                     qPrintable(seen.join(QLatin1Char(' '))));
        }
    }

    void interruption_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Esc, Sim") << false << "&Sim" << true;
        QTest::newRow("Esc, Não") << false << "&Não" << false;
        QTest::newRow("menu, Sim") << true << "&Sim" << true;
    }

    // Esc or the context menu during an establishment removal asks whether to
    // stop; on Sim the run stops after the statement the status bar shows,
    // with the usual closing steps, one log entry and no error box; what was
    // sent before stays committed.
    void interruption() {
        QFETCH(bool, byMenu);
        QFETCH(QString, answer);
        QFETCH(bool, stops);
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));

        std::vector<std::string> executed;
        std::string lastEvent;
        db::setTraceHook([&](db::TraceKind kind, const std::string& sql) {
            if (kind == db::TraceKind::Execute) executed.push_back(sql);
            lastEvent = kind == db::TraceKind::Commit ? "COMMIT" : sql;
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("2"));
        answerer.answer(QStringLiteral("&Sim"));
        answerer.answer(answer);
        std::unique_ptr<MenuPicker> picker;
        QString shownWhenAsked;
        std::size_t executedWhenAsked = 0;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (executedWhenAsked != 0 || executed.size() < 5 || !status().startsWith(kExecuting)) return;
            executedWhenAsked = executed.size();
            shownWhenAsked = status().mid(kExecuting.size());
            if (byMenu) {
                picker = std::make_unique<MenuPicker>(QStringLiteral("Interromper o processamento"));
                openContextMenu(w);
            } else {
                QTest::keyClick(w.focusWidget() != nullptr ? w.focusWidget() : &w, Qt::Key_Escape);
            }
        });
        user.start();
        w.btn_Remover_Estabelecimento_Zorvan->click();
        user.stop();
        db::setTraceHook({});

        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QCOMPARE(answerer.seen.size(), std::size_t{3});  // no error box
        const test::SeenDialog& question = answerer.seen[2];
        QCOMPARE(question.title, QStringLiteral("Confirma"));
        QCOMPARE(question.text, QStringLiteral("Interromper o processamento após o comando atual?"));
        QCOMPARE(question.defaultButton, QStringLiteral("&Não"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QVERIFY(executedWhenAsked >= 5);
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(!w.session().DB_GERAL.connected());
        if (!stops) {
            QVERIFY(!log().contains(QStringLiteral("interrompido")));
            QVERIFY(executed.size() > executedWhenAsked + 10);
            return;
        }
        // The statement the status bar showed when asked is sent and
        // committed; nothing after it.
        QCOMPARE(executed.size(), executedWhenAsked + 1);
        QCOMPARE(qs(executed.back()), shownWhenAsked);
        QCOMPARE(lastEvent, std::string("COMMIT"));
        QCOMPARE(log(), QStringLiteral("Processamento interrompido pelo usuário após o comando:\n") +
                            shownWhenAsked);
        QCOMPARE(test::Probe(path).scalar("SELECT COUNT(*) FROM SCA_EMPRESA WHERE EMP_CODIGO = 2"), 1LL);
    }

    // Outside a run Esc asks nothing, and the menu's entry is disabled.
    void noInterruptionOutsideARun() {
        Tfrm_Quelvora& w = *w_;
        ModalAnswerer answerer;
        QTest::keyClick(w.focusWidget() != nullptr ? w.focusWidget() : &w, Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(answerer.seen.empty());
        MenuPicker picker(QStringLiteral("Interromper o processamento"));
        openContextMenu(w);
        QCOMPARE(picker.menusSeen, 1);
        QVERIFY(!picker.entryEnabled);
        QVERIFY(answerer.seen.empty());
        QVERIFY(log().isEmpty() && status().isEmpty());
    }

    void dryRun_data() {
        QTest::addColumn<bool>("pdv");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("answers");  // button captions; "OK=text" types first
        QTest::newRow("ZORVAN clearing, every entry") << false << "btnIniciar" << QStringList{"&Sim"};
        QTest::newRow("PDV clearing, every entry") << true << "btnIniciar" << QStringList{"&Sim"};
        QTest::newRow("establishment 2")
            << false << "btn_Remover_Estabelecimento_Zorvan" << QStringList{"OK=2", "&Sim"};
        QTest::newRow("location '99'") << false << "btn_Remover_Local_99" << QStringList{"&Sim", "OK"};
        QTest::newRow("user 5") << false << "btn_Remover_Usuario" << QStringList{"OK=5", "&Sim"};
    }

    // With "Simular" checked (by its key), every operation asks as usual,
    // logs as usual and then the rows per table and the total, and leaves
    // every table's rows and every generator as they were; the caption says
    // so while it is checked and is the usual one again once unchecked.
    void dryRun() {
        QFETCH(bool, pdv);
        QFETCH(QString, button);
        QFETCH(QStringList, answers);
        Tfrm_Quelvora& w = *w_;
        if (pdv) w.rg_BancoItem(1)->click();
        const std::string path = copyOf(pdv ? pdvTemplate_ : zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        MarkAll(w.catalog(), "S");
        const auto before = snapshot(path);

        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        QVERIFY(w.act_Simular->isChecked());
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados [Simulação]"));

        ModalAnswerer answerer;
        for (const QString& a : answers) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq < 0)
                answerer.answer(a);
            else
                answerer.answer(a.left(eq), a.mid(eq + 1));
        }
        if (button == "btnIniciar")
            w.btnIniciar->click();
        else if (button == "btn_Remover_Estabelecimento_Zorvan")
            w.btn_Remover_Estabelecimento_Zorvan->click();
        else if (button == "btn_Remover_Local_99")
            w.btn_Remover_Local_99->click();
        else
            w.btn_Remover_Usuario->click();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QCOMPARE(status(), kEndOfRun);

        QCOMPARE(snapshot(path), before);

        // The totals close the log, after the run's own entries.
        const QStringList lines = logLines();
        const qsizetype heading = lines.lastIndexOf(QStringLiteral("Ensaio: linhas por tabela:"));
        QVERIFY2(heading >= 0, qPrintable(log()));
        QCOMPARE(lines[lines.size() - 2],
                 QStringLiteral(
                     "Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas."));
        QCOMPARE(lines.last(),
                 QStringLiteral("Ensaio: não são desfeitos os generators incrementados pelos comandos ou "
                                "por triggers nem o que triggers gravaram em transações autônomas."));
        const QString total = lines[lines.size() - 3];
        QVERIFY2(total.startsWith(QStringLiteral("Ensaio: total de linhas afetadas: ")), qPrintable(total));
        QVERIFY2(total.mid(34).toLongLong() > 0, qPrintable(total));
        long long sum = 0;
        for (qsizetype i = heading + 1; i < lines.size() - 3; ++i) {
            QVERIFY2(lines[i].startsWith(QStringLiteral("  ")), qPrintable(lines[i]));
            sum += lines[i].section(QStringLiteral(": "), -1).toLongLong();
        }
        QCOMPARE(sum, total.mid(34).toLongLong());

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        QVERIFY(!w.act_Simular->isChecked());
        QCOMPARE(w.windowTitle(), QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados"));
    }

    // A dry run that could not connect sent nothing: the log says so, and
    // not that a transaction was undone.
    void dryRunWithoutConnection() {
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(dir_->file("NADA.FDB")));
        w.act_Simular->setChecked(true);
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        const QStringList lines = logLines();
        QCOMPARE(lines.last(),
                 QStringLiteral("Ensaio: sem conexão com o banco de dados; nenhum comando foi enviado."));
        QVERIFY2(!log().contains(QStringLiteral("transação desfeita")), qPrintable(log()));
        QVERIFY2(!log().contains(QStringLiteral("linhas por tabela")), qPrintable(log()));
        w.act_Simular->setChecked(false);
    }

    // Every run, real or dry, appends its record to the month's file in the
    // state folder; the password of the settings never appears in it. The
    // menu entry opens that folder.
    void runRecordInTheStateFolder() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        const QString password = QStringLiteral("Senha-Muito-Secreta-7319");
        Settings settings = loadSettings();
        settings.password = password.toStdString();
        QVERIFY(openWindow(Focus::Exposed, settings));
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        w.act_Simular->setChecked(true);
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());

        const QString folder = QString::fromStdString(state.file("quelvora"));
        const QString file = folder + QStringLiteral("/quelvora-") +
                             QDate::currentDate().toString(QStringLiteral("yyyy-MM")) +
                             QStringLiteral(".log");
        QFile record(file);
        QVERIFY2(record.open(QIODevice::ReadOnly), qPrintable(file));
        const QString text = QString::fromUtf8(record.readAll());
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(text.count(QStringLiteral("=== Quelvora: registro de execução ===\n")), 2);
        QVERIFY(text.contains(QStringLiteral("operação: remove-user\n")));
        QVERIFY(text.contains(QStringLiteral("operação: clear\n")));
        QVERIFY(text.contains(QStringLiteral("banco de dados: ") + qs(path) + QStringLiteral("\n")));
        QVERIFY(text.contains(QStringLiteral(", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n")));
        QVERIFY(text.contains(QStringLiteral("ensaio (nada gravado): não\n")));
        QVERIFY(text.contains(QStringLiteral("ensaio (nada gravado): sim\n")));
        QVERIFY(text.contains(QStringLiteral("\nlog: SCG_LANCAMENTOCONTABILDETALHE ( 2 )\n")));
        QVERIFY(text.contains(QStringLiteral("\ncomando não enviado (reinício de generator no ensaio): ")));
        QVERIFY(!text.contains(password));
        QVERIFY(!text.contains(QStringLiteral("7319")));

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        MenuPicker picker(QStringLiteral("Abrir pasta dos registros"));
        openContextMenu(w);
        QTRY_COMPARE(catcher.urls.size(), 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.front(), QUrl::fromLocalFile(folder));
        w.act_Simular->setChecked(false);
    }

    // Qt's own texts of the file dialog the care entries open, in Portuguese
    // once the program's translations are installed: its columns.
    void fileDialogColumnsInPortuguese() {
        QTranslator* translator = installQtTranslations(*qApp);
        if (translator == nullptr) QSKIP("qt6-translations-l10n is not installed");
        QFileSystemModel model;
        QStringList headings;
        for (int c = 0; c < model.columnCount(); ++c) headings << model.headerData(c, Qt::Horizontal).toString();
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QCOMPARE(headings, (QStringList{"Nome", "Tamanho", "Tipo", "Data de modificação"}));
    }

    // The context menu's history lists the runs of the state folder, newest
    // first, and shows the selected run's whole record, read-only; with no
    // record yet it says so. No file manager is asked for anything.
    void historyFromTheContextMenu() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        QVERIFY(openWindow(Focus::Exposed));
        Tfrm_Quelvora& w = *w_;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

        const ViewerSeen empty = openHistoryViewer(w);
        QVERIFY(empty.opened);
        QVERIFY(empty.rows.isEmpty());
        QCOMPARE(empty.notice, QStringLiteral("Nenhuma execução registrada em ") +
                                   qs(state.file("quelvora")) + QStringLiteral("."));

        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        qint64 userRows = 0;
        {
            // Gone before the viewer opens: it would close any dialog.
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
            answerer.answer(QStringLiteral("&Sim"));
            w.btn_Remover_Usuario->click();
            userRows = w.session().control().summary().rowsAffected;
            w.act_Simular->setChecked(true);
            answerer.answer(QStringLiteral("&Sim"));
            w.btnIniciar->click();
            w.act_Simular->setChecked(false);
            QCOMPARE(answerer.unexpected, 0);
            QVERIFY(answerer.scriptDone());
        }

        const ViewerSeen seen = openHistoryViewer(w);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.urls.isEmpty());
        QVERIFY(seen.opened);
        QVERIFY(seen.modal);
        QVERIFY(seen.readOnly);
        QCOMPARE(seen.title, QStringLiteral("Histórico de execuções"));
        QCOMPARE(seen.headings, (QStringList{"Nº", "Início", "Operação", "Banco de dados", "Resultado",
                                             "Linhas", "Falhas", "Ensaio"}));
        QVERIFY(seen.notice.isEmpty());
        QCOMPARE(seen.rows.size(), 2);
        QCOMPARE(seen.rows[0].mid(2),
                 (QStringList{"Limpeza de tabelas", qs(path), "concluída", seen.rows[0][5], "0", "sim"}));
        QCOMPARE(seen.rows[1].mid(2),
                 (QStringList{"Remoção de usuário", qs(path), "concluída", QString::number(userRows), "0", "não"}));
        QCOMPARE(seen.rows[0][0], QStringLiteral("1"));
        QCOMPARE(seen.rows[1][0], QStringLiteral("2"));
        QCOMPARE(seen.records.size(), 2);
        QVERIFY2(seen.records[0].startsWith(QStringLiteral("=== Quelvora: registro de execução ===\n")),
                 qPrintable(seen.records[0]));
        QVERIFY(seen.records[0].contains(QStringLiteral("\noperação: clear\n")));
        QVERIFY(seen.records[0].contains(QStringLiteral("\nensaio (nada gravado): sim\n")));
        QVERIFY(seen.records[1].contains(QStringLiteral("\nparâmetro CODE: 5\n")));
        QVERIFY(seen.records[1].contains(
            QStringLiteral(", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n")));
        QVERIFY(seen.records[1].endsWith(QStringLiteral("interrompido: não\n")));
    }

    // During a run the history's entry is off (the viewer is modal, and would
    // hold the run); it is on again after.
    void historyOffDuringARun() {
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(copyOf(zorvanTemplate_)));
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        std::unique_ptr<MenuPicker> picker;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (picker || !status().startsWith(kExecuting)) return;
            picker = std::make_unique<MenuPicker>(QStringLiteral("Histórico de execuções"));
            openContextMenu(w);
        });
        user.start();
        db::setTraceHook([&](db::TraceKind, const std::string&) { QThread::msleep(50); });
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        user.stop();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->menusSeen, 1);
        QVERIFY(!picker->entryEnabled);
        QVERIFY(w.act_Historico->isEnabled());
    }

    // With the setting on (the menu entry checked), a clearing run starts
    // with a backup in gbak's format; restored through the services API it
    // gives back every row the run then deleted.
    void backupBeforeAClearingRun() {
        const std::string folder = dir_->file("copias");
        openWithBackup(folder);
        Tfrm_Quelvora& w = *w_;
        QVERIFY(w.act_CopiaSeguranca->isChecked());
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        MarkAll(w_->catalog(), "S");
        const auto before = snapshot(path);

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(status(), kEndOfRun);
        std::vector<std::filesystem::path> copies;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) copies.push_back(entry.path());
        QCOMPARE(copies.size(), std::size_t{1});
        const QString name = qs(copies[0].filename().string());
        const QString stem = qs(std::filesystem::path(path).stem().string());
        QVERIFY2(QRegularExpression(QStringLiteral("^") + stem + QStringLiteral("-\\d{8}-\\d{6}\\.fbk$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QCOMPARE(logLines().first(),
                 QStringLiteral("Cópia de segurança gravada em ") + qs(copies[0].string()));

        const auto after = snapshot(path);
        QVERIFY(after.at("table SCA_SAIDA") == 0 && before.at("table SCA_SAIDA") > 0);
        const std::string restored = dir_->file("restaurado" + std::to_string(copies_) + ".fdb");
        db::ServiceManager("service_mgr", "SYSDBA", "x").restore(copies[0].string(), restored);
        QCOMPARE(snapshot(restored), before);
    }

    // A backup that cannot be written stops the operation before anything is
    // sent: an error box, one log entry, the database as it was.
    void failedBackupSendsNothing() {
        std::ofstream(dir_->file("arquivo-comum")) << "não é uma pasta";
        const std::string folder = dir_->file("arquivo-comum/copias");
        openWithBackup(folder);
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(pdvTemplate_);
        w.rg_BancoItem(1)->click();
        w.edt_Caminho->setText(qs(path));
        MarkAll(w_->catalog(), "S");
        const auto before = snapshot(path);

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        answerer.answer(QStringLiteral("OK"));
        std::vector<std::string> sent;
        {
            test::TraceRecorder recorder;
            w.btnIniciar->click();
            sent = recorder.statements();
        }
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QVERIFY(sent.empty());
        const test::SeenDialog& box = answerer.seen.back();
        QCOMPARE(box.icon, QMessageBox::Critical);
        const QString start = QStringLiteral("Falha na cópia de segurança do banco de dados em ") +
                              qs(folder) + QStringLiteral("/") +
                              qs(std::filesystem::path(path).stem().string()) + QStringLiteral("-");
        QVERIFY2(box.text.startsWith(start), qPrintable(box.text));
        QVERIFY2(box.text.endsWith(
                     QStringLiteral("\nA operação não foi iniciada; nada foi enviado ao banco de dados.")),
                 qPrintable(box.text));
        QCOMPARE(log(), box.text);
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(!w.session().DB_GERAL.connected());
        QCOMPARE(snapshot(path), before);
    }

    // after_run: the care step follows a run that went through, below its
    // entries, never a dry run; the care rows are context-menu entries.
    void careStepAfterARunAndInTheMenu() {
        const std::unique_ptr<Tfrm_Quelvora> window = windowWithProbeStep();
        QVERIFY(window != nullptr);
        Tfrm_Quelvora& w = *window;

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QVERIFY(answerer.scriptDone());
        QStringList log = w.mmo_Log->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(log.count(QStringLiteral("sonda executada")), 1);
        QCOMPARE(log.last(), QStringLiteral("sonda executada"));
        QVERIFY2(log.contains(QStringLiteral("SCG_LANCAMENTOCONTABILDETALHE ( 2 )")), qPrintable(log.join('|')));

        w.act_Simular->setChecked(true);
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QVERIFY(answerer.scriptDone());
        QVERIFY(!w.mmo_Log->toPlainText().contains(QStringLiteral("sonda executada")));
        w.act_Simular->setChecked(false);

        MenuPicker picker(QStringLiteral("Sonda de manutenção"));
        openContextMenu(w);
        QTRY_VERIFY(w.mmo_Log->toPlainText().contains(QStringLiteral("sonda executada")));
        QCOMPARE(answerer.unexpected, 0);
    }

    // The scripted sequence both windows go through: what this window asked
    // and showed is the transcript the Windows window gives too.
    void sameScenarioAsTheWindowsWindow() {
        namespace sc = test::scenario;
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(sc::kPath));
        std::vector<std::string> transcript;
        for (const sc::Step& step : sc::steps()) {
            ModalAnswerer answerer;
            for (const sc::Answer& a : step.answers)
                answerer.answer(qs(a.button), a.typed ? std::optional<QString>(qs(*a.typed)) : std::nullopt);
            switch (step.click) {
                case sc::Click::Pdv:
                    w.rg_BancoItem(1)->click();
                    break;
                case sc::Click::RemoveUser:
                    w.btn_Remover_Usuario->click();
                    break;
                case sc::Click::RemoveLocal99:
                    w.btn_Remover_Local_99->click();
                    break;
                case sc::Click::Clear:
                    w.btnIniciar->click();
                    break;
            }
            QVERIFY(answerer.scriptDone());
            QCOMPARE(answerer.unexpected, 0);
            for (const test::SeenDialog& seen : answerer.seen)
                transcript.push_back("diálogo: " + sc::firstLine(seen.text.toStdString()));
            if (step.click == sc::Click::Pdv) w.edt_Caminho->setText(qs(sc::kPath));
            transcript.push_back("log: " + sc::firstLine(log().toStdString()));
            transcript.push_back("status: " + status().toStdString());
        }
        for (std::size_t i = 0; i < std::max(transcript.size(), sc::expected().size()); ++i) {
            const std::string got = i < transcript.size() ? transcript[i] : "<nada>";
            const std::string want = i < sc::expected().size() ? sc::expected()[i] : "<nada>";
            QVERIFY2(got == want, qPrintable(QStringLiteral("linha %1: %2 (esperado: %3)")
                                                 .arg(i)
                                                 .arg(qs(got), qs(want))));
        }
    }

    // A close asked for during a run waits for its end, and no care step
    // follows the run on a window that is closing.
    void noCareStepOnAClosingWindow() {
        const std::unique_ptr<Tfrm_Quelvora> window = windowWithProbeStep();
        QVERIFY(window != nullptr);
        Tfrm_Quelvora& w = *window;

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        bool asked = false;
        // Once the run shows its first statement, the person closes the window.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &w, [&] {
            if (asked || !w.session().running()) return;
            asked = true;
            w.close();
        });
        closer.start(0);
        w.btnIniciar->click();
        closer.stop();
        QVERIFY(asked);
        QVERIFY(answerer.scriptDone());
        QVERIFY(!w.isVisible());
        const QString log = w.mmo_Log->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("SCG_LANCAMENTOCONTABILDETALHE ( 2 )")), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("sonda executada")));
        QCOMPARE(answerer.unexpected, 0);
    }

    // Compaction from the context menu: one question naming the database,
    // the file replaced, the original kept beside it, the sizes in the log.
    void compactionFromTheMenu() {
        Tfrm_Quelvora& w = *w_;
        std::filesystem::create_directories(dir_->path() / "compactar");
        const std::string path = dir_->file("compactar/ZORVAN.FDB");
        std::filesystem::copy_file(zorvanTemplate_, path);
        w.edt_Caminho->setText(qs(path));
        const auto before = snapshot(path);

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        QAction* action = careAction("compact");
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), QStringLiteral("Compactar o banco de dados..."));
        action->trigger();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.seen.front().text.startsWith(QStringLiteral("Compactar o banco de dados ") + qs(path) +
                                                      QStringLiteral("?")));
        QCOMPARE(status(), kEndOfRun);
        QVERIFY2(logLines().last().startsWith(QStringLiteral("Compactação concluída: ")), qPrintable(log()));
        QCOMPARE(snapshot(path), before);
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path() / "compactar"))
            kept += entry.path().filename().string().starts_with("ZORVAN-antes-da-compactacao-") ? 1 : 0;
        QCOMPARE(kept, 1);
    }

    // Restore from the context menu: the backup chosen in an open dialog,
    // the new database in a save dialog; no question for a new file.
    void restoreFromTheMenu() {
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        const std::string backup = dir_->file("janela.fbk");
        db::ServiceManager("service_mgr", "SYSDBA", "x").backup(path, backup);
        const std::string restored = dir_->file("janela-restaurado.fdb");

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("Abrir"), qs(backup));
        answerer.answer(QStringLiteral("Salvar"), qs(restored));
        careAction("restore")->trigger();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QCOMPARE(answerer.seen.size(), std::size_t{2});
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Restaurar cópia de segurança"));
        QCOMPARE(answerer.seen[1].title, QStringLiteral("Restaurar no banco de dados"));
        QCOMPARE(status(), kEndOfRun);
        QVERIFY2(log().contains(QStringLiteral(" restaurada em ") + qs(restored) + QStringLiteral(" e conferida: ")),
                 qPrintable(log()));
        QCOMPARE(snapshot(restored), snapshot(path));
    }
};

QTEST_MAIN(WindowFeaturesTest)
#include "WindowFeaturesTest.moc"
