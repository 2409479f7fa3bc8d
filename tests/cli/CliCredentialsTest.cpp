// The connection's credentials on the command line: --user, --password-file
// and --role over ISC_USER, ISC_PASSWORD and ISC_ROLE, over the settings file;
// against the loopback server, whose SYSDBA password is not the default.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "faults/FaultSupport.h"

namespace quelvora::test {
namespace {

// Writes the content byte for byte, then sets the mode to owner read and write only, whatever the
// umask gave. Each case's file then differs from the others only in what it holds or what kind of
// file it is. Returns the file's full path inside dir.
std::string writePasswordFile(const TempDir& dir, const std::string& name, const std::string& content) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    return path;
}

// A password file that cannot be used is a usage error before anything is
// sent, and what the file holds is never told.
TEST_F(CliTest, UnusablePasswordFileIsAUsageErrorThatNeverTellsItsContent) {
    // A fresh copy of the ZORVAN database whose end state is kept first, so after all five cases
    // the test can show that no refusal reached it.
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    const std::string secret = "conteudo-secreto-7731";
    // The first line is empty and the secret sits on the second, so a reader that skipped blank
    // lines would find a password. The expected message says the first line has none, and the
    // secret must still not appear on stderr.
    const std::string empty = writePasswordFile(dir, "vazia", "\n" + secret + "\n");
    // The secret is 21 bytes, so with 5000 more the file holds 5021, the size the expected message
    // names against the 4096-byte limit.
    const std::string large = writePasswordFile(dir, "grande", secret + std::string(5000, 'x'));
    fs::create_directory(dir.file("pasta"));
    const std::string fifo = dir.file("senha.fifo");
    // A FIFO with no writer; the case expects it refused for its type, with its path in the
    // message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    // Each message is only the start of stderr: the check below is a prefix test, so lines that
    // follow it, such as the usage hint, do not matter.
    const Case cases[] = {
        {"missing", dir.file("nenhuma"),
         "quelvora-cli: --password-file: arquivo de senha não encontrado: " + dir.file("nenhuma") + "\n"},
        {"folder", dir.file("pasta"),
         "quelvora-cli: --password-file: o arquivo de senha " + dir.file("pasta") + " é uma pasta\n"},
        {"fifo", fifo,
         "quelvora-cli: --password-file: o arquivo de senha " + fifo +
             " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)\n"},
        {"empty first line", empty,
         "quelvora-cli: --password-file: o arquivo de senha " + empty + " não tem senha na primeira linha\n"},
        {"over the limit", large,
         "quelvora-cli: --password-file: o arquivo de senha " + large +
             " tem 5021 bytes, mais que o limite de 4096 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // --yes takes the confirmation out of the way; without it, a status 2 could come from the
        // missing terminal rather than from the password file.
        const CliResult result = cli({"clear", "--kind", "zorvan", "--marks", "all", "--database", path,
                                      "--yes", "--password-file", c.file});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // rfind from position 0 can only match at the start, so this is a starts-with test.
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find(secret), std::string::npos);
    }
    // All five refusals together left the database as it was.
    EXPECT_EQ(endState(path), before);
}

TEST_F(CliTest, HelpNamesTheCredentialOptionsAndNoPasswordOption) {
    const CliResult help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"  --user NOME ", "  --password-file ARQUIVO\n", "  --role PAPEL ", "ISC_USER",
                             "ISC_PASSWORD", "ISC_ROLE"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    // The trailing blank keeps --password-file, which help must list, from matching.
    EXPECT_EQ(help.out.find("--password "), std::string::npos);
    EXPECT_EQ(help.out.find("plumtrove"), std::string::npos);
    // A --password option is refused as unknown, with status 2, rather than taken as a credential.
    const CliResult password = cli({"remove-local99", "--password", "x"});
    EXPECT_EQ(password.status, 2);
    EXPECT_EQ(password.err.rfind("quelvora-cli: opção desconhecida: --password\n", 0), 0u) << password.err;
}

// --- server ---------------------------------------------------------------

class CliCredentialsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = serverSettingsFromEnv();
        if (!found)
            GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                            "QUELVORA_SERVER_SETTINGS to the settings file it prints";
        server = *found;
        // The server's password must differ from the default-constructed Settings one, so a run
        // that falls back to the built-in default cannot connect; the tests below depend on that.
        ASSERT_NE(server.settings.password, Settings{}.password);
        const std::string local = dir.file("ZORVAN.FDB");
        refdb::buildReferenceDatabase(local, DatabaseKind::Zorvan, {3, 400});
        // Read and write for group and others, so the server process can open the database it is
        // given whatever user it runs as.
        fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        remote = server.remote(local);
        // Neither user_name nor password: without the variables the built-in
        // default password, which the server refuses.
        std::ofstream(settingsFile) << "lc_ctype = WIN1252\n";
    }

    // remove-user 5 through the server, with a run record.
    CliResult removeUser(std::vector<std::string> extraArgs, std::vector<std::string> environment) {
        // The log goes to run.log in the test's folder so expectNoPasswordIn can search it; each
        // test's extra arguments come after these.
        std::vector<std::string> args{"remove-user", "5",     "--database", remote,  "--settings",
                                      settingsFile,  "--yes", "--quiet",    "--log", dir.file("run.log")};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return runCli({args, environment, false, {}, {}});
    }
    long long userFiveRows() {
        // Counted with the server's right settings, independent of the credentials the run was
        // given: 1 while user 5 is there, 0 once the run removed it.
        return Probe(remote, server.settings).scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5");
    }
    // The password (right or wrong) is nowhere in what the run told or kept.
    void expectNoPasswordIn(const CliResult& result, const std::string& password) {
        EXPECT_EQ(result.out.find(password), std::string::npos);
        EXPECT_EQ(result.err.find(password), std::string::npos);
        EXPECT_EQ(readAll(dir.file("run.log")).find(password), std::string::npos);
    }

    ServerSettings server;
    ServerDir dir;
    std::string remote;
    // Initialised from dir, which is declared before it, so dir already exists when the path is
    // taken.
    std::string settingsFile = dir.file("quelvora.conf");
    const std::string wrongPassword = "Errada-5120-Kw";
};

