/*
 * Tests Session::runInFrame and the command runners against a temporary database with a parent
 * table T and a child table C whose one row references T's row. The frame runs a body, then
 * closing steps that commit pending work, set the final status text, re-enable the controls and
 * disconnect, also when the body throws. RunCommand commits each statement and writes a failed one
 * to the host log instead of throwing, while RunCommandNoCommit leaves its work to the closing
 * commit. ScriptedHost records status texts, log entries, enabled controls and refresh counts, and
 * the tests inspect these after the frame.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::Probe;
using quelvora::test::ScriptedHost;
using quelvora::test::TempDir;

namespace {

// T and C each get one row, C's pointing at T's, so deleting from T before C is refused by the
// foreign key.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("s.fdb");
        test::createDatabase(path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)",
                                    "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER REFERENCES T(ID))",
                                    "INSERT INTO T VALUES (1)", "INSERT INTO C VALUES (1, 1)"});
        host.path = path;
    }
    TempDir dir;
    std::string path;
    ScriptedHost host;
    Settings settings;
    Session session{host, settings};
};

TEST_F(SessionTest, RunCommandCommitsEachStatementAndLogsFailures) {
    session.runInFrame(ConnectFailureText::Removals, [&] {
        session.RunCommand("DELETE FROM T");  // refused: C still points at it
        session.RunCommand("DELETE FROM C");
        session.RunCommand("DELETE FROM T");
        // RunCommand commits after each statement, so no transaction is left open between
        // commands.
        EXPECT_FALSE(session.TR_GERAL.inTransaction());
    });
    // Only the refused delete is logged: a fixed header line, the statement, then the engine's
    // message naming the FOREIGN KEY.
    ASSERT_EQ(host.log.size(), 1u);
    const std::string& entry = host.log[0];
    EXPECT_EQ(entry.rfind("Falha na execução do Comando:\r\nDELETE FROM T\r\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("FOREIGN KEY"), std::string::npos) << entry;
    // The first status text names the first command run; the last one is the frame's closing text.
    EXPECT_EQ(host.statusTexts.front(), "Executando Comando : DELETE FROM T");
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    // The count matches the three RunCommand calls, the failed one included.
    EXPECT_EQ(host.refreshCount, 3);
    // Both tables are empty on disk, so the delete from C and the second delete from T were both
    // committed.
    Probe probe(path);
    EXPECT_EQ(probe.count("T"), 0);
    EXPECT_EQ(probe.count("C"), 0);
}

TEST_F(SessionTest, NoCommitRunnerLeavesWorkToTheClosingCommit) {
    session.runInFrame(ConnectFailureText::Clearing, [&] {
        session.RunCommandNoCommit("DELETE FROM C");
        // The transaction stays open, and a separate Probe connection still sees the row that was
        // deleted but not committed.
        EXPECT_TRUE(session.TR_GERAL.inTransaction());
        Probe probe(path);
        EXPECT_EQ(probe.count("C"), 1) << "not yet committed";
    });
    EXPECT_EQ(Probe(path).count("C"), 0) << "committed by the closing steps";
}

TEST_F(SessionTest, BodyErrorLeavesAfterClosingStepsWithWorkCommitted) {
    // The body's error leaves runInFrame only after the closing steps: final status set, start
    // button enabled, connection closed, session not running and the delete committed.
    EXPECT_THROW(session.runInFrame(ConnectFailureText::Removals,
                                    [&] {
                                        session.RunCommandNoCommit("DELETE FROM C");
                                        throw OperationError("Operação Cancelada");
                                    }),
                 OperationError);
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    EXPECT_TRUE(host.isEnabled(FrameControl::btnIniciar));
    EXPECT_FALSE(session.DB_GERAL.connected());
    EXPECT_FALSE(session.running());
    EXPECT_EQ(Probe(path).count("C"), 0);
}

// The frame's controls are off while the body runs and on again after it
// (ZORVAN: none of them is PDV-only); the window's other controls (the path
// box goes with its group) it leaves alone.
TEST_F(SessionTest, FrameTurnsItsControlsOffForTheRunAndOnAfterIt) {
    // host.enabled is indexed by each Control's value, so the cast turns an index back into the
    // control it stands for.
    std::vector<Control> onDuringTheRun;
    session.runInFrame(ConnectFailureText::Removals, [&] {
        for (std::size_t c = 0; c < host.enabled.size(); ++c)
            if (host.enabled[c]) onDuringTheRun.push_back(static_cast<Control>(c));
    });
    EXPECT_EQ(onDuringTheRun,
              (std::vector<Control>{Control::edt_Caminho, Control::Label1, Control::btn_AbrirSelecao,
                                    Control::btn_SalvarSelecao, Control::Bevel1, Control::cb_Produtos,
                                    Control::cb_Tabelas, Control::sbr_Msg}));
    // After the frame every control is enabled again, those turned off for the run included.
    for (std::size_t c = 0; c < host.enabled.size(); ++c) EXPECT_TRUE(host.enabled[c]) << "control " << c;
}

TEST_F(SessionTest, SecondOperationUsesTheCurrentPathAndStartsWithAnEmptyLog) {
    TempDir other;
    const std::string otherPath = other.file("o.fdb");
    test::createDatabase(otherPath, {"CREATE TABLE T (ID INTEGER)", "INSERT INTO T VALUES (5)"});
    // The table does not exist, so this frame leaves exactly one log entry.
    session.runInFrame(ConnectFailureText::Removals, [&] { session.RunCommand("DELETE FROM NOPE"); });
    EXPECT_EQ(host.log.size(), 1u);
    // runInFrame reads host.path afresh, so the second frame connects to the other file.
    host.path = otherPath;
    session.runInFrame(ConnectFailureText::Removals, [&] { session.RunCommand("DELETE FROM T"); });
    EXPECT_TRUE(host.log.empty());
    // One clear per frame: the first frame's log entry is gone before the second frame's body
    // runs.
    EXPECT_EQ(host.clearLogCount, 2);
    // Only the other file lost its row; the fixture's file keeps its one row in T.
    EXPECT_EQ(Probe(otherPath).count("T"), 0);
    EXPECT_EQ(Probe(path).count("T"), 1);
}

// The resolved user and role reach the connection: the embedded engine takes
// the user name as given, and a role granted to it becomes CURRENT_ROLE.
TEST(SessionCredentials, ConnectionSendsTheResolvedUserAndRole) {
    TempDir dir;
    const std::string path = dir.file("papel.fdb");
    test::createDatabase(path, {"CREATE ROLE GERENTE", "GRANT GERENTE TO BETO"});
    ScriptedHost host;
    host.path = path;
    const Settings settings;
    // The role is granted to this user in the database, so a connection made with these
    // credentials reports it as CURRENT_ROLE.
    const Credentials credentials = resolveCredentials(settings, {"BETO", std::nullopt, "GERENTE"}, {});
    Session session(host, settings, credentials);
    std::optional<std::string> user, role;
    session.runInFrame(ConnectFailureText::Removals, [&] {
        user = session.queryText("SELECT CURRENT_USER AS U FROM RDB$DATABASE", "U");
        role = session.queryText("SELECT CURRENT_ROLE AS R FROM RDB$DATABASE", "R");
    });
    EXPECT_EQ(user, std::optional<std::string>("BETO"));
    EXPECT_EQ(role, std::optional<std::string>("GERENTE"));
}

TEST(ErrorBox, AddsAFullStopUnlessTheMessageEndsInOneOrBelow) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // '!', ')' and '-' sort at or below '.', so those messages are kept as they are; '/', a letter
    // and '2' sort above it and gain a stop, and an empty message becomes a lone full stop.
    for (const Case& c : {
             Case{"O estabelecimento informado não existe", "O estabelecimento informado não existe."},
             Case{"Usuário genérico não encontrado no banco de dados.", "Usuário genérico não encontrado no banco de dados."},
             Case{"Arquivo não encontrado!", "Arquivo não encontrado!"},  // '!' comes before '.'
             Case{"valor (x)", "valor (x)"},
             Case{"linha -", "linha -"},
             Case{"fim/", "fim/."},                                       // '/' comes after '.'
             Case{"código 12", "código 12."},
             Case{"", "."},
         }) {
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
    }
}

}  // namespace
