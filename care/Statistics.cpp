/*
 * Reports figures of the connected database and counts the rows of the catalog entries marked "S",
 * logging each figure and adding it as a named result. statistics runs statisticsInFrame in the
 * connected frame with failures logged. tellDatabase gives the file size, page, transaction and
 * attachment figures first. Then each marked table is checked for existence before it is counted,
 * so a missing one is reported instead of failing.
 */
#include "care/Statistics.h"

#include <optional>
#include <vector>

#include "care/Care.h"
#include "db/DatabaseInfo.h"
#include "db/Statement.h"

namespace quelvora::care {

std::string entryName(const CatalogRecord& record) {
    return record.TABELA_NOME + " (" + record.DESCRICAO + ")";
}

namespace {

// The name is quoted as a string literal and compared in the system table of relations, so a
// missing table gives no row instead of an error.
std::string tableExistsQuery(const std::string& table) {
    return "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " + db::quotedStr(table);
}

// The table name goes in unquoted; it comes from the catalog.
std::string rowCountQuery(const std::string& table) {
    return "SELECT COUNT(*) AS NR_REGISTROS FROM " + table;
}

// The engine's own attachments (garbage collector, cache writer) are no
// person's connection.
constexpr const char* kAttachmentsQuery =
    "SELECT COUNT(*) AS CONEXOES FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0";

// Only exactly 1 takes the singular: 1 gives "1 linha", while 0 and 2 give "0 linhas" and "2
// linhas".
std::string rowsText(std::int64_t rows) { return groupedNumber(rows) + (rows == 1 ? " linha" : " linhas"); }

void tellDatabase(Session& session) {
    RunControl& control = session.control();
    // Only when a size comes back; otherwise both the log line and the result are left out.
    if (const std::optional<std::uintmax_t> size = localFileSize(session.host().databasePath())) {
        session.AddLog(LogKind::Information, statistics_texts::kFileSize + sizeText(*size) + " (" +
                                                 groupedNumber(static_cast<std::int64_t>(*size)) + " bytes)");
        control.addResult("tamanho do arquivo", static_cast<std::int64_t>(*size));
    }
    const db::DatabaseFigures figures = db::readDatabaseFigures(session.DB_GERAL);
    const std::string ods = std::to_string(figures.odsMajor) + "." + std::to_string(figures.odsMinor);
    session.AddLog(LogKind::Information, "Páginas: " + groupedNumber(figures.pages) + " de " +
                                             std::to_string(figures.pageSize) + " bytes; ODS " + ods);
    control.addResult("tamanho da página", figures.pageSize);
    control.addResult("páginas", figures.pages);
    control.addResult("ODS", ods);
    session.AddLog(LogKind::Information, statistics_texts::kTransactions + transactionFiguresText(figures));
    addTransactionResults(control, figures, "");
    // An empty answer counts as zero attachments.
    const std::int64_t attachments = session.queryInteger(kAttachmentsQuery, "CONEXOES").value_or(0);
    session.AddLog(LogKind::Information, statistics_texts::kAttachments + std::to_string(attachments) +
                                             statistics_texts::kAttachmentsOwn);
    control.addResult("conexões", attachments);
}

void statisticsInFrame(Session& session, const CatalogTable& catalog) {
    OperationHost& host = session.host();
    RunControl& control = session.control();
    host.setStatusText(statistics_texts::kStatus);
    session.RefreshWindow();
    tellDatabase(session);

    std::vector<const CatalogRecord*> counted;
    for (const CatalogRecord& record : catalog.records())
        if (record.EXCLUIR == "S") counted.push_back(&record);
    // One progress step per marked entry; unmarked entries are neither counted nor stepped.
    control.setTotalSteps(static_cast<int>(counted.size()));
    std::string missing;
    for (const CatalogRecord* record : counted) {
        control.checkInterruption();
        control.stepStarting();
        host.setStatusText(statistics_texts::kCounting + entryName(*record));
        session.RefreshWindow();
        const std::string& table = record->TABELA_NOME;
        try {
            if (!session.queryExists(tableExistsQuery(table))) {
                session.AddLog(LogKind::Information, entryName(*record) + statistics_texts::kMissing);
                // Missing names are joined with commas, "A" then "A,B", and recorded once after
                // the loop.
                missing += (missing.empty() ? "" : ",") + table;
                continue;
            }
            const std::int64_t rows = session.queryInteger(rowCountQuery(table), "NR_REGISTROS").value_or(0);
            session.AddLog(LogKind::Information, entryName(*record) + ": " + rowsText(rows));
            control.addResult("linhas " + table, rows);
        } catch (const db::DbError& e) {
            // Called first so a lost connection can end the run; any other engine error is logged
            // for this table, and the loop goes on to the next.
            session.StopIfConnectionLost(e);
            session.AddLog(LogKind::Failure, statistics_texts::kCountFailed + table + ":\r\n" + e.what());
        }
    }
    if (!missing.empty()) control.addResult("tabelas ausentes", missing);
}

}  // namespace

void statistics(Session& session, const CatalogTable& catalog) {
    session.runInFrame(ConnectFailureText::Care,
                       [&] { withFailuresLogged(session, [&] { statisticsInFrame(session, catalog); }); });
}

}  // namespace quelvora::care
