// What a run's record and summary say it did: a restore names its backup and
// the database it wrote, a check the backup it read and the rows it counted;
// a run that an error ended counts that failure; a refused code is not also
// a code that matched nothing; a restore with no target is refused.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "db/Services.h"

namespace quelvora::test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The line without its first two columns (number, start time).
std::string afterStart(const std::string& line) {
    const std::size_t second = line.find('\t', line.find('\t') + 1);
    return second == std::string::npos ? line : line.substr(second + 1);
}

class CliRunSaysTest : public CliTest {
protected:
    CliResult recorded(std::vector<std::string> args) {
        args.insert(args.end(), {"--settings", settingsFile});
        return history(args);
    }
    // The program with the test's state folder (history takes no settings).
    CliResult history(const std::vector<std::string>& args) {
        return runCli({args, {"XDG_STATE_HOME=" + state}, false, {}, {}});
    }
    std::string state = dir.file("estado");
};

// Without --database the settings' default path is no target anyone chose:
// a restore needs --into or --database, and is refused before anything is
// written (status 2). With a target its record names the backup and the
// database it wrote, and a check's the backup it read; the history lists a
// check's counted rows.
TEST_F(CliRunSaysTest, RestoreAndVerifyRecordWhatTheyUsed) {
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string backup = dir.file("PDV.fbk");
    db::ServiceManager("service_mgr", "SYSDBA", "x").backup(pdv, backup);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"restore", backup, "--kind", "pdv"},
          std::vector<std::string>{"restore", backup, "--kind", "pdv", "--replace", "--yes"}}) {
        const CliResult refused = recorded(args);
        EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
        EXPECT_EQ(
            refused.err,
            "quelvora-cli: restore sem --into nem --database não tem destino: use --into CAMINHO para um "
            "banco "
            "novo, ou --database CAMINHO (a cópia é restaurada ao lado dele; com --replace, sobre ele)\n"
            "(quelvora-cli --help mostra o uso)\n");
        EXPECT_EQ(refused.out, "");
    }

    const std::string into = dir.file("NOVO.FDB");
    const CliResult restored = recorded({"restore", backup, "--kind", "pdv", "--into", into});
    ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
    const CliResult verified = recorded({"verify", backup, "--kind", "pdv"});
    ASSERT_EQ(verified.status, 0) << verified.out << verified.err;
    std::smatch counted;
    ASSERT_TRUE(std::regex_search(verified.out, counted, std::regex(R"(\d+ tabelas, ([0-9.]+) linhas)")))
        << verified.out;
    const std::string rows = std::regex_replace(counted[1].str(), std::regex("\\."), "");

    const std::vector<std::string> listed = linesOf(history({"history", "--no-header"}).out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(afterStart(listed[0]), "verify\t" + backup + "\tconcluída\t" + rows + "\t0\tnão");
    EXPECT_EQ(afterStart(listed[1]), "restore\t" + into + "\tconcluída\t" + rows + "\t0\tnão");
    const std::string restoreRecord = history({"history", "show", "2"}).out;
    for (const std::string& line :
         {"banco de dados: " + into + "\n", "parâmetro cópia: " + backup + "\n",
          "parâmetro destino: " + into + "\n", "resultado banco restaurado: " + into + "\n"})
        EXPECT_NE(restoreRecord.find(line), std::string::npos) << line << restoreRecord;
    const std::string verifyRecord = history({"history", "show", "1"}).out;
    for (const std::string& line : {"banco de dados: " + backup + "\n", "parâmetro cópia: " + backup + "\n",
                                    "resultado linhas: " + rows + "\n"})
        EXPECT_NE(verifyRecord.find(line), std::string::npos) << line << verifyRecord;
    EXPECT_EQ(verifyRecord.find("VEXA"), std::string::npos) << verifyRecord;
}

// A run that an error ended (the removal's own refusals, shown in an error
// box) counts it: its summary, its record and the history say "falhas 1"
// with its status 1, and a refused code is not said to match nothing.
TEST_F(CliRunSaysTest, TheErrorThatEndsARunIsOneOfItsFailures) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const struct {
        std::vector<std::string> args;
        const char* refusal;
    } cases[] = {
        {{"remove-user", "1"},
         "O usuário informado é o usuário genérico (GENERICO) e não pode ser removido.\n"},
        {{"remove-establishment", "999"}, "O estabelecimento informado não existe.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--database", zorvan, "--yes", "--quiet"});
        const CliResult result = recorded(args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.err;
        EXPECT_TRUE(std::regex_search(
            result.err,
            std::regex(
                R"(resumo: comandos enviados \d+, falhas 1, linhas afetadas 0, tempo total [0-9.]+ s, interrompido: não\n$)")))
            << result.err;
        EXPECT_EQ(result.err.find("não corresponde"), std::string::npos) << result.err;
        const std::vector<std::string> listed =
            linesOf(history({"history", "--last", "1", "--no-header"}).out);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(afterStart(listed[0]), c.args[0] + "\t" + zorvan + "\tcom falhas\t0\t1\tnão");
    }
}

}  // namespace
}  // namespace quelvora::test
