// What the window does around a run, through the real window on generated
// databases: the backup before it, the care step after it, and the context
// menu's compaction and restore with Qt's file dialog in Portuguese.
#include <QAction>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeatureSuite.h"
#include "ModalAnswerer.h"
#include "app/Dialogs.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "db/Services.h"
#include "operations/Operations.h"
#include "session/Session.h"
#include "support/ProbeRow.h"
#include "support/TraceRecorder.h"

using namespace quelvora;
using quelvora::test::kEndOfRun;
using quelvora::test::MenuPicker;
using quelvora::test::ModalAnswerer;
using quelvora::test::openContextMenu;
using quelvora::test::qs;
using quelvora::test::snapshot;

namespace {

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
    rows.push_back(test::probeCareRow("sweep", probeRun, "Sonda de manutenção"));
    return rows;
}

}  // namespace

class WindowBackupTest : public test::FeatureSuite {
    Q_OBJECT

private:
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
    void initTestCase() { setUpFeatureSuite(); }

    void init() { QVERIFY(openWindow(Focus::Active)); }
    void cleanup() { closeWindow(); }

    // A window whose settings ask for a backup before every run into folder.
    void openWithBackup(const std::string& folder) {
        Settings settings = loadSettings();
        settings.backupBeforeRun = true;
        settings.backupFolder = folder;
        QVERIFY(openWindow(Focus::Exposed, settings));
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
};

QTEST_MAIN(WindowBackupTest)
#include "WindowBackupTest.moc"
