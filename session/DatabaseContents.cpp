/*
 * Takes an inventory of a database and compares two inventories: user metadata objects by kind and
 * name, row counts of user tables and current generator values, all read in one read-only snapshot
 * transaction. readContents fills a DatabaseContents through the helpers: column for lists of
 * names, values for batched single-row SELECTs over RDB$DATABASE, and quoted for identifiers. A
 * second connection may count alternate batches of tables on a thread of its own.
 * contentDifferences needs the metadata sorted, which readContents ensures, and compares values
 * only for names on both sides, leaving absent or extra objects to the metadata differences.
 */
#include "session/DatabaseContents.h"

#include <algorithm>
#include <future>
#include <map>

#include "db/Statement.h"
#include "db/Transaction.h"

namespace quelvora {

namespace {

// A name from the catalog as an identifier: names of dialect 3 may hold
// lower case or blanks, which only a quoted identifier keeps.
std::string quoted(const std::string& name) {
    // Each double quote inside is doubled and the whole is wrapped in quotes, so a"b becomes
    // "a""b" and a name with blanks or lower case stays one identifier as written.
    std::string out = "\"";
    for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Runs sql and collects the NOME column of every row in order; each query passed here aliases its
// column NOME. The statement is closed before returning so the caller can give it its next SQL.
std::vector<std::string> column(db::Statement& statement, const std::string& sql) {
    statement.setSql(sql);
    statement.open();
    std::vector<std::string> values;
    for (; !statement.eof(); statement.next()) values.push_back(statement.fieldAsString("NOME"));
    statement.close();
    return values;
}

// The counts and generator values are read many to a statement, one column
// each: a statement per table costs more in preparing than in counting.
// A statement may name at most 255 tables.
constexpr std::size_t kTablesPerQuery = 32;
// Generators are read 128 to a statement; the last statement takes only what is left.
constexpr std::size_t kGeneratorsPerQuery = 128;

// One row of values, names[first, end) each through valueOf, as columns
// V0, V1, ...
std::vector<std::int64_t> values(db::Statement& statement, const std::vector<std::string>& names,
                                 std::size_t first, std::size_t end,
                                 const std::function<std::string(const std::string&)>& valueOf) {
    // valueOf turns each name into a scalar expression, and aliases restart at V0 for every batch,
    // so names[first] is always V0. Example: first 32, end 35 gives SELECT e32 AS V0, e33 AS V1,
    // e34 AS V2 FROM RDB$DATABASE.
    std::string sql = "SELECT ";
    for (std::size_t i = first; i < end; ++i)
        sql += (i == first ? "" : ", ") + valueOf(names[i]) + " AS V" + std::to_string(i - first);
    statement.setSql(sql + " FROM RDB$DATABASE");
    statement.open();
    std::vector<std::int64_t> out;
    // The result holds end − first values in the order of names; if the query returned no row,
    // every value of the batch would read as 0 rather than fail.
    for (std::size_t i = first; i < end; ++i)
        out.push_back(statement.eof() ? 0 : statement.fieldAsInteger("V" + std::to_string(i - first)));
    statement.close();
    return out;
}

// The metadata queries: what each object is called, and the query that
// lists the names of its kind. System objects have a system flag of 1 or more.
struct MetadataKind {
    const char* word;
    const char* sql;
};
// Every name found is prefixed by its word, and the whole list is sorted afterwards. Fields come
// as table.field and are filtered by their table's system flag; foreign keys are filtered by
// constraint type, not by a flag.
constexpr MetadataKind kMetadataKinds[] = {
    {"tabela",
     "SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"campo",
     "SELECT TRIM(F.RDB$RELATION_NAME) || '.' || TRIM(F.RDB$FIELD_NAME) AS NOME FROM RDB$RELATION_FIELDS F "
     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"},
    {"índice", "SELECT TRIM(RDB$INDEX_NAME) AS NOME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"chave estrangeira",
     "SELECT TRIM(RDB$CONSTRAINT_NAME) AS NOME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"},
    {"gatilho", "SELECT TRIM(RDB$TRIGGER_NAME) AS NOME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"procedimento",
     "SELECT TRIM(RDB$PROCEDURE_NAME) AS NOME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"gerador", "SELECT TRIM(RDB$GENERATOR_NAME) AS NOME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
};

template <typename Value>
void compareNamed(const std::vector<std::pair<std::string, Value>>& original,
                  const std::vector<std::pair<std::string, Value>>& copy, const std::string& word,
                  const std::string& unit, std::vector<std::string>& out) {
    // Names are looked up in the copy, and the lines follow the original's order. Names found only
    // in the copy are not reported here either.
    const std::map<std::string, Value> inCopy(copy.begin(), copy.end());
    for (const auto& [name, value] : original) {
        const auto found = inCopy.find(name);
        if (found == inCopy.end()) continue;  // told with the metadata
        // Example for tables: CLIENTES with 10 rows in the original and 9 in the copy gives
        // "tabela CLIENTES: 10 linhas no original, 9 linhas na cópia".
        if (found->second != value)
            out.push_back(word + " " + name + ": " + std::to_string(value) + unit + " no original, " +
                          std::to_string(found->second) + unit + " na cópia");
    }
}

}  // namespace

// Sum of every table's count; 0 when there are no tables.
std::int64_t DatabaseContents::totalRows() const {
    std::int64_t total = 0;
    for (const auto& [table, rows] : rowCounts) total += rows;
    return total;
}

// Only the path differs from the model: user, password, role and character set are set before
// open, which needs them.
void connectLike(db::Database& connection, const db::Database& model, const std::string& path) {
    connection.setUserName(model.userName());
    connection.setPassword(model.password());
    connection.setRole(model.role());
    connection.setLcCtype(model.lcCtype());
    connection.setDatabaseName(path);
    connection.open();
}

DatabaseContents readContents(db::Database& database,
                              const std::function<void(const std::string&)>& beforeTable,
                              db::Database* helper) {
    // One snapshot for every count: the numbers belong to one moment.
    const db::TransactionParams snapshot{
        .write = false, .readCommitted = false, .recVersion = false, .wait = false};
    db::Transaction transaction(database, snapshot);
    db::Statement statement(database, transaction);
    DatabaseContents contents;
    // Names from all the metadata queries are gathered in the one snapshot, then sorted, because
    // contentDifferences runs std::set_difference, which needs both lists sorted.
    for (const MetadataKind& kind : kMetadataKinds)
        for (const std::string& name : column(statement, kind.sql)) contents.metadata.push_back(kind.word + (" " + name));
    std::sort(contents.metadata.begin(), contents.metadata.end());

    // Views are left out (RDB$VIEW_BLR set), so only stored tables are counted; ORDER BY 1 fixes
    // the order of rowCounts and of the batches.
    const std::vector<std::string> tables =
        column(statement,
               "SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS "
               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    std::vector<std::int64_t> rows(tables.size());
    // Batch `batch` of the tables, counted through `through`.
    auto countBatch = [&](db::Statement& through, std::size_t batch) {
        // Each batch writes its counts into its own slice [first, end) of rows, so the two threads
        // write different elements. Example: 70 tables give the slices 0–31, 32–63 and 64–69.
        const std::size_t first = batch * kTablesPerQuery;
        const std::size_t end = std::min(tables.size(), first + kTablesPerQuery);
        const std::vector<std::int64_t> counts =
            values(through, tables, first, end,
                   [](const std::string& table) { return "(SELECT COUNT(*) FROM " + quoted(table) + ")"; });
        std::copy(counts.begin(), counts.end(), rows.begin() + static_cast<std::ptrdiff_t>(first));
    };
    // Ceiling division: 70 tables give (70 + 31) / 32 = 3 batches; no tables give 0, and the loops
    // below do nothing.
    const std::size_t batches = (tables.size() + kTablesPerQuery - 1) / kTablesPerQuery;
    // The helper counts every other batch on a thread of its own, in a
    // snapshot of its own: its database is one nobody writes.
    std::future<void> helped;
    // A single batch gains nothing from a helper. With 3 batches the helper takes batch 1 and this
    // thread takes batches 0 and 2.
    if (helper && batches > 1)
        helped = std::async(std::launch::async, [&] {
            db::Transaction helperTransaction(*helper, snapshot);
            db::Statement helperStatement(*helper, helperTransaction);
            for (std::size_t batch = 1; batch < batches; batch += 2) countBatch(helperStatement, batch);
            helperTransaction.commit();
        });
    // This thread skips the odd batches only when the helper has really been started.
    const std::size_t step = helped.valid() ? 2 : 1;
    try {
        for (std::size_t batch = 0; batch < batches; batch += step) {
            // beforeTable hears only this thread's batches; an exception it throws, such as an
            // interruption, leaves through the catch below.
            if (beforeTable) beforeTable(tables[batch * kTablesPerQuery]);
            countBatch(statement, batch);
        }
    } catch (...) {
        // The helper's lambda refers to rows, tables and snapshot on this stack, so it must finish
        // before the rethrow unwinds them.
        if (helped.valid()) helped.wait();
        throw;
    }
    // get rethrows any exception from the helper's counting, once this thread's own batches are
    // done.
    if (helped.valid()) helped.get();
    for (std::size_t i = 0; i < tables.size(); ++i) contents.rowCounts.emplace_back(tables[i], rows[i]);
    const std::vector<std::string> generators =
        column(statement,
               "SELECT TRIM(RDB$GENERATOR_NAME) AS NOME FROM RDB$GENERATORS "
               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    // Generators are read in the same snapshot, in name order; GEN_ID with a step of 0 reads a
    // value without moving it.
    for (std::size_t first = 0; first < generators.size(); first += kGeneratorsPerQuery) {
        const std::size_t end = std::min(generators.size(), first + kGeneratorsPerQuery);
        const std::vector<std::int64_t> numbers =
            values(statement, generators, first, end,
                   [](const std::string& generator) { return "GEN_ID(" + quoted(generator) + ", 0)"; });
        for (std::size_t i = first; i < end; ++i)
            contents.generators.emplace_back(generators[i], numbers[i - first]);
    }
    // The transaction only read, so the commit merely ends it.
    if (transaction.inTransaction()) transaction.commit();
    return contents;
}

std::vector<std::string> contentDifferences(const DatabaseContents& original, const DatabaseContents& copy) {
    std::vector<std::string> out;
    // Lines come out in the order tables, generators, objects missing from the copy, then objects
    // found only in the copy.
    compareNamed(original.rowCounts, copy.rowCounts, "tabela", " linhas", out);
    compareNamed(original.generators, copy.generators, "gerador", "", out);
    std::vector<std::string> missing, extra;
    std::set_difference(original.metadata.begin(), original.metadata.end(), copy.metadata.begin(),
                        copy.metadata.end(), std::back_inserter(missing));
    std::set_difference(copy.metadata.begin(), copy.metadata.end(), original.metadata.begin(),
                        original.metadata.end(), std::back_inserter(extra));
    for (const std::string& object : missing) out.push_back("falta na cópia: " + object);
    for (const std::string& object : extra) out.push_back("a mais na cópia: " + object);
    return out;
}

}  // namespace quelvora
