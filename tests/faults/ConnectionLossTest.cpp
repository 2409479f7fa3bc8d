// A connection that dies in the middle of a run, and a commit of the closing
// steps that fails: the run stops with one log entry, the frame still closes,
// and the next operation connects and works.
#include <gtest/gtest.h>

#include <functional>

#include "FaultSupport.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearTable.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

// A line of 97 dashes. In the ClearTable case it follows the entry for each table that was
// cleared.
const std::string kSeparator(97, '-');

// The fixed head of the loss entry, with CRLF line ends. The test checks it as a prefix, because
// the client's own message follows it.
std::string lostEntryHead(const std::string& statement) {
    return "Conexão com o Banco de Dados perdida durante o Comando:\r\n" + statement +
           "\r\nO processamento foi interrompido. O que foi enviado desde o último COMMIT não foi gravado.\r\n";
}

// What every frame must leave behind, even after a loss: the end status, not busy, every control
// enabled, no connection and no open transaction.
void expectFrameClosed(const ScriptedHost& host, const Session& session) {
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    EXPECT_FALSE(host.busy);
    for (std::size_t c = 0; c < host.enabled.size(); ++c) EXPECT_TRUE(host.enabled[c]) << "control " << c;
    EXPECT_FALSE(session.DB_GERAL.connected());
    EXPECT_FALSE(session.TR_GERAL.inTransaction());
}

// The connection goes through a relay that the test cuts while the run goes
// on, as a failed network or a stopped server would.
class ConnectionLossTest : public ::testing::Test {
protected:
    // Skips the case when no server settings file is found. Otherwise it starts a relay aimed at
    // the server's port.
    void SetUp() override {
        auto s = serverSettingsFromEnv();
        if (!s)
            GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                            "QUELVORA_SERVER_SETTINGS to the settings file it prints";
        server = *s;
        relay = std::make_unique<ConnectionRelay>(server.port());
    }

    // A fresh database for each case, reached by the host through the relay.
    void createDatabase(const std::string& name) {
        const std::string file = dir.file(name);
        // The tables are created over a direct connection, not through the relay. T gets IDs 1 to
        // 6, and T2 and T3 get 1 and 2 each.
        Probe create(server.remote(file), server.settings, true);
        create.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        create.exec("CREATE TABLE T2 (ID INTEGER NOT NULL PRIMARY KEY)");
        create.exec("CREATE TABLE T3 (ID INTEGER NOT NULL PRIMARY KEY)");
        for (int id = 1; id <= 6; ++id)
            create.exec("INSERT INTO T VALUES (" + std::to_string(id) + ", 'linha " + std::to_string(id) + "')");
        for (const char* table : {"T2", "T3"})
            for (int id = 1; id <= 2; ++id)
                create.exec("INSERT INTO " + std::string(table) + " VALUES (" + std::to_string(id) + ")");
        // `direct` bypasses the relay, so checks after a cut still reach the server. `host.path`
        // goes through the relay, so the cut reaches the program under test.
        direct = server.remote(file);
        host.path = relay->remote(file);
    }

    std::vector<std::string> ids(const std::string& table) {
        // Reads through the direct path, so it works while the relay's pairs are cut.
        Probe probe(direct, server.settings);
        return probe.column("SELECT ID FROM " + table + " ORDER BY ID");
    }

    ServerSettings server;
    ServerDir dir;
    std::unique_ptr<ConnectionRelay> relay;
    std::string direct;
    ScriptedHost host;
    CatalogTable catalog;
};

