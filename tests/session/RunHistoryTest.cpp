// The run history read back from record files: blocks split into runs with
// their head and outcome, newest first over the months' files, and damaged
// files read past without losing the good blocks. Needs no database; runs on
// Linux and, through the cross build, on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "session/RunHistory.h"
#include "session/RunRecord.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

using platform::pathFromUtf8;
using test::TempDir;

void write(const std::string& path, const std::string& text) {
    std::ofstream(pathFromUtf8(path), std::ios::binary) << text;
}

std::string block(const std::string& start, const std::string& operation, const std::string& tail) {
    return "=== Quelvora: registro de execução ===\n"
           "início: " +
           start +
           "\n"
           "usuário: ana\n"
           "tipo: ZORVAN\n"
           "banco de dados: /dados/ZORVAN.FDB\n"
           "operação: " +
           operation +
           "\n"
           "ensaio (nada gravado): não\n" +
           tail;
}

const std::string kDone =
    "comando 1.5 ms, 12 linha(s): DELETE FROM SCA_SENHA\n"
    "resumo: comandos enviados 7, falhas 0, linhas afetadas 12, tempo total 0.420 s, interrompido: não\n";

struct Columns {
    std::string start;
    std::string operation;
    std::string outcome;
    std::string rows;      // "-" when unknown
    std::string failures;  // "-" when unknown
};

template <typename T>
std::string text(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "-";
}

std::vector<Columns> columns(const std::vector<RecordedRun>& runs) {
    std::vector<Columns> out;
    for (const RecordedRun& run : runs)
        out.push_back({run.startTime, run.operation, runOutcomeText(run.outcome), text(run.rowsAffected),
                       text(run.failures)});
    return out;
}

bool operator==(const Columns& a, const Columns& b) {
    return a.start == b.start && a.operation == b.operation && a.outcome == b.outcome && a.rows == b.rows &&
           a.failures == b.failures;
}

std::ostream& operator<<(std::ostream& out, const Columns& c) {
    return out << "{" << c.start << " | " << c.operation << " | " << c.outcome << " | " << c.rows << " | "
               << c.failures << "}";
}

