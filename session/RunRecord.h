#pragma once

#include <memory>
#include <string>

#include "session/RunControl.h"

namespace quelvora {

namespace platform {
class AppendFile;
}

// The run record: one block of text per run, appended to a file that is never
// truncated. Its head says when, who, on what and what was run; then every
// statement with its duration and rows, and every log entry, in the order
// they happened; then the summary. The connection's password is never part
// of it: nothing of the settings is written but the database path.
//
// The record is written as the run goes, so that a run whose process dies
// leaves what it did: the head when the run starts, each line as it happens,
// the summary at the end. A block without its summary line is a run that
// never reached its end. Each line is one write at the end of the file, so
// runs of several processes into one file may alternate lines but never
// split one; what was written is synced to the disk at each commit of the
// run (by a thread of the file's own, while the run goes on) and at its end
// (before the run returns). The file is opened only when a run starts.
class RunRecord : public RunObserver {
public:
    explicit RunRecord(std::string path);
    ~RunRecord() override;

    // Whether the file could be opened for appending, found without creating
    // it; checked before a run so that a bad path stops nothing half-way.
    static bool appendable(const std::string& path);

    void runStarted(const RunInfo& info) override;
    void statementDone(const StatementRecord& record) override;
    void logEntry(LogKind kind, const std::string& text) override;
    void parameterKnown(const std::string& name, const std::string& value) override;
    void resultKnown(const RunResult& result) override;
    void backupMade(const std::string& file) override;
    void committed() override;
    void toolOutput(const std::string& line) override;
    void runFinished(const RunSummary& summary) override;

    // False when a line of the last run could not be written (or the file
    // not opened): the record stops there, without its summary.
    bool written() const { return written_; }
    // Why, in the system's words; empty while written.
    const std::string& failure() const { return failure_; }

private:
    void write(const std::string& text);
    void lose();

    std::string path_;
    std::unique_ptr<platform::AppendFile> file_;
    bool written_ = true;
    std::string failure_;
};

// One line of the record: every control character of a text is written as an
// escape, so that a statement, an entry or a value of the head (a database
// path holding a line break) stays on its line and cannot forge another. CR
// LF, LF and CR are written as the two characters "\n", a tab as "\t", any
// other control character as "\xHH", and the Unicode line breaks (NEL, line
// and paragraph separators) as "\u0085", "\u2028", "\u2029".
std::string oneLine(const std::string& text);

// The head of the record's line that names the backup made before the run.
inline constexpr const char* kBackupLine = "cópia de segurança antes da execução: ";

// The run's summary as its record ends with it (no line end): "resumo:
// comandos enviados 7, falhas 0, linhas afetadas 12, tempo total 0.420 s,
// interrompido: não", ", sem conexão" added when the connect step failed.
std::string runSummaryLine(const RunSummary& summary);

}  // namespace quelvora
