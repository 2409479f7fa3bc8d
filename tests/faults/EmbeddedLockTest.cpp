// Two processes on one database file through the embedded engine: another
// program holds an uncommitted change on a row the user removal updates; that
// statement fails at once (the transaction does not wait), leaves its entry,
// and the script goes on. No server is needed.
//
// The engine's default ServerMode (Super) opens a database file for one
// process alone: a second embedded attachment is refused with "Database
// already opened with engine instance, incompatible with current". This test
// gives itself and its helper process an engine root whose firebird.conf says
// ServerMode = SuperClassic, under which processes share the file through a
// lock folder of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "care/Compaction.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"
#include "support/UserRemovalSchema.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The package's engine root: plugins, messages, character sets.
std::optional<fs::path> engineRoot() {
    std::error_code ec;
    for (const fs::path& base : {fs::path("/usr/lib"), fs::path("/usr/lib64")}) {
        if (fs::exists(base / "firebird/3.0/firebird.msg", ec)) return base / "firebird/3.0";
        for (const fs::directory_entry& entry : fs::directory_iterator(base, ec))
            if (fs::exists(entry.path() / "firebird/3.0/firebird.msg", ec))
                return entry.path() / "firebird/3.0";
    }
    return std::nullopt;
}

class EmbeddedLockTest : public ::testing::Test {
protected:
    // Set before this process's first attachment; the helper inherits it.
    static void SetUpTestSuite() {
        const auto package = engineRoot();
        ASSERT_TRUE(package) << "no Firebird 3 engine root under /usr/lib";
        root_ = std::make_unique<TempDir>();
        const fs::path root = root_->path();
        for (const fs::directory_entry& entry : fs::directory_iterator(*package)) {
            const std::string name = entry.path().filename().string();
            if (name == "firebird.conf" || name == "intl") continue;
            fs::create_symlink(entry.path(), root / name);
        }
        // Copied, not linked: through a link the character-set module loads
        // but defines nothing.
        fs::create_directory(root / "intl");
        for (const fs::directory_entry& entry : fs::directory_iterator(*package / "intl"))
            fs::copy_file(entry.path(), root / "intl" / entry.path().filename());
        std::ofstream(root / "firebird.conf") << "ServerMode = SuperClassic\n";
        fs::create_directory(root / "lock");
        firebird_ = std::make_unique<ScopedEnv>("FIREBIRD", root.string());
        firebirdLock_ = std::make_unique<ScopedEnv>("FIREBIRD_LOCK", (root / "lock").string());
    }
    static void TearDownTestSuite() {
        firebirdLock_.reset();
        firebird_.reset();
        root_.reset();
    }

    static inline std::unique_ptr<TempDir> root_;
    static inline std::unique_ptr<ScopedEnv> firebird_;
    static inline std::unique_ptr<ScopedEnv> firebirdLock_;
    TempDir dir;
};

TEST_F(EmbeddedLockTest, StatementMeetingAnotherProcesssRowLockFailsAtOnceAndTheScriptGoesOn) {
    const std::string path = dir.file("ZORVAN.FDB");
    // A name per client: the other program's update holds a row without
    // touching what the removal writes.
    createDatabase(path, userRemovalSchema({
                             "ALTER TABLE SCA_CLIENTE ADD CLI_NOME VARCHAR(30)",
                             "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
                             "INSERT INTO SCA_SENHA VALUES (5, 'MARIA')",
                             "INSERT INTO SCA_CLIENTE VALUES (10, 5, 'A')",
                             "INSERT INTO SCA_CLIENTE VALUES (11, 5, 'B')",
                             "INSERT INTO SCA_SENHASISTEMA VALUES (5)",
                             "INSERT INTO SCA_CONTABANCARIAPORUSUARIO VALUES (5)",
                         }));
    ChildProcess holder(
        {QUELVORA_LOCK_HOLDER, path, "UPDATE SCA_CLIENTE SET CLI_NOME = 'preso' WHERE CLI_CODIGO = 11"},
        {"QUELVORA_SETTINGS=" + dir.file("nenhum.conf")});
    ASSERT_EQ(holder.readLine(30000), "READY");

    ScriptedHost host;
    host.path = path;
    Session session(host, Settings{});
    const auto start = Clock::now();
    RemoveUser(session, 5);
    // A guard against waiting for the other program, not a measurement.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);

    ASSERT_EQ(host.log.size(), 1u);
    const std::string head =
        "Falha na execução do Comando:\r\nUPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = 1 WHERE "
        "CLI_CODIGO_USUARIO = 5\r\n";
    EXPECT_TRUE(host.log[0].starts_with(head)) << host.log[0];
    EXPECT_TRUE(host.log[0].find("update conflicts with concurrent update") != std::string::npos ||
                host.log[0].find("lock conflict") != std::string::npos)
        << host.log[0];
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");

    holder.writeLine("end");
    EXPECT_EQ(holder.readLine(30000), "DONE");
    EXPECT_EQ(holder.wait(), 0);
    // The statements after the refused one ran and were committed; the
    // clients stayed with user 5, the held row as it was.
    Probe probe(path);
    EXPECT_EQ(probe.column("SELECT SEN_CODIGO FROM SCA_SENHA ORDER BY 1"), std::vector<std::string>{"1"});
    EXPECT_EQ(probe.count("SCA_SENHASISTEMA"), 0);
    EXPECT_EQ(probe.count("SCA_CONTABANCARIAPORUSUARIO"), 0);
    EXPECT_EQ(
        probe.column("SELECT CLI_CODIGO || ':' || CLI_CODIGO_USUARIO || ':' || CLI_NOME FROM SCA_CLIENTE "
                     "ORDER BY 1"),
        (std::vector<std::string>{"10:5:A", "11:5:B"}));
}

// Another process on the same file tries to commit a row while the
// compaction copies the database (the backup feeding the restore) and while
// it counts: the database is closed to it, so the write fails where it is
// made instead of landing in the file that is set aside. The compacted
// database holds every committed row.
TEST_F(EmbeddedLockTest, NoWriteOfAnotherProcessIsLostDuringACompaction) {
    const std::string path = dir.file("ZORVAN.FDB");
    createDatabase(path, userRemovalSchema({"INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')"}));
    ScriptedHost host;
    host.path = path;
    std::vector<std::string> tried;
    std::vector<std::string> answers;
    host.onRefresh = [&] {
        const std::string status = host.lastStatus();
        for (const char* stage : {"Compactação: cópia e restauração: ", "Compactação: conferindo "}) {
            if (!status.starts_with(stage) || std::find(tried.begin(), tried.end(), stage) != tried.end())
                continue;
            tried.push_back(stage);
            ChildProcess writer(
                {QUELVORA_LOCK_HOLDER, "--commit", path,
                 "INSERT INTO SCA_SENHA VALUES (" + std::to_string(tried.size() + 1) + ", 'NOVO')"},
                {"QUELVORA_SETTINGS=" + dir.file("nenhum.conf")});
            answers.push_back(writer.readLine(30000));
            writer.wait();
        }
    };
    Session session(host, Settings{});
    care::CompactDatabase(session, {});
    ASSERT_EQ(answers.size(), 2u);
    for (const std::string& answer : answers) {
        EXPECT_TRUE(answer.starts_with("ERROR ")) << answer;
        EXPECT_NE(answer.find("shutdown"), std::string::npos) << answer;
    }
    EXPECT_EQ(session.control().summary().failures, 0);
    EXPECT_EQ(Probe(path).column("SELECT SEN_CODIGO FROM SCA_SENHA ORDER BY 1"),
              std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace quelvora::test
