#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/Database.h"

namespace quelvora {

// What a database holds as a copy of it must hold it too: checked after a
// restore, before a copy takes a database's place or a backup counts as good.
struct DatabaseContents {
    // Every user table with its row count, by name.
    std::vector<std::pair<std::string, std::int64_t>> rowCounts;
    // Every user generator with its value, by name.
    std::vector<std::pair<std::string, std::int64_t>> generators;
    // The metadata objects as people name them ("tabela X", "campo X.Y",
    // "índice I", "chave estrangeira F", "gatilho G", "procedimento P",
    // "gerador G"), sorted.
    std::vector<std::string> metadata;

    std::int64_t totalRows() const;
};

// Reads the contents through its own read-only snapshot of an attached
// database; beforeTable is called before each batch of tables is counted
// (progress, interruption), with the batch's first table. A helper, a second
// connection to a database nobody writes, counts half the tables on a
// thread of its own. Quiet: nothing reaches a run's record.
DatabaseContents readContents(db::Database& database, const std::function<void(const std::string&)>& beforeTable = {},
                              db::Database* helper = nullptr);

// A connection to another database with the credentials and character set
// of a connected one.
void connectLike(db::Database& connection, const db::Database& model, const std::string& path);

// What differs between a database and its copy, one line each, in the
// order tables, generators, metadata: empty when they hold the same.
std::vector<std::string> contentDifferences(const DatabaseContents& original, const DatabaseContents& copy);

}  // namespace quelvora
