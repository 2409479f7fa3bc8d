/*
 * Tests ClearTable on one table of a scratch database created by the fixture's statements. A
 * successful clear counts the rows, deletes them, restarts the generator at 0, commits the
 * session's open transaction and logs "NAME ( count )" followed by a separator. The status text is
 * the current catalog row's description, " - ", the table, and "(Generator: ...)" when a generator
 * is given. Each call runs inside inFrame, and Probe opens its own connection to see what was
 * committed. The failure tests show what each failure still logs and whether it commits.
 */
#include "ClearingFixture.h"
#include "clearing/ClearTable.h"

namespace quelvora::test {
namespace {

using clearing::ClearTable;

class ClearTableTest : public ClearingFixture {
protected:
    void SetUp() override {
        prepare(
            DatabaseKind::Zorvan,
            {"CREATE TABLE T_ITEM (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(10))",
             "CREATE SEQUENCE GEN_T_ITEM", "ALTER SEQUENCE GEN_T_ITEM RESTART WITH 41",
             "INSERT INTO T_ITEM VALUES (1, 'a')", "INSERT INTO T_ITEM VALUES (2, 'b')",
             "INSERT INTO T_ITEM VALUES (3, 'c')",
             "CREATE TABLE T_FLAG (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
             "INSERT INTO T_FLAG VALUES (1, 0)", "CREATE TABLE T_PARENT (ID INTEGER NOT NULL PRIMARY KEY)",
             "CREATE SEQUENCE GEN_T_PARENT", "ALTER SEQUENCE GEN_T_PARENT RESTART WITH 9",
             "CREATE TABLE T_CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER REFERENCES T_PARENT(ID))",
             "INSERT INTO T_PARENT VALUES (1)", "INSERT INTO T_CHILD VALUES (1, 1)"});
        // ClearTable takes the status description from the current catalog row, so this lookup
        // makes it "Pré Venda".
        IsTableMarked(catalog, "SCA_PREVENDA");  // its row becomes current: "Pré Venda"
    }
    // A release statement left pending in the run's transaction.
    void pendingRelease() { session->RunCommandNoCommit("UPDATE T_FLAG SET V = 1"); }
    // A separate connection sees V = 1 only after the session commits the pending update.
    long long committedFlag() { return Probe(path).scalar("SELECT V FROM T_FLAG"); }
};

TEST_F(ClearTableTest, CountsDeletesRestartsCommitsAndLogs) {
    inFrame([&] {
        pendingRelease();
        ClearTable(*session, catalog, "T_ITEM", "GEN_T_ITEM", "");
        Probe probe(path);
        EXPECT_EQ(probe.count("T_ITEM"), 0);
        // The generator restarts at 0, not at the 41 it was created with.
        EXPECT_EQ(probe.generatorValue("GEN_T_ITEM"), 0);
        EXPECT_EQ(probe.scalar("SELECT V FROM T_FLAG"), 1) << "the clear commits the pending release";
        // A second clear of the same table, and an empty table still restarts its generator.
        probe.exec("ALTER SEQUENCE GEN_T_ITEM RESTART WITH 5");
        ClearTable(*session, catalog, "T_ITEM", "GEN_T_ITEM", "");
        EXPECT_EQ(probe.generatorValue("GEN_T_ITEM"), 0);
    });
    // Each clear logs its count line and then a separator.
    EXPECT_EQ(host.log, (std::vector<std::string>{"T_ITEM ( 3 )", kSeparator, "T_ITEM ( 0 )", kSeparator}));
    const std::string status = "Pré Venda - T_ITEM (Generator: GEN_T_ITEM)";
    EXPECT_EQ(std::count(host.statusTexts.begin(), host.statusTexts.end(), status), 2);
}

TEST_F(ClearTableTest, MissingTableLogsAndCommitsNothing) {
    inFrame([&] {
        pendingRelease();
        ClearTable(*session, catalog, "T_NONE", "GEN_T_ITEM", "");
        EXPECT_EQ(committedFlag(), 0);
    });
    EXPECT_EQ(host.log, (std::vector<std::string>{"Tabela T_NONE Inexistente", kSeparator}));
    // For a missing table the generator is never touched and keeps its 41.
    EXPECT_EQ(Probe(path).generatorValue("GEN_T_ITEM"), 41);
}

TEST_F(ClearTableTest, MissingOrBlankGeneratorStillClearsAndCommits) {
    inFrame([&] {
        pendingRelease();
        ClearTable(*session, catalog, "T_ITEM", "GEN_NONE", "");
        EXPECT_EQ(committedFlag(), 1);
        // A generator made only of spaces and tabs counts as none. It is not looked up, and the
        // status text gets no "(Generator: ...)".
        ClearTable(*session, catalog, "T_CHILD", " \t ", "  ");
    });
    EXPECT_EQ(host.log, (std::vector<std::string>{"T_ITEM ( 3 )", "Generator GEN_NONE inexistente",
                                                  kSeparator, "T_CHILD ( 1 )", kSeparator}));
    // A blank generator adds nothing to the status text and is never looked up.
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), "Pré Venda - T_CHILD"),
              host.statusTexts.end());
}

TEST_F(ClearTableTest, RefusedDeleteLogsTableAndErrorAndLeavesTheTransactionOpen) {
    inFrame([&] {
        pendingRelease();
        // T_CHILD row 1 references T_PARENT row 1, so the delete is refused. The log entry is the
        // table name, CRLF and the error text.
        ClearTable(*session, catalog, "T_PARENT", "GEN_T_PARENT", "");
        EXPECT_EQ(committedFlag(), 0) << "a failed clear commits nothing";
        ClearTable(*session, catalog, "T_ITEM", "", "");
        EXPECT_EQ(committedFlag(), 1) << "the next successful clear commits the pending release";
    });
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_TRUE(host.log[0].starts_with("T_PARENT\r\n")) << host.log[0];
    EXPECT_GT(host.log[0].size(), std::string("T_PARENT\r\n").size());
    EXPECT_EQ(host.log[1], kSeparator);
    EXPECT_EQ(host.log[2], "T_ITEM ( 3 )");
    Probe probe(path);
    EXPECT_EQ(probe.count("T_PARENT"), 1);
    // The refused clear also left the generator at its 9.
    EXPECT_EQ(probe.generatorValue("GEN_T_PARENT"), 9);
}

TEST_F(ClearTableTest, NoCurrentCatalogRowShowsAnEmptyDescription) {
    // With no rows there is no current row, so the description is empty and the status text starts
    // with " - ".
    catalog.clear();
    inFrame([&] { ClearTable(*session, catalog, "T_ITEM", "", ""); });
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), " - T_ITEM"),
              host.statusTexts.end());
}

}  // namespace
}  // namespace quelvora::test
