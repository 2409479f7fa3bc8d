// The run record as a file: written as the run goes, one value per line
// whatever it holds, a fresh line after a cut one, and a lost write told.
// Needs no database; runs on Linux and, through the cross build, on Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Paths.h"
#include "session/RunRecord.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

using platform::pathFromUtf8;
using test::TempDir;

std::string readAll(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

RunInfo info(std::string databasePath = "/dados/ZORVAN.FDB") {
    RunInfo run;
    run.startTime = "2026-03-04 05:06:07";
    run.osUser = "ana";
    run.kind = "ZORVAN";
    run.databasePath = std::move(databasePath);
    run.operation = "remove-user";
    run.parameters = {{"CODE", "5"}};
    return run;
}

StatementRecord deleted(std::string sql, std::int64_t rows) {
    StatementRecord record;
    record.sql = std::move(sql);
    record.milliseconds = 1.5;
    record.rowsAffected = rows;
    return record;
}

const char* const kHead =
    "=== Quelvora: registro de execução ===\n"
    "início: 2026-03-04 05:06:07\n"
    "usuário: ana\n"
    "tipo: ZORVAN\n"
    "banco de dados: /dados/ZORVAN.FDB\n"
    "operação: remove-user\n"
    "parâmetro CODE: 5\n"
    "ensaio (nada gravado): não\n";

TEST(OneLine, EveryControlCharacterEscaped) {
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"DELETE FROM A\r\nWHERE B = 1", "DELETE FROM A\\nWHERE B = 1"},
        {"um\ndois\rtrês", "um\\ndois\\ntrês"},
        {"a\tb", "a\\tb"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"esc\x1b[2Jdel\x7f", "esc\\x1B[2Jdel\\x7F"},
        {"nel\xc2\x85 ls\xe2\x80\xa8 ps\xe2\x80\xa9", "nel\\u0085 ls\\u2028 ps\\u2029"},
        {"Ação São Paulo — C:\\VEXA\\ZORVAN.FDB", "Ação São Paulo — C:\\VEXA\\ZORVAN.FDB"},
    };
    for (const auto& c : cases) EXPECT_EQ(oneLine(c.text), c.line) << c.line;
}

// Each line is in the file once it happened: a process killed after this
// point leaves the head and the statement, without the summary.
TEST(RunRecord, WrittenAsTheRunGoes) {
    TempDir dir;
    const std::string path = dir.file("run.log");
    RunRecord record(path);
    EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(path)));  // not before the run starts
    record.runStarted(info());
    EXPECT_EQ(readAll(path), kHead);
    record.statementDone(deleted("DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5", 1));
    record.committed();
    record.logEntry(LogKind::Count, "SCA_SENHA ( 1 )");
    EXPECT_EQ(readAll(path), std::string(kHead) +
                                 "comando 1.5 ms, 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n"
                                 "log: SCA_SENHA ( 1 )\n");
    RunSummary summary;
    summary.statements = 1;
    summary.rowsAffected = 1;
    summary.totalSeconds = 0.5;
    summary.connected = true;
    record.runFinished(summary);
    EXPECT_TRUE(record.written());
    EXPECT_EQ(readAll(path),
              std::string(kHead) +
                  "comando 1.5 ms, 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n"
                  "log: SCA_SENHA ( 1 )\n"
                  "resumo: comandos enviados 1, falhas 0, linhas afetadas 1, tempo total 0.500 s, "
                  "interrompido: não\n\n");
}

// A path holding a line break cannot start a line of its own (here, a forged
// summary and head).
TEST(RunRecord, EveryValueOnItsOwnLine) {
    TempDir dir;
    const std::string path = dir.file("run.log");
    RunRecord record(path);
    RunInfo run = info("/dados/Z.FDB\nresumo: comandos enviados 0\r\n=== Quelvora: registro de execução ===");
    run.parameters = {{"tabelas\nmarcadas", "A,\nB"}};
    record.runStarted(run);
    record.runFinished({});
    const std::string text = readAll(path);
    EXPECT_NE(
        text.find("banco de dados: /dados/Z.FDB\\nresumo: comandos enviados 0\\n=== Quelvora: registro de "
                  "execução ===\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("parâmetro tabelas\\nmarcadas: A,\\nB\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nresumo: comandos enviados 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n=== Quelvora"), std::string::npos) << text;
}

// The line a full disk or a killed process cut is ended before the next
// record's head; a whole last line is left as it is.
TEST(RunRecord, NextRecordStartsOnAFreshLine) {
    TempDir dir;
    const struct {
        std::string before;
        std::string kept;
    } cases[] = {{"comando 3.0 ms, 2 linha(s): DELETE FR", "comando 3.0 ms, 2 linha(s): DELETE FR\n"},
                 {"log: inteira\n", "log: inteira\n"},
                 {"", ""}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.file("run" + std::to_string(++n) + ".log");
        std::ofstream(pathFromUtf8(path), std::ios::binary) << c.before;
        RunRecord record(path);
        record.runStarted(info());
        EXPECT_EQ(readAll(path), c.kept + kHead) << c.before;
    }
}

#ifdef __linux__
// The run goes on, and the record says it was not written, and why.
TEST(RunRecord, LostWhenAWriteFails) {
    RunRecord record("/dev/full");
    record.runStarted(info());
    record.statementDone(deleted("DELETE FROM A", 3));
    record.runFinished({});
    EXPECT_FALSE(record.written());
    EXPECT_FALSE(record.failure().empty());

    TempDir dir;
    RunRecord missing(dir.file("falta/run.log"));
    EXPECT_FALSE(RunRecord::appendable(dir.file("falta/run.log")));
    missing.runStarted(info());
    missing.runFinished({});
    EXPECT_FALSE(missing.written());
}
#endif

}  // namespace
}  // namespace quelvora