// The summary as RunRecord writes it decides the outcome; a summary cut short
// or altered is no summary, and its run is unfinished.
TEST(RunHistory, OutcomeFromTheSummaryLine) {
    auto summary = [](int failures, bool interrupted, bool connected) {
        RunSummary s;
        s.statements = 9;
        s.failures = failures;
        s.rowsAffected = 31;
        s.totalSeconds = 1.25;
        s.interrupted = interrupted;
        s.connected = connected;
        return runSummaryLine(s);
    };
    const struct {
        std::string summary;
        std::string outcome;
        std::string failures;
    } cases[] = {
        {summary(0, false, true), "concluída", "0"},
        {summary(2, false, true), "com falhas", "2"},
        {summary(2, true, true), "interrompida", "2"},
        {summary(0, false, false), "sem conexão", "0"},
        {summary(1, true, false), "sem conexão", "1"},
        {"resumo: comandos enviados 9, falhas 0, linhas afe", "inacabada", "-"},
        {"resumo: comandos enviados 9, falhas 0, linhas afetadas 31, tempo total 1.250 s, interrompido: nã",
         "inacabada", "-"},
        {"resumo: comandos enviados 9, falhas 0, linhas afetadas 31, tempo total 1.250 s, interrompido: não, "
         "x",
         "inacabada", "-"},
        {"log: resumo: comandos enviados 9, falhas 0, linhas afetadas 31, tempo total 1.250 s, interrompido: "
         "não",
         "inacabada", "-"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string file = dir.file("quelvora-2026-03.log");
        write(file, block("2026-03-04 05:06:07", "clear", c.summary + "\n"));
        std::string problem;
        const std::vector<RecordedRun> runs = readRunRecordFile(file, problem);
        EXPECT_EQ(problem, "");
        ASSERT_EQ(runs.size(), 1u) << c.summary;
        EXPECT_EQ(runOutcomeText(runs[0].outcome), c.outcome) << c.summary;
        EXPECT_EQ(text(runs[0].failures), c.failures) << c.summary;
        EXPECT_EQ(text(runs[0].rowsAffected), c.outcome == "inacabada" ? "-" : "31") << c.summary;
    }
}

// The rows a run shows: those it changed, or those a check or a restore
// counted (its result "linhas"), which change none; its results are read
// back in order.
TEST(RunHistory, RowsShownAndResultsReadBack) {
    const std::string summary =
        "resumo: comandos enviados 0, falhas 0, linhas afetadas 0, tempo total 2.000 s, interrompido: não\n";
    const struct {
        const char* what;
        std::string tail;
        std::string rows;
    } cases[] = {
        {"a check", "resultado conferida: sim\nresultado tabelas: 12\nresultado linhas: 19795\n" + summary, "19795"},
        {"a clearing", kDone, "12"},
        {"a damaged count", "resultado linhas: 19x\n" + summary, "0"},
        {"unfinished", "resultado linhas: 19795\n", "-"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string file = dir.file("quelvora-2026-03.log");
        write(file, block("2026-03-04 05:06:07", "verify", c.tail));
        std::string problem;
        const std::vector<RecordedRun> runs = readRunRecordFile(file, problem);
        ASSERT_EQ(runs.size(), 1u) << c.what;
        EXPECT_EQ(text(shownRows(runs[0])), c.rows) << c.what;
    }
    const std::string file = dir.file("quelvora-2026-03.log");
    write(file, block("2026-03-04 05:06:07", "verify", cases[0].tail));
    std::string problem;
    EXPECT_EQ(readRunRecordFile(file, problem)[0].results,
              (std::vector<std::pair<std::string, std::string>>{
                  {"conferida", "sim"}, {"tabelas", "12"}, {"linhas", "19795"}}));
}

// One file with what records hold after crashes and faults: garbage before
// the first head, a block cut short by the next head, a line with bytes that
// are not UTF-8, garbage between blocks, and a last line without its end.
// Each run keeps its own lines, from its head to its last line.
TEST(RunHistory, DamagedFileKeepsEveryBlock) {
    TempDir dir;
    const std::string file = dir.file("quelvora-2026-03.log");
    const std::string first = block("2026-03-01 10:00:00", "remove-user", "parâmetro CODE: 5\n" + kDone);
    const std::string cut =
        block("2026-03-02 11:00:00", "clear", "comando 2.0 ms, 4 linha(s): DELETE FROM A\n");
    const std::string odd = block("2026-03-03 12:00:00", "remove-local99",
                                  "log: caminho \xFF\xFE inv\xC3lido\n"
                                  "lixo \x01 sem prefixo\n" +
                                      kDone);
    const std::string last =
        block("2026-03-04 13:00:00", "remove-establishment", "comando 1.0 ms, 1 linha(s): DEL");
    write(file, "restos de um arquivo antigo\n\x80\x81\n" + first + "\n" + cut + odd +
                    "\nlixo depois do resumo\n" + last);

    std::string problem;
    const std::vector<RecordedRun> runs = readRunRecordFile(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(columns(runs), (std::vector<Columns>{
                                 {"2026-03-01 10:00:00", "remove-user", "concluída", "12", "0"},
                                 {"2026-03-02 11:00:00", "clear", "inacabada", "-", "-"},
                                 {"2026-03-03 12:00:00", "remove-local99", "concluída", "12", "0"},
                                 {"2026-03-04 13:00:00", "remove-establishment", "inacabada", "-", "-"},
                             }));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].parameters, (std::vector<std::pair<std::string, std::string>>{{"CODE", "5"}}));
    EXPECT_EQ(runs[0].user, "ana");
    EXPECT_EQ(runs[0].kind, "ZORVAN");
    EXPECT_EQ(runs[0].database, "/dados/ZORVAN.FDB");
    const std::string expected[] = {first, cut, odd, last};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunText whole = readRunText(runs[i]);
        EXPECT_EQ(whole.problem, "");
        EXPECT_FALSE(whole.cut);
        EXPECT_EQ(whole.text, expected[i]) << i;
    }
}

