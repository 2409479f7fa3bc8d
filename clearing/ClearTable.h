#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/Session.h"
#include "catalog/CatalogTable.h"

namespace quelvora::clearing {

// Empties one table: checks that it exists, counts its rows, deletes them (or
// those the suffix selects), restarts the generator and commits. Every
// outcome goes to the log, followed by the separator. The status text shows
// the description of the catalog's current row. A blank generator or suffix
// is left out.
void ClearTable(Session& session, const CatalogTable& catalog, std::string_view table,
                std::string_view generator, std::string_view suffix);

// Restarts an existing generator at 0, without commit; a missing generator or
// a failure becomes a log entry. After a delete with a suffix, rows may
// remain: keptRowsOf names the table, and the generator restarts at the
// largest key left in it (at 0 when none is left), so that the next key the
// generator gives is free.
void ResetGenerator(Session& session, std::string_view generator, std::string_view keptRowsOf = {});

// Empty once leading and trailing blanks and control characters are gone.
bool isBlank(std::string_view text);

// Texts of ClearTable and ResetGenerator.
std::string clearStatusText(std::string_view description, std::string_view table, std::string_view generator);
std::string tableExistsQuery(std::string_view table);
std::string rowCountQuery(std::string_view table);
std::string deleteAllStatement(std::string_view table, std::string_view suffix);
std::string countLine(std::string_view table, std::int64_t rows);
std::string generatorExistsQuery(std::string_view generator);
std::string restartGeneratorStatement(std::string_view generator, std::int64_t value = 0);
// The column of the table's primary key when it is one integer column
// (SMALLINT, INTEGER or BIGINT without scale): no row otherwise.
std::string integerKeyQuery(std::string_view table);
std::string largestKeyQuery(std::string_view table, std::string_view keyColumn);

}  // namespace quelvora::clearing