TEST_F(ConnectionLossTest, RunStopsWithOneEntryAndTheNextOperationWorks) {
    struct Case {
        const char* name;
        // The relay is cut at this window refresh (the runners refresh before
        // each statement); 0: the body cuts it itself.
        int cutAtRefresh;
        std::function<void(Session&, ConnectionRelay&, CatalogTable&)> body;
        std::vector<std::string> entriesBefore;  // logged before the loss
        std::string statement;                   // named by the loss entry
        std::string neverShown;                  // the status of a statement after the loss
        std::vector<std::string> rowsOfT, rowsOfT2;
    };
    // Worked example, "RunCommand": the runners refresh before each statement, so refresh 3 comes
    // before the UPDATE. The UPDATE is the statement named by the loss. The two DELETEs before it
    // had already been committed, so T keeps 3 to 6, and "DELETE ... ID = 4" is never shown. With
    // RunCommandNoCommit the same cut loses both DELETEs, so T keeps all six rows.
    const std::vector<Case> cases = {
        {"RunCommand",
         3,
         [](Session& s, ConnectionRelay&, CatalogTable&) {
             s.RunCommand("DELETE FROM T WHERE ID = 1");
             s.RunCommand("DELETE FROM T WHERE ID = 2");
             s.RunCommand("UPDATE T SET NOME = 'mudada' WHERE ID = 3");
             s.RunCommand("DELETE FROM T WHERE ID = 4");
         },
         {},
         "UPDATE T SET NOME = 'mudada' WHERE ID = 3",
         "Executando Comando : DELETE FROM T WHERE ID = 4",
         {"3", "4", "5", "6"},
         {"1", "2"}},
        {"RunCommandNoCommit",
         3,
         [](Session& s, ConnectionRelay&, CatalogTable&) {
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 1");
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 2");
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 3");
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 4");
         },
         {},
         "DELETE FROM T WHERE ID = 3",
         "Executando Comando : DELETE FROM T WHERE ID = 4",
         {"1", "2", "3", "4", "5", "6"},
         {"1", "2"}},
        {"ClearTable",
         3,
         [](Session& s, ConnectionRelay&, CatalogTable& catalog) {
             // T2 is emptied and stays empty (rowsOfT2 is {}), while the uncommitted DELETE on T
             // that follows is lost. The loss is named at T3's catalog lookup, and clearing T (" -
             // T") is never shown.
             clearing::ClearTable(s, catalog, "T2", "", "");
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 1");
             clearing::ClearTable(s, catalog, "T3", "", "");
             clearing::ClearTable(s, catalog, "T", "", "");
         },
         {"T2 ( 2 )", kSeparator},
         "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T3'",
         " - T",
         {"1", "2", "3", "4", "5", "6"},
         {}},
        {"a query of the operation",
         0,
         [](Session& s, ConnectionRelay& relay, CatalogTable&) {
             s.RunCommand("DELETE FROM T WHERE ID = 1");
             // Cut by the body itself, after the first DELETE has been committed. The next query's
             // open meets the closed connection, so T keeps 2 to 6.
             relay.cut();
             s.QRY_GERAL.close();
             s.QRY_GERAL.setSql("SELECT COUNT(*) AS N FROM T");
             s.QRY_GERAL.open();
             s.RunCommand("DELETE FROM T WHERE ID = 2");
         },
         {},
         "SELECT COUNT(*) AS N FROM T",
         "Executando Comando : DELETE FROM T WHERE ID = 2",
         {"2", "3", "4", "5", "6"},
         {"1", "2"}},
        {"the closing commit",
         0,
         [](Session& s, ConnectionRelay& relay, CatalogTable&) {
             s.RunCommandNoCommit("DELETE FROM T WHERE ID = 1");
             // Nothing in the body meets the cut. The frame's own closing COMMIT does, and it is
             // named in the entry, while the uncommitted DELETE is lost.
             relay.cut();
         },
         {},
         "COMMIT",
         "",
         {"1", "2", "3", "4", "5", "6"},
         {"1", "2"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host resets the log, the status texts and the refresh count that `cutAtRefresh`
        // is compared against.
        host = ScriptedHost{};
        // A new file per case (perdida1.fdb, perdida2.fdb, ...), so no case sees the rows of
        // another.
        createDatabase("perdida" + std::to_string(++number) + ".fdb");
        host.onRefresh = [&] {
            if (host.refreshCount == c.cutAtRefresh) relay->cut();
        };
        Session session(host, server.settings);
        // The loss is logged, not thrown out of runInFrame.
        EXPECT_NO_THROW(session.runInFrame(ConnectFailureText::Clearing,
                                           [&] { c.body(session, *relay, catalog); }));

        // Exactly the entries expected before the loss plus one loss entry: nothing after the loss
        // is logged.
        ASSERT_EQ(host.log.size(), c.entriesBefore.size() + 1) << host.log.back();
        for (std::size_t i = 0; i < c.entriesBefore.size(); ++i) EXPECT_EQ(host.log[i], c.entriesBefore[i]);
        const std::string head = lostEntryHead(c.statement);
        // `rfind(head, 0) == 0` is a prefix test.
        EXPECT_EQ(host.log.back().rfind(head, 0), 0u) << host.log.back();
        EXPECT_GT(host.log.back().size(), head.size()) << "the client's message follows";
        // No status of a later statement was shown, which proves that the run stopped at the loss.
        for (const std::string& status : host.statusTexts) EXPECT_NE(status, c.neverShown) << "sent after the loss";
        expectFrameClosed(host, session);
        EXPECT_EQ(ids("T"), c.rowsOfT);
        EXPECT_EQ(ids("T2"), c.rowsOfT2);

        // The next operation, through the same relay, connects and works.
        host.onRefresh = nullptr;
        // The cut only shut the pairs that existed then, and the relay still accepts connections.
        // So this run makes a new connection, deletes ID 6 and leaves 5 last.
        EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals,
                                       [&] { session.RunCommand("DELETE FROM T WHERE ID = 6"); }));
        EXPECT_TRUE(host.log.empty()) << host.log.front();
        expectFrameClosed(host, session);
        EXPECT_EQ(ids("T").back(), "5");
    }
}

// A commit of the closing steps that the database refuses: the error reaches
// the error box as before, and the next operation's connect step finds no
// transaction of the failed run to commit again.
TEST(ClosingCommitFailure, LeavesNothingForTheNextConnectStep) {
    TempDir dir;
    const std::string path = dir.file("commit.fdb");
    // The commit trigger raises E_RECUSADO whenever row 99 exists, so only a commit made after the
    // insert of 99 is refused.
    createDatabase(path, {
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)",
        "CREATE EXCEPTION E_RECUSADO 'commit recusado'",
        "CREATE TRIGGER RECUSA_COMMIT ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM T WHERE ID = 99)) THEN EXCEPTION E_RECUSADO; END",
        "INSERT INTO T VALUES (1)",
        "INSERT INTO T VALUES (2)",
    });
    ScriptedHost host;
    host.path = path;
    Session session(host, Settings{});
    try {
        // The refused closing commit must leave runInFrame as a DbError carrying the trigger's
        // message, and must write no log entry.
        session.runInFrame(ConnectFailureText::Removals,
                           [&] { session.RunCommandNoCommit("INSERT INTO T VALUES (99)"); });
        FAIL() << "the refused commit did not reach the error box";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("commit recusado"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    expectFrameClosed(host, session);

    // If this connect step committed the failed run's transaction again, 99 would stay or the
    // trigger would fire again. Only ID 2 must be left: 1 deleted, 99 never stored.
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals,
                                   [&] { session.RunCommand("DELETE FROM T WHERE ID = 1"); }));
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    expectFrameClosed(host, session);
    Probe probe(path);
    EXPECT_EQ(probe.column("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"2"}));
}

}  // namespace
}  // namespace quelvora::test
