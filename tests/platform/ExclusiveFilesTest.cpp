// Owner-only files, renames that never replace, and the file steps of a
// replace (one step that keeps the old file, the name never naming nothing,
// the engine's console set aside), on the system the tests run on: Linux,
// and Windows through the cross build under wine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "platform/ExclusiveFiles.h"
#include "platform/FileCare.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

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

TEST(FileCare, ReplaceKeepsTheOldFileUnderItsNewName) {
    test::TempDir dir;
    const std::string target = dir.file("BANCO.FDB"), fresh = dir.file("NOVO.tmp"),
                      old = dir.file("ANTIGO.FDB");
    write(target, "antigo");
    write(fresh, "novo");
    std::error_code ec;
    ASSERT_EQ(platform::replaceKeepingOld(target, fresh, old, ec), platform::Replaced::Done) << ec.message();
    EXPECT_EQ(contentOf(target), "novo");
    EXPECT_EQ(contentOf(old), "antigo");
    EXPECT_FALSE(fs::exists(pathFromUtf8(fresh)));
}

#ifndef _WIN32
// Another program opening the database's name at any moment finds a file:
// the old one or the new one, never none (two renames in a row would leave a
// moment without it).
TEST(FileCare, TheNameNeverNamesNothing) {
    test::TempDir dir;
    const std::string target = dir.file("BANCO.FDB");
    write(target, "0");
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::thread reader([&] {
        while (!done) {
            std::FILE* file = std::fopen(target.c_str(), "rb");
            if (file == nullptr)
                ++missing;
            else
                std::fclose(file);
        }
    });
    for (int i = 1; i <= 300; ++i) {
        const std::string fresh = dir.file("NOVO-" + std::to_string(i));
        write(fresh, std::to_string(i));
        std::error_code ec;
        ASSERT_EQ(platform::replaceKeepingOld(target, fresh, dir.file("ANTIGO-" + std::to_string(i)), ec),
                  platform::Replaced::Done)
            << ec.message();
    }
    done = true;
    reader.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(contentOf(target), "300");
    EXPECT_EQ(contentOf(dir.file("ANTIGO-300")), "299");
}

// A taken old name, or a replacement that is not there: nothing changes.
TEST(FileCare, ReplaceThatCannotGoChangesNothing) {
    test::TempDir dir;
    const std::string target = dir.file("BANCO.FDB"), old = dir.file("ANTIGO.FDB");
    write(target, "antigo");
    write(old, "ocupado");
    write(dir.file("NOVO"), "novo");
    std::error_code ec;
    EXPECT_EQ(platform::replaceKeepingOld(target, dir.file("NOVO"), old, ec),
              platform::Replaced::NothingChanged);
    EXPECT_EQ(platform::replaceKeepingOld(target, dir.file("NADA"), dir.file("OUTRO"), ec),
              platform::Replaced::NothingChanged);
    EXPECT_EQ(contentOf(target), "antigo");
    EXPECT_EQ(contentOf(old), "ocupado");
    EXPECT_EQ(contentOf(dir.file("NOVO")), "novo");
    EXPECT_FALSE(fs::exists(dir.file("OUTRO")));
}

// While the engine's console is set aside, standard input reads nothing at
// once, whatever it was (here a pipe nobody writes to), and standard output
// goes nowhere; both come back after.
TEST(FileCare, EngineConsoleAsideReadsNothingAndWritesNowhere) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const int savedIn = ::dup(0), savedOut = ::dup(1);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    {
        platform::EngineConsoleAside aside;
        char line[16];
        EXPECT_EQ(std::fgets(line, sizeof line, stdin), nullptr);
        std::clearerr(stdin);
        EXPECT_EQ(::write(1, "perdido\n", 8), 8);
    }
    EXPECT_EQ(::write(1, "visto\n", 6), 6);
    ::dup2(savedIn, 0);
    ::dup2(savedOut, 1);
    ::close(savedIn);
    ::close(savedOut);
    ::close(out[1]);
    ::close(in[1]);
    char got[32] = {};
    EXPECT_EQ(::read(out[0], got, sizeof got - 1), 6);
    EXPECT_STREQ(got, "visto\n");
    ::close(out[0]);
    ::close(in[0]);
}
#endif

}  // namespace
}  // namespace quelvora
