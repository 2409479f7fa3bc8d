#include "session/RunRecord.h"

#include <cstdio>

#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

namespace quelvora {

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            out += "\\u0085";
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {
std::string parameterLine(const std::string& name, const std::string& value) {
    return "parâmetro " + oneLine(name) + ": " + oneLine(value) + "\n";
}
std::string resultLine(const std::string& name, const std::string& value) {
    return "resultado " + oneLine(name) + ": " + oneLine(value) + "\n";
}
}  // namespace

RunRecord::RunRecord(std::string path) : path_(std::move(path)) {}

RunRecord::~RunRecord() = default;

bool RunRecord::appendable(const std::string& path) {
    std::error_code error;
    return platform::canAppendTo(path, error);
}

void RunRecord::write(const std::string& text) {
    if (file_ && !file_->append(text)) lose();
}

void RunRecord::lose() {
    written_ = false;
    failure_ = platform::errorText(file_->error());
    // Nothing more of this run: a record with a hole in it would read as
    // whole, one that stops reads as unfinished.
    file_.reset();
}

void RunRecord::runStarted(const RunInfo& info) {
    written_ = true;
    failure_.clear();
    file_ = std::make_unique<platform::AppendFile>(path_);
    if (!file_->isOpen()) {
        lose();
        return;
    }
    // A previous record cut inside a line (a full disk) gets its line end
    // here, so that this record's head starts a line of its own.
    std::string head = file_->endsWithLineEnd() ? "" : "\n";
    head += "=== Quelvora: registro de execução ===\n";
    head += "início: " + oneLine(info.startTime) + "\n";
    head += "usuário: " + oneLine(info.osUser) + "\n";
    head += "tipo: " + oneLine(info.kind) + "\n";
    head += "banco de dados: " + oneLine(info.databasePath) + "\n";
    head += "operação: " + oneLine(info.operation) + "\n";
    for (const auto& [name, value] : info.parameters) head += parameterLine(name, value);
    head += std::string("ensaio (nada gravado): ") + (info.dryRun ? "sim" : "não") + "\n";
    write(head);
}

void RunRecord::statementDone(const StatementRecord& record) {
    char head[96];
    if (record.skipped) {
        write("comando não enviado (reinício de generator no ensaio): " + oneLine(record.sql) + "\n");
        return;
    }
    if (record.failed)
        std::snprintf(head, sizeof head, "comando %.1f ms, falhou: ", record.milliseconds);
    else if (record.query)
        std::snprintf(head, sizeof head, "consulta %.1f ms: ", record.milliseconds);
    else if (record.rowsAffected < 0)  // DDL: the engine counts no records
        std::snprintf(head, sizeof head, "comando %.1f ms: ", record.milliseconds);
    else
        std::snprintf(head, sizeof head, "comando %.1f ms, %lld linha(s): ", record.milliseconds,
                      static_cast<long long>(record.rowsAffected));
    write(head + oneLine(record.sql) + "\n");
}

void RunRecord::logEntry(LogKind, const std::string& text) { write("log: " + oneLine(text) + "\n"); }

void RunRecord::toolOutput(const std::string& line) { write("gbak: " + oneLine(line) + "\n"); }

void RunRecord::parameterKnown(const std::string& name, const std::string& value) {
    write(parameterLine(name, value));
}

void RunRecord::resultKnown(const RunResult& result) { write(resultLine(result.name, result.value)); }

void RunRecord::backupMade(const std::string& file) { write(std::string(kBackupLine) + oneLine(file) + "\n"); }

void RunRecord::committed() {
    // What the database now keeps, the record keeps too, even through a
    // power loss: the sync is made beside the run, which goes on, within a
    // quarter of a second (commits closer together share one). A failed one
    // is heard at the next commit or at the end.
    if (file_ && !file_->syncSoon()) lose();
}

std::string runSummaryLine(const RunSummary& summary) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "resumo: comandos enviados %d, falhas %d, linhas afetadas %lld, tempo total %.3f s, "
                  "interrompido: %s%s",
                  summary.statements, summary.failures, static_cast<long long>(summary.rowsAffected),
                  summary.totalSeconds, summary.interrupted ? "sim" : "não",
                  summary.connected ? "" : ", sem conexão");
    return line;
}

void RunRecord::runFinished(const RunSummary& summary) {
    write(runSummaryLine(summary) + "\n\n");
    // Blocking: the finished record is on the disk when the run returns.
    if (file_ && !file_->sync()) lose();
    file_.reset();
}

}  // namespace quelvora
