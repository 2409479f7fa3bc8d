/*
 * Builds the SQL texts used to empty a table and restart its generator, and runs them through a
 * Session. ClearTable shows a status line, confirms the table exists in RDB$RELATIONS, counts its
 * rows, deletes them with an optional suffix, logs the count, optionally restarts the generator
 * and commits TR_GERAL. A DbError is first checked for connection loss and then logged under the
 * table name. Every call ends with a log separator, whether or not it succeeded.
 */
#include "clearing/ClearTable.h"

#include <optional>
#include <string>

#include "db/DbError.h"
#include "db/Statement.h"

namespace quelvora::clearing {

namespace {
constexpr std::string_view kLineBreak = "\r\n";
}

// Text counts as blank when every byte is a space or a control byte, and empty text is blank.
// Bytes above 127 are not blank.
bool isBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

std::string clearStatusText(std::string_view description, std::string_view table,
                            std::string_view generator) {
    std::string text;
    text.append(description).append(" - ").append(table);
    // ("Clientes", "CLIENTE", "GEN_CLI") gives "Clientes - CLIENTE (Generator: GEN_CLI)".
    if (!isBlank(generator)) text.append(" (Generator: ").append(generator).append(")");
    return text;
}

std::string tableExistsQuery(std::string_view table) {
    // The name is compared as a quoted literal against the system catalog's stored names.
    return "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " +
           db::quotedStr(std::string(table));
}

std::string rowCountQuery(std::string_view table) {
    return "SELECT COUNT(*) AS NR_REGISTROS FROM " + std::string(table);
}

std::string deleteAllStatement(std::string_view table, std::string_view suffix) {
    std::string text = "DELETE FROM " + std::string(table);
    // The suffix goes on its own line: table T with suffix X gives "DELETE FROM T\r\nX".
    if (!isBlank(suffix)) text.append(kLineBreak).append(suffix);
    return text;
}

std::string countLine(std::string_view table, std::int64_t rows) {
    // countLine("T", 12) gives "T ( 12 )".
    return std::string(table) + " ( " + std::to_string(rows) + " )";
}

std::string generatorExistsQuery(std::string_view generator) {
    return "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " +
           db::quotedStr(std::string(generator));
}

std::string restartGeneratorStatement(std::string_view generator, std::int64_t value) {
    return "ALTER SEQUENCE " + std::string(generator) + " RESTART WITH " + std::to_string(value);
}

// Returns the primary key column only when the key has exactly one segment and its domain is one
// of the listed field types with scale 0. Composite or other keys return no row.
std::string integerKeyQuery(std::string_view table) {
    const std::string name = db::quotedStr(std::string(table));
    return "SELECT TRIM(S.RDB$FIELD_NAME) AS CHAVE FROM RDB$RELATION_CONSTRAINTS C"
           " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
           " JOIN RDB$RELATION_FIELDS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME"
           " AND R.RDB$FIELD_NAME = S.RDB$FIELD_NAME"
           " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE"
           " WHERE C.RDB$RELATION_NAME = " +
           name +
           " AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
           " AND F.RDB$FIELD_TYPE IN (7, 8, 16) AND COALESCE(F.RDB$FIELD_SCALE, 0) = 0"
           " AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS T WHERE T.RDB$INDEX_NAME = C.RDB$INDEX_NAME) = 1";
}

std::string largestKeyQuery(std::string_view table, std::string_view keyColumn) {
    return "SELECT MAX(" + std::string(keyColumn) + ") AS MAIOR_CHAVE FROM " + std::string(table);
}

namespace {
// The largest key left in the table, or 0 when no row is left or the table
// has no single integer key to read it from. The column name comes from the
// database's own catalog, never from outside.
std::int64_t largestKeyLeft(Session& session, std::string_view table) {
    const std::optional<std::string> key = session.queryText(integerKeyQuery(table), "CHAVE");
    if (!key || key->empty()) return 0;
    const std::int64_t largest =
        session.queryInteger(largestKeyQuery(table, db::sqlIdentifier(*key)), "MAIOR_CHAVE").value_or(0);
    // A maximum of zero or below restarts the generator at 0.
    return largest > 0 ? largest : 0;
}
}  // namespace

void ResetGenerator(Session& session, std::string_view generator, std::string_view keptRowsOf) {
    try {
        // A missing generator is logged and skipped, and the table's delete still commits.
        if (!session.queryExists(generatorExistsQuery(generator))) {
            session.AddLog(LogKind::Failure, "Generator " + std::string(generator) + " inexistente");
            return;
        }
        // Restarts at 0 when the whole table was emptied. When rows were kept, it restarts at
        // their largest key: with keys up to 50 left, RESTART WITH 50.
        const std::int64_t restartAt = keptRowsOf.empty() ? 0 : largestKeyLeft(session, keptRowsOf);
        session.execute(restartGeneratorStatement(generator, restartAt));
    } catch (const db::DbError& e) {
        session.StopIfConnectionLost(e);
        // The error is caught here, so a failed restart does not stop ClearTable from committing
        // the delete.
        session.AddLog(LogKind::Failure, std::string(generator).append(kLineBreak).append(e.what()));
    }
}

void ClearTable(Session& session, const CatalogTable& catalog, std::string_view table,
                std::string_view generator, std::string_view suffix) {
    session.control().checkInterruption();
    // The status line takes its description from whichever catalog record is current. With no
    // current record the description is empty.
    const std::string description = catalog.recNo() >= 0 ? catalog.current().DESCRICAO : std::string();
    session.host().setStatusText(clearStatusText(description, table, generator));
    try {
        session.RefreshWindow();
        if (!session.queryExists(tableExistsQuery(table))) {
            session.AddLog(LogKind::Failure, "Tabela " + std::string(table) + " Inexistente");
        } else {
            // COUNT(*) always returns its one row.
            const std::int64_t rows = session.queryInteger(rowCountQuery(table), "NR_REGISTROS").value_or(0);
            session.execute(deleteAllStatement(table, suffix));
            session.AddLog(LogKind::Count, countLine(table, rows));
            // The table is passed as keptRowsOf only when a suffix was added, since only then can
            // rows remain after the delete.
            if (!isBlank(generator))
                ResetGenerator(session, generator, isBlank(suffix) ? std::string_view() : table);
            // Also makes permanent the release statements sent since the last commit.
            session.TR_GERAL.commit();
            // Lets the window handle pending messages after each committed table.
            session.host().processMessages();
        }
    } catch (const db::DbError& e) {
        // The connection-loss check runs before the error is logged.
        session.StopIfConnectionLost(e);
        session.AddLog(LogKind::Failure, std::string(table).append(kLineBreak).append(e.what()));
    }
    // The separator is added on every path, including missing tables and failures.
    session.AddSeparator();
}

}  // namespace quelvora::clearing
