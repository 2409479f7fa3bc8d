// quelvora-cli history: the runs recorded in the state folder by real runs
// (finished, without a connection, a dry run, one killed mid-run) listed
// newest first, one shown whole, both as JSON; no records is no error; the
// options that mean nothing to it refused. Month files written by hand: a
// damaged record shown safely, and a history of thousands of runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "cli/Cli.h"
#include "session/RunHistory.h"
#include "session/StateFolder.h"
#include "window/HistoryViewerDesign.h"

namespace quelvora::test {
namespace {

using nlohmann::json;

const std::string kUsageHint = "(quelvora-cli --help mostra o uso)\n";

// The "linhas afetadas" of the run's summary on stderr.
std::string rowsOfSummary(const std::string& err) {
    // Returns the affected-rows number from the summary line, or "?" when there is none, which
    // then matches no listing. For "resumo: comandos enviados 7, falhas 0, linhas afetadas 12,
    // tempo ..." it returns "12".
    std::smatch m;
    if (!std::regex_search(err, m,
                           std::regex("resumo: comandos enviados [0-9]+, falhas [0-9]+, linhas afetadas "
                                      "([0-9]+),")))
        return "?";
    return m[1];
}

std::vector<std::string> linesOf(const std::string& text) {
    // getline drops each newline, so "a\nb\n" gives two lines with no empty one after them.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line without its first two columns (number, start time).
std::string afterStart(const std::string& line) {
    // The second tab is searched from just after the first. With no tab, npos + 1 wraps to 0 and
    // the search still finds none, so a line with fewer than two tabs comes back whole.
    // "3\t2026-01-01 00:00:00\tclear\t..." gives "clear\t...".
    const std::size_t second = line.find('\t', line.find('\t') + 1);
    return second == std::string::npos ? line : line.substr(second + 1);
}

class CliHistoryTest : public CliTest {
protected:
    // The program with the test's state folder.
    CliResult history(std::vector<std::string> args) {
        // XDG_STATE_HOME points at the test's state folder, so the program reads only this test's
        // history; no terminal and no input.
        return runCli({args, {"XDG_STATE_HOME=" + state}, false, {}, {}});
    }

    // A run recording into the month's file of the test's state folder, as
    // every run of both programs does.
    CliRun recorded(std::vector<std::string> args) {
        // --yes and the fixture's settings file go after the caller's arguments. The run is
        // returned unstarted so a test can set its handlers first.
        args.insert(args.end(), {"--yes", "--settings", settingsFile});
        return {args, {"XDG_STATE_HOME=" + state}, false, {}, {}};
    }

    void SetUp() override {
        // The base SetUp comes first; the quelvora folder under the state folder is then made
        // before any run.
        CliTest::SetUp();
        fs::create_directories(folder);
    }

    std::string state = dir.file("estado");
    std::string folder = state + "/quelvora";
    // The month file's path for the current time, computed when the fixture is built; the real
    // runs below write into it.
    std::string record = monthlyRunRecordPath(folder, std::time(nullptr));
};

TEST_F(CliHistoryTest, RealRunsListedNewestFirstAndShownWhole) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string missing = dir.file("nada/NADA.FDB");

    // The first run's block is read from the file before any other run adds to it, to be compared
    // with show 4 later.
    const CliResult user = runCli(recorded({"remove-user", "5", "--database", zorvan, "--quiet"}));
    ASSERT_EQ(user.status, 0) << user.err;
    const std::string firstBlock = readAll(record);
    // The database's folder does not exist, so the run cannot connect: status 3, later listed as
    // "sem conexão".
    const CliResult lost = runCli(recorded({"clear", "--kind", "pdv", "--database", missing, "--quiet"}));
    ASSERT_EQ(lost.status, 3) << lost.err;
    CliRun clear = recorded({"clear", "--kind", "zorvan", "--marks", "all", "--database", zorvan, "--verbose"});
    bool killed = false;
    int tablesStarted = 0;
    // Only stderr lines naming a generator count as table starts. The short-circuit counts one per
    // such line, and at the third the process is killed, once, leaving its record without a
    // summary.
    clear.onErrorLine = [&](const std::string& line, int pid) {
        // "[k/n] Description - TABLE (Generator: NAME)": a table's clearing starts.
        if (killed || line.find(" (Generator: ") == std::string::npos || ++tablesStarted < 3) return;
        killed = true;
        kill(pid, SIGKILL);
    };
    // The clear ended by SIGKILL, not by an exit of its own.
    ASSERT_EQ(runCli(clear).signal, SIGKILL);
    const CliResult dry = runCli(
        recorded({"clear", "--kind", "pdv", "--marks", "all", "--database", pdv, "--dry-run", "--quiet"}));
    ASSERT_EQ(dry.status, 0) << dry.err;

    const CliResult listed = history({"history"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    const std::vector<std::string> lines = linesOf(listed.out);
    // The heading plus the four runs, newest first: the dry run, the killed clear, the unconnected
    // one, then remove-user.
    ASSERT_EQ(lines.size(), 5u) << listed.out;
    EXPECT_EQ(lines[0], "NÚMERO\tINÍCIO\tOPERAÇÃO\tBANCO DE DADOS\tRESULTADO\tLINHAS\tFALHAS\tENSAIO");
    // The dry run says "sim" in the ENSAIO column, and its rows come from its own summary.
    EXPECT_EQ(afterStart(lines[1]), "clear\t" + pdv + "\tconcluída\t" + rowsOfSummary(dry.err) + "\t0\tsim");
    // The killed run has no summary, so its rows and failures are "-".
    EXPECT_EQ(afterStart(lines[2]), "clear\t" + zorvan + "\tinacabada\t-\t-\tnão");
    EXPECT_EQ(afterStart(lines[3]), "clear\t" + missing + "\tsem conexão\t0\t1\tnão");
    EXPECT_EQ(afterStart(lines[4]),
              "remove-user\t" + zorvan + "\tconcluída\t" + rowsOfSummary(user.err) + "\t0\tnão");
    // The number column counts from 1 down the list and is followed by a start time of this form.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(
            lines[i],
            std::regex(std::to_string(i) + "\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\t.*")))
            << lines[i];

    const CliResult last = history({"history", "--last", "2", "--no-header"});
    EXPECT_EQ(last.status, 0);
    // --last 2 keeps the two newest runs with the same numbers, and --no-header drops the heading
    // line.
    EXPECT_EQ(last.out, lines[1] + "\n" + lines[2] + "\n");

    // Run 4 is the first block of the file, as RunRecord wrote it.
    const CliResult shown = history({"history", "show", "4"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The file's block ends with one more newline than show prints: the blank line between blocks.
    EXPECT_EQ(shown.out + "\n", firstBlock);
    const CliResult unfinished = history({"history", "show", "2"});
    EXPECT_TRUE(unfinished.out.starts_with("=== Quelvora: registro de execução ===\n")) << unfinished.out;
    EXPECT_NE(unfinished.out.find("\noperação: clear\n"), std::string::npos);
    // The killed run has no summary line, and show adds none to what the file holds.
    EXPECT_EQ(unfinished.out.find("resumo: "), std::string::npos);
    // Its whole text is in the file as it stands.
    EXPECT_NE(readAll(record).find(unfinished.out), std::string::npos);

    const CliResult asJson = history({"history", "--json"});
    EXPECT_EQ(asJson.status, 0);
    const json runs = json::parse(asJson.out)["runs"];
    // The JSON list is in the same order as the text list, newest first.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]["number"], 1);
    EXPECT_EQ(runs[0]["dryRun"], true);
    // The dry clear carries one parameter; remove-user carries its code.
    EXPECT_EQ(runs[0]["parameters"].size(), 1u);
    EXPECT_EQ(runs[1]["outcome"], "inacabada");
    // The killed run's rows and failures are null rather than a number.
    EXPECT_TRUE(runs[1]["rowsAffected"].is_null() && runs[1]["failures"].is_null());
    EXPECT_EQ(runs[2]["outcome"], "sem conexão");
    EXPECT_EQ(runs[2]["database"], missing);
    EXPECT_EQ(runs[3]["operation"], "remove-user");
    EXPECT_EQ(runs[3]["parameters"]["code"], 5);
    EXPECT_EQ(runs[3]["kind"], "ZORVAN");
    // Each run names the month file it came from.
    EXPECT_EQ(runs[3]["file"], record);
    const json one = json::parse(history({"history", "show", "4", "--json"}).out);
    EXPECT_EQ(one["number"], 4);
    EXPECT_EQ(one["operation"], "remove-user");
    // show --json carries the same text as plain show.
    EXPECT_EQ(one["text"], shown.out);

    const CliResult beyond = history({"history", "show", "5"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "");
    // Asking past the last run is a usage error that names how many runs there are.
    EXPECT_EQ(beyond.err, "quelvora-cli: history show: não há execução número 5 (há 4)\n" + kUsageHint);
}

// No state folder yet: an empty list and a line that says so, status 0; no
// run to show is a usage error.
TEST_F(CliHistoryTest, NoRecords) {
    // state now names a folder never made. folder, and the SetUp that created it, still use the
    // old path, so the program finds no state folder at all.
    state = dir.file("vazio");
    const CliResult listed = history({"history"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "NÚMERO\tINÍCIO\tOPERAÇÃO\tBANCO DE DADOS\tRESULTADO\tLINHAS\tFALHAS\tENSAIO\n");
    EXPECT_EQ(listed.err, "quelvora-cli: nenhuma execução registrada em " + state + "/quelvora\n");
    const CliResult asJson = history({"history", "--json", "--no-header"});
    EXPECT_EQ(asJson.status, 0);
    // Even when empty, the JSON has its schemaVersion and an empty runs array; --no-header changes
    // nothing in it.
    EXPECT_EQ(asJson.out, "{\"schemaVersion\":2,\"runs\":[]}\n");
    const CliResult shown = history({"history", "show", "1"});
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(
        shown.err,
        "quelvora-cli: history show: não há execução número 1 (nenhuma execução registrada)\n" + kUsageHint);
}

// A state folder of the test's own with month files written by hand: what
// a damaged or a long history holds, no database needed.
class CliHistoryFilesTest : public ::testing::Test {
protected:
    CliResult history(std::vector<std::string> args) {
        return runCli({args, {"XDG_STATE_HOME=" + state}, false, {}, {}});
    }

    void write(const std::string& name, const std::string& text) {
        // Binary, so the bytes reach the file exactly, CR and NUL included.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }

    // Only the folder is made; each test writes the month files it needs.
    void SetUp() override { fs::create_directories(folder); }

    TempDir dir;
    std::string state = dir.file("estado");
    std::string folder = state + "/quelvora";
};

// The line every record block starts with.
const std::string kHead = "=== Quelvora: registro de execução ===\n";
// A summary with 12 rows and 0 failures, which list lines show as "12\t0".
const std::string kSummary =
    "resumo: comandos enviados 7, falhas 0, linhas afetadas 12, tempo total 0.420 s, interrompido: não\n";

// A record damaged with escape sequences, NUL, CR and bytes that are not
// UTF-8 reaches the terminal as valid UTF-8 with its controls escaped, in
// the list and whole; the window's record pane and rows show the same
// texts; --json keeps the text itself in JSON's escapes.
TEST_F(CliHistoryFilesTest, DamagedRecordShownSafely) {
    // The record holds ESC, BEL, a CR before a newline, a NUL, the C1 control U+009B in valid
    // UTF-8, a lone 0xFF and a Latin-1 0xE3. The literal is split after "\xC2\x9B" so the "5"
    // after it is not read as part of that hex escape.
    write("quelvora-2026-03.log", kHead +
                                      "início: 2026-03-04 05:06:07\n"
                                      "usuário: ana\x1B]0;título\x07\n"
                                      "tipo: ZORVAN\n"
                                      "banco de dados: /dados/\x1B[2JZORVAN\tA.FDB\xFF\n"
                                      "operação: clear\r\n"
                                      "ensaio (nada gravado): não\n"
                                      "log: nulo " +
                                      std::string(1, '\0') +
                                      " aqui, CSI \xC2\x9B"
                                      "5m, Latin-1 Exclus\xE3o\n"
                                      "comando 1.0 ms, 1 linha(s): DELETE\rFALSO\n" +
                                      kSummary);
    const std::string shownRecord =
        "=== Quelvora: registro de execução ===\n"
        "início: 2026-03-04 05:06:07\n"
        "usuário: ana\\x1B]0;título\\x07\n"
        "tipo: ZORVAN\n"
        "banco de dados: /dados/\\x1B[2JZORVAN\tA.FDB\xEF\xBF\xBD\n"
        "operação: clear\\x0D\n"
        "ensaio (nada gravado): não\n"
        "log: nulo \\x00 aqui, CSI \\u009B5m, Latin-1 Exclus\xEF\xBF\xBDo\n"
        "comando 1.0 ms, 1 linha(s): DELETE\\x0DFALSO\n"
        "resumo: comandos enviados 7, falhas 0, linhas afetadas 12, tempo total 0.420 s, interrompido: não\n";
    // In the list the database's tab is escaped as \x09, since a bare tab would split the column.
    // The CR after "clear" did not keep the operation from reading as clear.
    const std::string listedRun =
        "1\t2026-03-04 05:06:07\tclear\t/dados/\\x1B[2JZORVAN\\x09A.FDB\xEF\xBF\xBD\tconcluída\t12\t0\tnão";

    const CliResult shown = history({"history", "show", "1"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out, shownRecord);
    const CliResult listed = history({"history", "--no-header"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, listedRun + "\n");

    // The history is read directly, as the window reads it, to check its pane and row against the
    // same texts.
    const RunHistory read = readRunHistory(folder);
    ASSERT_EQ(read.runs.size(), 1u);
    EXPECT_EQ(design::history::recordText(readRunText(read.runs[0])), shownRecord);
    std::string row;
    // Given 1, the row begins with that number. The cells are joined with tabs to compare with the
    // list line.
    for (const std::string& cell : design::history::cells(read.runs[0], 1))
        row += (row.empty() ? "" : "\t") + cell;
    // The viewer names the operation in Portuguese; the rest as listed.
    EXPECT_EQ(row,
              "1\t2026-03-04 05:06:07\tLimpeza de tabelas\t/dados/\\x1B[2JZORVAN\\x09A.FDB\xEF\xBF\xBD\tconcluída\t12\t0\tnão");

    const json one = json::parse(history({"history", "show", "1", "--json"}).out);
    // JSON keeps ESC and the tab as characters, escaped only by JSON; only the byte that is not
    // UTF-8 is replaced by U+FFFD.
    EXPECT_EQ(one["database"], "/dados/\x1B[2JZORVAN\tA.FDB\xEF\xBF\xBD");
    // NUL and U+009B are kept in the JSON text itself.
    EXPECT_NE(one["text"].get<std::string>().find("nulo " + std::string(1, '\0') + " aqui, CSI \xC2\x9B"),
              std::string::npos);
}

// Thousands of runs over two months, the newest in the middle of its file
// (the clock set back after it): --last keeps the newest whatever the files'
// order, and show reaches the oldest, numbered past them all.
TEST_F(CliHistoryFilesTest, LongHistory) {
    // Builds one record ending in a blank line. The database number n tells the runs apart,
    // RUN-0000 through RUN-3999.
    auto block = [](const std::string& start, const std::string& operation, int n) {
        char database[32];
        std::snprintf(database, sizeof database, "/dados/RUN-%04d.FDB", n);
        return kHead + "início: " + start + "\nusuário: ana\ntipo: ZORVAN\nbanco de dados: " + database +
               "\noperação: " + operation + "\nensaio (nada gravado): não\n" +
               "comando 1.0 ms, 12 linha(s): DELETE FROM SCA_SENHA\n" + kSummary + "\n";
    };
    // The start i minutes after midnight of the month's first day: day 1 + i / 1440, hour i / 60 %
    // 24, minute i % 60. For i = 1999 that is day 2, hour 33 % 24 = 9, minute 19, so "02
    // 09:19:00".
    auto minute = [](const char* month, int i) {
        char start[32];
        std::snprintf(start, sizeof start, "2026-%s-%02d %02d:%02d:00", month, 1 + i / 1440, i / 60 % 24,
                      i % 60);
        return std::string(start);
    };
    std::string january, february;
    for (int i = 0; i < 2000; ++i) january += block(minute("01", i), "clear", i);
    // February's block 700 starts at the month's last second although it sits in the middle of its
    // file, so by start time it is the newest of all.
    for (int i = 0; i < 2000; ++i)
        february += i == 700 ? block("2026-02-28 23:59:59", "remove-user", 2000 + i)
                             : block(minute("02", i), "clear", 2000 + i);
    // February is written before January, so the write order of the files does not follow the
    // months either.
    write("quelvora-2026-02.log", february);
    write("quelvora-2026-01.log", january);

    const CliResult last = history({"history", "--last", "2", "--no-header"});
    EXPECT_EQ(last.status, 0) << last.err;
    // The two newest by start time: February's block 700 (RUN-2700), then February's last block (i
    // = 1999, RUN-3999).
    EXPECT_EQ(last.out,
              "1\t2026-02-28 23:59:59\tremove-user\t/dados/RUN-2700.FDB\tconcluída\t12\t0\tnão\n"
              "2\t2026-02-02 09:19:00\tclear\t/dados/RUN-3999.FDB\tconcluída\t12\t0\tnão\n");
    const CliResult newest = history({"history", "--last", "1", "--json"});
    EXPECT_EQ(json::parse(newest.out)["runs"].size(), 1u);
    EXPECT_EQ(json::parse(newest.out)["runs"][0]["database"], "/dados/RUN-2700.FDB");

    // There are 4000 runs in all, so number 4000 is the oldest: January's first block, i = 0.
    const CliResult oldest = history({"history", "show", "4000"});
    EXPECT_EQ(oldest.status, 0) << oldest.err;
    EXPECT_EQ(oldest.out,
              "=== Quelvora: registro de execução ===\n"
              "início: 2026-01-01 00:00:00\n"
              "usuário: ana\n"
              "tipo: ZORVAN\n"
              "banco de dados: /dados/RUN-0000.FDB\n"
              "operação: clear\n"
              "ensaio (nada gravado): não\n"
              "comando 1.0 ms, 12 linha(s): DELETE FROM SCA_SENHA\n"
              "resumo: comandos enviados 7, falhas 0, linhas afetadas 12, tempo total 0.420 s, interrompido: "
              "não\n");
    EXPECT_NE(history({"history", "show", "1"}).out.find("banco de dados: /dados/RUN-2700.FDB\n"),
              std::string::npos);
    const CliResult beyond = history({"history", "show", "4001"});
    EXPECT_EQ(beyond.status, 2);
    // One past the count is refused with status 2, and the count is named.
    EXPECT_EQ(beyond.err, "quelvora-cli: history show: não há execução número 4001 (há 4000)\n" + kUsageHint);
}

// What has no meaning for history, or history's options elsewhere: refused
// before anything is read, as every usage error.
TEST(CliHistory, OptionsThatMeanNothingAreRefused) {
    // Each case pairs arguments with the message that must be the first line of stderr.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"history", "--kind", "pdv"}, "history aceita só --last, --json e --no-header"},
        {{"history", "--yes"}, "history aceita só --last, --json e --no-header"},
        {{"history", "--settings", "quelvora.conf"}, "history aceita só --last, --json e --no-header"},
        {{"history", "--database", "x.fdb"}, "history aceita só --last, --json e --no-header"},
        {{"history", "--last", "0"}, "--last precisa de um número inteiro positivo: '0'"},
        {{"history", "--last", "3x"}, "--last precisa de um número inteiro positivo: '3x'"},
        {{"history", "--last"}, "a opção --last precisa de um valor"},
        {{"history", "show"}, "history show precisa do número da execução (N)"},
        {{"history", "show", "-1"}, "history show precisa de um número inteiro positivo: '-1'"},
        {{"history", "show", "0"}, "history show precisa de um número inteiro positivo: '0'"},
        {{"history", "show", "1", "2"}, "argumento a mais: 2"},
        {{"history", "show", "1", "--last", "2"}, "--last vale só para a lista do history, não para show"},
        {{"history", "show", "1", "--no-header"},
         "--no-header vale só para a lista do history, não para show"},
        {{"history", "mostrar", "1"}, "history: argumento desconhecido: mostrar (use show N)"},
        {{"list", "--kind", "pdv", "--last", "2"}, "--last vale só para history"},
        {{"remove-user", "5", "--last", "2"}, "--last vale só para history"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // Runs in process on string streams, with no database or state folder prepared.
        cli::Terminal terminal{out, err, false, false, 80, {}};
        // Every case ends with the refusal status, nothing on stdout, and only the message and
        // usage hint on stderr.
        EXPECT_EQ(cli::run(c.args, terminal), cli::kExitRefused) << c.message;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "quelvora-cli: " + c.message + "\n" + kUsageHint);
    }
}

}  // namespace
}  // namespace quelvora::test
