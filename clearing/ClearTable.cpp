#include "clearing/ClearTable.h"

#include <string>

#include "db/DbError.h"
#include "db/Statement.h"

namespace quelvora::clearing {

namespace {
constexpr std::string_view kLineBreak = "\r\n";
}

bool isBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

std::string clearStatusText(std::string_view description, std::string_view table,
                            std::string_view generator) {
    std::string text;
    text.append(description).append(" - ").append(table);
    if (!isBlank(generator)) text.append(" (Generator: ").append(generator).append(")");
    return text;
}

std::string tableExistsQuery(std::string_view table) {
    return "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " +
           db::quotedStr(std::string(table));
}

std::string rowCountQuery(std::string_view table) {
    return "SELECT COUNT(*) AS NR_REGISTROS FROM " + std::string(table);
}

std::string deleteAllStatement(std::string_view table, std::string_view suffix) {
    std::string text = "DELETE FROM " + std::string(table);
    if (!isBlank(suffix)) text.append(kLineBreak).append(suffix);
    return text;
}

std::string countLine(std::string_view table, std::int64_t rows) {
    return std::string(table) + " ( " + std::to_string(rows) + " )";
}

std::string generatorExistsQuery(std::string_view generator) {
    return "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = " +
           db::quotedStr(std::string(generator));
}

std::string restartGeneratorStatement(std::string_view generator) {
    return "ALTER SEQUENCE " + std::string(generator) + " RESTART WITH 0";
}

void ResetGenerator(Session& session, std::string_view generator) {
    try {
        if (!session.queryExists(generatorExistsQuery(generator))) {
            session.AddLog("Generator " + std::string(generator) + " inexistente");
            return;
        }
        session.execute(restartGeneratorStatement(generator));
    } catch (const db::DbError& e) {
        session.StopIfConnectionLost(e);
        session.AddLog(std::string(generator).append(kLineBreak).append(e.what()));
    }
}

void ClearTable(Session& session, const CatalogTable& catalog, std::string_view table,
                std::string_view generator, std::string_view suffix) {
    session.control().checkInterruption();
    const std::string description = catalog.recNo() >= 0 ? catalog.current().DESCRICAO : std::string();
    session.host().setStatusText(clearStatusText(description, table, generator));
    try {
        session.RefreshWindow();
        if (!session.queryExists(tableExistsQuery(table))) {
            session.AddLog("Tabela " + std::string(table) + " Inexistente");
        } else {
            // COUNT(*) always returns its one row.
            const std::int64_t rows = session.queryInteger(rowCountQuery(table), "NR_REGISTROS").value_or(0);
            session.execute(deleteAllStatement(table, suffix));
            session.AddLog(countLine(table, rows));
            if (!isBlank(generator)) ResetGenerator(session, generator);
            // Also makes permanent the release statements sent since the last commit.
            session.TR_GERAL.commit();
            session.host().processMessages();
        }
    } catch (const db::DbError& e) {
        session.StopIfConnectionLost(e);
        session.AddLog(std::string(table).append(kLineBreak).append(e.what()));
    }
    session.AddSeparator();
}

}  // namespace quelvora::clearing
