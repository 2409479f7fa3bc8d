#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/OperationHost.h"

namespace quelvora::refdb {

// One table of a reference schema. `columns` lists the column names separated
// by blanks, the primary key first; a name ending in ":T" is a text column,
// one ending in ":D" a timestamp, every other one an integer.
struct TableSpec {
    const char* name;
    const char* generator;  // "" when the table has none
    const char* columns;
};

// `column` of `table` points at the primary key of `target`.
struct ForeignKeySpec {
    const char* table;
    const char* column;
    const char* target;
};

struct SchemaSpec {
    std::span<const TableSpec> tables;
    std::span<const ForeignKeySpec> foreignKeys;
};

const SchemaSpec& zorvanSchema();
const SchemaSpec& pdvSchema();
const SchemaSpec& schemaFor(DatabaseKind kind);

enum class ColumnType { Integer, Text, Timestamp };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Integer;
};

std::vector<Column> columnsOf(const TableSpec& table);
const TableSpec* findTable(const SchemaSpec& schema, std::string_view name);

// DDL, in the order it has to run: tables, then generators, then the
// foreign keys (a key needs both its tables committed).
std::string createTableSql(const TableSpec& table);
std::string createSequenceSql(const TableSpec& table);
std::string foreignKeySql(const SchemaSpec& schema, const ForeignKeySpec& key, std::size_t number);

}  // namespace quelvora::refdb
