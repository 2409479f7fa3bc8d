/*
 * Tests the data-access layer against a real database file made fresh for each test. The layer's
 * pure helpers are checked directly: the transaction parameter block, the rewriting of named
 * parameters and string quoting. The fixture opens `database` with `tr` as its default
 * transaction, and every statement runs through that pair. Row 1 is read with the layer's
 * `Statement`, and results are checked through `Probe` on a separate connection after
 * `tr.commit()`. The remaining cases cover on-demand transactions, NULL reads, fetching, errors,
 * lock conflicts, commit on close, reconnection and tracing.
 */
#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"

using namespace quelvora;
using quelvora::test::Probe;
using quelvora::test::TempDir;

namespace {

// Row 2 is NULL in every column but ID, for the NULL reads. Row 3 holds a non-ASCII name, for the
// character set conversion.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("db.fdb");
        test::createDatabase(path, {
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER, WHEN_AT TIMESTAMP)",
            "INSERT INTO T VALUES (1, 'um', 10, '2019-05-31 10:20:30')",
            "INSERT INTO T VALUES (2, NULL, NULL, NULL)",
            "INSERT INTO T VALUES (3, 'três', 30, '2020-01-02 00:00:00')",
        });
        database.setDatabaseName(path);
        database.setPassword("x");
        database.setDefaultTransaction(&tr);
        database.open();
    }

    TempDir dir;
    std::string path;
    db::Database database;
    // Declared after `database`, so it is built after it and destroyed before it, because members
    // are destroyed in reverse order.
    db::Transaction tr{database};
};

// Default options must give exactly these five items in this order. `LockConflictFailsAtOnce`
// depends on the `rec_version` and `nowait` items.
TEST(Tpb, HoldsWriteReadCommittedRecVersionNowait) {
    const std::string tpb = db::buildTpb({});
    const std::string expected{static_cast<char>(isc_tpb_version3), static_cast<char>(isc_tpb_write),
                               static_cast<char>(isc_tpb_read_committed), static_cast<char>(isc_tpb_rec_version),
                               static_cast<char>(isc_tpb_nowait)};
    EXPECT_EQ(tpb, expected);
}

// Each name is uppercased and kept in order of appearance, duplicates included, so each `?` has
// its own slot: `:Lista1_A` and `:lista1_a` both become `LISTA1_A`. The `':X'` inside quotes stays
// as it is.
TEST(NamedParams, RewrittenOutsideQuotesOnly) {
    std::vector<std::string> names;
    EXPECT_EQ(db::rewriteNamedParams("SELECT ':X' FROM T WHERE A = :Lista1_A AND B = :B AND C = :lista1_a", names),
              "SELECT ':X' FROM T WHERE A = ? AND B = ? AND C = ?");
    EXPECT_EQ(names, (std::vector<std::string>{"LISTA1_A", "B", "LISTA1_A"}));
}

TEST(QuotedStr, DoublesInnerQuotes) {
    EXPECT_EQ(db::quotedStr("99"), "'99'");
    EXPECT_EQ(db::quotedStr("O'BRIEN"), "'O''BRIEN'");
    EXPECT_EQ(db::quotedStr(""), "''");
}

// No transaction exists until a statement needs one. `commit` ends it, and the next `open` starts
// a new one that sees the committed 11.
TEST_F(DbTest, StatementStartsTransactionOnDemandAndCommitEndsIt) {
    EXPECT_FALSE(tr.inTransaction());
    db::Statement q(database, tr);
    q.setSql("UPDATE T SET QTY = 11 WHERE ID = 1");
    q.execSql();
    EXPECT_TRUE(tr.inTransaction());
    tr.commit();
    EXPECT_FALSE(tr.inTransaction());
    q.setSql("SELECT QTY FROM T WHERE ID = 1");
    q.open();
    EXPECT_TRUE(tr.inTransaction());
    EXPECT_EQ(q.fieldAsInteger("QTY"), 11);
}

TEST_F(DbTest, ReadsFieldsByNameWithNulls) {
    db::Statement q(database, tr);
    // `COUNT(*) OVER ()` repeats the total row count, 3, on every row. It is then read as
    // "nr_registros", so field lookup ignores case.
    q.setSql("SELECT ID, NAME, QTY, WHEN_AT, COUNT(*) OVER () AS NR_REGISTROS FROM T ORDER BY ID");
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldAsInteger("nr_registros"), 3);
    EXPECT_EQ(q.fieldAsString("NAME"), "um");
    EXPECT_EQ(q.fieldAsString("ID"), "1");
    EXPECT_EQ(q.fieldAsDateTime("WHEN_AT"), (db::DateTime{2019, 5, 31, 10, 20, 30, 0}));
    // On row 2, a NULL reads as 0, as "" and as `DateTime::zero()`, whose `isoDate` is 1899-12-30.
    q.next();
    EXPECT_TRUE(q.fieldIsNull("QTY"));
    EXPECT_EQ(q.fieldAsInteger("QTY"), 0);
    EXPECT_EQ(q.fieldAsString("NAME"), "");
    EXPECT_EQ(q.fieldAsDateTime("WHEN_AT"), db::DateTime::zero());
    EXPECT_EQ(q.fieldAsDateTime("WHEN_AT").isoDate(), "1899-12-30");
    q.next();
    EXPECT_EQ(q.fieldAsString("NAME"), "três");  // WIN1252 on the wire, UTF-8 here
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.fieldAsInteger("ID"), 1);
}

