// quelvora-cli's run record as a file other programs and people read: written
// as the run goes (a killed process leaves what it committed), whole lines
// when two processes write one file, created only when a run starts, a lost
// record told by the exit status, and values that cannot forge lines.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "refdb/ReferenceDatabase.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every kind of line a record has, each whole.
bool isRecordLine(const std::string& line) {
    static const std::regex kinds(
        "^(=== Quelvora: registro de execução ===|início: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}|usuário: .+|"
        "tipo: (ZORVAN|PDV)|banco de dados: .+|operação: .+|parâmetro [^:]+: .*|ensaio \\(nada gravado\\): "
        "(sim|não)|"
        "comando [0-9]+\\.[0-9] ms(, [0-9]+ linha\\(s\\)|, falhou)?: .+|consulta [0-9]+\\.[0-9] ms: .+|log: "
        ".*|"
        "resumo: comandos enviados [0-9]+, falhas [0-9]+, linhas afetadas [0-9]+, tempo total [0-9.]+ s, "
        "interrompido: (sim|não)(, sem conexão)?|)$");
    return std::regex_match(line, kinds);
}

// The statement of a statement line; empty for any other line.
std::string statementOf(const std::string& line) {
    static const std::regex statement(
        "^(?:comando|consulta) [0-9]+\\.[0-9] ms(?:, [0-9]+ linha\\(s\\)|, falhou)?: (.*)$");
    std::smatch m;
    return std::regex_match(line, m, statement) ? std::string(m[1]) : std::string();
}

class CliRecordTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        templates_ = std::make_unique<TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 5;
        options.rows = 3000;
        refdb::buildReferenceDatabase(templates_->file("ZORVAN.FDB"), DatabaseKind::Zorvan, options);
        refdb::buildReferenceDatabase(templates_->file("PDV.FDB"), DatabaseKind::Pdv, options);
    }
    static void TearDownTestSuite() { templates_.reset(); }

    void SetUp() override { std::ofstream(settingsFile) << "# empty: the defaults\n"; }

    std::string copyOf(const char* name) {
        const std::string target = dir.file(name);
        fs::copy_file(templates_->file(name), target);
        return target;
    }

    CliRun clearAll(const char* kind, const std::string& path, const std::string& log) {
        return {{"clear", "--kind", kind, "--marks", "all", "--database", path, "--yes", "--log", log,
                 "--settings", settingsFile},
                {},
                false,
                {},
                {}};
    }

    static inline std::unique_ptr<TempDir> templates_;
    TempDir dir;
    std::string settingsFile = dir.file("quelvora.conf");
};

// SIGKILL in the middle of a clearing run: every table whose rows are gone
// for another connection (its DELETE committed) is named by a statement line
// of the record, which has its head and whole lines and no summary. The next
// run's record starts on a line of its own.
TEST_F(CliRecordTest, KilledRunLeavesEveryCommittedStatement) {
    const std::string path = copyOf("ZORVAN.FDB");
    const std::string log = dir.file("run.log");
    std::vector<std::string> tables;
    {
        Probe probe(path);
        for (const std::string& table : probe.column(
                 "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                 "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
            if (probe.count(table) > 0) tables.push_back(table);
    }
    int tablesStarted = 0;
    bool killed = false;
    CliRun run = clearAll("zorvan", path, log);
    run.args.push_back("--verbose");  // the progress on stderr without a terminal
    run.onErrorLine = [&](const std::string& line, int pid) {
        // "[k/n] Description - TABLE (Generator: NAME)": a table's clearing starts.
        if (killed || line.find(" (Generator: ") == std::string::npos) return;
        if (++tablesStarted < 12) return;
        killed = true;
        kill(pid, SIGKILL);
    };
    const CliResult result = runCli(run);
    ASSERT_TRUE(killed);
    ASSERT_EQ(result.signal, SIGKILL);

    const std::string record = readAll(log);
    ASSERT_TRUE(record.starts_with("=== Quelvora: registro de execução ===\n")) << record;
    EXPECT_TRUE(record.ends_with("\n"));
    EXPECT_EQ(record.find("resumo: "), std::string::npos);
    std::vector<std::string> sent;
    for (const std::string& line : linesOf(record)) {
        EXPECT_TRUE(isRecordLine(line)) << line;
        if (const std::string sql = statementOf(line); !sql.empty()) sent.push_back(sql);
    }
    {
        Probe probe(path);
        int emptied = 0;
        for (const std::string& table : tables) {
            if (probe.count(table) != 0) continue;
            ++emptied;
            EXPECT_NE(std::find(sent.begin(), sent.end(), "DELETE FROM " + table), sent.end())
                << table << " was emptied and committed, and the record does not say so";
        }
        EXPECT_GE(emptied, 5);
        EXPECT_GT(probe.count("SCA_ITEM"), 0);  // far from the end of the run
    }

    const CliResult next = runCli({{"remove-user", "5", "--database", path, "--yes", "--quiet", "--log", log,
                                    "--settings", settingsFile},
                                   {},
                                   false,
                                   {},
                                   {}});
    EXPECT_EQ(next.status, 0) << next.err;
    const std::string both = readAll(log);
    ASSERT_TRUE(both.starts_with(record));
    EXPECT_TRUE(both.substr(record.size()).starts_with("=== Quelvora: registro de execução ===\n"));
}

// Two processes appending to one file at once: the lines of the two records
// may alternate, but each is whole and belongs to one of them; each head is
// in one piece, and each record's statements are all there.
TEST_F(CliRecordTest, TwoRunsAtOnceGiveTwoWholeRecords) {
    const std::string zorvan = copyOf("ZORVAN.FDB");
    const std::string pdv = copyOf("PDV.FDB");
    const std::string log = dir.file("runs.log");
    CliResult first, second;
    std::thread one([&] { first = runCli(clearAll("zorvan", zorvan, log)); });
    std::thread two([&] { second = runCli(clearAll("pdv", pdv, log)); });
    one.join();
    two.join();
    EXPECT_EQ(first.status, 0) << first.err.substr(0, 2000);
    EXPECT_EQ(second.status, 0) << second.err.substr(0, 2000);

    const std::vector<std::string> lines = linesOf(readAll(log));
    std::vector<std::size_t> heads, summaries;
    int statements = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(isRecordLine(lines[i])) << "line " << i + 1 << ": " << lines[i];
        if (lines[i] == "=== Quelvora: registro de execução ===") heads.push_back(i);
        if (lines[i].starts_with("resumo: ")) summaries.push_back(i);
        if (!statementOf(lines[i]).empty()) ++statements;
    }
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_EQ(summaries.size(), 2u);
    for (std::size_t head : heads) {
        ASSERT_LT(head + 5, lines.size());
        EXPECT_TRUE(lines[head + 1].starts_with("início: "));
        EXPECT_TRUE(lines[head + 2].starts_with("usuário: "));
        EXPECT_TRUE(lines[head + 3].starts_with("tipo: "));
        EXPECT_TRUE(lines[head + 4].starts_with("banco de dados: "));
        EXPECT_TRUE(lines[head + 5].starts_with("operação: clear"));
    }
    std::vector<std::string> databases{lines[heads[0] + 4], lines[heads[1] + 4]};
    std::sort(databases.begin(), databases.end());
    EXPECT_EQ(databases, (std::vector<std::string>{"banco de dados: " + pdv, "banco de dados: " + zorvan}));
    // Every statement either run sent has its line.
    int sent = 0;
    static const std::regex count("^resumo: comandos enviados ([0-9]+),.*$");
    for (std::size_t at : summaries) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[at], m, count));
        sent += std::stoi(m[1]);
    }
    EXPECT_EQ(statements, sent);
    // The two ran at once: the second head comes before the first summary.
    EXPECT_LT(heads[1], summaries[0]) << "the runs did not overlap; the test proves less than it should";
}

