// quelvora-cli --backup: the copy made before the first statement restores to
// the rows the run then deleted; a copy that cannot be written stops the run
// before anything is sent; runs that back up at the same moment never share a
// file; a killed run leaves nothing under a backup's name; accented names work
// with no connection before the backup.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "db/Services.h"
#include "refdb/ReferenceDatabase.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> rowCounts(const std::string& path) {
    Probe probe(path);
    std::vector<std::string> lines;
    for (const std::string& table : probe.column(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
             "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    return lines;
}

class CliBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(settingsFile) << "# defaults\n";
        refdb::buildReferenceDatabase(database, DatabaseKind::Pdv, {5, 400});
    }
    CliResult cli(std::vector<std::string> args) {
        args.insert(args.end(), {"--settings", settingsFile});
        return runCli({args, {}, false, {}, {}});
    }
    TempDir dir;
    std::string settingsFile = dir.file("quelvora.conf");
    std::string database = dir.file("PDV.FDB");
};

TEST_F(CliBackupTest, CopyBeforeTheRunRestoresWhatItDeleted) {
    const std::vector<std::string> before = rowCounts(database);
    const std::string folder = dir.file("copias");
    const CliResult r = cli(
        {"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes", "--backup=" + folder});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // No terminal: neither the service's progress nor its lines on stderr.
    EXPECT_EQ(r.err.find("Cópia de segurança: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("writing data for table"), std::string::npos) << r.err;
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder)) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(r.out.rfind("Cópia de segurança gravada em " + copies[0].string() + "\n", 0), 0u) << r.out;
    EXPECT_NE(rowCounts(database), before);

    const std::string restored = dir.file("RESTAURADO.FDB");
    db::ServiceManager("service_mgr", "SYSDBA", "x").restore(copies[0].string(), restored);
    EXPECT_EQ(rowCounts(restored), before);
}

TEST_F(CliBackupTest, CopyThatCannotBeWrittenSendsNothing) {
    std::ofstream(dir.file("arquivo")) << "x";
    const std::vector<std::string> before = rowCounts(database);
    const CliResult r = cli({"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes",
                             "--backup=" + dir.file("arquivo/copias")});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_EQ(
        r.out.rfind("Falha na cópia de segurança do banco de dados em " + dir.file("arquivo/copias/PDV-"), 0),
        0u)
        << r.out;
    EXPECT_NE(r.err.find("A operação não foi iniciada; nada foi enviado ao banco de dados."),
              std::string::npos);
    EXPECT_EQ(rowCounts(database), before);
}

// A dry run changes nothing, so it makes no copy.
TEST_F(CliBackupTest, DryRunMakesNoCopy) {
    const std::string folder = dir.file("copias");
    const CliResult r = cli({"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes",
                             "--dry-run", "--backup=" + folder});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(folder));
}

// Two runs on databases of the same file name (in two folders) back up into
// one folder in the same second, as two processes: two files, each run
// reporting its own, each restoring to its own database's rows.
TEST_F(CliBackupTest, RunsInTheSameSecondGetFilesOfTheirOwn) {
    const std::string other = dir.file("outra/PDV.FDB");
    fs::create_directories(dir.file("outra"));
    refdb::buildReferenceDatabase(other, DatabaseKind::Pdv, {6, 250});
    const std::vector<std::string> databases{database, other};
    std::vector<std::vector<std::string>> before;
    for (const std::string& path : databases) before.push_back(rowCounts(path));
    ASSERT_NE(before[0], before[1]);

    const std::string folder = dir.file("copias");
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::future<CliResult>> runs;
    for (const std::string& path : databases)
        runs.push_back(std::async(std::launch::async, [this, path, folder] {
            return cli({"clear", "--kind", "pdv", "--marks", "all", "--database", path, "--yes", "--backup=" + folder});
        }));
    std::vector<std::string> reported;
    for (std::future<CliResult>& run : runs) {
        const CliResult r = run.get();
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string done = "Cópia de segurança gravada em ";
        ASSERT_EQ(r.out.rfind(done, 0), 0u) << r.out;
        reported.push_back(r.out.substr(done.size(), r.out.find('\n') - done.size()));
    }
    ASSERT_NE(reported[0], reported[1]);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> sortedReported = reported;
    std::sort(sortedReported.begin(), sortedReported.end());
    EXPECT_EQ(files, sortedReported);
    for (std::size_t i = 0; i < reported.size(); ++i) {
        const std::string restored = dir.file("RESTAURADO" + std::to_string(i) + ".FDB");
        db::ServiceManager("service_mgr", "SYSDBA", "x").restore(reported[i], restored);
        EXPECT_EQ(rowCounts(restored), before[i]) << reported[i];
    }
}

// A run killed while its backup is written leaves no file under a backup's
// name (its temporary file stays); the database is as it was.
TEST_F(CliBackupTest, KilledDuringTheBackupLeavesNothingUnderItsName) {
    const std::vector<std::string> before = rowCounts(database);
    const std::string folder = dir.file("copias");
    bool killed = false;
    // --verbose: gbak's lines on stderr say when the backup is being written.
    const CliResult r = runCli({{"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes",
                                 "--backup=" + folder, "--settings", settingsFile, "--verbose"},
                                {},
                                false,
                                {},
                                [&](const std::string& line, int pid) {
                                    if (killed || line.rfind("writing data for table ", 0) != 0) return;
                                    killed = true;
                                    kill(pid, SIGKILL);
                                }});
    ASSERT_TRUE(killed) << r.err;
    EXPECT_EQ(r.signal, SIGKILL);
    // What the killed run wrote stays its owner's alone.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".tmp") << entry.path();
        EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    }
    EXPECT_EQ(rowCounts(database), before);
}

// Accented names in the database path and the backup folder, and a password
// with "ç", in the C locale: the backup is the run's first call to the
// client, before any connection has set up how names are sent.
TEST_F(CliBackupTest, AccentedNamesWithTheBackupBeforeAnyConnection) {
    fs::create_directories(fs::path(dir.file("Configurações")));
    const std::string path = dir.file("Configurações/banco ção.fdb");
    fs::copy_file(database, path);
    std::ofstream(settingsFile) << "password = senhaç\n";
    fs::permissions(settingsFile, fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> before = rowCounts(path);
    const std::string folder = dir.file("cópias");
    const CliResult r = runCli({{"clear", "--kind", "pdv", "--marks", "all", "--database", path, "--yes",
                                 "--backup=" + folder, "--settings", settingsFile},
                                {"LC_ALL=C", "LANG=C"},
                                false,
                                {},
                                {}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(fs::path(folder))) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(r.out.rfind("Cópia de segurança gravada em " + folder + "/banco ção-", 0), 0u) << r.out;
    const std::string restored = dir.file("RESTAURADO.FDB");
    db::ServiceManager("service_mgr", "SYSDBA", "x").restore(copies[0].string(), restored);
    EXPECT_EQ(rowCounts(restored), before);
}

}  // namespace
}  // namespace quelvora::test
