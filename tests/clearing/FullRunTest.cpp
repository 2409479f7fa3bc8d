#include <set>

#include "ClearingFixture.h"
#include "clearing/Recipes.h"
#include "refdb/ReferenceDatabase.h"

namespace quelvora::test {
namespace {

class FullRunTest : public ClearingFixture, public ::testing::WithParamInterface<DatabaseKind> {};

// Every entry marked on a generated database: the recipe order must release
// every reference before the tables are emptied, or a clear would be refused.
TEST_P(FullRunTest, EveryEntryMarkedEmptiesEveryRecipeTableWithoutFailure) {
    const DatabaseKind kind = GetParam();
    refdb::buildReferenceDatabase(path, kind, {1, 500});
    host.path = path;
    host.kind = kind;
    CatalogBuilder(catalog).BuildCatalog(kind);
    MarkAll(catalog, "S");
    Settings settings;
    settings.password = "masterkey";
    session = std::make_unique<Session>(host, settings);

    std::set<std::string> tables, generators;
    for (const clearing::RecipeRow& row : clearing::recipesFor(kind)) {
        if (row.kind != clearing::StepKind::C) continue;
        tables.emplace(row.table);
        if (!row.columnOrGenerator.empty()) generators.emplace(row.columnOrGenerator);
    }
    const bool zorvan = kind == DatabaseKind::Zorvan;
    long long kept = 0;
    {
        Probe before(path);
        for (const std::string& table : tables) EXPECT_GT(before.count(table), 0) << table;
        if (zorvan)
            kept = before.scalar("SELECT COUNT(*) FROM SCA_HISTORICOALTERACAO WHERE HAL_CODIGO_TABELA = 175");
    }
    if (zorvan) {
        ASSERT_GT(kept, 0);
    }

    run();

    EXPECT_EQ(failures(), std::vector<std::string>{});
    Probe probe(path);
    for (const std::string& table : tables) {
        if (table == "SCA_HISTORICOALTERACAO") {
            EXPECT_EQ(
                probe.scalar("SELECT COUNT(*) FROM SCA_HISTORICOALTERACAO WHERE HAL_CODIGO_TABELA <> 175"
                             " OR HAL_CODIGO_TABELA IS NULL"),
                0);
            EXPECT_EQ(probe.count(table), kept);
        } else {
            EXPECT_EQ(probe.count(table), 0) << table;
        }
    }
    // Every generator restarts at 0 but the one of the table that keeps rows,
    // which restarts at its largest kept key.
    for (const std::string& generator : generators)
        EXPECT_EQ(probe.generatorValue(generator),
                  generator == "GEN_HAL_PK_HISTORICOALTERACAO"
                      ? probe.scalar("SELECT MAX(HAL_PK_HISTORICOALTERACAO) FROM SCA_HISTORICOALTERACAO")
                      : 0)
            << generator;
    // One count line and one separator per clear step, nothing else.
    std::size_t clearSteps = 0;
    for (const clearing::RecipeRow& row : clearing::recipesFor(kind))
        clearSteps += row.kind == clearing::StepKind::C;
    EXPECT_EQ(host.log.size(), 2 * clearSteps);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullRunTest, ::testing::Values(DatabaseKind::Zorvan, DatabaseKind::Pdv),
                         [](const auto& info) {
                             return std::string(info.param == DatabaseKind::Pdv ? "Pdv" : "Zorvan");
                         });

}  // namespace
}  // namespace quelvora::test