// --log names a file that cannot take the record (a full disk): the run goes
// to its end, stderr says the record was lost and why, and the exit status is
// 74 instead of 0.
TEST_F(CliRecordTest, LostRecordGivesStatus74) {
    const std::string path = copyOf("ZORVAN.FDB");
    const CliResult result = runCli({{"remove-user", "5", "--database", path, "--yes", "--quiet", "--log",
                                      "/dev/full", "--settings", settingsFile},
                                     {},
                                     false,
                                     {},
                                     {}});
    EXPECT_EQ(result.status, 74);
    EXPECT_TRUE(result.err.ends_with("quelvora-cli: não foi possível gravar o registro em /dev/full: " +
                                     std::error_code(ENOSPC, std::generic_category()).message() + "\n"))
        << result.err;
    Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
}

// The file appears only when a run starts; a local relative database path is
// recorded as an absolute one.
TEST_F(CliRecordTest, FileMadeWhenTheRunStartsNamingTheAbsolutePath) {
    const std::string path = copyOf("ZORVAN.FDB");
    const std::string log = dir.file("run.log");
    const CliResult refused =
        runCli({{"remove-user", "5", "--database", path, "--log", log, "--settings", settingsFile},
                {},
                true,
                "n\n",
                {}});
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(fs::exists(log));

    const std::string relative = fs::relative(path, fs::current_path()).string();
    ASSERT_FALSE(fs::path(relative).is_absolute());
    const CliResult run = runCli({{"remove-user", "5", "--database", relative, "--yes", "--quiet", "--log",
                                   log, "--settings", settingsFile},
                                  {},
                                  false,
                                  {},
                                  {}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readAll(log).find("\nbanco de dados: " + path + "\n"), std::string::npos) << readAll(log);
}

// A dry run that never connected says that nothing was sent, not that a
// transaction was undone; a path holding line breaks stays on the record's
// line and forges none.
TEST_F(CliRecordTest, DryRunWithoutConnectionAndAPathWithLineBreaks) {
    const std::string missing =
        dir.file("NADA\nresumo: comandos enviados 0\n=== Quelvora: registro de execução ===\n");
    const std::string log = dir.file("run.log");
    const CliResult result = runCli({{"clear", "--kind", "pdv", "--dry-run", "--database", missing, "--yes",
                                      "--quiet", "--log", log, "--settings", settingsFile},
                                     {},
                                     false,
                                     {},
                                     {}});
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(
        result.out.ends_with("\nEnsaio: sem conexão com o banco de dados; nenhum comando foi enviado.\n"))
        << result.out;
    EXPECT_EQ(result.out.find("transação desfeita"), std::string::npos);

    const std::string record = readAll(log);
    EXPECT_NE(record.find("\nbanco de dados: " + dir.file("NADA") +
                          "\\nresumo: comandos enviados 0\\n=== Quelvora: registro de execução ===\\n\n"),
              std::string::npos)
        << record;
    const std::vector<std::string> lines = linesOf(record);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "=== Quelvora: registro de execução ==="), 1);
    int summaries = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(isRecordLine(line)) << line;
        if (line.starts_with("resumo: ")) ++summaries;
    }
    EXPECT_EQ(summaries, 1);
}

}  // namespace
}  // namespace quelvora::test
