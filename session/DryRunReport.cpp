#include "session/DryRunReport.h"

#include "session/RunRecord.h"

namespace quelvora {

std::string dryRunHeading() {
    return "Ensaio: os comandos vão numa única transação, desfeita ao final; nada é gravado.";
}

std::optional<std::string> dryRunStatementLine(const StatementRecord& record) {
    if (record.query || record.failed) return std::nullopt;
    if (record.skipped) return "Ensaio: não enviado (reinício de generator): " + oneLine(record.sql);
    if (record.rowsAffected < 0) return std::nullopt;
    return "Ensaio: " + std::to_string(record.rowsAffected) + " linha(s): " + oneLine(record.sql);
}

std::vector<std::string> dryRunTotalsLines(const RunSummary& summary) {
    std::vector<std::string> lines{"Ensaio: linhas por tabela:"};
    for (const auto& [table, rows] : summary.rowsPerTable)
        lines.push_back("  " + table + ": " + std::to_string(rows));
    lines.push_back("Ensaio: total de linhas afetadas: " + std::to_string(summary.rowsAffected));
    lines.push_back("Ensaio: transação desfeita; nada foi gravado.");
    return lines;
}

}  // namespace quelvora
