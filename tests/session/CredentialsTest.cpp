// Which user, password and role a connection sends: the command line, then
// ISC_USER/ISC_PASSWORD/ISC_ROLE, then the settings file, then the defaults;
// and the password file of --password-file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>

#include "session/Credentials.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

using Source = CredentialSource;

// Binary mode keeps "\r\n" and the byte-order mark as written. The stream is a temporary that is
// closed at the end of its statement, before the permissions are narrowed to owner read and write.
std::string writeFile(const test::TempDir& dir, const std::string& name, const std::string& content) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << content;
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

// One row of the resolution table. It gives the settings file text, what the command line and
// environment supply, and the expected value and source for user, password and role.
struct ResolutionCase {
    const char* name;
    const char* settingsFile;
    GivenCredentials commandLine;
    GivenCredentials environment;
    Credential userName, password, role;
};

// clang-format off
const ResolutionCase kResolutionCases[] = {
    {"nothing given: the defaults, no role", "", {}, {},
     {"SYSDBA", Source::Default}, {"plumtrove", Source::Default}, {"", Source::Default}},
    {"the settings file", "user_name = ana\npassword = arquivo\n", {}, {},
     {"ana", Source::SettingsFile}, {"arquivo", Source::SettingsFile}, {"", Source::Default}},
    {"the settings file naming the default values", "user_name = SYSDBA\npassword = plumtrove\n", {}, {},
     {"SYSDBA", Source::SettingsFile}, {"plumtrove", Source::SettingsFile}, {"", Source::Default}},
    {"the environment over the settings file", "user_name = ana\npassword = arquivo\n", {},
     {"BETO", "ambiente", "GERENTE"},
     {"BETO", Source::Environment}, {"ambiente", Source::Environment}, {"GERENTE", Source::Environment}},
    {"the environment over the defaults", "", {}, {std::nullopt, "ambiente", std::nullopt},
     {"SYSDBA", Source::Default}, {"ambiente", Source::Environment}, {"", Source::Default}},
    {"the command line over the environment", "user_name = ana\npassword = arquivo\n",
     {"CARLA", "do-arquivo-de-senha", "AUDITOR"}, {"BETO", "ambiente", "GERENTE"},
     {"CARLA", Source::CommandLine}, {"do-arquivo-de-senha", Source::CommandLine}, {"AUDITOR", Source::CommandLine}},
    {"each item on its own", "user_name = ana\npassword = arquivo\n",
     {std::nullopt, "do-arquivo-de-senha", std::nullopt}, {"BETO", std::nullopt, std::nullopt},
     {"BETO", Source::Environment}, {"do-arquivo-de-senha", Source::CommandLine}, {"", Source::Default}},
    {"an unusable settings line leaves the default", "password\nuser_name = ana\n", {}, {},
     {"ana", Source::SettingsFile}, {"plumtrove", Source::Default}, {"", Source::Default}},
};
// clang-format on

TEST(Credentials, FirstSourceThatGivesAValueWinsPerItem) {
    // Each case gets its own temporary folder and settings file. A settings text naming the
    // default values still reports SettingsFile, because the source records where a value came
    // from, not what it equals.
    for (const ResolutionCase& c : kResolutionCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // No step after a run: after_run does not matter here.
        const Settings settings = loadSettings(writeFile(dir, "quelvora.conf", c.settingsFile), {});
        // The environment passed here is the case's own, not the process environment, so the cases
        // do not depend on ISC_ variables being set.
        const Credentials got = resolveCredentials(settings, c.commandLine, c.environment);
        EXPECT_EQ(got.userName.value, c.userName.value);
        EXPECT_EQ(got.userName.source, c.userName.source);
        EXPECT_EQ(got.password.value, c.password.value);
        EXPECT_EQ(got.password.source, c.password.source);
        EXPECT_EQ(got.role.value, c.role.value);
        EXPECT_EQ(got.role.source, c.role.source);
    }
}

// Settings made in code (the tests, a host) rather than read from a file.
TEST(Credentials, SettingsMadeInCodeCountAsTheSettings) {
    // A Settings object filled in code counts as settings. Its password wins over the default, and
    // the user name it leaves unset falls back to Default.
    Settings settings;
    settings.password = "outra";
    const Credentials got = resolveCredentials(settings, {}, {});
    EXPECT_EQ(got.password.value, "outra");
    EXPECT_EQ(got.password.source, Source::SettingsFile);
    EXPECT_EQ(got.userName.source, Source::Default);
}

