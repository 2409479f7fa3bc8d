// The care commands as a program: compact, restore and verify on generated
// reference databases, their statuses, messages and --json results.
#include <algorithm>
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
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"("results":\{.*"sizeBefore":\d+,"sizeAfter":\d+)")))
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

// --into names a new file, always: the database itself, another file, a
// folder, a link and a dangling link are refused before anything is
// written, each a failure of the run; all stay as they were. A new name gets
// the compacted copy and nothing is replaced.
TEST_F(CliCompactionTest, CompactIntoWritesOnlyANewFile) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::vector<std::string> before = endState(path);
    const std::string other = dir.file("OUTRO.FDB");
    std::ofstream(other) << "x";
    const std::string folder = dir.file("PASTA");
    fs::create_directory(folder);
    const std::string link = dir.file("ELO.FDB");
    fs::create_symlink(path, link);
    const std::string dangling = dir.file("SOLTO.FDB");
    fs::create_symlink(dir.file("NADA.FDB"), dangling);
    auto names = [&] {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            list.push_back(entry.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<std::string> namesBefore = names();

    for (const std::string& into : {path, other, folder, link, dangling}) {
        const CliResult r =
            cli({"compact", "--kind", "pdv", "--database", path, "--into", into, "--yes", "--json"});
        EXPECT_EQ(r.status, 1) << into << "\n" << r.out << r.err;
        EXPECT_NE(
            (r.out + r.err)
                .find("O arquivo " + into +
                      " já existe; a compactação grava o banco compactado só num arquivo novo (--into). Nada "
                      "foi alterado."),
            std::string::npos)
            << into << "\n"
            << r.out << r.err;
        EXPECT_NE(r.err.find("falhas 1,"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("\"failures\":1"), std::string::npos) << r.out;
    }
    EXPECT_EQ(names(), namesBefore);
    EXPECT_EQ(endState(path), before);
    EXPECT_EQ(readAll(other), "x");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));

    const std::string fresh = dir.file("NOVO.FDB");
    const CliResult r = cli({"compact", "--kind", "pdv", "--database", path, "--into", fresh, "--yes"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Banco compactado gravado em " + fresh +
                         " e conferido com o original; nada foi substituído."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(endState(fresh), before);
    EXPECT_EQ(endState(path), before);
    std::vector<std::string> expected = namesBefore;
    expected.push_back("NOVO.FDB");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

// The question says what a compaction into a new file does, for a local
// database as for a server's.
TEST_F(CliCompactionTest, QuestionOfACompactionIntoANewFile) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string fresh = dir.file("NOVO.FDB");
    const CliResult r = cli({"compact", "--kind", "pdv", "--database", path, "--into", fresh, "--yes"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Compactar o banco de dados " + path + "?"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("O banco compactado é gravado em " + fresh +
                         " e conferido com o original; nada é substituído."),
              std::string::npos)
        << r.err;
}

// A failed compaction is a failure wherever the run is told: the summary
// line, --json and the run history.
TEST_F(CliCompactionTest, FailedCompactionIsAFailureInTheHistory) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string state = dir.file("estado");
    fs::create_directory(state);
    CliRun run{
        {"compact", "--kind", "pdv", "--database", path, "--into", path, "--yes", "--settings", settingsFile},
        {"XDG_STATE_HOME=" + state},
        false,
        {},
        {}};
    const CliResult r = runCli(run);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    run.args = {"history", "--json"};
    const CliResult h = runCli(run);
    ASSERT_EQ(h.status, 0) << h.out << h.err;
    EXPECT_NE(h.out.find("\"outcome\":\"com falhas\""), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("\"failures\":1"), std::string::npos) << h.out;
}

// A cut backup ends the check at once whatever standard input is, here a
// pipe nobody writes to and that stays open: the engine's question for the
// next volume reads nothing there and never reaches stdout, and no
// temporary database is left.
TEST_F(CliCompactionTest, CutBackupNeverWaitsOnInput) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string bytes = readAll(backupOf(path, "PDV.fbk"));
    const std::string cut = dir.file("CORTADA.fbk");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    CliRun run{
        {"verify", cut, "--kind", "pdv", "--database", path, "--settings", settingsFile}, {}, false, {}, {}};
    run.inputPipeHeldOpen = true;
    run.timeoutSeconds = 60;
    const CliResult r = runCli(run);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("A cópia de segurança não passou na conferência: " + cut),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find("Press return"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Press return"), std::string::npos) << r.err;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("conferencia"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace quelvora::test
