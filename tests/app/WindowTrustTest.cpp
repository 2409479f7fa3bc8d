// The window and the database's own kind, the run's facts beside the status
// message, and an undo from the history viewer: through the real window on
// generated databases.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ModalAnswerer.h"
#include "WindowSuite.h"
#include "app/HistoryViewer.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "refdb/ReferenceDatabase.h"
#include "session/RunHistory.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Every user table's row count.
std::vector<std::string> counts(const std::string& path) {
    test::Probe probe(path);
    std::vector<std::string> lines;
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                      "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    return lines;
}

// Opens the context menu and picks its history entry; in the viewer, selects
// the row and clicks "Desfazer esta execução" (or closes it when the button
// is off). Says whether the button was on. The questions after the viewer
// closes get the answers given, from an answerer made only then: one made
// before would take the viewer for a question.
bool undoFromTheHistory(QWidget& window, int row, std::unique_ptr<ModalAnswerer>& answerer,
                        const QStringList& answers = {}) {
    bool enabled = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QStringLiteral("Histórico de execuções"))) {
                    menu->setActiveAction(action);
                    // Outside this timer's call: the viewer's own loop runs
                    // inside the key's handling, and this timer must see it.
                    QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                    return;
                }
        }
        auto* viewer = qobject_cast<HistoryViewer*>(QApplication::activeModalWidget());
        if (viewer == nullptr || !viewer->isVisible()) return;
        look.stop();
        viewer->grd_Execucoes->selectRow(row);
        enabled = viewer->btn_Desfazer->isEnabled();
        answerer = std::make_unique<ModalAnswerer>();
        for (const QString& answer : answers) answerer->answer(answer);
        if (enabled)
            viewer->btn_Desfazer->click();
        else
            viewer->reject();
    });
    look.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&window, &event);
    return enabled;
}

}  // namespace

class WindowTrustTest : public test::WindowSuite {
    Q_OBJECT

private:
    std::string zorvanTemplate_;
    std::string pdvTemplate_;
    int copies_ = 0;

    std::string copyOf(const std::string& source) {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(source, path);
        return path;
    }
    QString facts() const { return w_->lbl_Resumo->isVisible() ? w_->lbl_Resumo->text() : QString(); }

private slots:
    void initTestCase() {
        setUpSuite();
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        pdvTemplate_ = dir_->file("pdv-modelo.fdb");
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {3, 300});
        refdb::buildReferenceDatabase(pdvTemplate_, DatabaseKind::Pdv, {3, 300});
    }

    void init() { QVERIFY(openWindow(Focus::Exposed)); }
    void cleanup() { closeWindow(); }

    // PDV chosen, a ZORVAN database typed: after the confirmation, an error
    // box naming the database and its kind, and no statement sent.
    void aClearingOfTheWrongKindSendsNothing() {
        Tfrm_Quelvora& w = *w_;
        w.rg_BancoItem(1)->click();
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        MarkAll(w.catalog(), "S");
        const auto before = counts(path);
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        answerer.answer(QStringLiteral("OK"));
        test::TraceRecorder trace;
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(trace.statements().empty());
        QCOMPARE(answerer.seen.size(), std::size_t{2});
        QCOMPARE(answerer.seen[1].text, QStringLiteral("O banco de dados ") + qs(path) +
                                            QStringLiteral(" é do ZORVAN, não do PDV: nada foi enviado."));
        QVERIFY(counts(path) == before);
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
    }

    // Before the question the facts of the run beside the status message;
    // after it, the run's summary.
    void theRunsFactsBeforeAndAfter() {
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        QVERIFY(facts().isEmpty());
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        QString seenAtTheQuestion;
        QTimer look;
        look.setInterval(10);
        connect(&look, &QTimer::timeout, this, [&] {
            if (QApplication::activeModalWidget() != nullptr && seenAtTheQuestion.isEmpty()) seenAtTheQuestion = facts();
        });
        answerer.answer(QStringLiteral("&Não"));
        look.start();
        w.btn_Remover_Usuario->click();
        look.stop();
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(seenAtTheQuestion.isEmpty(), false);
        QCOMPARE(facts(), QString());  // refused: nothing ran

        w.act_Simular->setChecked(true);
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        seenAtTheQuestion.clear();
        look.start();
        w.btn_Remover_Usuario->click();
        look.stop();
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(seenAtTheQuestion, QStringLiteral("Banco de dados: ") + qs(path) +
                                        QStringLiteral(" (ZORVAN); Operação: remove-user, código 5; Simulação: "
                                                       "nada será gravado"));
        QVERIFY2(facts().startsWith(QStringLiteral("resumo: comandos enviados ")), qPrintable(facts()));
    }

    // A clearing with a backup, undone from the history viewer: the rows
    // come back, the cleared file is kept beside the database, and both runs
    // are in the history.
    void undoFromTheHistoryViewer() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(pdvTemplate_);
        w.rg_BancoItem(1)->click();
        w.edt_Caminho->setText(qs(path));
        MarkAll(w.catalog(), "S");
        w.act_CopiaSeguranca->setChecked(true);
        const auto before = counts(path);
        {
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("&Sim"));
            w.btnIniciar->click();
            QCOMPARE(answerer.unexpected, 0);
        }
        const auto cleared = counts(path);
        QVERIFY(cleared != before);
        const RunHistory history = readRunHistory(state.file("quelvora"));
        QCOMPARE(history.runs.size(), std::size_t{1});
        QVERIFY2(std::filesystem::exists(history.runs[0].backup), history.runs[0].backup.c_str());

        // From the ZORVAN side of the window: the undo brings its kind and path.
        w.rg_BancoItem(0)->click();
        std::unique_ptr<ModalAnswerer> answerer;
        QVERIFY(undoFromTheHistory(w, 0, answerer, {QStringLiteral("&Sim")}));
        QCOMPARE(answerer->unexpected, 0);
        QCOMPARE(answerer->seen.size(), std::size_t{1});
        QVERIFY2(answerer->seen[0].text.startsWith(QStringLiteral("Desfazer a execução 1 (clear, ")),
                 qPrintable(answerer->seen[0].text));
        QCOMPARE(w.edt_Caminho->text(), qs(path));
        QVERIFY(w.rg_BancoItem(1)->isChecked());
        QVERIFY(counts(path) == before);
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_->path()))
            if (std::regex_match(entry.path().filename().string(),
                                 std::regex("copia[0-9]+-antes-de-desfazer-[0-9]{8}-[0-9]{6}\\.fdb"))) {
                ++kept;
                QVERIFY(counts(entry.path().string()) == cleared);
            }
        QCOMPARE(kept, 1);

        // The undo is the newest run; it made no backup, so it cannot be undone.
        QVERIFY(!undoFromTheHistory(w, 0, answerer));
    }
};

QTEST_MAIN(WindowTrustTest)
#include "WindowTrustTest.moc"
