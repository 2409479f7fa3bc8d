// The reference databases admit the orders in which the clearing recipes and
// the removal scripts send their statements, and refuse the wrong ones.
//
// statements/*.sql hold, one per line and in execution order, the statements
// of the ZORVAN and PDV clearing runs with every recipe taken (a clear step
// is its DELETE followed by its generator restart; the pruning and the
// requisition scan appear as their queries and one delete each), and of the
// establishment, location '99' and user removals ({code}, {user} and
// {generic} are filled in here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "db/DbError.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/SampleData.h"
#include "refdb/Schema.h"
#include "support/TestDatabase.h"

namespace quelvora::refdb {
namespace {

std::vector<std::string> readStatements(const std::string& file,
                                        const std::map<std::string, std::string>& fill = {}) {
    std::ifstream in(std::string(QUELVORA_REFDB_STATEMENTS) + "/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> result;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        for (const auto& [placeholder, value] : fill) {
            for (auto at = line.find(placeholder); at != std::string::npos; at = line.find(placeholder, at))
                line.replace(at, placeholder.size(), value);
        }
        result.push_back(line);
    }
    return result;
}

// Runs each statement on its own, committed, as the runners do, and returns
// the ones the database refused, with its message.
std::vector<std::string> runAll(test::Probe& probe, const std::vector<std::string>& statements) {
    std::vector<std::string> failures;
    for (const std::string& sql : statements) {
        try {
            if (sql.rfind("SELECT", 0) == 0) {
                probe.scalar(sql);
            } else {
                probe.exec(sql);
            }
        } catch (const db::DbError& error) {
            failures.push_back(sql + "\n    " + error.what());
            probe.transaction().rollback();
        }
    }
    return failures;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::map<std::string, long long> rowCounts(const std::string& path, DatabaseKind kind) {
    test::Probe probe(path);
    std::map<std::string, long long> counts;
    for (const TableSpec& table : schemaFor(kind).tables) counts[table.name] = probe.count(table.name);
    return counts;
}

// One small database of each kind, built once and copied for every test that
// changes it.
class ReferenceDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempDir;
        buildReferenceDatabase(folder_->file("zorvan.fdb"), DatabaseKind::Zorvan, {7, 600});
        buildReferenceDatabase(folder_->file("pdv.fdb"), DatabaseKind::Pdv, {7, 200});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    std::string copyOf(const std::string& name) {
        const std::string path = scratch_.file(name);
        std::filesystem::copy_file(folder_->file(name), path);
        return path;
    }

    static test::TempDir* folder_;
    test::TempDir scratch_;
};

test::TempDir* ReferenceDatabaseTest::folder_ = nullptr;

TEST_F(ReferenceDatabaseTest, SameSeedGivesSameDataAndEveryTableHasRows) {
    const std::string again = scratch_.file("again.fdb");
    buildReferenceDatabase(again, DatabaseKind::Zorvan, {7, 600});
    const auto first = rowCounts(folder_->file("zorvan.fdb"), DatabaseKind::Zorvan);
    EXPECT_EQ(first, rowCounts(again, DatabaseKind::Zorvan));
    for (const auto& [table, count] : first) EXPECT_GE(count, 2) << table;

    // Same rows, not just as many: a checksum over references and texts.
    const char* const probes[] = {
        "SELECT SUM(ISA_CODIGO_SAIDA) + SUM(ISA_CODIGO_CENTROCUSTO) FROM SCA_ITEMSAIDA",
        "SELECT SUM(HCL_CODIGO_ITEMLOCAL) + SUM(EXTRACT(DAY FROM HCL_DT_INCLUSAO)) FROM SCA_HISTORICOCUSTOLIQUIDO",
        "SELECT SUM(CLI_CODIGO_USUARIO) FROM SCA_CLIENTE",
    };
    test::Probe a(folder_->file("zorvan.fdb"));
    test::Probe b(again);
    for (const char* sql : probes) EXPECT_EQ(a.scalar(sql), b.scalar(sql)) << sql;
}

TEST_F(ReferenceDatabaseTest, SampleDataHoldsWhatTheTestsRelyOn) {
    test::Probe probe(folder_->file("zorvan.fdb"));
    const std::pair<const char*, long long> cases[] = {
        {"SELECT COUNT(*) FROM SCA_EMPRESA", kEstablishments},
        {"SELECT COUNT(DISTINCT LAR_CODIGO_EMPRESA) FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'", 3},
        {"SELECT SEN_CODIGO FROM SCA_SENHA WHERE SEN_NOME = 'GENERICO'", 1},
        {"SELECT COUNT(*) FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_ITEM = 1", 1},
        {"SELECT IEM_CODIGO_EMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_ITEM = 1", 2},
        {"SELECT COUNT(*) FROM SCA_TRANSFERENCIA WHERE TRA_CODIGO_EMPRESA_ORIG IN (1, 2) AND "
         "TRA_CODIGO_EMPRESA_DEST IN (1, 2) AND TRA_CODIGO_EMPRESA_ORIG <> TRA_CODIGO_EMPRESA_DEST", 1},
        {"SELECT COUNT(*) FROM SCA_CHAVEPRIMARIA WHERE CPR_NOME_TABELA IN ('SCA_ORCAMENTO', 'SCA_ORDEMSERVICO', "
         "'SCA_SAIDA')", 3},
        {"SELECT GEN_ID(GEN_SAI_PK_SAIDA, 0) - COUNT(*) FROM SCA_SAIDA", 0},
    };
    for (const auto& [sql, expected] : cases) EXPECT_EQ(probe.scalar(sql), expected) << sql;

    const char* const present[] = {
        "SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5",
        "SELECT COUNT(*) FROM SCA_NOTAFISCALENTRADA WHERE NFE_CODIGO_SERIE IN "
        "(SELECT SNF_PK_SERIENOTAFISCAL FROM SCA_SERIENOTAFISCAL WHERE SNF_SERIE = 'P')",
        "SELECT COUNT(*) FROM SCA_ORCAMENTO WHERE ORC_ORIGEM_EMISSAO = 'PVE'",
        "SELECT COUNT(*) FROM SCA_PREVENDA WHERE PVE_ORIGEM_PEDIDO = 'P'",
        "SELECT COUNT(*) FROM SCA_HISTORICOALTERACAO WHERE HAL_CODIGO_TABELA = 175",
        "SELECT COUNT(*) FROM (SELECT HCL_CODIGO_ITEMLOCAL FROM SCA_HISTORICOCUSTOLIQUIDO GROUP BY "
        "HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_CODIGO_ITEMREQUISICAO IS NOT NULL",
    };
    for (const char* sql : present) EXPECT_GT(probe.scalar(sql), 0) << sql;
}

TEST_F(ReferenceDatabaseTest, ForeignKeysRefuseDeletesInTheWrongOrder) {
    test::Probe probe(copyOf("zorvan.fdb"));
    const char* const refused[] = {
        "DELETE FROM SCA_SAIDA",
        "DELETE FROM SCA_NOTAFISCALSAIDA",
        "DELETE FROM SCA_EMPRESA WHERE EMP_CODIGO = 2",
        "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5",
        "DELETE FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'",
    };
    for (const char* sql : refused) {
        EXPECT_THROW(probe.exec(sql), db::DbError) << sql;
        probe.transaction().rollback();
    }
    test::Probe pdv(copyOf("pdv.fdb"));
    EXPECT_THROW(pdv.exec("DELETE FROM PDV_VENDA"), db::DbError);
}

TEST_F(ReferenceDatabaseTest, WholeZorvanClearingRunsInRecipeOrder) {
    const std::string path = copyOf("zorvan.fdb");
    test::Probe probe(path);
    const auto failures = runAll(probe, readStatements("zorvan_clearing.sql"));
    EXPECT_TRUE(failures.empty()) << joined(failures);
    EXPECT_EQ(probe.count("SCA_ITEM"), 0);
    EXPECT_EQ(probe.count("SCA_HISTORICOALTERACAO"),
              probe.scalar("SELECT COUNT(*) FROM SCA_HISTORICOALTERACAO WHERE HAL_CODIGO_TABELA = 175"));
}

TEST_F(ReferenceDatabaseTest, WholePdvClearingRunsInRecipeOrder) {
    test::Probe probe(copyOf("pdv.fdb"));
    const auto failures = runAll(probe, readStatements("pdv_clearing.sql"));
    EXPECT_TRUE(failures.empty()) << joined(failures);
    for (const TableSpec& table : pdvSchema().tables) EXPECT_EQ(probe.count(table.name), 0) << table.name;
}

TEST_F(ReferenceDatabaseTest, EstablishmentRemovalRunsInScriptOrder) {
    test::Probe probe(copyOf("zorvan.fdb"));
    for (const char* code : {"2", "1"}) {
        const auto failures = runAll(probe, readStatements("establishment_removal.sql", {{"{code}", code}}));
        EXPECT_TRUE(failures.empty()) << "establishment " << code << ":\n" << joined(failures);
    }
    EXPECT_EQ(probe.count("SCA_EMPRESA"), kEstablishments - 2);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEM WHERE ITE_PK_ITEM = 1"), 0);
    EXPECT_GT(probe.count("SCA_ITEM"), 0);
}

TEST_F(ReferenceDatabaseTest, Local99RemovalRunsInScriptOrder) {
    test::Probe probe(copyOf("zorvan.fdb"));
    const auto failures = runAll(probe, readStatements("local99_removal.sql"));
    EXPECT_TRUE(failures.empty()) << joined(failures);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'"), 0);
    EXPECT_EQ(probe.count("SCA_SAIDA"), 0);
}

TEST_F(ReferenceDatabaseTest, UserRemovalRunsInScriptOrder) {
    test::Probe probe(copyOf("zorvan.fdb"));
    const auto failures = runAll(probe, readStatements("user_removal.sql", {{"{user}", "5"}, {"{generic}", "1"}}));
    EXPECT_TRUE(failures.empty()) << joined(failures);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5"), 0);
}

}  // namespace
}  // namespace quelvora::refdb
