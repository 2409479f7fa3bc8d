// Owner-only files and renames that never replace, on the system the tests
// run on: Linux, and Windows through the cross build under wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/ExclusiveFiles.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

namespace fs = std::filesystem;
using platform::pathFromUtf8;

std::string contentOf(const std::string& file) {
    std::ifstream in(pathFromUtf8(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& file, const std::string& text) {
    std::ofstream(pathFromUtf8(file), std::ios::binary) << text;
}

TEST(Files, OwnerOnlyFileIsNewOrRefused) {
    test::TempDir dir;
    const std::string file = dir.file("cópia ç.fbk");
    std::error_code ec;
    ASSERT_TRUE(platform::createOwnerOnlyFile(file, ec)) << ec.message();
    EXPECT_EQ(fs::file_size(pathFromUtf8(file)), 0u);
#ifndef _WIN32
    EXPECT_EQ(fs::status(pathFromUtf8(file)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    write(file, "primeira");
    EXPECT_FALSE(platform::createOwnerOnlyFile(file, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(contentOf(file), "primeira");
    EXPECT_FALSE(platform::createOwnerOnlyFile(dir.file("nao-existe/x.fbk"), ec));
    EXPECT_TRUE(ec);
    EXPECT_NE(ec, std::errc::file_exists);
}

#ifndef _WIN32
// A link planted at the name is not followed: its target is never created.
TEST(Files, OwnerOnlyFileNeverFollowsALink) {
    test::TempDir dir;
    fs::create_symlink(dir.path() / "alvo", dir.path() / "link.fbk");
    std::error_code ec;
    EXPECT_FALSE(platform::createOwnerOnlyFile(dir.file("link.fbk"), ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_FALSE(fs::exists(dir.path() / "alvo"));
}
#endif

TEST(Files, RenameTakesAFreeNameAndLeavesATakenOne) {
    test::TempDir dir;
    const std::string from = dir.file("ação.tmp");
    const std::string taken = dir.file("tomada.fbk");
    const std::string free = dir.file("livre ç.fbk");
    write(from, "nova");
    write(taken, "antiga");
    std::error_code ec;
    EXPECT_FALSE(platform::renameWithoutReplacing(from, taken, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(contentOf(from), "nova");
    EXPECT_EQ(contentOf(taken), "antiga");

    ASSERT_TRUE(platform::renameWithoutReplacing(from, free, ec)) << ec.message();
    EXPECT_FALSE(fs::exists(pathFromUtf8(from)));
    EXPECT_EQ(contentOf(free), "nova");
}

}  // namespace
}  // namespace quelvora
