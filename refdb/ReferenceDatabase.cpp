/*
 * Creates a reference database file with its schema and its sample data. buildReferenceDatabase
 * refuses an existing path, then creates the file, runs createSchema and fillSampleData in that
 * order, and closes it. createSchema commits the tables and sequences before it adds the foreign
 * keys.
 */
#include "refdb/ReferenceDatabase.h"

#include <filesystem>

#include "db/DbError.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "refdb/Schema.h"

namespace quelvora::refdb {

void createSchema(db::Database& database, DatabaseKind kind) {
    const SchemaDef& schema = schemaFor(kind);
    db::Transaction transaction(database);
    db::Statement statement(database, transaction);
    auto run = [&](const std::string& sql) {
        statement.setSql(sql);
        statement.execSql();
    };
    // Firebird applies DDL at commit: a foreign key needs its two tables
    // committed first.
    for (const TableDef& table : schema.tables) run(createTableSql(table));
    for (const TableDef& table : schema.tables) {
        // Only tables with a non-empty generator name get a sequence.
        if (*table.generator != '\0') run(createSequenceSql(table));
    }
    transaction.commit();
    std::size_t number = 0;
    // Keys are numbered from 1 in schema order, and the number keeps each constraint name unique.
    for (const ForeignKeyDef& key : schema.foreignKeys) run(foreignKeySql(schema, key, ++number));
    transaction.commit();
}

void buildReferenceDatabase(const std::string& path, DatabaseKind kind, const GeneratorOptions& options) {
    // An existing file is never opened or changed.
    if (std::filesystem::exists(path)) throw db::DbError("O arquivo já existe: " + path);
    db::Database database;
    database.setDatabaseName(path);
    database.create();
    createSchema(database, kind);
    fillSampleData(database, kind, options);
    database.close();
}

}  // namespace quelvora::refdb
