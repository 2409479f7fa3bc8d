/*
 * Checks where the program keeps its state and run records: the state folder chosen from
 * XDG_STATE_HOME, HOME or the account's passwd entry, one record file name per month, private
 * folder creation, and a monthly record that refuses an unsafe folder or a planted link. Each
 * environment case sets its variables through ScopedEnv, so the previous values come back after
 * every case.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "session/StateFolder.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

// One environment case: std::nullopt removes the variable rather than setting it empty, and an
// expected value of "account" is a marker resolved at run time.
struct FolderCase {
    const char* name;
    std::optional<std::string> xdgStateHome;
    std::optional<std::string> home;
    const char* expected;
};

// Value-parameterized fixture; each FolderCase below becomes one run of ChosenFromTheEnvironment.
class StateFolderCases : public ::testing::TestWithParam<FolderCase> {};

// Never the current folder: without an absolute HOME the account's own home
// folder is the base ("account" below).
TEST_P(StateFolderCases, ChosenFromTheEnvironment) {
    const FolderCase& c = GetParam();
    // Both variables are restored when the test ends, even when the ASSERT_NE below stops it
    // early.
    test::ScopedEnv state("XDG_STATE_HOME", c.xdgStateHome);
    test::ScopedEnv home("HOME", c.home);
    std::string expected = c.expected;
    // The marker becomes the passwd home folder plus the same suffix that HOME would get, since
    // that folder differs between machines.
    if (expected == "account") {
        const passwd* account = getpwuid(getuid());
        ASSERT_NE(account, nullptr);
        expected = std::string(account->pw_dir) + "/.local/state/quelvora";
    }
    EXPECT_EQ(stateFolder(), expected);
}

// An absolute XDG_STATE_HOME wins; an empty or relative one falls back to HOME; a missing or
// relative HOME falls back to the passwd entry. The lambda names each case, e.g.
// ".../ChosenFromTheEnvironment/relative_xdg".
INSTANTIATE_TEST_SUITE_P(
    Environment, StateFolderCases,
    ::testing::Values(FolderCase{"xdg", "/srv/estado", "/home/ana", "/srv/estado/quelvora"},
                      FolderCase{"home", std::nullopt, "/home/ana", "/home/ana/.local/state/quelvora"},
                      FolderCase{"empty_xdg", "", "/home/ana", "/home/ana/.local/state/quelvora"},
                      FolderCase{"relative_xdg", "estado", "/home/ana", "/home/ana/.local/state/quelvora"},
                      FolderCase{"nothing", std::nullopt, std::nullopt, "account"},
                      FolderCase{"relative_home", std::nullopt, "ana", "account"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonthlyRunRecordPath, OneFilePerMonth) {
    // tm_year counts from 1900 and tm_mon from zero, so 11 is December; noon and tm_isdst = -1 let
    // mktime settle daylight saving without moving the day.
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 31;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    // Across the year change the month is zero-padded: 31 December 2026 gives 2026-12, 1 January
    // 2027 gives 2027-01.
    EXPECT_EQ(monthlyRunRecordPath("/x/quelvora", std::mktime(&day)), "/x/quelvora/quelvora-2026-12.log");
    day.tm_year = 2027 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 1;
    EXPECT_EQ(monthlyRunRecordPath("/x/quelvora", std::mktime(&day)), "/x/quelvora/quelvora-2027-01.log");
}

// New folders of the path are the owner's alone.
TEST(MakePrivateFolder, CreatesMissingParentsOwnerOnly) {
    // Every level of the path is created, and each must end with mode 0700; a second call on an
    // existing folder still succeeds, and a path under a regular file fails.
    test::TempDir dir;
    const std::string folder = dir.file("a/b/quelvora");
    ASSERT_TRUE(makePrivateFolder(folder));
    for (const std::string& created : {dir.file("a"), dir.file("a/b"), folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(created.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }
    EXPECT_TRUE(makePrivateFolder(folder));
    std::ofstream(dir.file("arquivo")) << "x";
    EXPECT_FALSE(makePrivateFolder(dir.file("arquivo/quelvora")));
}

// The month's record in a folder of the owner's alone: the folder 0700, the
// file 0600. A folder others may write in is not used, and the run is told
// why; a link planted at the month's file name is not followed.
TEST(MonthlyRunRecord, OnlyInAPrivateFolder) {
    test::TempDir dir;
    // Points the state folder into the temporary folder, so the record lands in estado/quelvora.
    test::ScopedEnv state("XDG_STATE_HOME", dir.file("estado"));
    const std::string folder = dir.file("estado/quelvora");
    RunInfo info;
    info.operation = "clear";
    // lstat reports on a link itself rather than on its target; the 07777 mask keeps the setuid,
    // setgid and sticky bits, so any extra bit fails the equality.
    auto mode = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };

    MonthlyRunRecord record;
    record.runStarted(info);
    record.runFinished({});
    EXPECT_TRUE(record.written()) << record.failure();
    EXPECT_EQ(record.lastPath(), monthlyRunRecordPath(folder, std::time(nullptr)));
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(record.lastPath()), 0600u);
    const std::string file = record.lastPath();
    // The size is kept so the refused run below can be shown not to have appended anything.
    const auto size = std::filesystem::file_size(file);

    ::chmod(folder.c_str(), 0777);
    // With the folder open to everyone the run must be refused, its reason given in failure(), and
    // the file left untouched.
    record.runStarted(info);
    record.runFinished({});
    EXPECT_FALSE(record.written());
    EXPECT_EQ(record.failure(), "a pasta dos registros " + folder +
                                    " pode ser alterada por outros usuários: o registro da execução não foi gravado");
    EXPECT_EQ(std::filesystem::file_size(file), size);

    ::chmod(folder.c_str(), 0700);
    // The month's file is replaced by a link to another file; writing must fail instead of
    // following it.
    std::filesystem::remove(file);
    std::ofstream(dir.file("alvo")) << "de outro\n";
    std::filesystem::create_symlink(dir.file("alvo"), file);
    record.runStarted(info);
    record.runFinished({});
    EXPECT_FALSE(record.written());
    EXPECT_TRUE(record.failure().starts_with("não foi possível gravar o registro da execução em " + file + ": "))
        << record.failure();
    // Reads the whole target to prove it still holds only its own line.
    std::ifstream in(dir.file("alvo"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "de outro\n");
}

}  // namespace
