// The sweep through its operation row on a reference database whose oldest
// transaction was left behind on purpose, with gstat -h as the witness.
#include <gtest/gtest.h>

#include "CareRunFixture.h"
#include "support/DatabaseHeader.h"
#include "support/FrameTexts.h"

namespace quelvora::test {
namespace {

class SweepTest : public CareRunTest {
protected:
    // A reference database whose oldest interesting transaction lags: one
    // rolled back without its undo, and a few committed ones after it.
    GstatHeader lagging(const std::string& name) {
        host.path = copyOfZorvan(name);
        leaveRolledBackTransaction(host.path, "UPDATE SCA_SENHA SET SEN_CODIGO = SEN_CODIGO");
        {
            Probe probe(host.path);
            for (int i = 0; i < 3; ++i)
                probe.exec("UPDATE SCA_EMPRESA SET EMP_CODIGO = EMP_CODIGO WHERE 1 = 0");
        }
        const std::optional<GstatHeader> header = gstatHeader(host.path);
        if (!header) return {};
        EXPECT_LT(header->oldestTransaction + 3, header->nextTransaction);
        return *header;
    }
};

TEST_F(SweepTest, MovesTheOldestTransactionPastEveryOneBeforeTheRun) {
    const GstatHeader before = lagging("VARRER.FDB");
    if (before.nextTransaction == 0) GTEST_SKIP() << "gstat (fbstat) is not installed";
    CatalogTable catalog;
    runCommand("sweep", catalog);

    const std::optional<GstatHeader> after = gstatHeader(host.path);
    ASSERT_TRUE(after);
    EXPECT_GE(after->oldestTransaction, before.nextTransaction);
    EXPECT_EQ(results.number("transação mais antiga antes"), before.oldestTransaction);
    EXPECT_EQ(results.number("transação mais antiga depois"), after->oldestTransaction);
    EXPECT_EQ(results.number("transação ativa mais antiga depois"), after->oldestActive);
    EXPECT_EQ(results.number("snapshot mais antigo depois"), after->oldestSnapshot);
    EXPECT_EQ(results.number("próxima transação depois"), after->nextTransaction);
    EXPECT_GE(results.number("milissegundos"), 0);

    ASSERT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.log[0].rfind("Antes da limpeza - transações: mais antiga (OIT) " +
                                    std::to_string(before.oldestTransaction) + ", ativa mais antiga (OAT) ",
                                0),
              0u)
        << host.log[0];
    EXPECT_EQ(host.log[1].rfind("Limpeza de versões antigas (sweep) concluída em ", 0), 0u) << host.log[1];
    EXPECT_EQ(host.log[2], "Depois da limpeza - transações: mais antiga (OIT) " +
                               std::to_string(after->oldestTransaction) + ", ativa mais antiga (OAT) " +
                               std::to_string(after->oldestActive) + ", snapshot mais antigo (OST) " +
                               std::to_string(after->oldestSnapshot) + ", próxima " +
                               std::to_string(after->nextTransaction));
    ASSERT_FALSE(host.statusTexts.empty());
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(),
                        "Limpando versões antigas do banco de dados (sweep)..."),
              host.statusTexts.end());
    EXPECT_EQ(host.statusTexts.back(), frame_texts::kEndOfRun);
    EXPECT_EQ(results.failures, 0);
}

// A sweep cannot be undone: a dry run reads the figures and leaves the
// database as it was.
TEST_F(SweepTest, DryRunOnlyReadsTheFigures) {
    const GstatHeader before = lagging("ENSAIO.FDB");
    if (before.nextTransaction == 0) GTEST_SKIP() << "gstat (fbstat) is not installed";
    dryRun = true;
    CatalogTable catalog;
    runCommand("sweep", catalog);

    const std::optional<GstatHeader> after = gstatHeader(host.path);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->oldestTransaction, before.oldestTransaction);
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[1],
              "Ensaio: a limpeza de versões antigas (sweep) não foi executada; ela não pode ser desfeita.");
    EXPECT_EQ(results.values.count("transação mais antiga depois"), 0u);
}

// A database that is not there: the frame's connection failure, no sweep.
TEST_F(SweepTest, MissingDatabaseEndsAtTheConnection) {
    host.path = dir.file("NADA.FDB");
    CatalogTable catalog;
    runCommand("sweep", catalog);
    ASSERT_EQ(host.log.size(), 1u);
    // The care operations' own text: the path, what to look at, nothing changed.
    EXPECT_EQ(host.log[0].rfind("Não foi possível abrir o banco de dados " + host.path +
                                    ". Verifique se o caminho está correto. Nada foi alterado.\r\n",
                                0),
              0u)
        << host.log[0];
    EXPECT_TRUE(results.values.empty());
}

}  // namespace
}  // namespace quelvora::test
