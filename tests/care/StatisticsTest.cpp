// The statistics through their operation row: the header's figures against
// gstat -h for the same file, the row counts against the database itself,
// and a catalog entry the database lacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "CareRunFixture.h"
#include "catalog/Catalog.h"
#include "support/DatabaseHeader.h"

namespace quelvora::test {
namespace {

using StatisticsTest = CareRunTest;

// Marks every catalog entry and runs the statistics on a fresh copy of the reference database,
// then checks each reported figure against gstat and direct counts.
TEST_F(StatisticsTest, FiguresMatchGstatAndCountsMatchTheDatabase) {
    host.path = copyOfZorvan("ESTATISTICAS.FDB");
    CatalogTable catalog;
    CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
    MarkAll(catalog, "S");
    runCommand("stats", catalog);

    // gstat reads the header after the run, so equality means the run reported the figures the
    // file still holds. Without gstat the test skips only after the run has happened.
    const std::optional<GstatHeader> header = gstatHeader(host.path);
    if (!header) GTEST_SKIP() << "gstat (fbstat) is not installed";
    EXPECT_EQ(results.number("tamanho da página"), header->pageSize);
    EXPECT_EQ(std::get<std::string>(results.values.at("ODS")), header->ods);
    EXPECT_EQ(results.number("transação mais antiga"), header->oldestTransaction);
    EXPECT_EQ(results.number("transação ativa mais antiga"), header->oldestActive);
    EXPECT_EQ(results.number("snapshot mais antigo"), header->oldestSnapshot);
    EXPECT_EQ(results.number("próxima transação"), header->nextTransaction);
    const auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(host.path));
    EXPECT_EQ(results.number("tamanho do arquivo"), fileSize);
    // The page count covers the whole file: pages times page size equals the byte size read from
    // disk.
    EXPECT_EQ(results.number("páginas") * header->pageSize, fileSize);
    // The single connection is the run's own, which the log line below marks as counted;
    // runCommand has already checked it is closed.
    EXPECT_EQ(results.number("conexões"), 1);

    // The reference data keeps each generator at its table's row count.
    Probe probe(host.path);
    for (const CatalogRecord& record : catalog.records())
        EXPECT_EQ(results.number("linhas " + record.TABELA_NOME), probe.count(record.TABELA_NOME))
            << record.TABELA_NOME;
    // Every marked table exists in the reference database, so no missing-table result is reported.
    EXPECT_EQ(results.values.count("tabelas ausentes"), 0u);
    EXPECT_EQ(results.failures, 0);

    // Rebuilt from gstat's values in the run's wording, this line must appear whole among the log
    // entries.
    const std::string transactions =
        "Transações: mais antiga (OIT) " + std::to_string(header->oldestTransaction) +
        ", ativa mais antiga (OAT) " + std::to_string(header->oldestActive) +
        ", snapshot mais antigo (OST) " + std::to_string(header->oldestSnapshot) + ", próxima " +
        std::to_string(header->nextTransaction);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), transactions), host.log.end());
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "Conexões ao banco de dados: 1 (contando esta)"),
              host.log.end());
    // The catalog's description follows the table name in parentheses.
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "SCA_SENHA (Usuários e Permissões): 6 linhas"),
              host.log.end());
    EXPECT_EQ(host.statusTexts.back(), "Fim de Processamento...");
}

// Only the marked entries are counted; one the database lacks is told and
// the count goes on with the next.
TEST_F(StatisticsTest, MissingTableIsToldAndTheCountGoesOn) {
    // Builds a small PDV database with only two tables, so PDV_ESTABELECIMENTORESUMIDO, which the
    // PDV catalog lists, is absent.
    host.path = dir.file("PEQUENO.FDB");
    host.kind = DatabaseKind::Pdv;
    createDatabase(host.path,
                   {"CREATE TABLE PDV_EMPRESA (ID INTEGER)", "INSERT INTO PDV_EMPRESA VALUES (1)",
                    "INSERT INTO PDV_EMPRESA VALUES (2)", "CREATE TABLE PDV_CLIENTERESUMIDO (ID INTEGER)",
                    "INSERT INTO PDV_CLIENTERESUMIDO VALUES (1)"});
    CatalogTable catalog;
    CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Pdv);
    MarkAll(catalog, "N");
    // locate makes the found entry current, which setCurrentMark then marks; the ASSERT stops if a
    // name is not in the catalog.
    for (const char* name : {"PDV_EMPRESA", "PDV_ESTABELECIMENTORESUMIDO", "PDV_CLIENTERESUMIDO"}) {
        ASSERT_TRUE(catalog.locate(name));
        catalog.setCurrentMark("S");
    }
    runCommand("stats", catalog);

    ASSERT_GE(host.log.size(), 3u);
    // The counts are the last three log entries in this order, so the third table is still counted
    // after the missing one. One row is written "1 linha", more take "linhas".
    const std::vector<std::string> counts(host.log.end() - 3, host.log.end());
    EXPECT_EQ(counts,
              (std::vector<std::string>{
                  "PDV_EMPRESA (Empresa): 2 linhas",
                  "PDV_ESTABELECIMENTORESUMIDO (Estabelecimentos): a tabela não existe no banco de dados",
                  "PDV_CLIENTERESUMIDO (Clientes): 1 linha",
              }));
    EXPECT_EQ(std::get<std::string>(results.values.at("tabelas ausentes")), "PDV_ESTABELECIMENTORESUMIDO");
    EXPECT_EQ(results.number("linhas PDV_CLIENTERESUMIDO"), 1);
    // A missing table is told as a result and a log line, not as a failure entry.
    EXPECT_EQ(results.failures, 0);
}

}  // namespace
}  // namespace quelvora::test
