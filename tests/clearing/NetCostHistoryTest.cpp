/*
 * Tests the pruning of SCA_HISTORICOCUSTOLIQUIDO, called directly through
 * clearing::PruneNetCostHistory and inside recipes started by marking entries. It also tests the
 * duplicate scan that deletes requisition rows. Rows come from HistoryRow values, which insert
 * renders as SQL; schemaWith puts the table's DDL first and any extra statements last. Survivors
 * are read back through Probe, along with status texts and failures. The cases cover one row kept
 * per duplicate group, NULLs in the key, a delete that fails mid-way, and a scan whose query
 * cannot open, which ends the run.
 */
#include <optional>

#include "ClearingFixture.h"
#include "clearing/NetCostHistory.h"
#include "db/DbError.h"

namespace quelvora::test {
namespace {

// The full column set the pruning and the scan rely on. ErrorOpeningTheDuplicateScanEndsTheRun
// builds a narrower table on purpose.
const std::string kHistoryTable =
    "CREATE TABLE SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO INTEGER NOT NULL PRIMARY KEY,"
    " HCL_CODIGO_EMPRESA_MASTER INTEGER, HCL_CODIGO_EMPRESA INTEGER, HCL_CODIGO_ITEMLOCAL INTEGER,"
    " HCL_CODIGO_ITEM_NFENTRADA INTEGER, HCL_CODIGO_ITEMSAIDA INTEGER, HCL_CODIGO_ITEMNOTAFISCALSAIDA "
    "INTEGER,"
    " HCL_CODIGO_PRODUCAOITENS INTEGER, HCL_DT_INCLUSAO TIMESTAMP, HCL_CODIGO_GRADEPRECO INTEGER,"
    " HCL_CODIGO_LOCAL INTEGER, HCL_CODIGO_ITEMORDEMEXPEDICAO INTEGER, HCL_CODIGO_ITEMTRANSFERENCIA INTEGER,"
    " HCL_CODIGO_ITEMDESMEMBRAMENTO INTEGER, HCL_CODIGO_PRODUCAOENVASEITENS INTEGER,"
    " HCL_CODIGO_REQUISICAO INTEGER, HCL_CODIGO_ITEMREQUISICAO INTEGER)";

// One row to insert, where an empty optional becomes SQL NULL. The last two fields default to
// empty, so most rows are written as {pk, itemLocal, date, gradePrice}.
struct HistoryRow {
    int pk;
    std::optional<int> itemLocal;
    std::optional<std::string> date;
    std::optional<int> gradePrice;
    std::optional<int> itemRequisition = {};
    std::optional<int> local = {};
};

// Renders an optional as a literal: a number bare, a string wrapped in single quotes as given, an
// empty one as NULL.
std::string sqlValue(const std::optional<int>& v) { return v ? std::to_string(*v) : "NULL"; }
std::string sqlValue(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "NULL"; }

// Only the six columns HistoryRow holds are named, so every other column of the row is NULL.
std::string insert(const HistoryRow& r) {
    return "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO, HCL_CODIGO_ITEMLOCAL, "
           "HCL_DT_INCLUSAO,"
           " HCL_CODIGO_GRADEPRECO, HCL_CODIGO_ITEMREQUISICAO, HCL_CODIGO_LOCAL) VALUES (" +
           std::to_string(r.pk) + ", " + sqlValue(r.itemLocal) + ", " + sqlValue(r.date) + ", " +
           sqlValue(r.gradePrice) + ", " + sqlValue(r.itemRequisition) + ", " + sqlValue(r.local) + ")";
}

// more goes after the inserts, so extra tables and rows there may reference the history rows
// already inserted.
std::vector<std::string> schemaWith(const std::vector<HistoryRow>& rows, std::vector<std::string> more = {}) {
    std::vector<std::string> statements{kHistoryTable};
    for (const HistoryRow& r : rows) statements.push_back(insert(r));
    statements.insert(statements.end(), more.begin(), more.end());
    return statements;
}

class NetCostHistoryTest : public ClearingFixture {
protected:
    // The primary keys left, in ascending order, as the strings Probe::column returns.
    std::vector<std::string> survivors() {
        return Probe(path).column(
            "SELECT HCL_PK_HISTORICOCUSTOLIQUIDO FROM SCA_HISTORICOCUSTOLIQUIDO ORDER BY "
            "HCL_PK_HISTORICOCUSTOLIQUIDO");
    }
    long long survivorsWhere(const std::string& condition) {
        return Probe(path).scalar("SELECT COUNT(*) FROM SCA_HISTORICOCUSTOLIQUIDO WHERE " + condition);
    }
};

// d1 and d2 are whole-second timestamps on different days. t1 and t2 differ only in the fourth
// fractional digit, which shows the grouping compares the full timestamp.
const std::string d1 = "2019-05-31 00:00:00", d2 = "2019-06-01 08:00:00";
const std::string t1 = "2019-05-31 10:20:30.1234", t2 = "2019-05-31 10:20:30.1235";

// Each group of the whole key keeps exactly one row; nothing outside a
// group is touched, and a NULL in the key leaves the group alone.
struct PruneGroup {
    // key is a WHERE condition that selects exactly one group; remaining is how many of its rows
    // must survive.
    const char* key;
    std::vector<HistoryRow> rows;
    long long remaining;
};

// Three rows of item-location 7 with NULL grade price collapse to 1, so a NULL grade price still
// groups. Single-row groups stay, and grade prices 0 and -1 form separate groups. A NULL
// item-location or date keeps both rows (2). The t1 pair collapses, while the t2 row, 0.0001 s
// later, stays on its own.
const std::vector<PruneGroup> kPruneGroups = {
    {"HCL_CODIGO_ITEMLOCAL = 7 AND HCL_CODIGO_GRADEPRECO IS NULL",
     {{1, 7, d1, {}}, {2, 7, d1, {}}, {3, 7, d1, {}}},
     1},
    {"HCL_CODIGO_ITEMLOCAL = 1 AND HCL_CODIGO_GRADEPRECO = 5", {{4, 1, d1, 5}, {5, 1, d1, 5}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 2 AND HCL_CODIGO_GRADEPRECO = 5", {{6, 2, d1, 5}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 3 AND HCL_CODIGO_GRADEPRECO IS NULL", {{7, 3, d1, {}}, {8, 3, d1, {}}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 3 AND HCL_CODIGO_GRADEPRECO = 4", {{9, 3, d1, 4}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 5 AND HCL_CODIGO_GRADEPRECO = 0", {{10, 5, d2, 0}, {11, 5, d2, 0}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 5 AND HCL_CODIGO_GRADEPRECO = -1", {{12, 5, d2, -1}}, 1},
    {"HCL_CODIGO_ITEMLOCAL = 5 AND HCL_CODIGO_GRADEPRECO = 3 AND HCL_DT_INCLUSAO = '2019-05-31'",
     {{13, 5, d1, 3}},
     1},
    {"HCL_CODIGO_ITEMLOCAL IS NULL", {{14, {}, d1, 5}, {15, {}, d1, 5}}, 2},
    {"HCL_DT_INCLUSAO IS NULL", {{16, 4, {}, 5}, {17, 4, {}, 5}}, 2},
    {"HCL_CODIGO_ITEMLOCAL = 6 AND HCL_DT_INCLUSAO = '2019-05-31 10:20:30.1234'",
     {{18, 6, t1, 8}, {19, 6, t1, 8}},
     1},
    {"HCL_CODIGO_ITEMLOCAL = 6 AND HCL_DT_INCLUSAO = '2019-05-31 10:20:30.1235'", {{20, 6, t2, 8}}, 1},
};

// The pruning is called alone inside inFrame, without run, so no clear step logs anything.
TEST_F(NetCostHistoryTest, PruningLeavesOneRowPerWholeKey) {
    std::vector<HistoryRow> rows;
    for (const PruneGroup& g : kPruneGroups) rows.insert(rows.end(), g.rows.begin(), g.rows.end());
    prepare(DatabaseKind::Zorvan, schemaWith(rows));
    inFrame([&] { clearing::PruneNetCostHistory(*session); });
    for (const PruneGroup& g : kPruneGroups) EXPECT_EQ(survivorsWhere(g.key), g.remaining) << g.key;
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.statusTexts, std::vector<std::string>{"Fim de Processamento..."});
}

// Two rows of item-location 1 and one of item-location 2 share date and grade
// price 5: only the first two are duplicates.
TEST_F(NetCostHistoryTest, RowOfAnotherItemLocationSurvives) {
    // Marking SCA_NOTAFISCALENTRADA starts Z20. Rows 1 and 2 collapse to one, and row 3, which
    // differs only in item-location, stays.
    prepare(DatabaseKind::Zorvan, schemaWith({{1, 1, d1, 5}, {2, 1, d1, 5}, {3, 2, d1, 5}}));
    markOnly({"SCA_NOTAFISCALENTRADA"});
    run();
    const auto left = survivors();
    ASSERT_EQ(left.size(), 2u);
    // Which of rows 1 and 2 survives is left open; only row 3's survival is checked.
    EXPECT_EQ(left.back(), "3");
}

// The pruning's group list as the engine returns it: its GROUP BY carries no
// ORDER BY, so the order is the engine's, asked for here with the same text.
std::vector<std::string> groupListItemLocations(const std::string& path) {
    return Probe(path).column(
        "SELECT HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO FROM SCA_HISTORICOCUSTOLIQUIDO "
        "GROUP BY HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO "
        "HAVING COUNT(HCL_PK_HISTORICOCUSTOLIQUIDO) > 1");
}

TEST_F(NetCostHistoryTest, ErrorInsidePruningEndsTheRunAfterCommittingWhatWasDeleted) {
    // Two groups of duplicates. Both rows of the group the engine lists last
    // are referenced, so its deletion is refused after the other group has
    // been pruned.
    prepare(DatabaseKind::Zorvan,
            schemaWith({{1, 1, d1, 5}, {2, 1, d1, 5}, {3, 2, d1, 5}, {4, 2, d1, 5}},
                       {"CREATE TABLE HOLDER (ID INTEGER NOT NULL PRIMARY KEY,"
                        " HCL INTEGER REFERENCES SCA_HISTORICOCUSTOLIQUIDO(HCL_PK_HISTORICOCUSTOLIQUIDO))",
                        "CREATE TABLE SCA_CHEQUE (ID INTEGER NOT NULL PRIMARY KEY)",
                        "INSERT INTO SCA_CHEQUE VALUES (1)"}));
    // The item-locations of the two groups, 1 and 2, in the engine's own order, so the test holds
    // whichever group the engine lists last.
    const std::vector<std::string> order = groupListItemLocations(path);
    ASSERT_EQ(order.size(), 2u);
    const std::string& pruned = order[0];
    const std::string& held = order[1];
    // HOLDER references both rows of the held group, so any delete from it is refused.
    Probe(path).exec(
        "INSERT INTO HOLDER SELECT HCL_PK_HISTORICOCUSTOLIQUIDO, HCL_PK_HISTORICOCUSTOLIQUIDO FROM "
        "SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_CODIGO_ITEMLOCAL = " +
        held);
    // SCA_NOTAFISCALSAIDA starts Z20 and then Z26. SCA_CHEQUE is marked so its surviving row shows
    // that later recipes do not run either.
    markOnly({"SCA_NOTAFISCALSAIDA", "SCA_CHEQUE"});
    // Unlike a failing release, an error inside the pruning escapes as db::DbError and ends the
    // run.
    EXPECT_THROW(run(), db::DbError);
    EXPECT_TRUE(host.log.empty()) << "Z26 must not have run";
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    EXPECT_TRUE(host.isEnabled(FrameControl::btnIniciar));
    // By then the DB_GERAL connection is closed, yet the first group's delete has been committed,
    // as the next check shows.
    EXPECT_FALSE(session->DB_GERAL.connected());
    EXPECT_EQ(survivorsWhere("HCL_CODIGO_ITEMLOCAL = " + pruned), 1);
    EXPECT_EQ(survivorsWhere("HCL_CODIGO_ITEMLOCAL = " + held), 2);
    EXPECT_EQ(Probe(path).count("SCA_CHEQUE"), 1);
}

TEST_F(NetCostHistoryTest, DuplicateScanDeletesRequisitionRowsOfEachGroupsItemLocationAndDate) {
    const std::string n1 = "2019-05-31", n2 = "2019-06-02";
    // The scan groups rows by item-location and date; rows 5 and 6 show that grade price splits
    // groups too. For each group it deletes every row of that item-location and date that has a
    // requisition.
    prepare(DatabaseKind::Zorvan,
            schemaWith({
                {1, 8, n1, {}, 100},  // duplicate group: item-location 8, 2019-05-31
                {2, 8, n1, {}, 101},
                {3, 8, n1, {}, {}},      // same group, no requisition: stays
                {4, 8, n1, {}, 102, 3},  // another local, not a duplicate, same item-location and date
                {5, 9, n1, 1, 103},      // two rows that differ in grade price: no group
                {6, 9, n1, 2, 104},
                {7, {}, n2, {}, 105},  // a group without item-location: its delete fails
                {8, {}, n2, {}, 106},
                {9, 10, {}, {}, 107},  // a group without date: its delete names 1899-12-30
                {10, 10, {}, {}, 108},
                {11, 11, n2, {}, 109},  // a group after the failing one
                {12, 11, n2, {}, 110},
            }));
    markOnly({"SCA_REQUISICAO"});
    run();

    // Row 4 is not a duplicate yet goes, because the delete filters only on item-location and
    // date. Rows 9 and 10 stay because 1899-12-30 matches no NULL date, and 7 and 8 stay because
    // their delete failed. Rows 11 and 12, after the failure, are deleted.
    EXPECT_EQ(survivors(), (std::vector<std::string>{"3", "5", "6", "7", "8", "9", "10"}));
    const std::string head =
        "Executando Comando : DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_CODIGO_ITEMLOCAL = ";
    const std::string tail = " AND HCL_CODIGO_ITEMREQUISICAO IS NOT NULL";
    // A NULL item-location renders as nothing, leaving "=  AND" in the statement: that is the
    // delete that fails.
    for (const std::string& expected : {head + "8 AND HCL_DT_INCLUSAO = '2019-05-31'" + tail,
                                        head + " AND HCL_DT_INCLUSAO = '2019-06-02'" + tail,
                                        head + "10 AND HCL_DT_INCLUSAO = '1899-12-30'" + tail,
                                        head + "11 AND HCL_DT_INCLUSAO = '2019-06-02'" + tail})
        EXPECT_EQ(std::count(host.statusTexts.begin(), host.statusTexts.end(), expected), 1) << expected;
    const auto failed = failures();
    ASSERT_FALSE(failed.empty());
    EXPECT_TRUE(
        failed[0].starts_with("Falha na execução do Comando:\r\nDELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE "
                              "HCL_CODIGO_ITEMLOCAL =  AND HCL_DT_INCLUSAO = '2019-06-02'"))
        << failed[0];
    // Z54 goes on after the scan: its releases, then its clears.
    EXPECT_EQ(missingTablesLogged().front(), "SCA_GRADEMATPRIMAITEMREQUISICAO");
    // Rows 7 to 10 survive but no requisition item is left, so Z54's releases nulled
    // HCL_CODIGO_ITEMREQUISICAO on the remaining rows.
    EXPECT_EQ(survivorsWhere("HCL_CODIGO_ITEMREQUISICAO IS NOT NULL"), 0);
}

TEST_F(NetCostHistoryTest, DuplicateScanWithoutGroupsGoesOnWithTheRecipe) {
    prepare(DatabaseKind::Zorvan, schemaWith({{1, 8, "2019-05-31", {}, 100}, {2, 9, "2019-05-31", {}, 101}}));
    markOnly({"SCA_REQUISICAO"});
    run();
    // Item-locations 8 and 9 form no group, so the scan deletes nothing and both rows stay.
    EXPECT_EQ(survivors(), (std::vector<std::string>{"1", "2"}));
    ASSERT_GE(host.statusTexts.size(), 2u);
    // With no group, the first status is the recipe's release of HCL_CODIGO_REQUISICAO.
    EXPECT_EQ(host.statusTexts[0],
              "Executando Comando : UPDATE SCA_HISTORICOCUSTOLIQUIDO SET HCL_CODIGO_REQUISICAO = NULL WHERE "
              "HCL_CODIGO_REQUISICAO IS NOT NULL;");
}

TEST_F(NetCostHistoryTest, ErrorOpeningTheDuplicateScanEndsTheRun) {
    // No HCL_CODIGO_PRODUCAOENVASEITENS: the scan's query cannot be opened.
    prepare(
        DatabaseKind::Zorvan,
        {"CREATE TABLE SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO INTEGER NOT NULL PRIMARY KEY)",
         "CREATE TABLE SCA_TRANSFERENCIA (ID INTEGER NOT NULL PRIMARY KEY)",
         "INSERT INTO SCA_TRANSFERENCIA VALUES (1)",
         "CREATE TABLE SCA_REDUCAOZ (ID INTEGER NOT NULL PRIMARY KEY)",
         "INSERT INTO SCA_REDUCAOZ VALUES (1)"});
    // SCA_TRANSFERENCIA's recipe runs before Z54 and is cleared. SCA_REDUCAOZ belongs to Z55,
    // after Z54, and keeps its row.
    markOnly({"SCA_TRANSFERENCIA", "SCA_REQUISICAO", "SCA_REDUCAOZ"});
    // Like an error inside the pruning, a scan query that fails to open escapes as db::DbError and
    // ends the run.
    EXPECT_THROW(run(), db::DbError);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "SCA_TRANSFERENCIA ( 1 )"), host.log.end());
    EXPECT_EQ(host.log.back(), kSeparator) << "nothing of Z54 after the scan, nor of Z55";
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    Probe probe(path);
    EXPECT_EQ(probe.count("SCA_TRANSFERENCIA"), 0);
    EXPECT_EQ(probe.count("SCA_REDUCAOZ"), 1);
}

}  // namespace
}  // namespace quelvora::test
