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
    // Without a connection there was no transaction and nothing to count.
    if (!summary.connected) return {"Ensaio: sem conexão com o banco de dados; nenhum comando foi enviado."};
    std::vector<std::string> lines{"Ensaio: linhas por tabela:"};
    for (const auto& [table, rows] : summary.rowsPerTable)
        lines.push_back("  " + table + ": " + std::to_string(rows));
    lines.push_back("Ensaio: total de linhas afetadas: " + std::to_string(summary.rowsAffected));
    // The rollback undoes what the statements changed, their triggers'
    // writes included, but not what Firebird keeps outside the transaction:
    // a generator's value once moved (GEN_ID, NEXT VALUE FOR, in a statement
    // or a trigger) and what an autonomous transaction committed.
    lines.push_back("Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas.");
    lines.push_back(
        "Ensaio: não são desfeitos os generators incrementados pelos comandos ou por triggers nem o que "
        "triggers gravaram em transações autônomas.");
    return lines;
}

}  // namespace quelvora
