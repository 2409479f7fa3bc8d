// The backup before a run, on real databases: owner-only files, a name taken
// while the backup is written, nothing left behind by a backup that fails,
// and the name forms.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/Services.h"
#include "session/BackupBeforeRun.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// Returns at the start of a second, so that what follows happens within one
// second (a backup of these small databases takes a fraction of one).
void waitForTheNextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A session on a database of its own, as the window or the command line
// holds one.
struct BackupRun {
    explicit BackupRun(const std::string& path) { host.path = path; }
    // The file the run reports.
    std::string backup(const std::string& folder) {
        makeBackupBeforeRun(session, folder);
        const std::string done = "Cópia de segurança gravada em ";
        EXPECT_EQ(host.log.size(), 1u);
        EXPECT_EQ(host.log.back().rfind(done, 0), 0u) << host.log.back();
        return host.log.back().substr(done.size());
    }
    ScriptedHost host;
    Settings settings;
    Session session{host, settings};
};

std::vector<std::string> restoredRows(const std::string& backup, const std::string& restored) {
    db::ServiceManager("service_mgr", "SYSDBA", "x").restore(backup, restored);
    Probe probe(restored);
    return probe.column("SELECT NOME FROM T ORDER BY NOME");
}

class BackupBeforeRunTest : public ::testing::Test {
protected:
    std::string database(const std::string& name, const std::string& row) {
        const std::string path = dir.file(name);
        fs::create_directories(fs::path(path).parent_path());
        createDatabase(path, {"CREATE TABLE T (NOME VARCHAR(20))", "INSERT INTO T VALUES ('" + row + "')"});
        return path;
    }
    TempDir dir;
    std::string folder = dir.file("copias");
};

#ifndef _WIN32
// A backup holds the whole database: only its owner may read it, whatever
// the umask (0277 would otherwise leave the service a file it cannot write).
TEST_F(BackupBeforeRunTest, FileIsOwnerOnlyWhateverTheUmask) {
    const std::string path = database("s.fdb", "um");
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{0277}}) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mask));
        SCOPED_TRACE(std::string("umask ") + octal);
        const mode_t before = ::umask(mask);
        std::string file;
        try {
            file = BackupRun(path).backup(folder);
        } catch (...) {
            ::umask(before);
            throw;
        }
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 07777, mode_t{0600});
        EXPECT_EQ(restoredRows(file, dir.file("r" + std::to_string(mask) + ".fdb")),
                  std::vector<std::string>{"um"});
        fs::remove(file);
    }
}
#endif

// Run b backs up a database of the same file name into the same folder while
// run a's service is still writing: b finishes first and takes the name, a
// takes the next one, and each reports the file it wrote itself.
TEST_F(BackupBeforeRunTest, NameTakenWhileTheBackupIsWrittenGoesToTheNext) {
    BackupRun a(database("a/s.fdb", "de a"));
    BackupRun b(database("b/s.fdb", "de b"));
    std::string fromB;
    a.host.onRefresh = [&] {
        if (fromB.empty()) fromB = b.backup(folder);
    };
    waitForTheNextSecond();
    const std::string fromA = a.backup(folder);

    EXPECT_TRUE(std::regex_match(fileName(fromB), std::regex(R"(s-\d{8}-\d{6}\.fbk)"))) << fromB;
    EXPECT_EQ(fileName(fromA), fileName(fromB).substr(0, fileName(fromB).size() - 4) + "-2.fbk");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{fileName(fromA), fileName(fromB)}));  // "-" < "."
    EXPECT_EQ(restoredRows(fromA, dir.file("ra.fdb")), std::vector<std::string>{"de a"});
    EXPECT_EQ(restoredRows(fromB, dir.file("rb.fdb")), std::vector<std::string>{"de b"});
}

// However a backup ends short of its end (the service's error, an exception
// of the host while it shows the progress, as an interruption would be), no
// file is left in the folder: none under the backup's name, no temporary one.
TEST_F(BackupBeforeRunTest, BackupThatFailsLeavesNoFile) {
    BackupRun missing(dir.file("nao-existe.fdb"));
    EXPECT_THROW(missing.backup(folder), BackupFailed);
    ASSERT_EQ(missing.host.log.size(), 1u);
    const std::string failed = "Falha na cópia de segurança do banco de dados em " + folder + "/nao-existe-";
    EXPECT_EQ(missing.host.log[0].rfind(failed, 0), 0u) << missing.host.log[0];
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{});

    BackupRun stopped(database("s.fdb", "um"));
    stopped.host.onRefresh = [] { throw std::runtime_error("parado"); };
    EXPECT_THROW(stopped.backup(folder), std::runtime_error);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
}

struct NameCase {
    const char* firstChoice;
    int n;
    const char* local;
    const char* server;
};

// A name taken locally gets -2, -3, ...; a server's file always carries the
// process id and the run's number.
TEST(BackupFileNames, LocalChoicesAndServerNames) {
    const NameCase cases[] = {
        {"/srv/copias/ZORVAN-20261231-235900.fbk", 1, "/srv/copias/ZORVAN-20261231-235900.fbk",
         "/srv/copias/ZORVAN-20261231-235900-4242-1.fbk"},
        {"/srv/copias/ZORVAN-20261231-235900.fbk", 2, "/srv/copias/ZORVAN-20261231-235900-2.fbk",
         "/srv/copias/ZORVAN-20261231-235900-4242-2.fbk"},
        {"C:\\BD\\Z-20260101-000000.fbk", 12, "C:\\BD\\Z-20260101-000000-12.fbk",
         "C:\\BD\\Z-20260101-000000-4242-12.fbk"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(backupFileChoice(c.firstChoice, c.n), c.local);
        EXPECT_EQ(serverBackupFilePath(c.firstChoice, 4242, c.n), c.server);
    }
}

}  // namespace
}  // namespace quelvora::test