// The months' files of the folder, newest run first across them; two runs
// in one second in the order they were written, the later first; a run whose
// start time is damaged at the start of its file's month. Other files are
// not records.
TEST(RunHistory, NewestFirstOverTheMonths) {
    TempDir dir;
    const std::string folder = dir.file("quelvora");
    std::filesystem::create_directory(pathFromUtf8(folder));
    write(folder + "/quelvora-2026-01.log", block("2026-01-30 08:00:00", "clear", kDone) + "\n" +
                                                block("2026-01-31 23:59:59", "remove-user", kDone));
    write(folder + "/quelvora-2026-02.log", block("2026-02-01 00:00:01", "remove-local99", kDone) + "\n" +
                                                block("2026-02-01 00:00:01", "remove-establishment", "") +
                                                block("?", "clear", kDone));
    write(folder + "/quelvora-2025-12.log", block("2025-12-31 23:00:00", "clear", ""));
    write(folder + "/quelvora-2026-3.log", block("2026-03-01 00:00:00", "not-a-record", kDone));
    write(folder + "/outro.log", block("2026-03-01 00:00:00", "not-a-record", kDone));

    const RunHistory history = readRunHistory(folder);
    EXPECT_TRUE(history.problems.empty());
    EXPECT_EQ(columns(history.runs),
              (std::vector<Columns>{
                  {"2026-02-01 00:00:01", "remove-establishment", "inacabada", "-", "-"},
                  {"2026-02-01 00:00:01", "remove-local99", "concluída", "12", "0"},
                  {"?", "clear", "concluída", "12", "0"},
                  {"2026-01-31 23:59:59", "remove-user", "concluída", "12", "0"},
                  {"2026-01-30 08:00:00", "clear", "concluída", "12", "0"},
                  {"2025-12-31 23:00:00", "clear", "inacabada", "-", "-"},
              }));
}

// No folder, no records: an empty history, no problem. A record "file" that
// cannot be read is told by name, and the other files are read all the same.
TEST(RunHistory, MissingFolderAndUnreadableFile) {
    TempDir dir;
    const RunHistory none = readRunHistory(dir.file("nada"));
    EXPECT_TRUE(none.runs.empty());
    EXPECT_TRUE(none.problems.empty());
    EXPECT_TRUE(readRunHistory("").runs.empty());

    std::filesystem::create_directory(pathFromUtf8(dir.file("quelvora-2026-01.log")));
    write(dir.file("quelvora-2026-02.log"), block("2026-02-01 00:00:01", "clear", kDone));
    const RunHistory history = readRunHistory(platform::utf8FromPath(dir.path()));
    ASSERT_EQ(history.runs.size(), 1u);
    EXPECT_EQ(history.runs[0].operation, "clear");
    EXPECT_EQ(history.problems,
              std::vector<std::string>{"não foi possível ler o arquivo de registros " +
                                       platform::utf8FromPath(dir.path() / "quelvora-2026-01.log") +
                                       ": não é um arquivo comum"});

    RecordedRun gone = history.runs[0];
    gone.file = dir.file("apagado.log");
    const RunText text = readRunText(gone);
    EXPECT_TRUE(text.problem.starts_with("não foi possível ler o arquivo de registros " + gone.file + ": "))
        << text.problem;
}

// A line of megabytes (a statement, or a file damaged into one endless line)
// is read past in part: the runs after it are found where they are, and the
// text of a run is cut at the size asked for.
TEST(RunHistory, OverlongLines) {
    TempDir dir;
    const std::string file = dir.file("quelvora-2026-03.log");
    const std::string huge(3u << 20, 'x');
    const std::string big = block("2026-03-01 10:00:00", "clear", "comando 1.0 ms: " + huge + "\n" + kDone);
    const std::string after = block("2026-03-02 10:00:00", "remove-user", kDone);
    write(file, huge + "\n" + big + "\n" + after);

    std::string problem;
    const std::vector<RecordedRun> runs = readRunRecordFile(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(columns(runs), (std::vector<Columns>{
                                 {"2026-03-01 10:00:00", "clear", "concluída", "12", "0"},
                                 {"2026-03-02 10:00:00", "remove-user", "concluída", "12", "0"},
                             }));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(readRunText(runs[1]).text, after);
    const RunText cut = readRunText(runs[0], 100);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.text, big.substr(0, 100));
}

