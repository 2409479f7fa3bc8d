/*
 * Checks faults that sit in the database file rather than the connection: a missing file under an
 * accented path, a path with blanks and accents, Firebird's read-only mode, and a file the user
 * cannot write. Each case runs a removal frame on a ScriptedHost and reads the host's log, its
 * status and its controls afterwards. A direct Probe checks what the file holds. Each case then
 * points the same Session at the sound "bom.fdb" made in SetUp, which holds IDs 1 to 3, to show
 * that the window is still usable.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "session/Session.h"
#include "support/FrameTexts.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::Probe;
using quelvora::test::ScriptedHost;
using quelvora::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the file's raw bytes, so a before and after comparison proves the engine wrote nothing to
// it.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DatabaseFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        good = dir.file("bom.fdb");
        test::createDatabase(good,
                             {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO T VALUES (1)",
                              "INSERT INTO T VALUES (2)", "INSERT INTO T VALUES (3)"});
    }

    // The window stays usable: the next operation, on a sound database,
    // connects, runs and commits.
    void expectNextOperationWorks(Session& session, int id) {
        // The same Session is reused: only the host's path changes, so this also shows that the
        // failed run left no attachment or state behind.
        host.path = good;
        EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
            session.RunCommand("DELETE FROM T WHERE ID = " + std::to_string(id));
        }));
        EXPECT_TRUE(host.log.empty()) << host.log.front();
        Probe probe(good);
        // A count of zero shows that the DELETE was committed and not just sent.
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM T WHERE ID = " + std::to_string(id)), 0);
    }

    // Unlike the connection-loss version, this checks no transaction state, only the end status,
    // the busy flag, every control and the disconnect.
    void expectFrameClosed(const Session& session) {
        EXPECT_EQ(host.lastStatus(), test::frame_texts::kEndOfRun);
        EXPECT_FALSE(host.busy);
        for (std::size_t c = 0; c < host.enabled.size(); ++c) EXPECT_TRUE(host.enabled[c]) << "control " << c;
        EXPECT_FALSE(session.DB_GERAL.connected());
    }

    TempDir dir;
    std::string good;
    ScriptedHost host;
    Settings settings;
};

// The client names the file in its message, in the locale's character set
// (UTF-8); the name must reach the log as the user typed it, not converted a
// second time.
TEST_F(DatabaseFaultTest, MissingFileMessageShowsTheAccentedPathAsTyped) {
    fs::create_directories(dir.path() / "Pasta Ação");
    host.path = dir.file("Pasta Ação/Não Há.fdb");
    Session session(host, settings);
    // An empty body: the connect step alone must fail, return false and leave exactly one log
    // entry.
    EXPECT_FALSE(session.runInFrame(ConnectFailureText::Removals, [] {}));
    ASSERT_EQ(host.log.size(), 1u);
    // The typed path must appear byte for byte. A second conversion of the client's UTF-8 text
    // would change the accented letters and fail this find.
    EXPECT_NE(host.log[0].find(host.path), std::string::npos) << host.log[0];
}

TEST_F(DatabaseFaultTest, PathWithBlanksAndAccentsWorks) {
    fs::create_directories(dir.path() / "Pasta Ação");
    const std::string path = dir.file("Pasta Ação/Banco Á.fdb");
    test::createDatabase(path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)",
                                "INSERT INTO T VALUES (1)", "INSERT INTO T VALUES (2)"});
    host.path = path;
    Session session(host, settings);
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals,
                                   [&] { session.RunCommand("DELETE FROM T WHERE ID = 1"); }));
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    expectFrameClosed(session);
    Probe probe(path);
    EXPECT_EQ(probe.column("SELECT ID FROM T"), (std::vector<std::string>{"2"}));
}

// A database in Firebird's own read-only mode opens; every statement that
// writes fails with its entry and the run goes on; nothing changes.
TEST_F(DatabaseFaultTest, ReadOnlyDatabaseGivesStatementEntriesAndLosesNothing) {
    // QUELVORA_GFIX is a path fixed at build time. The case is skipped when that tool is not on
    // this machine.
    const std::string gfix = QUELVORA_GFIX;
    if (!fs::exists(gfix)) GTEST_SKIP() << "gfix (firebird3.0-utils) is not installed";
    const std::string path = dir.file("somente-leitura.fdb");
    test::createDatabase(path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)",
                                "INSERT INTO T VALUES (1)", "INSERT INTO T VALUES (2)"});
    // The file is put into Firebird's read-only mode with the shell. The quotes keep the path
    // intact if it has blanks.
    ASSERT_EQ(std::system(("'" + gfix + "' -mode read_only -user SYSDBA '" + path + "'").c_str()), 0);

    const std::vector<std::string> statements = {
        "DELETE FROM T WHERE ID = 1", "UPDATE T SET ID = 9 WHERE ID = 2", "INSERT INTO T VALUES (3)"};
    host.path = path;
    Session session(host, settings);
    // The result is true because attaching succeeds in read-only mode. Only the writes fail, one
    // by one, and the run goes on past each one.
    EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals, [&] {
        for (const std::string& s : statements) session.RunCommand(s);
    }));
    // One entry per statement, in order. With 3 statements there are 3 entries and nothing else.
    ASSERT_EQ(host.log.size(), statements.size());
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // A prefix test: the entry starts with the statement-failure text, then the statement and
        // CRLF. The client's message follows, and it must contain "read-only".
        EXPECT_EQ(host.log[i].rfind(test::frame_texts::kStatementFailure + statements[i] + "\r\n", 0), 0u)
            << host.log[i];
        EXPECT_NE(host.log[i].find("read-only"), std::string::npos) << host.log[i];
    }
    expectFrameClosed(session);
    {
        // The probe lives in this block, so its attachment closes before the next operation
        // attaches to the other file.
        Probe probe(path);
        EXPECT_EQ(probe.column("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"1", "2"}));
    }
    expectNextOperationWorks(session, 1);
}

// A file without write permission: the engine refuses a read-write
// attachment. Root writes whatever the mode says, so this case only means
// something for an ordinary user.
TEST_F(DatabaseFaultTest, FileWithoutWritePermissionLosesNothing) {
    // Root can write to the file whatever its mode is, so the engine would attach read-write and
    // the case would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file modes do not apply (the read-only mode case covers it)";
    const std::string path = dir.file("sem-escrita.fdb");
    test::createDatabase(path,
                         {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)", "INSERT INTO T VALUES (1)"});
    // Leaves read permission only, r--r--r--. The engine can read the file but cannot open it
    // read-write.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readAll(path);
    host.path = path;
    Session session(host, settings);
    bool bodyRan = false;
    // The frame returns false and never calls the body, because the connect step fails before any
    // statement.
    EXPECT_FALSE(session.runInFrame(ConnectFailureText::Removals, [&] { bodyRan = true; }));
    EXPECT_FALSE(bodyRan);
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0].rfind(test::frame_texts::kConnectFailureRemovals, 0), 0u) << host.log[0];
    EXPECT_NE(host.log[0].find("read-write"), std::string::npos) << host.log[0];
    expectFrameClosed(session);
    // The file's bytes match the snapshot taken before the attempt.
    EXPECT_EQ(readAll(path), before);
    expectNextOperationWorks(session, 1);
}

}  // namespace
