// The run history read back from record files: blocks split into runs with
// their head and outcome, newest first over the months' files, and damaged
// files read past without losing the good blocks. Needs no database; runs on
// Linux and, through the cross build, on Windows.
#include <gtest/gtest.h>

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