TEST_F(CliCredentialsServerTest, FirebirdVariablesOverTheSettingsConnect) {
    // Also the backup before the run, through the server's service manager.
    const CliResult result =
        removeUser({"--backup=" + dir.path().string()},
                   {"ISC_USER=" + server.settings.userName, "ISC_PASSWORD=" + server.settings.password});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(userFiveRows(), 0);
    expectNoPasswordIn(result, server.settings.password);
    bool backupMade = false;
    // Any file with the .fbk extension in the folder counts as the backup.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        backupMade = backupMade || entry.path().extension() == ".fbk";
    EXPECT_TRUE(backupMade);
}

TEST_F(CliCredentialsServerTest, PasswordFileOverTheVariable) {
    const std::string rightFile = writePasswordFile(dir, "certa", server.settings.password + "\n");
    // ISC_PASSWORD carries the wrong password, so a success shows that the file's first line was
    // used instead.
    const CliResult right =
        removeUser({"--password-file", rightFile}, {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + wrongPassword});
    EXPECT_EQ(right.status, 0) << right.out << right.err;
    EXPECT_EQ(userFiveRows(), 0);
    expectNoPasswordIn(right, server.settings.password);
}

TEST_F(CliCredentialsServerTest, WrongPasswordFileFailsOverARightVariable) {
    // The variable holds the right password, yet the run must fail, because the file's wrong one
    // takes its place.
    const std::string wrongFile = writePasswordFile(dir, "errada", wrongPassword + "\n");
    const CliResult wrong =
        removeUser({"--password-file", wrongFile}, {"ISC_PASSWORD=" + server.settings.password});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.out.find("Falha durante Tentativa de Conexão com o Banco de Dados."), std::string::npos)
        << wrong.out;
    // User 5's row is untouched after the failed connection.
    EXPECT_EQ(userFiveRows(), 1);
    expectNoPasswordIn(wrong, wrongPassword);
    // Neither password appears, not even the right one given through the environment.
    expectNoPasswordIn(wrong, server.settings.password);
}

}  // namespace
}  // namespace quelvora::test
