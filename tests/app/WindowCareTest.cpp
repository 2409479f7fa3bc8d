// The window's database-care entries of the context menu, through the real
// window on generated databases: each runs in the operation frame without a
// question and writes its figures to the log.
#include <QAction>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <filesystem>

#include "ModalAnswerer.h"
#include "WindowSuite.h"
#include "app/uQuelvora.h"
#include "refdb/ReferenceDatabase.h"
#include "support/DatabaseHeader.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

// Converts with QString::fromStdString, so the bytes are read as UTF-8; the paths and texts
// compared below rely on that.
QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Each slot gets a freshly exposed window from init and loses it in cleanup, so marks and log
// never carry over between slots.
class WindowCareTest : public test::WindowSuite {
    Q_OBJECT

private:
    // Built once in initTestCase. Tests work only on copies, so no slot can change what the next
    // one starts from.
    std::string zorvanTemplate_;
    // Pre-incremented before use, so the first copy is copia1.fdb and no two copies in one run
    // share a name.
    int copies_ = 0;

    // std::filesystem::copy_file throws when the target already exists; the counter is what keeps
    // every target name new.
    std::string copyOfZorvan() {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(zorvanTemplate_, path);
        return path;
    }

    // The care entry with exactly this text; it runs as a click on it does.
    QAction* careEntry(const QString& text) {
        // Matches on the visible text rather than on the row's command, so a renamed entry makes
        // the lookup return null and the QVERIFY after it fail.
        for (const auto& [action, row] : w_->act_Manutencao)
            if (action->text() == text) return action;
        return nullptr;
    }

private slots:
    void initTestCase() {
        setUpSuite();
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        // Built once for the whole suite with the given DatabaseKind and parameters; every slot
        // copies this file.
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {7, 600});
    }

    void init() { QVERIFY(openWindow(Focus::Exposed)); }
    void cleanup() { closeWindow(); }

    void sweepEntry() {
        const std::string path = copyOfZorvan();
        // The rolled-back update leaves the oldest transaction behind the next one, which gives
        // the sweep something to advance.
        test::leaveRolledBackTransaction(path, "UPDATE SCA_SENHA SET SEN_CODIGO = SEN_CODIGO");
        const std::optional<test::GstatHeader> before = test::gstatHeader(path);
        if (!before) QSKIP("gstat (fbstat) is not installed");
        w_->edt_Caminho->setText(qs(path));
        QAction* entry = careEntry(QStringLiteral("Limpar versões antigas (sweep)"));
        QVERIFY(entry != nullptr);

        ModalAnswerer answerer;
        entry->trigger();
        QCOMPARE(answerer.unexpected, 0);
        const std::optional<test::GstatHeader> after = test::gstatHeader(path);
        QVERIFY(after);
        // After the sweep the oldest transaction must have caught up with the next-transaction
        // number read before it.
        QVERIFY(after->oldestTransaction >= before->nextTransaction);
        const QStringList lines = logLines();
        // Exactly three entries: the header figures before, the completion line, and the header
        // figures after.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Antes da limpeza - transações: mais antiga (OIT) %1, ")
                                         .arg(before->oldestTransaction)),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Limpeza de versões antigas (sweep) concluída em ")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("Depois da limpeza - transações: mais antiga (OIT) %1, ")
                                         .arg(after->oldestTransaction)),
                 qPrintable(lines[2]));
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
        // The care entry closes its connection and re-enables Iniciar when it ends.
        QVERIFY(!w_->session().DB_GERAL.connected());
        QVERIFY(w_->btnIniciar->isEnabled());
    }

    // The window counts the marked entries: after start-up the two ZORVAN
    // groups are unmarked, SCA_SENHA among them, until it is marked.
    void statisticsEntry() {
        const std::string path = copyOfZorvan();
        w_->edt_Caminho->setText(qs(path));
        QAction* entry = careEntry(QStringLiteral("Estatísticas do banco de dados"));
        QVERIFY(entry != nullptr);
        // Precondition for the first trigger: SCA_SENHA starts unmarked, so its row count must not
        // appear.
        QCOMPARE(markOf("SCA_SENHA"), std::string("N"));

        ModalAnswerer answerer;
        entry->trigger();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY2(log().contains(QStringLiteral("Conexões ao banco de dados: 1 (contando esta)")),
                 qPrintable(log()));
        QVERIFY2(log().contains(QStringLiteral("\nPáginas: ")), qPrintable(log()));
        QVERIFY2(!log().contains(QStringLiteral("SCA_SENHA")), qPrintable(log()));

        QVERIFY(w_->catalog().locate("SCA_SENHA"));
        // locate makes SCA_SENHA the catalog's current entry, and setCurrentMark marks that entry,
        // so the second trigger includes it.
        w_->catalog().setCurrentMark("S");
        entry->trigger();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY2(logLines().contains(QStringLiteral("SCA_SENHA (Usuários e Permissões): 6 linhas")),
                 qPrintable(log()));
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
        // The progress bar is hidden again once the entry has finished.
        QVERIFY(!w_->pgb_Progresso->isVisible());
    }
};

QTEST_MAIN(WindowCareTest)
#include "WindowCareTest.moc"
