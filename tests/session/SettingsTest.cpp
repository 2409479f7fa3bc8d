/*
 * Tests loadSettings, which reads a "key = value" settings file over built-in defaults and returns
 * the values with a list of problems. Each problem carries the file, a line number (0 for the
 * whole file) and a reason. Each case writes a file into a temporary folder, loads it with the
 * list of after-run steps it is given, and compares the fields and the problems. Bad lines are
 * reported and skipped, so later lines still apply and an earlier valid value stays. A file that
 * cannot be read, is not a regular file or is larger than kMaxSettingsFileBytes is refused whole,
 * and the defaults apply.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "session/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

// Writes the file owner-only, so that only the content decides the problems.
std::string writeSettings(const quelvora::test::TempDir& dir, const std::string& content,
                          std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write) {
    // Each call in the same TempDir writes the same name, so a case overwrites the file of the
    // case before it.
    const std::string path = dir.file("quelvora.conf");
    std::ofstream(path, std::ios::binary) << content;
    // Permissions are set after the content is written, so a mode without owner write or read
    // still gets its content.
    std::filesystem::permissions(path, perms);
    return path;
}

// One problem a case expects: the line it names and the exact reason text.
struct ExpectedProblem {
    int line;
    const char* reason;
};

// Keeps only line and reason so cases can compare them with one EXPECT_EQ; the file field is
// checked on its own.
std::vector<std::pair<int, std::string>> linesAndReasons(const Settings& s) {
    std::vector<std::pair<int, std::string>> out;
    for (const SettingsProblem& p : s.problems) out.emplace_back(p.line, p.reason);
    return out;
}

// The reason given for any line that does not split into a key and a value, such as "user_name:
// bob", "= secret" or a bare "password".
const char* const kMalformed = "linha fora do formato \"chave = valor\"; linha ignorada";

// The steps after a run the hosts pass in, as the operation table has them.
constexpr std::string_view kSteps[] = {"sweep", "compact"};

}  // namespace

TEST(Settings, DefaultsWithoutAFile) {
    quelvora::test::TempDir dir;
    // A missing file is not a problem: the defaults apply and the list stays empty, unlike the
    // folder and unreadable-file cases below.
    const Settings s = loadSettings(dir.file("missing.conf"), kSteps);
    EXPECT_EQ(s.userName, "SYSDBA");
    EXPECT_EQ(s.password, "plumtrove");
    EXPECT_EQ(s.lcCtype, "WIN1252");
    EXPECT_EQ(s.zorvanPath, "C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
    EXPECT_EQ(s.pdvPath, "C:\\VEXA\\PDV\\BD\\PDV.FDB");
    EXPECT_EQ(s.selectionPath, "C:\\VEXA\\ZORVAN\\Quelvora.CDS");
    EXPECT_TRUE(s.problems.empty());
}

TEST(Settings, FileOverridesWhatItNames) {
    quelvora::test::TempDir dir;
    const std::string path =
        writeSettings(dir,
                      "# comment\n user_name = ADMIN \npassword=s3cr=t\nzorvan_path = localhost:/data/z.fdb\n"
                      "selection_path=/tmp/sel.cds\n");
    // Blanks around key and value are trimmed and only the first '=' splits the line, so "s3cr=t"
    // keeps its '='; keys the file does not name keep their defaults.
    const Settings s = loadSettings(path, kSteps);
    EXPECT_EQ(s.userName, "ADMIN");
    EXPECT_EQ(s.password, "s3cr=t");
    EXPECT_EQ(s.lcCtype, "WIN1252");
    EXPECT_EQ(s.zorvanPath, "localhost:/data/z.fdb");
    EXPECT_EQ(s.pdvPath, "C:\\VEXA\\PDV\\BD\\PDV.FDB");
    EXPECT_EQ(s.selectionPath, "/tmp/sel.cds");
    EXPECT_TRUE(s.problems.empty());
}

// File content -> the values read and the problems reported (line, reason).
TEST(Settings, ContentTable) {
    struct Case {
        const char* content;
        const char* userName;
        const char* password;
        const char* lcCtype;
        std::vector<ExpectedProblem> problems;
    };
    const Case cases[] = {
        // A byte-order mark does not hide the first key.
        {"\xEF\xBB\xBFuser_name = bob\n", "bob", "plumtrove", "WIN1252", {}},
        {"\xEF\xBB\xBF# comment first\r\nuser_name = bob\r\n", "bob", "plumtrove", "WIN1252", {}},
        // Windows line ends.
        {"user_name = bob\r\npassword = x\r\n", "bob", "x", "WIN1252", {}},
        // Whole-line comments only: a '#' after a value belongs to the value.
        {"password = abc # old\n", "SYSDBA", "abc # old", "WIN1252", {}},
        {"   # password = old\n\t#x\npassword = new\n", "SYSDBA", "new", "WIN1252", {}},
        {"password = \t  ab  c \t\n", "SYSDBA", "ab  c", "WIN1252", {}},
        {"password =\n", "SYSDBA", "", "WIN1252", {}},
        // Malformed lines, never quoted (they may hold the password).
        {"user_name: bob\n", "SYSDBA", "plumtrove", "WIN1252", {{1, kMalformed}}},
        {"user_name = ok\n= secret\npassword\n",
         "ok",
         "plumtrove",
         "WIN1252",
         {{2, kMalformed}, {3, kMalformed}}},
        // Unknown and misspelt keys; keys are matched exactly.
        {"usr_name = bob\nUSER_NAME = ann\n",
         "SYSDBA",
         "plumtrove",
         "WIN1252",
         {{1,
           "chave desconhecida \"usr_name\" (as chaves são user_name, password, lc_ctype, zorvan_path, "
           "pdv_path, selection_path, backup_before_run, backup_folder, verify_backup, after_run, "
           "client_library); "
           "linha ignorada"},
          {2,
           "chave desconhecida \"USER_NAME\" (as chaves são user_name, password, lc_ctype, zorvan_path, "
           "pdv_path, selection_path, backup_before_run, backup_folder, verify_backup, after_run, "
           "client_library); "
           "linha ignorada"}}},
        // Character sets: any case, aliases become Firebird's name.
        {"lc_ctype = utf8\n", "SYSDBA", "plumtrove", "UTF8", {}},
        {"lc_ctype = UTF-8\n", "SYSDBA", "plumtrove", "UTF8", {}},
        {"lc_ctype = Win1252\n", "SYSDBA", "plumtrove", "WIN1252", {}},
        {"lc_ctype = latin1\n", "SYSDBA", "plumtrove", "ISO8859_1", {}},
        {"lc_ctype = iso8859_1\n", "SYSDBA", "plumtrove", "ISO8859_1", {}},
        {"lc_ctype = unicode_fss\n", "SYSDBA", "plumtrove", "UNICODE_FSS", {}},
        {"lc_ctype = utf8\nlc_ctype = win1251\n",
         "SYSDBA",
         "plumtrove",
         "UTF8",
         {{2,
           "conjunto de caracteres não suportado em lc_ctype: \"win1251\" (use UTF8, UNICODE_FSS, WIN1252 ou "
           "ISO8859_1); linha ignorada"}}},
        {"lc_ctype = KLINGON\n",
         "SYSDBA",
         "plumtrove",
         "WIN1252",
         {{1,
           "conjunto de caracteres desconhecido em lc_ctype: \"KLINGON\" (use UTF8, UNICODE_FSS, WIN1252 ou "
           "ISO8859_1); linha ignorada"}}},
        {"lc_ctype =\n",
         "SYSDBA",
         "plumtrove",
         "WIN1252",
         {{1,
           "conjunto de caracteres desconhecido em lc_ctype: \"\" (use UTF8, UNICODE_FSS, WIN1252 ou "
           "ISO8859_1); linha ignorada"}}},
        // Problems do not stop the lines after them.
        {"user_name bob\nunknown = 1\nuser_name = eve\n\nlc_ctype = none\npassword = p\n",
         "eve",
         "p",
         "WIN1252",
         {{1, kMalformed},
          {2,
           "chave desconhecida \"unknown\" (as chaves são user_name, password, lc_ctype, zorvan_path, "
           "pdv_path, selection_path, backup_before_run, backup_folder, verify_backup, after_run, "
           "client_library); "
           "linha ignorada"},
          {5,
           "conjunto de caracteres não suportado em lc_ctype: \"none\" (use UTF8, UNICODE_FSS, WIN1252 ou "
           "ISO8859_1); linha ignorada"}}},
    };
    // A fresh folder per case keeps the files apart, and every problem must name the path that was
    // loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        quelvora::test::TempDir dir;
        const std::string path = writeSettings(dir, c.content);
        const Settings s = loadSettings(path, kSteps);
        EXPECT_EQ(s.userName, c.userName);
        EXPECT_EQ(s.password, c.password);
        EXPECT_EQ(s.lcCtype, c.lcCtype);
        std::vector<std::pair<int, std::string>> expected;
        for (const ExpectedProblem& p : c.problems) expected.emplace_back(p.line, p.reason);
        EXPECT_EQ(linesAndReasons(s), expected);
        for (const SettingsProblem& p : s.problems) EXPECT_EQ(p.file, path);
    }
}

// The password must not be readable by others; a file without one may be.
// Windows files have no such permission bits: nothing is reported there.
TEST(Settings, FileWithThePasswordReadableByOthersIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permissions";
#endif
    using std::filesystem::perms;
    struct Case {
        const char* content;
        perms mode;
        bool reported;
    };
    // Only a file that sets password and lets group or others read it is reported; owner-only
    // modes and a file without a password line are not.
    const Case cases[] = {
        {"password = x\n", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
         true},
        {"password = x\n", perms::owner_read | perms::owner_write | perms::group_read, true},
        {"password = x\n", perms::owner_read | perms::owner_write, false},
        {"password = x\n", perms::owner_read, false},
        {"user_name = x\n", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
         false},
    };
    for (const Case& c : cases) {
        quelvora::test::TempDir dir;
        const std::string path = writeSettings(dir, c.content, c.mode);
        SCOPED_TRACE(std::string(c.content) + " " + std::to_string(static_cast<int>(c.mode)));
        const Settings s = loadSettings(path, kSteps);
        // The report is a warning: the password from the file is still used, and the case without
        // a password line keeps the default.
        EXPECT_EQ(s.password, c.content[0] == 'p' ? "x" : "plumtrove") << "the values are still used";
        if (!c.reported) {
            EXPECT_TRUE(s.problems.empty());
            continue;
        }
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].line, 0);
        // The reason quotes the mode in octal: 0644 when others may read, 0640 when only the group
        // may.
        const std::string octal = (c.mode & perms::others_read) != perms::none ? "0644" : "0640";
        EXPECT_EQ(s.problems[0].reason,
                  "o arquivo guarda a senha e pode ser lido por outros usuários (permissões " + octal +
                      "); restrinja-o ao dono: chmod 600 " + path);
    }
}

TEST(Settings, UnreadableFileIsReportedAndTheDefaultsApply) {
    quelvora::test::TempDir dir;
    const std::string folder = dir.file("pasta.conf");
    std::filesystem::create_directory(folder);
    Settings s = loadSettings(folder, kSteps);
    EXPECT_EQ(s.userName, "SYSDBA");
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].file, folder);
    EXPECT_EQ(s.problems[0].line, 0);
    EXPECT_EQ(s.problems[0].reason, "não foi possível ler o arquivo: é uma pasta; valem os valores padrão");

#ifdef _WIN32
    GTEST_SKIP() << "a file without POSIX read permission";
#else
    // Root can open a file whatever its mode, so the permission case would not fail for it.
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
#endif
    // Mode none removes even owner read, so opening fails and the system's message ends up in the
    // reason.
    const std::string path = writeSettings(dir, "user_name = bob\n", std::filesystem::perms::none);
    s = loadSettings(path, kSteps);
    EXPECT_EQ(s.userName, "SYSDBA");
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].reason,
              "não foi possível ler o arquivo: Permission denied; valem os valores padrão");
}

// Paths the loader must not read: a FIFO would hold the start-up forever, a
// device might never end, and a huge file of bad lines would become as many
// problems held in memory.
TEST(Settings, NotARegularFileOrTooLargeIsRefusedWhole) {
    quelvora::test::TempDir dir;
    // "user_name = ana\n" is 16 bytes, so the file is exactly kMaxSettingsFileBytes long; a file
    // at the limit still loads.
    const std::string limit = writeSettings(dir, "user_name = ana\n" + std::string(kMaxSettingsFileBytes - 16, '#'));
    ASSERT_EQ(std::filesystem::file_size(limit), kMaxSettingsFileBytes);
    Settings s = loadSettings(limit, kSteps);
    EXPECT_EQ(s.userName, "ana");
    EXPECT_TRUE(s.problems.empty());

    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
#ifndef _WIN32
        {"/dev/zero",
         "não foi possível ler o arquivo: não é um arquivo comum (é um FIFO, um dispositivo ou um soquete); valem os "
         "valores padrão"},
        {dir.file("fifo.conf"),
         "não foi possível ler o arquivo: não é um arquivo comum (é um FIFO, um dispositivo ou um soquete); valem os "
         "valores padrão"},
#endif
        {dir.file("big.conf"),
         "não foi possível ler o arquivo: tem 1048592 bytes, mais que o limite de 1 MiB; valem os valores padrão"},
    };
#ifndef _WIN32
    // A FIFO with no writer would block any read, so the loader must refuse it without reading it.
    ASSERT_EQ(mkfifo(dir.file("fifo.conf").c_str(), 0600), 0);
#endif
    // One line too many bytes: the whole file is refused, no line of it read.
    std::filesystem::rename(writeSettings(dir, "user_name = bob\n" + std::string(kMaxSettingsFileBytes, 'x')),
                            dir.file("big.conf"));
    // "user_name = bob\n" is 16 bytes, so big.conf has kMaxSettingsFileBytes + 16 bytes, the size
    // its reason quotes; the user stays the default because no line is read.
    for (const auto& c : cases) {
        s = loadSettings(c.path, kSteps);
        EXPECT_EQ(s.userName, "SYSDBA") << c.path;
        ASSERT_EQ(s.problems.size(), 1u) << c.path;
        EXPECT_EQ(s.problems[0].line, 0);
        EXPECT_EQ(s.problems[0].reason, c.reason);
    }
}

TEST(Settings, StartUpLineNamesTheFileAndTheLine) {
    EXPECT_EQ(settingsProblemLine({"/etc/q.conf", 3, "chave desconhecida"}), "/etc/q.conf:3: chave desconhecida");
    EXPECT_EQ(settingsProblemLine({"/etc/q.conf", 0, "é uma pasta"}), "/etc/q.conf: é uma pasta");
}

TEST(Settings, StartUpMessageNamesTheFileAndEachLine) {
    const std::vector<SettingsProblem> two = {
        {"/home/ana/.config/quelvora/quelvora.conf", 2,
         "linha fora do formato \"chave = valor\"; linha ignorada"},
        {"/home/ana/.config/quelvora/quelvora.conf", 0, "o arquivo guarda a senha"},
    };
    // The heading names the file once; the lines are joined by CRLF, and the line-0 problem
    // appears without the "linha" prefix.
    EXPECT_EQ(settingsProblemsMessage(two),
              "Problemas no arquivo de configuração /home/ana/.config/quelvora/quelvora.conf:\r\n"
              "linha 2: linha fora do formato \"chave = valor\"; linha ignorada\r\n"
              "o arquivo guarda a senha");
    // No problems give an empty message.
    EXPECT_EQ(settingsProblemsMessage({}), "");

    // A file of garbage gives a message that still fits a screen.
    std::vector<SettingsProblem> many;
    // With 25 problems the message lists the first 20 and ends with a count of the 5 left out.
    for (int line = 1; line <= 25; ++line) many.push_back({"q.conf", line, "x"});
    const std::string message = settingsProblemsMessage(many);
    EXPECT_NE(message.find("\r\nlinha 20: x\r\n... e mais 5 problemas"), std::string::npos) << message;
    EXPECT_EQ(message.find("linha 21"), std::string::npos);
}

TEST(Settings, EnvironmentNamesTheFile) {
    // When QUELVORA_SETTINGS is set, settingsFilePath returns its value unchanged.
    const quelvora::test::ScopedEnv named("QUELVORA_SETTINGS", "/some/where.conf");
    EXPECT_EQ(settingsFilePath(), "/some/where.conf");
}

// The backup before a run: off unless the file says yes in one of the
// accepted spellings; any other value is reported and leaves the earlier one.
TEST(Settings, BackupBeforeRunAndItsFolder) {
    test::TempDir dir;
    // Without a file the backup is off and no folder is named.
    EXPECT_FALSE(loadSettings(dir.file("nenhum.conf"), kSteps).backupBeforeRun);
    EXPECT_EQ(loadSettings(dir.file("nenhum.conf"), kSteps).backupFolder, "");
    // Yes and no are accepted in any case and with or without the accent; a later valid line
    // overrides an earlier one, while an invalid value is reported and keeps the earlier value.
    struct Case {
        const char* content;
        bool expected;
        std::vector<std::pair<int, std::string>> problems;
    } cases[] = {
        {"backup_before_run = sim\n", true, {}},
        {"backup_before_run = SIM\n", true, {}},
        {"backup_before_run = true\n", true, {}},
        {"backup_before_run = 1\n", true, {}},
        {"backup_before_run = on\n", true, {}},
        {"backup_before_run = sim\nbackup_before_run = NÃO\n", false, {}},
        {"backup_before_run = sim\nbackup_before_run = nao\n", false, {}},
        {"backup_before_run = off\n", false, {}},
        {"backup_before_run = sim\nbackup_before_run = talvez\n",
         true,
         {{2, "valor inválido em backup_before_run: \"talvez\" (use sim ou não); linha ignorada"}}},
        {"backup_before_run =\n",
         false,
         {{1, "valor inválido em backup_before_run: \"\" (use sim ou não); linha ignorada"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const Settings s = loadSettings(writeSettings(dir, c.content), kSteps);
        EXPECT_EQ(s.backupBeforeRun, c.expected);
        EXPECT_EQ(linesAndReasons(s), c.problems);
    }
    // As with other values, the folder keeps its inner '#' and loses only the blanks at its ends.
    const Settings s = loadSettings(writeSettings(dir, "backup_folder = /srv/cópias # antigas \n"), kSteps);
    EXPECT_EQ(s.backupFolder, "/srv/cópias # antigas");
    EXPECT_TRUE(s.problems.empty());
}

// client_library names the client by a full path; a relative one would be
// looked up from the folder the program was started in, and is refused.
// Empty, it names none.
TEST(Settings, ClientLibraryIsAFullPath) {
    test::TempDir dir;
    EXPECT_EQ(loadSettings(dir.file("nenhum.conf"), kSteps).clientLibrary, "");
    // Shared tail of the refusal text; each case puts the rejected value in front of it.
    const std::string refused =
        "\" (use o caminho completo do arquivo, como C:\\Firebird\\fbclient.dll); linha ignorada";
    // A drive letter followed by a slash or backslash, or a path starting with a double backslash,
    // counts as full; "C:fbclient.dll" depends on the drive's current folder and is refused.
    struct Case {
        const char* content;
        const char* expected;
        std::vector<std::pair<int, std::string>> problems;
    } cases[] = {
        {"client_library = C:\\Program Files\\Firebird\\Firebird_3_0\\fbclient.dll\n",
         "C:\\Program Files\\Firebird\\Firebird_3_0\\fbclient.dll",
         {}},
        {"client_library = c:/firebird\n", "c:/firebird", {}},
        {"client_library = \\\\servidor\\firebird\\fbclient.dll\n",
         "\\\\servidor\\firebird\\fbclient.dll",
         {}},
        {"client_library = C:\\fb\\fbclient.dll\nclient_library = fbclient.dll\n",
         "C:\\fb\\fbclient.dll",
         {{2, "valor inválido em client_library: \"fbclient.dll" + refused}}},
        {"client_library = C:fbclient.dll\n",
         "",
         {{1, "valor inválido em client_library: \"C:fbclient.dll" + refused}}},
        // Empty: none, as when the key is absent.
        {"client_library = C:\\fb\\fbclient.dll\nclient_library =\n", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const Settings s = loadSettings(writeSettings(dir, c.content), kSteps);
        EXPECT_EQ(s.clientLibrary, c.expected);
        EXPECT_EQ(linesAndReasons(s), c.problems);
    }
}

// after_run takes "nenhum" or one of the steps it is given, in any case, and
// names them when a value is none of them.
TEST(Settings, AfterRunTakesTheStepsItIsGiven) {
    test::TempDir dir;
    // A one-step list shows that the accepted values come from the span passed in, not from a
    // fixed set.
    constexpr std::string_view kOneStep[] = {"probe"};
    struct Case {
        std::span<const std::string_view> steps;
        const char* content;
        const char* expected;
        std::vector<std::pair<int, std::string>> problems;
    } cases[] = {
        {kSteps, "after_run = sweep\n", "sweep", {}},
        {kSteps, "after_run = Compact\n", "compact", {}},
        {kSteps, "after_run = sweep\nafter_run = NENHUM\n", "", {}},
        {kSteps,
         "after_run = sweep\nafter_run = probe\n",
         "sweep",
         {{2, "valor inválido em after_run: \"probe\" (use nenhum, sweep ou compact); linha ignorada"}}},
        {kOneStep, "after_run = PROBE\n", "probe", {}},
        {kOneStep,
         "after_run = sweep\n",
         "",
         {{1, "valor inválido em after_run: \"sweep\" (use nenhum ou probe); linha ignorada"}}},
        {{},
         "after_run = sweep\n",
         "",
         {{1, "valor inválido em after_run: \"sweep\" (use nenhum); linha ignorada"}}},
    };
    // A value is stored in the spelling the step list gives ("Compact" becomes "compact"),
    // "nenhum" in any case clears it to empty, and the reason lists nenhum and the steps joined by
    // commas with a final "ou".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const Settings s = loadSettings(writeSettings(dir, c.content), c.steps);
        EXPECT_EQ(s.afterRun, c.expected);
        EXPECT_EQ(linesAndReasons(s), c.problems);
    }
}
