// The care commands as a program: compact, restore and verify on generated
// reference databases, their statuses, messages and --json results.
#include <regex>

#include "CliTestFixture.h"
#include "db/Services.h"

namespace quelvora::test {
namespace {

class CliCompactionTest : public CliTest {
protected:
    std::string backupOf(const std::string& path, const std::string& name) {
        const std::string backup = dir.file(name);
        db::ServiceManager("service_mgr", "SYSDBA", "x").backup(path, backup);
        return backup;
    }
};

TEST_F(CliCompactionTest, CompactReportsSizesAndKeepsTheOriginal) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::vector<std::string> before = endState(path);
    const CliResult r = cli({"compact", "--kind", "pdv", "--database", path, "--yes", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(endState(path), before);
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"("results":\{.*"tamanho antes":\d+,"tamanho depois":\d+)")))
        << r.out;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(Compactação concluída: .* antes, .* depois; tempo: )"))) << r.err;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (std::regex_match(entry.path().filename().string(),
                             std::regex(R"(PDV-antes-da-compactacao-\d{8}-\d{6}\.fdb)")))
            ++kept;
    EXPECT_EQ(kept, 1);
}

// Asked on a terminal only where there is a question: a restore into a new
// file and a backup's check run without --yes; a restore over the database
// does not.
TEST_F(CliCompactionTest, StatusesOfRestoreAndVerify) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string backup = backupOf(path, "PDV.fbk");
    const std::string bytes = readAll(backup);
    const std::string truncated = dir.file("CORTADA.fbk");
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const std::string taken = dir.file("OCUPADO.FDB");
    std::ofstream(taken) << "x";

    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;  // a part of stderr
    } cases[] = {
        {{"verify", backup}, 0, "conferida (restaurada num banco temporário e contada)"},
        {{"verify", truncated}, 1, "A cópia de segurança não passou na conferência: "},
        {{"restore", backup, "--into", taken}, 1,
         " já existe; a restauração nunca grava sobre um arquivo existente (use outro nome, ou --replace para o "
         "banco de dados). Nada foi alterado."},
        {{"restore", backup, "--into", dir.file("NOVO.FDB")}, 0, " restaurada em "},
        {{"restore", backup, "--replace"}, 2, "a operação pede confirmação e não há terminal"},
        {{"restore", backup, "--into", dir.file("X.FDB"), "--replace"}, 2, "use --into ou --replace, não os dois"},
        {{"verify"}, 2, "verify precisa do arquivo da cópia (BACKUP)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--kind", "pdv", "--database", path});
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, c.status) << args[0] << " " << args[1] << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.err), std::string::npos) << args[0] << " " << args[1] << "\n" << r.out << r.err;
    }
    EXPECT_EQ(readAll(taken), "x");
    EXPECT_EQ(endState(dir.file("NOVO.FDB")), endState(path));
}

}  // namespace
}  // namespace quelvora::test
