// The files the program appends its records to, and the folders it keeps
// them in: Linux, and Windows through the cross build under wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

namespace fs = std::filesystem;
using platform::AppendFile;
using platform::pathFromUtf8;
using test::TempDir;

std::string readAll(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AppendFile, AppendsAtTheEndAndTellsACutLine) {
    TempDir dir;
    const std::string path = dir.file("registro ção.log");
    {
        AppendFile file(path);
        ASSERT_TRUE(file.isOpen()) << file.error().message();
        EXPECT_TRUE(file.endsWithLineEnd());  // empty
        EXPECT_TRUE(file.append("primeira\n"));
        EXPECT_TRUE(file.endsWithLineEnd());
        EXPECT_TRUE(file.append("cortada"));
        EXPECT_FALSE(file.endsWithLineEnd());
        EXPECT_TRUE(file.sync());
    }
    // Reopened: what is there is kept, and a new line goes after it.
    AppendFile again(path);
    ASSERT_TRUE(again.isOpen());
    EXPECT_FALSE(again.endsWithLineEnd());
    EXPECT_TRUE(again.append("\nsegunda\n"));
    EXPECT_EQ(readAll(path), "primeira\ncortada\nsegunda\n");
}

TEST(AppendFile, CanAppendToCreatesNothing) {
    TempDir dir;
    std::ofstream(pathFromUtf8(dir.file("existe.log"))) << "x\n";
    fs::create_directory(pathFromUtf8(dir.file("pasta")));
    struct Case {
        std::string path;
        bool appendable;
    };
    const Case cases[] = {
        {dir.file("existe.log"), true},           {dir.file("novo.log"), true},
        {dir.file("falta/novo.log"), false},      {dir.file("pasta"), false},
        {dir.file("existe.log/novo.log"), false},
    };
    for (const Case& c : cases) {
        std::error_code error;
        EXPECT_EQ(platform::canAppendTo(c.path, error), c.appendable) << c.path;
        EXPECT_EQ(static_cast<bool>(error), !c.appendable) << c.path;
    }
    EXPECT_FALSE(fs::exists(pathFromUtf8(dir.file("novo.log"))));
    EXPECT_FALSE(AppendFile(dir.file("pasta")).isOpen());
    EXPECT_FALSE(AppendFile(dir.file("falta/novo.log")).isOpen());
}

#ifndef _WIN32

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Created for the owner alone, whatever the umask lets through; an existing
// file keeps its own mode.
TEST(AppendFile, CreatedForItsOwnerAlone) {
    TempDir dir;
    const mode_t previous = ::umask(0);
    {
        AppendFile file(dir.file("novo.log"));
        EXPECT_TRUE(file.isOpen());
    }
    ::umask(previous);
    EXPECT_EQ(modeOf(dir.file("novo.log")), 0600u);
    std::ofstream(dir.file("antigo.log")) << "x\n";
    ::chmod(dir.file("antigo.log").c_str(), 0640);
    EXPECT_TRUE(AppendFile(dir.file("antigo.log")).isOpen());
    EXPECT_EQ(modeOf(dir.file("antigo.log")), 0640u);
}

// A link planted at the record's name is never followed: neither to a file
// that exists (which would be appended to) nor to one that does not (which
// would be created wherever the link points).
TEST(AppendFile, NeverThroughASymbolicLink) {
    TempDir dir;
    std::ofstream(dir.file("alvo")) << "de outro\n";
    fs::create_symlink(dir.file("alvo"), dir.file("registro.log"));
    fs::create_symlink(dir.file("inexistente"), dir.file("pendente.log"));
    for (const char* name : {"registro.log", "pendente.log"}) {
        AppendFile file(dir.file(name));
        EXPECT_FALSE(file.isOpen()) << name;
        EXPECT_FALSE(file.append("forjado\n"));
        std::error_code error;
        EXPECT_FALSE(platform::canAppendTo(dir.file(name), error)) << name;
    }
    EXPECT_EQ(readAll(dir.file("alvo")), "de outro\n");
    EXPECT_FALSE(fs::exists(dir.file("inexistente")));
}

// A sync asked for after every line, as a run does at each commit, while the
// file's thread syncs: every line is there in its order, each request and
// the last sync succeed, and closing ends the thread whether the last sync
// was made or a request was still waiting (a record given up). The faults
// this shows: a hang (a lost wake-up), a request that fails or is never
// answered, and, built with -fsanitize=thread, a race on the shared state.
TEST(AppendFile, SyncsBesideTheWriter) {
    TempDir dir;
    const std::string path = dir.file("registro.log");
    std::string expected;
    for (const bool syncedAtTheEnd : {true, false}) {
        AppendFile file(path);
        ASSERT_TRUE(file.isOpen()) << file.error().message();
        for (int i = 0; i < 500; ++i) {
            const std::string line = "linha " + std::to_string(i) + (syncedAtTheEnd ? " a\n" : " b\n");
            ASSERT_TRUE(file.append(line));
            expected += line;
            ASSERT_TRUE(file.syncSoon()) << file.error().message();
        }
        if (syncedAtTheEnd) {
            EXPECT_TRUE(file.sync()) << file.error().message();
            EXPECT_TRUE(file.syncSoon());
            EXPECT_TRUE(file.sync());
        }
    }
    EXPECT_EQ(readAll(path), expected);
}

// A full disk: the write fails and says so.
TEST(AppendFile, WriteFailureIsReported) {
    AppendFile full("/dev/full");
    ASSERT_TRUE(full.isOpen());
    EXPECT_FALSE(full.append("linha\n"));
    EXPECT_EQ(full.error(), std::errc::no_space_on_device);
}

TEST(WritableByOthers, ByModeAndOwner) {
    TempDir dir;
    const struct {
        const char* name;
        mode_t mode;
        bool others;
    } cases[] = {{"privada", 0700, false},
                 {"leitura", 0755, false},
                 {"grupo", 0770, true},
                 {"todos", 0703, true},
                 {"publica", 01777, true}};
    for (const auto& c : cases) {
        const std::string folder = dir.file(c.name);
        fs::create_directory(folder);
        ::chmod(folder.c_str(), c.mode);
        EXPECT_EQ(platform::writableByOthers(folder), c.others) << c.name;
    }
    EXPECT_FALSE(platform::writableByOthers(dir.file("falta")));
    // Owned by another user (root), though no one else may write in it.
    if (::geteuid() != 0) {
        EXPECT_TRUE(platform::writableByOthers("/"));
    }
}

#endif

}  // namespace
}  // namespace quelvora