// The same run, field for field, as read on the two ways: the whole history
// and one run found by its number.
void expectSameRun(const RecordedRun& a, const RecordedRun& b, const std::string& what) {
    EXPECT_EQ(columns({a}), columns({b})) << what;
    EXPECT_EQ(a.parameters, b.parameters) << what;
    EXPECT_EQ(a.database, b.database) << what;
    EXPECT_EQ(a.file, b.file) << what;
    EXPECT_EQ(a.begin, b.begin) << what;
    EXPECT_EQ(a.end, b.end) << what;
}

// Only the newest runs are kept when asked, and they are the head of the
// whole history whatever order the files hold them in: a clock set back
// within a file, a damaged start time, two runs in one second, a later file
// with older runs. A run found by its number is the one the whole history
// numbers so, read again from its file.
TEST(RunHistory, NewestRunsAndOneByNumber) {
    TempDir dir;
    const std::string folder = dir.file("quelvora");
    std::filesystem::create_directory(pathFromUtf8(folder));
    write(folder + "/quelvora-2026-02.log",
          block("2026-02-10 09:00:00", "clear", kDone) + block("2026-02-03 09:00:00", "remove-user", kDone) +
              block("2026-02-20 09:00:00", "remove-local99", "parâmetro CODE: 7\n" + kDone) +
              block("?", "clear", kDone) + block("2026-02-20 09:00:00", "remove-establishment", ""));
    write(folder + "/quelvora-2026-01.log", "lixo\n" + block("2026-01-31 23:59:59", "clear", kDone));
    write(folder + "/quelvora-2026-03.log", block("2026-03-01 00:00:00", "remove-user", kDone));

    const RunHistory whole = readRunHistory(folder);
    EXPECT_EQ(whole.total, 7u);
    EXPECT_EQ(columns(whole.runs), (std::vector<Columns>{
                                       {"2026-03-01 00:00:00", "remove-user", "concluída", "12", "0"},
                                       {"2026-02-20 09:00:00", "remove-establishment", "inacabada", "-", "-"},
                                       {"2026-02-20 09:00:00", "remove-local99", "concluída", "12", "0"},
                                       {"2026-02-10 09:00:00", "clear", "concluída", "12", "0"},
                                       {"2026-02-03 09:00:00", "remove-user", "concluída", "12", "0"},
                                       {"?", "clear", "concluída", "12", "0"},
                                       {"2026-01-31 23:59:59", "clear", "concluída", "12", "0"},
                                   }));
    ASSERT_EQ(whole.runs.size(), 7u);
    for (const std::size_t newest : {1u, 2u, 3u, 6u, 7u, 50u}) {
        const RunHistory kept = readRunHistory(folder, newest);
        EXPECT_EQ(kept.total, 7u) << newest;
        EXPECT_TRUE(kept.problems.empty()) << newest;
        ASSERT_EQ(kept.runs.size(), std::min<std::size_t>(newest, 7)) << newest;
        for (std::size_t i = 0; i < kept.runs.size(); ++i)
            expectSameRun(kept.runs[i], whole.runs[i], "--last " + std::to_string(newest));
    }
    for (std::size_t number = 1; number <= 7; ++number) {
        const RunHistory one = readRunNumber(folder, number);
        EXPECT_EQ(one.total, 7u);
        EXPECT_TRUE(one.problems.empty()) << one.problems.front();
        ASSERT_EQ(one.runs.size(), 1u) << number;
        expectSameRun(one.runs[0], whole.runs[number - 1], "show " + std::to_string(number));
    }
    const RunHistory beyond = readRunNumber(folder, 8);
    EXPECT_TRUE(beyond.runs.empty());
    EXPECT_EQ(beyond.total, 7u);
    const RunHistory none = readRunNumber(dir.file("nada"), 1);
    EXPECT_TRUE(none.runs.empty() && none.problems.empty());
    EXPECT_EQ(none.total, 0u);
}

