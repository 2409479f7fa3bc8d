#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "session/StateFolder.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

struct FolderCase {
    const char* name;
    std::optional<std::string> xdgStateHome;
    std::optional<std::string> home;
    const char* expected;
};

class StateFolderCases : public ::testing::TestWithParam<FolderCase> {};

// Never the current folder: without an absolute HOME the account's own home
// folder is the base ("account" below).
TEST_P(StateFolderCases, ChosenFromTheEnvironment) {
    const FolderCase& c = GetParam();
    test::ScopedEnv state("XDG_STATE_HOME", c.xdgStateHome);
    test::ScopedEnv home("HOME", c.home);
    std::string expected = c.expected;
    if (expected == "account") {
        const passwd* account = getpwuid(getuid());
        ASSERT_NE(account, nullptr);
        expected = std::string(account->pw_dir) + "/.local/state/quelvora";
    }
    EXPECT_EQ(stateFolder(), expected);
}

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
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 31;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    EXPECT_EQ(monthlyRunRecordPath("/x/quelvora", std::mktime(&day)), "/x/quelvora/quelvora-2026-12.log");
    day.tm_year = 2027 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 1;
    EXPECT_EQ(monthlyRunRecordPath("/x/quelvora", std::mktime(&day)), "/x/quelvora/quelvora-2027-01.log");
}

// New folders of the path are the owner's alone.
TEST(MakePrivateFolder, CreatesMissingParentsOwnerOnly) {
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

}  // namespace
