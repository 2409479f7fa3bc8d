#include "session/RunRecord.h"

#include <cstdio>
#include <fstream>

#include "platform/Paths.h"

namespace quelvora {

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            out += "\\n";
            continue;
        }
        out += text[i];
    }
    return out;
}

bool RunRecord::appendable(const std::string& path) {
    std::ofstream file(platform::pathFromUtf8(path), std::ios::binary | std::ios::app);
    return static_cast<bool>(file);
}

void RunRecord::runStarted(const RunInfo& info) {
    block_ = "=== Quelvora: registro de execução ===\n";
    block_ += "início: " + info.startTime + "\n";
    block_ += "usuário: " + info.osUser + "\n";
    block_ += "tipo: " + info.kind + "\n";
    block_ += "banco de dados: " + info.databasePath + "\n";
    block_ += "operação: " + info.operation + "\n";
    for (const auto& [name, value] : info.parameters) block_ += "parâmetro " + name + ": " + oneLine(value) + "\n";
    block_ += std::string("ensaio (nada gravado): ") + (info.dryRun ? "sim" : "não") + "\n";
}

void RunRecord::statementDone(const StatementRecord& record) {
    char head[96];
    if (record.skipped) {
        block_ += "comando não enviado (reinício de generator no ensaio): " + oneLine(record.sql) + "\n";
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
    block_ += head + oneLine(record.sql) + "\n";
}

void RunRecord::logEntry(const std::string& text) { block_ += "log: " + oneLine(text) + "\n"; }

void RunRecord::runFinished(const RunSummary& summary) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "resumo: comandos enviados %d, falhas %d, linhas afetadas %lld, tempo total %.3f s, "
                  "interrompido: %s%s\n",
                  summary.statements, summary.failures, static_cast<long long>(summary.rowsAffected),
                  summary.totalSeconds, summary.interrupted ? "sim" : "não",
                  summary.connected ? "" : ", sem conexão");
    block_ += line;
    block_ += "\n";
    lastBlock_ = block_;
    // One write per run, at the end of the file: runs of several processes
    // into one file do not mix their lines.
    std::ofstream file(platform::pathFromUtf8(path_), std::ios::binary | std::ios::app);
    file << block_;
    file.flush();
    written_ = static_cast<bool>(file);
    block_.clear();
}

}  // namespace quelvora