// A run read again from where its block starts ends where it did in the
// whole file: at its summary with the garbage after it left out, at the
// next head (one with a CR LF line end too), at the end of the file after a
// head without its line end; a "resumo:" line that is no summary does not
// end it.
TEST(RunHistory, RunReadAgainFromItsBlock) {
    TempDir dir;
    const std::string folder = dir.file("quelvora");
    std::filesystem::create_directory(pathFromUtf8(folder));
    // Named as the folder's listing names it (a backslash before it on Windows).
    const std::string file = platform::utf8FromPath(pathFromUtf8(folder) / "quelvora-2026-03.log");
    const std::string head = "=== Quelvora: registro de execução ===";
    write(file, "restos\n" + block("2026-03-01 10:00:00", "clear", kDone) + "lixo depois do resumo\n" +
                    block("2026-03-02 10:00:00", "remove-user", "resumo: comandos enviados 1, falh\n") +
                    block("2026-03-03 10:00:00", "clear", "comando 1.0 ms: DEL") + "\n" + head + "\r\n" +
                    "início: 2026-03-04 10:00:00\r\n" + kDone + block("2026-03-05 10:00:00", "clear", "") +
                    head);

    std::string problem;
    const std::vector<RecordedRun> inFile = readRunRecordFile(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(columns(inFile), (std::vector<Columns>{
                                   {"2026-03-01 10:00:00", "clear", "concluída", "12", "0"},
                                   {"2026-03-02 10:00:00", "remove-user", "inacabada", "-", "-"},
                                   {"2026-03-03 10:00:00", "clear", "inacabada", "-", "-"},
                                   {"2026-03-04 10:00:00", "", "concluída", "12", "0"},
                                   {"2026-03-05 10:00:00", "clear", "inacabada", "-", "-"},
                                   {"", "", "inacabada", "-", "-"},
                               }));
    ASSERT_EQ(inFile.size(), 6u);
    EXPECT_EQ(readRunText(inFile[0]).text, block("2026-03-01 10:00:00", "clear", kDone));
    EXPECT_EQ(readRunText(inFile[5]).text, head);
    // Newest first: 2026-03-05 is run 1; the head without a start time sorts
    // at the start of its month, last.
    const std::size_t numbers[] = {5, 4, 3, 2, 1, 6};
    for (std::size_t i = 0; i < inFile.size(); ++i) {
        const RunHistory one = readRunNumber(folder, numbers[i]);
        ASSERT_EQ(one.runs.size(), 1u) << i;
        expectSameRun(one.runs[0], inFile[i], "block " + std::to_string(i));
        EXPECT_EQ(readRunText(one.runs[0]).text, readRunText(inFile[i]).text) << i;
    }
}

// What RunRecord writes, read back: a value holding a line break stays the
// head's value, escaped, and cannot start a block of its own.
TEST(RunHistory, ReadsWhatRunRecordWrites) {
    TempDir dir;
    const std::string file = dir.file("quelvora-2026-03.log");
    RunInfo info;
    info.startTime = "2026-03-04 05:06:07";
    info.osUser = "ana";
    info.kind = "PDV";
    info.databasePath = "/dados/x\n=== Quelvora: registro de execução ===\nresumo: y/PDV.FDB";
    info.operation = "clear";
    info.parameters = {{"tabelas marcadas", "PDV_VENDA"}};
    info.dryRun = true;
    {
        RunRecord record(file);
        record.runStarted(info);
        record.logEntry(LogKind::Failure,
                        "resumo: comandos enviados 1, falhas 0, linhas afetadas 0, tempo total "
                        "0.000 s, interrompido: não");
        RunSummary summary;
        summary.statements = 3;
        summary.failures = 1;
        summary.rowsAffected = 40;
        summary.connected = true;
        record.runFinished(summary);
        ASSERT_TRUE(record.written());
    }
    std::string problem;
    const std::vector<RecordedRun> runs = readRunRecordFile(file, problem);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].database, "/dados/x\\n=== Quelvora: registro de execução ===\\nresumo: y/PDV.FDB");
    EXPECT_EQ(runs[0].kind, "PDV");
    EXPECT_TRUE(runs[0].dryRun);
    EXPECT_EQ(runs[0].parameters,
              (std::vector<std::pair<std::string, std::string>>{{"tabelas marcadas", "PDV_VENDA"}}));
    EXPECT_EQ(runOutcomeText(runs[0].outcome), std::string("com falhas"));
    EXPECT_EQ(runs[0].statements, 3);
    EXPECT_EQ(runs[0].rowsAffected, 40);
}

}  // namespace
}  // namespace quelvora