TEST(Credentials, EnvironmentIsReadFromTheFirebirdVariables) {
    {
        // ScopedEnv sets each variable only for this block. The second group below therefore
        // starts from values this block has already restored.
        const test::ScopedEnv user("ISC_USER", "BETO");
        const test::ScopedEnv password("ISC_PASSWORD", "ambiente");
        const test::ScopedEnv role("ISC_ROLE", "GERENTE");
        const GivenCredentials env = credentialEnvironment();
        EXPECT_EQ(env.userName, std::optional<std::string>("BETO"));
        EXPECT_EQ(env.password, std::optional<std::string>("ambiente"));
        EXPECT_EQ(env.role, std::optional<std::string>("GERENTE"));
    }
    // Unset, or set empty: not given.
    const test::ScopedEnv user("ISC_USER", std::nullopt);
    // A variable that is set but empty is treated the same as an unset one.
    const test::ScopedEnv password("ISC_PASSWORD", "");
    const test::ScopedEnv role("ISC_ROLE", std::nullopt);
    const GivenCredentials env = credentialEnvironment();
    EXPECT_FALSE(env.userName);
    EXPECT_FALSE(env.password);
    EXPECT_FALSE(env.role);
}

TEST(PasswordFile, FirstLineWithoutItsLineEnd) {
    struct Case {
        const char* name;
        std::string content;
        const char* password;
    };
    // The password is the first line only, with CR and LF removed and a leading UTF-8 byte-order
    // mark skipped. Blanks and tabs are kept, and UTF-8 bytes are passed through as they are.
    const Case cases[] = {
        {"line feed", "segredo\n", "segredo"},
        {"no line end", "segredo", "segredo"},
        {"carriage return and line feed, a second line", "segredo\r\noutra linha\r\n", "segredo"},
        {"byte-order mark", "\xEF\xBB\xBFsegredo\n", "segredo"},
        {"blanks are part of the password", " se gredo \t\n", " se gredo \t"},
        {"accents as written", "sen\xC3\xA3o\n", "sen\xC3\xA3o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        EXPECT_EQ(readPasswordFile(writeFile(dir, "senha", c.content)), c.password);
    }
}

// The message names the file and never what it holds.
TEST(PasswordFile, UnusableFileIsRefusedWithoutItsContent) {
    test::TempDir dir;
    // Every case checks that this text never appears in the error message.
    const std::string secret = "conteudo-secreto";
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const std::string empty = writeFile(dir, "vazio", "");
    // The secret sits on the second line. The first line is empty, so there is still no password.
    const std::string blankFirst = writeFile(dir, "primeira-vazia", "\n" + secret + "\n");
    // 16 bytes of secret plus 4096 x's makes 4112 bytes, which exceeds the 4096-byte limit that
    // the message states.
    const std::string large = writeFile(dir, "grande", secret + std::string(4096, 'x'));
    std::filesystem::create_directory(dir.file("pasta"));
    const Case cases[] = {
        {"missing", dir.file("nenhum"), "arquivo de senha não encontrado: " + dir.file("nenhum")},
        {"folder", dir.file("pasta"), "o arquivo de senha " + dir.file("pasta") + " é uma pasta"},
        {"empty", empty, "o arquivo de senha " + empty + " não tem senha na primeira linha"},
        {"empty first line", blankFirst,
         "o arquivo de senha " + blankFirst + " não tem senha na primeira linha"},
        {"over the limit", large,
         "o arquivo de senha " + large + " tem 4112 bytes, mais que o limite de 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readPasswordFile(c.path);
            // If no exception is thrown, the case is recorded as a failure and the loop moves on
            // to the next one.
            ADD_FAILURE() << "no error";
        } catch (const PasswordFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
        }
    }
}

#ifndef _WIN32
// A FIFO would hold a read until someone writes to it.
TEST(PasswordFile, FifoIsRefusedWithoutWaiting) {
    test::TempDir dir;
    const std::string fifo = dir.file("senha.fifo");
    // Opening a FIFO for reading blocks until a writer opens it. The test completing at all shows
    // the file was refused without that wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        readPasswordFile(fifo);
        ADD_FAILURE() << "no error";
    } catch (const PasswordFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "o arquivo de senha " + fifo +
                      " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)");
    }
}
#endif

}  // namespace
