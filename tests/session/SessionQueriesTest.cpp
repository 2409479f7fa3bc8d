/*
 * Tests the session's query helpers and its scoped query guard against a temporary database whose
 * table T holds the rows (1, 10) and (2, NULL). Each test runs its checks inside
 * Session::runInFrame, which runs the body on an open connection and then runs closing steps that
 * commit pending work. A Probe opened after the frame therefore sees only what those steps
 * committed. A TraceRecorder created inside the body captures each statement the data-access layer
 * sends while it lives, so the expected trace lists the helpers' statements in call order.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "db/DbError.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ScriptedHost;
using quelvora::test::TempDir;

namespace {

// Records what the data-access layer sends while it lives.
class TraceRecorder {
public:
    // The lambda captures this, so each entry goes into this object's vector in the order the
    // layer sends it.
    TraceRecorder() {
        db::setTraceHook(
            [this](db::TraceKind kind, const std::string& sql) { sent.emplace_back(kind, sql); });
    }
    // Installs an empty function on destruction so that no later statement writes into a vector
    // that no longer exists.
    ~TraceRecorder() { db::setTraceHook({}); }
    std::vector<std::pair<db::TraceKind, std::string>> sent;
};

class SessionQueriesTest : public ::testing::Test {
protected:
    // Builds a fresh database file for each test and points the host at it, so the connection made
    // in runInFrame reaches this file.
    void SetUp() override {
        path = dir.file("q.fdb");
        test::createDatabase(path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)",
                                    "INSERT INTO T VALUES (1, 10)", "INSERT INTO T VALUES (2, NULL)"});
        host.path = path;
    }
    TempDir dir;
    std::string path;
    ScriptedHost host;
    Settings settings;
    // Declared after host and settings, so both are constructed before the session that is built
    // from them.
    Session session{host, settings};
};

using Sent = std::vector<std::pair<db::TraceKind, std::string>>;

// Each helper sends its one statement, shows and logs nothing, commits
// nothing, and leaves QRY_GERAL closed.
TEST_F(SessionQueriesTest, HelpersSendOneStatementAndLeaveNothingOpen) {
    ASSERT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
        // Taken before the helpers run, so the final size check counts only status texts the
        // helpers might add.
        const std::size_t statusBefore = host.statusTexts.size();
        // Created inside the body, so statements the frame sent before this point are not in the
        // trace.
        TraceRecorder trace;
        EXPECT_TRUE(session.queryExists("SELECT ID FROM T WHERE ID = 1"));
        EXPECT_FALSE(session.QRY_GERAL.active());
        EXPECT_FALSE(session.queryExists("SELECT ID FROM T WHERE ID = 3"));
        EXPECT_EQ(session.queryInteger("SELECT N FROM T WHERE ID = 1", "N"), std::optional<std::int64_t>(10));
        // A NULL column reads as 0, while a missing row (ID 3, next line) gives nullopt, so the
        // caller can tell the two cases apart.
        EXPECT_EQ(session.queryInteger("SELECT N FROM T WHERE ID = 2", "N"), std::optional<std::int64_t>(0));
        EXPECT_EQ(session.queryInteger("SELECT N FROM T WHERE ID = 3", "N"), std::nullopt);
        EXPECT_FALSE(session.QRY_GERAL.active());
        // The insert is sent inside the open transaction and not committed; only the frame's
        // closing steps commit it, as the probe after the frame shows.
        session.execute("INSERT INTO T VALUES (3, 30)");
        EXPECT_TRUE(session.TR_GERAL.inTransaction()) << "nothing committed";
        // Both failing statements throw db::DbError, and neither appears in the expected trace
        // below.
        EXPECT_THROW(session.queryExists("SELECT ID FROM MISSING"), db::DbError);
        EXPECT_THROW(session.execute("DELETE FROM MISSING"), db::DbError);
        // Six entries, one for each helper call that succeeded: Open for the five that read rows,
        // Execute for the insert.
        EXPECT_EQ(trace.sent, (Sent{{db::TraceKind::Open, "SELECT ID FROM T WHERE ID = 1"},
                                    {db::TraceKind::Open, "SELECT ID FROM T WHERE ID = 3"},
                                    {db::TraceKind::Open, "SELECT N FROM T WHERE ID = 1"},
                                    {db::TraceKind::Open, "SELECT N FROM T WHERE ID = 2"},
                                    {db::TraceKind::Open, "SELECT N FROM T WHERE ID = 3"},
                                    {db::TraceKind::Execute, "INSERT INTO T VALUES (3, 30)"}}));
        EXPECT_EQ(host.statusTexts.size(), statusBefore);
        EXPECT_TRUE(host.log.empty());
    }));
    // The probe runs after the frame; a count of 3 means the insert from execute was committed.
    test::Probe probe(path);
    EXPECT_EQ(probe.count("T"), 3) << "the closing steps commit what execute sent";
}

// A scoped query starts closed, whatever was left open on its statement, and
// is closed again when its scope ends, also when it ends by an error.
TEST_F(SessionQueriesTest, ScopedQueryIsClosedOnEntryAndOnExit) {
    ASSERT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
        session.QRY_GERAL2.setSql("SELECT ID FROM T ORDER BY ID");
        session.QRY_GERAL2.open();
        ASSERT_TRUE(session.QRY_GERAL2.active());
        {
            ScopedQuery rows(session, SessionStatement::QRY_GERAL2);
            EXPECT_FALSE(rows->active());
            rows->setSql("SELECT ID FROM T WHERE ID > :FROM ORDER BY ID");
            rows->setParamInteger("FROM", 1);
            rows->open();
            EXPECT_EQ(rows->fieldAsInteger("ID"), 2);
            // The other statements are free meanwhile.
            EXPECT_TRUE(session.queryExists("SELECT ID FROM T WHERE ID = 1"));
            EXPECT_TRUE(rows->active());
        }
        EXPECT_FALSE(session.QRY_GERAL2.active());
        try {
            ScopedQuery groups(session, SessionStatement::QRY_GERAL3);
            groups->setSql("SELECT ID FROM T");
            groups->open();
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(session.QRY_GERAL3.active());
    }));
}

}  // namespace