TEST_F(DbTest, EmptyResultAndFetchAllCount) {
    db::Statement q(database, tr);
    q.setSql("SELECT ID FROM T WHERE ID > 100");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    q.setSql("SELECT ID FROM T");
    q.open();
    // `recordCount` counts the rows fetched so far: 1 after `open`, then 3 after `fetchAll`, which
    // leaves the cursor on row 1.
    EXPECT_EQ(q.recordCount(), 1);  // only the first row fetched so far
    q.fetchAll();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_FALSE(q.eof());  // the current row stays the first one
}

TEST_F(DbTest, NamedParametersOfEachType) {
    db::Statement q(database, tr);
    q.setSql("SELECT ID FROM T WHERE WHEN_AT = :D AND QTY = :Q AND NAME = :N");
    q.setParamDateTime("D", {2019, 5, 31, 10, 20, 30, 0});
    q.setParamInteger("Q", 10);
    q.setParamString("N", "um");
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.fieldAsInteger("ID"), 1);

    db::Statement del(database, tr);
    del.setSql("DELETE FROM T WHERE ID = :PK");
    del.setParamInteger("PK", 3);
    del.execSql();
    // Rows 3 and 2 are deleted with the same statement, so only row 1 is left for the count.
    del.setParamInteger("PK", 2);
    del.execSql();  // same prepared text, new value
    tr.commit();
    EXPECT_EQ(Probe(path).count("T"), 1);
}

TEST_F(DbTest, ErrorCarriesTheClientsFullText) {
    db::Statement q(database, tr);
    q.setSql("DELETE FROM NO_SUCH_TABLE");
    try {
        q.execSql();
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("NO_SUCH_TABLE"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n"), std::string::npos) << "several lines: " << text;
        // An unknown table gives SQL code -204. The message keeps every line of the client's text,
        // joined by "\r\n".
        EXPECT_EQ(e.sqlCode(), -204);
    }
}

// The other connection's uncommitted update locks row 1. With `nowait` the delete throws instead
// of waiting, and the 5-second bound only leaves room for a slow machine.
TEST_F(DbTest, LockConflictFailsAtOnce) {
    // Another connection changes a row and keeps its transaction open.
    db::Database other;
    other.setDatabaseName(path);
    db::Transaction otherTr(other);
    other.setDefaultTransaction(&otherTr);
    other.open();
    db::Statement hold(other, otherTr);
    hold.setSql("UPDATE T SET QTY = 99 WHERE ID = 1");
    hold.execSql();

    db::Statement q(database, tr);
    q.setSql("DELETE FROM T WHERE ID = 1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(q.execSql(), db::DbError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // rec_version: reading the row does not wait either and sees the committed value.
    q.setSql("SELECT QTY FROM T WHERE ID = 1");
    // With `rec_version` the read skips the pending change and returns the committed 10. The
    // rollback at the end releases the lock.
    q.open();
    EXPECT_EQ(q.fieldAsInteger("QTY"), 10);
    otherTr.rollback();
}

// The delete is never committed explicitly. Closing the connection commits it, so `Probe` then
// counts 2 rows.
TEST_F(DbTest, ClosingTheConnectionCommitsTheActiveTransaction) {
    {
        db::Statement q(database, tr);
        q.setSql("DELETE FROM T WHERE ID = 2");
        q.execSql();
    }
    database.close();
    EXPECT_FALSE(database.connected());
    EXPECT_FALSE(tr.inTransaction());
    EXPECT_EQ(Probe(path).count("T"), 2);
}

TEST_F(DbTest, StatementsSurviveReconnection) {
    db::Statement q(database, tr);
    q.setSql("SELECT COUNT(*) AS N FROM T");
    q.open();
    database.close();
    // After a close the statement is inactive, but the same object opens again once the connection
    // is back.
    EXPECT_FALSE(q.active());
    database.open();
    q.open();
    EXPECT_EQ(q.fieldAsInteger("N"), 3);
}

TEST(DbConnect, WrongPathFailsWithTheClientsMessage) {
    TempDir dir;
    db::Database database;
    // The directory does not exist, so `open` throws with the client's message and `connected()`
    // stays false.
    database.setDatabaseName(dir.file("missing/none.fdb"));
    try {
        database.open();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_FALSE(database.connected());
}

}  // namespace

namespace {
// Traced text carries each parameter as a literal. The string is quoted with doubled quotes, and
// the last `DateTime` field of 5 appears as `.0005`. The quoted `':X'` is not taken for a
// parameter.
TEST_F(DbTest, TraceShowsStatementsWithLiteralsAndCommits) {
    std::vector<std::string> events;
    db::Statement q(database, tr);
    {
        test::TraceRecorder recorder;
        q.setSql("SELECT ID FROM T WHERE WHEN_AT = :D AND NAME = :N AND QTY = :Q AND ':X' = ':X'");
        q.setParamDateTime("D", {2019, 5, 31, 10, 20, 30, 5});
        q.setParamString("N", "o'k");
        q.setParamInteger("Q", -4);
        q.open();
        tr.commit();
        for (const auto& e : recorder.events)
            events.push_back(e.kind == db::TraceKind::Commit ? "COMMIT" : e.sql);
    }
    // The recorder's end leaves no hook behind.
    EXPECT_FALSE(db::tracing());
    // This statement runs after the recorder's scope ends, so it is not among the recorded events.
    q.setSql("SELECT 1 FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "SELECT ID FROM T WHERE WHEN_AT = '2019-05-31 10:20:30.0005' AND NAME = 'o''k' AND "
                          "QTY = -4 AND ':X' = ':X'",
                          "COMMIT"}));
}
}  // namespace
