// The reference databases admit the orders in which the clearing recipes and
// the removal scripts send their statements, refuse the wrong ones, and know
// every table and column those statements name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "clearing/ClearTable.h"
#include "clearing/Recipes.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/SampleData.h"
#include "refdb/Schema.h"
#include "removals/Scripts.h"
#include "support/TestDatabase.h"

namespace quelvora::refdb {
namespace {

// The statements of a clearing run with every recipe taken, in order: the
// release statements as sent, and each clear step as its delete and its
// generator restart. (The pruning and the requisition scan delete only
// duplicates; the clearing tests run them for real.)
std::vector<std::string> clearingOrder(DatabaseKind kind) {
    std::vector<std::string> out;
    for (const clearing::RecipeRow& row : clearing::recipesFor(kind)) {
        switch (row.kind) {
            case clearing::StepKind::C:
                out.push_back(clearing::deleteAllStatement(row.table, row.end));
                if (!row.columnOrGenerator.empty())
                    out.push_back(clearing::restartGeneratorStatement(row.columnOrGenerator));
                break;
            case clearing::StepKind::N:
            case clearing::StepKind::S:
                break;
            default:
                out.push_back(clearing::releaseStatement(row));
        }
    }
    return out;
}

std::vector<std::string> establishmentRemoval(std::int32_t code) {
    std::vector<std::string> out = ReleaseEstablishmentStatements(code);
    for (std::string& s : DeleteEstablishmentStatements(code)) out.push_back(std::move(s));
    return out;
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
    for (const TableDef& table : schemaFor(kind).tables) counts[table.name] = probe.count(table.name);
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

// Each operation's statements, run one by one and committed in the order the
// operation sends them, go through on a copy of the reference database (whose
// foreign keys refuse a wrong order) and leave what the operation must leave.
// The exact texts and commits are pinned by the golden recordings.
TEST_F(ReferenceDatabaseTest, EveryOperationRunsInItsOwnOrder) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> statements;
        std::function<void(test::Probe&)> check;
    };
    std::vector<std::string> establishments = establishmentRemoval(2);
    for (std::string& s : establishmentRemoval(1)) establishments.push_back(std::move(s));
    const Case cases[] = {
        {"whole ZORVAN clearing", "zorvan.fdb", clearingOrder(DatabaseKind::Zorvan),
         [](test::Probe& probe) {
             EXPECT_EQ(probe.count("SCA_ITEM"), 0);
             EXPECT_EQ(
                 probe.count("SCA_HISTORICOALTERACAO"),
                 probe.scalar("SELECT COUNT(*) FROM SCA_HISTORICOALTERACAO WHERE HAL_CODIGO_TABELA = 175"));
         }},
        {"whole PDV clearing", "pdv.fdb", clearingOrder(DatabaseKind::Pdv),
         [](test::Probe& probe) {
             for (const TableDef& table : pdvSchema().tables)
                 EXPECT_EQ(probe.count(table.name), 0) << table.name;
         }},
        {"establishment 2, then establishment 1", "zorvan.fdb", establishments,
         [](test::Probe& probe) {
             EXPECT_EQ(probe.count("SCA_EMPRESA"), kEstablishments - 2);
             EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEM WHERE ITE_PK_ITEM = 1"), 0);
             EXPECT_GT(probe.count("SCA_ITEM"), 0);
         }},
        {"location '99'", "zorvan.fdb", Local99Statements("'99'"),
         [](test::Probe& probe) {
             EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'"),
                       0);
             EXPECT_EQ(probe.count("SCA_SAIDA"), 0);
         }},
        {"user 5", "zorvan.fdb", UserStatements(5, 1),
         [](test::Probe& probe) {
             EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
             EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5"), 0);
         }},
    };
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_.file("copy" + std::to_string(++copy) + "-" + c.file);
        std::filesystem::copy_file(folder_->file(c.file), path);
        test::Probe probe(path);
        const auto failures = runAll(probe, c.statements);
        EXPECT_TRUE(failures.empty()) << joined(failures);
        c.check(probe);
    }
}

// Every statement the clearing runs and the removals can send is prepared on
// the reference schema of its kind: an unknown table or column fails here, so
// the schema and the scripts cannot drift apart.
TEST_F(ReferenceDatabaseTest, SchemaKnowsEveryStatementTheOperationsSend) {
    struct Kind {
        DatabaseKind kind;
        const char* file;
        std::vector<std::string> statements;
    };
    std::vector<std::string> zorvan = clearing::allStatementTexts(DatabaseKind::Zorvan);
    for (auto list : {establishmentRemoval(7), Local99Statements("'99'"), UserStatements(2147483647, 1)})
        zorvan.insert(zorvan.end(), list.begin(), list.end());
    zorvan.push_back("SELECT EMP_CODIGO FROM SCA_EMPRESA WHERE EMP_CODIGO = 7");
    zorvan.push_back("SELECT LAR_CODIGO FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'");
    zorvan.push_back("SELECT SEN_CODIGO FROM SCA_SENHA WHERE SEN_NOME = 'GENERICO'");
    for (const Kind& k : {Kind{DatabaseKind::Zorvan, "zorvan.fdb", zorvan},
                          Kind{DatabaseKind::Pdv, "pdv.fdb", clearing::allStatementTexts(DatabaseKind::Pdv)}}) {
        test::Probe probe(folder_->file(k.file));
        db::Statement statement(probe.database(), probe.transaction());
        std::vector<std::string> unknown;
        for (const std::string& sql : k.statements) {
            try {
                statement.setSql(sql);
                statement.prepare();
            } catch (const db::DbError& error) {
                unknown.push_back(sql + "\n    " + error.what());
            }
        }
        EXPECT_GT(k.statements.size(), 100u);
        EXPECT_TRUE(unknown.empty()) << k.file << ":\n" << joined(unknown);
        probe.transaction().rollback();
    }
}

}  // namespace
}  // namespace quelvora::refdb
