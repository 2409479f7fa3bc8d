/*
 * Turns the static table and foreign key definitions into parsed columns and Firebird DDL.
 * columnsOf splits a table's column list on blanks and reads an optional two-character type
 * suffix. createTableSql, createSequenceSql and foreignKeySql build the statements that
 * createSchema runs in that order.
 */
#include "refdb/Schema.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace quelvora::refdb {

const SchemaDef& schemaFor(DatabaseKind kind) {
    // Any kind other than Pdv gets the Zorvan schema.
    return kind == DatabaseKind::Pdv ? pdvSchema() : zorvanSchema();
}

std::vector<Column> columnsOf(const TableDef& table) {
    std::vector<Column> result;
    std::istringstream words(table.columns);
    std::string word;
    while (words >> word) {
        Column column;
        // Only a word longer than two characters with ':' before its last character carries a
        // type. 'LAR_CODIGO:T' becomes the text column LAR_CODIGO, any other mark becomes a
        // timestamp, and a word without a suffix stays an integer.
        if (word.size() > 2 && word[word.size() - 2] == ':') {
            const char mark = word.back();
            word.resize(word.size() - 2);
            column.type = mark == 'T' ? ColumnType::Text : ColumnType::Timestamp;
        }
        column.name = word;
        result.push_back(column);
    }
    return result;
}

const TableDef* findTable(const SchemaDef& schema, std::string_view name) {
    for (const TableDef& table : schema.tables) {
        // Returns null when no table has that name, and foreignKeySql turns that into an error.
        if (name == table.name) return &table;
    }
    return nullptr;
}

namespace {

const char* sqlType(ColumnType type) {
    switch (type) {
        case ColumnType::Text: return "VARCHAR(60)";
        case ColumnType::Timestamp: return "TIMESTAMP";
        case ColumnType::Integer: break;
    }
    return "INTEGER";
}

}  // namespace

std::string createTableSql(const TableDef& table) {
    const std::vector<Column> columns = columnsOf(table);
    std::string sql = "CREATE TABLE " + std::string(table.name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += columns[i].name + " " + sqlType(columns[i].type);
        // The first column is always the primary key.
        if (i == 0) sql += " NOT NULL PRIMARY KEY";
    }
    return sql + ")";
}

std::string createSequenceSql(const TableDef& table) {
    return "CREATE SEQUENCE " + std::string(table.generator);
}

std::string foreignKeySql(const SchemaDef& schema, const ForeignKeyDef& key, std::size_t number) {
    // The reference points at the target's first column, which createTableSql made its primary
    // key.
    const TableDef* target = findTable(schema, key.target);
    if (target == nullptr) throw std::logic_error(std::string("no table ") + key.target);
    // Identifiers stop at 31 characters; the number keeps the names unique.
    std::string name = "FK" + std::to_string(number) + "_" + key.column;
    // Example: key number 12 on column ITE_CODIGO gives FK12_ITE_CODIGO, and a longer name is cut
    // to 31 characters.
    name.resize(std::min<std::size_t>(name.size(), 31));
    // No ON DELETE action: a delete in the wrong order must be refused.
    return "ALTER TABLE " + std::string(key.table) + " ADD CONSTRAINT " + name + " FOREIGN KEY (" +
           key.column + ") REFERENCES " + key.target + " (" + columnsOf(*target).front().name + ")";
}

}  // namespace quelvora::refdb
