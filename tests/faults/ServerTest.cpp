/*
 * Tests sessions against a running loopback Firebird server named by the settings file in the
 * environment, and every test is skipped when there is none. SetUp has the server create a fresh
 * database holding table T with five rows and points the scripted host at it. rows() reads T back
 * through its own Probe, so checks see only what the server committed. The tests cover connecting
 * with the settings or with the ISC_ variables, a wrong password, a server that is down, locks
 * held by a child process, backups the server writes, and compaction on the server.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>

#include "FaultSupport.h"
#include "care/Compaction.h"
#include "session/BackupBeforeRun.h"
#include "session/Session.h"
#include "support/FrameTexts.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedHost.h"

using namespace quelvora;
using quelvora::test::ChildProcess;
using quelvora::test::Probe;
using quelvora::test::ScriptedHost;
using quelvora::test::ServerDir;
using quelvora::test::ServerSettings;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock cannot skew the time limits the tests
// assert.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns false for an empty list; the tests use it to prove that no password text reaches the log
// or the status lines.
bool anyContains(const std::vector<std::string>& texts, const std::string& needle) {
    for (const std::string& t : texts)
        if (t.find(needle) != std::string::npos) return true;
    return false;
}

// A loopback port nobody listens on: bound by the kernel's choice and kept
// bound without listening while the object lives, so no other program can
// take it and a connection to it is refused.
class ClosedPort {
public:
    // If socket, bind or getsockname fails, the constructor returns early and port_ stays 0, which
    // the test rejects with ASSERT_NE.
    ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname reads the choice back, and ntohs
        // turns it from network order into a plain number such as 41234.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    // Only closing the socket frees the port, so it stays unusable to others for the object's
    // whole life.
    ~ClosedPort() {
        if (fd_ >= 0) close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }  // 0 when no port could be bound

private:
    int fd_;
    int port_ = 0;
};

class ServerTest : public ::testing::Test {
protected:
    // The database is created through the server with Probe's create flag, because the server's
    // files must not be opened by this process's embedded engine. T then holds rows "1=linha 1"
    // through "5=linha 5".
    void SetUp() override {
        auto s = test::serverSettingsFromEnv();
        if (!s)
            GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                            "QUELVORA_SERVER_SETTINGS to the settings file it prints";
        server = *s;
        // The remote form, such as "localhost/3050:<dir>/servidor.fdb", which every session and
        // Probe here uses.
        path = server.remote(dir.file("servidor.fdb"));
        Probe create(path, server.settings, true);
        create.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        for (int id = 1; id <= 5; ++id)
            create.exec("INSERT INTO T VALUES (" + std::to_string(id) + ", 'linha " + std::to_string(id) +
                        "')");
        host.path = path;
    }

    // Opens a new Probe on each call, so it reads after the session under test has closed, in the
    // form "ID=NOME" ordered by ID.
    std::vector<std::string> rows() {
        Probe c(path, server.settings);
        return c.column("SELECT ID || '=' || NOME FROM T ORDER BY ID");
    }

    ServerSettings server;
    ServerDir dir;
    std::string path;
    ScriptedHost host;
};

TEST_F(ServerTest, RunsThroughTheServerWithTheSettingsPassword) {
    Session session(host, server.settings);
    // The update runs without its own commit; the row check further down shows that closing the
    // frame commits it.
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
        session.RunCommand("DELETE FROM T WHERE ID = 1");
        session.RunCommandNoCommit("UPDATE T SET NOME = 'mudada' WHERE ID = 2");
    }));
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    EXPECT_EQ(host.lastStatus(), test::frame_texts::kEndOfRun);
    EXPECT_FALSE(session.DB_GERAL.connected());
    // The closing steps committed the pending update.
    EXPECT_EQ(rows(), (std::vector<std::string>{"2=mudada", "3=linha 3", "4=linha 4", "5=linha 5"}));
}

// The window's credentials: ISC_USER and ISC_PASSWORD over a settings file
// that holds neither (its built-in default password is not the server's).
TEST_F(ServerTest, FirebirdVariablesOverTheSettingsConnect) {
    // A default Settings must carry a password other than the server's, so that a successful
    // connect proves the credentials came from the environment variables.
    const Settings defaults;
    ASSERT_NE(defaults.password, server.settings.password);
    const test::ScopedEnv user("ISC_USER", server.settings.userName);
    const test::ScopedEnv password("ISC_PASSWORD", server.settings.password);
    Session session(host, defaults, resolveCredentials(defaults, {}, credentialEnvironment()));
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals,
                                   [&] { session.RunCommand("DELETE FROM T WHERE ID = 1"); }));
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(ServerTest, WrongPasswordGivesTheClientMessageAndNeverThePassword) {
    // A distinctive password, so a search for it in the log texts cannot match anything by chance.
    const std::string wrongPassword = "Errada-4821-Xq";
    Settings wrong = server.settings;
    wrong.password = wrongPassword;
    std::string clientMessage;
    try {
        // The refused connection throws DbError; its text is the client's message, which the frame
        // must log verbatim after its prefix.
        Probe c(path, wrong);
        FAIL() << "the server accepted a wrong password";
    } catch (const db::DbError& e) {
        clientMessage = e.what();
    }
    ASSERT_FALSE(clientMessage.empty());

    // Each failure text gets a fresh host, so its log holds only that frame's single entry.
    for (const auto& [text, prefix] :
         {std::pair{ConnectFailureText::Removals, test::frame_texts::kConnectFailureRemovals},
          std::pair{ConnectFailureText::Clearing, test::frame_texts::kConnectFailureClearing}}) {
        ScriptedHost h;
        h.path = path;
        Session session(h, wrong);
        bool bodyRan = false;
        // When the connection fails, runInFrame returns false and never calls the body.
        EXPECT_FALSE(session.runInFrame(text, [&] { bodyRan = true; }));
        EXPECT_FALSE(bodyRan);
        ASSERT_EQ(h.log.size(), 1u);
        EXPECT_EQ(h.log[0], prefix + clientMessage);
        EXPECT_EQ(h.lastStatus(), test::frame_texts::kEndOfRun);
        for (const std::string& secret : {wrongPassword, server.settings.password}) {
            EXPECT_FALSE(anyContains(h.log, secret));
            EXPECT_FALSE(anyContains(h.statusTexts, secret));
        }
    }
    // All five rows remain, so neither frame changed anything.
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(ServerTest, ServerThatIsDownFailsQuickly) {
    const ClosedPort closed;
    // Port 0 means no port could be reserved, and the refusal could not be tested.
    ASSERT_NE(closed.port(), 0);
    host.path = "localhost/" + std::to_string(closed.port()) + ":" + dir.file("servidor.fdb");
    Session session(host, server.settings);
    const auto start = Clock::now();
    EXPECT_FALSE(session.runInFrame(ConnectFailureText::Clearing, [] {}));
    // A refused connection must be reported within 3 seconds rather than after a long connect
    // timeout.
    EXPECT_LT(secondsSince(start), 3.0);
    ASSERT_EQ(host.log.size(), 1u);
    const std::string prefix = test::frame_texts::kConnectFailureClearing;
    EXPECT_EQ(host.log[0].rfind(prefix, 0), 0u) << host.log[0];
    EXPECT_GT(host.log[0].size(), prefix.size()) << "the client's message follows";
    EXPECT_FALSE(anyContains(host.log, server.settings.password));
    EXPECT_EQ(host.lastStatus(), test::frame_texts::kEndOfRun);
}

// Another program holds uncommitted changes on rows 2 and 3: the statements
// that meet them fail at once (nowait), the run goes on, and the held rows
// survive.
TEST_F(ServerTest, LockHeldByAnotherProcessFailsAtOnceAndTheRunGoesOn) {
    // The child holds an uncommitted update of rows 2 and 3 until it reads a line, taking its
    // credentials from the settings file named by QUELVORA_SETTINGS.
    ChildProcess holder({QUELVORA_LOCK_HOLDER, path, "UPDATE T SET NOME = 'presa' WHERE ID IN (2, 3)"},
                        {"QUELVORA_SETTINGS=" + server.file});
    // Waiting for READY, for up to 30 seconds, ensures the locks are in place before the session
    // starts.
    ASSERT_EQ(holder.readLine(30000), "READY");

    const std::vector<std::string> statements = {
        "DELETE FROM T WHERE ID = 1",
        "DELETE FROM T WHERE ID = 2",
        "UPDATE T SET NOME = 'nossa' WHERE ID = 3",
        "DELETE FROM T WHERE ID = 4",
    };
    Session session(host, server.settings);
    const auto start = Clock::now();
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
        for (const std::string& s : statements) session.RunCommand(s);
    }));
    EXPECT_LT(secondsSince(start), 5.0) << "nowait: no statement waits for the other program";

    // Only the statements on rows 2 and 3 fail, so log entry i belongs to statements[i + 1].
    ASSERT_EQ(host.log.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string head = test::frame_texts::kStatementFailure + statements[i + 1] + "\r\n";
        EXPECT_EQ(host.log[i].rfind(head, 0), 0u) << host.log[i];
        EXPECT_NE(host.log[i].find("update conflicts with concurrent update"), std::string::npos)
            << host.log[i];
    }

    // Any line makes the holder roll back and print DONE; wait then closes its input and returns
    // exit status 0.
    holder.writeLine("end");
    EXPECT_EQ(holder.readLine(30000), "DONE");
    EXPECT_EQ(holder.wait(), 0);
    // Rows 1 and 4 were deleted, rows 2 and 3 keep their original names because the holder rolled
    // back, and row 5 was never touched.
    EXPECT_EQ(rows(), (std::vector<std::string>{"2=linha 2", "3=linha 3", "5=linha 5"}));
}

// The server writes its backups where no check from here can reach: two
// backups of one run in the same second get names of their own, with this
// process's id and the run's number.
TEST_F(ServerTest, BackupsByTheServerGetNamesNoOtherRunChooses) {
    Session session(host, server.settings);
    makeBackupBeforeRun(session, dir.path().string());
    makeBackupBeforeRun(session, dir.path().string());
    ASSERT_EQ(host.log.size(), 2u);
    const std::string done = "Cópia de segurança gravada pelo servidor em " + dir.path().string() + "/";
    // Each name carries an 8-digit and a 6-digit field, this process's id and a trailing run
    // number.
    const std::regex name("servidor-\\d{8}-\\d{6}-" + std::to_string(getpid()) + "-\\d+\\.fbk");
    std::vector<std::string> files;
    for (const std::string& entry : host.log) {
        ASSERT_EQ(entry.rfind(done, 0), 0u) << entry;
        files.push_back(entry.substr(done.size()));
        EXPECT_TRUE(std::regex_match(files.back(), name)) << files.back();
        EXPECT_TRUE(std::filesystem::exists(dir.path() / files.back())) << files.back();
    }
    // The two backups may fall in the same second, so their names can differ only by the run
    // number.
    EXPECT_NE(files[0], files[1]);
}

// A server's database is compacted into a new file on the server: the
// database's own name is refused before anything is copied; a restore the
// server cannot make (its folder is missing) names the backup it left on
// the server. Both are failures of the run.
TEST_F(ServerTest, CompactionOnTheServerNamesWhatItLeaves) {
    const std::string own = dir.file("servidor.fdb");
    {
        Session session(host, server.settings);
        // Naming the database's own file as the target is refused and counted as one failure; the
        // later row check shows nothing was copied or changed.
        EXPECT_THROW(care::CompactDatabase(session, {own, true}), LoggedFailure);
        EXPECT_EQ(session.control().summary().failures, 1);
        ASSERT_FALSE(host.log.empty());
        EXPECT_EQ(host.log.back(),
                  "O arquivo " + own +
                      " já existe; a compactação grava o banco compactado só num arquivo novo "
                      "(--into). Nada foi alterado.");
    }
    EXPECT_EQ(rows().size(), 5u);

    // Clearing the log lets the search below see only the second compaction's entries.
    host.log.clear();
    Session session(host, server.settings);
    // The folder "nada" does not exist, so the restore fails after the intermediate backup has
    // already been written on the server.
    EXPECT_THROW(care::CompactDatabase(session, {dir.file("nada/novo.fdb"), true}), LoggedFailure);
    EXPECT_EQ(session.control().summary().failures, 1);
    const std::string left =
        "A cópia intermediária ficou no servidor (o serviço não apaga arquivos do servidor): ";
    const auto named = std::find_if(host.log.begin(), host.log.end(),
                                    [&](const std::string& entry) { return entry.rfind(left, 0) == 0; });
    ASSERT_NE(named, host.log.end()) << host.log.back();
    // The logged path must name a file that really exists, since the service leaves it on the
    // server.
    EXPECT_TRUE(std::filesystem::exists(named->substr(left.size()))) << *named;
    EXPECT_EQ(
        host.log.back().rfind("O banco compactado não pôde ser gravado em " + dir.file("nada/novo.fdb"), 0),
        0u)
        << host.log.back();
    EXPECT_EQ(rows().size(), 5u);
}

}  // namespace
