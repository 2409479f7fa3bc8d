#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/DatabaseKind.h"

namespace quelvora::refdb {

// One table of a reference schema. `columns` lists the column names separated
// by blanks, the primary key first; a name ending in ":T" is a text column,
// one ending in ":D" a timestamp, every other one an integer.
struct TableDef {
    const char* name;
    const char* generator;  // "" when the table has none
    const char* columns;
};

// `column` of `table` points at the primary key of `target`.
struct ForeignKeyDef {
    const char* table;
    const char* column;
    const char* target;
};

struct SchemaDef {
    std::span<const TableDef> tables;
    std::span<const ForeignKeyDef> foreignKeys;
};

const SchemaDef& zorvanSchema();
const SchemaDef& pdvSchema();
const SchemaDef& schemaFor(DatabaseKind kind);

enum class ColumnType { Integer, Text, Timestamp };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Integer;
};

std::vector<Column> columnsOf(const TableDef& table);
const TableDef* findTable(const SchemaDef& schema, std::string_view name);

// DDL, in the order it has to run: tables, then generators, then the
// foreign keys (a key needs both its tables committed).
std::string createTableSql(const TableDef& table);
std::string createSequenceSql(const TableDef& table);
std::string foreignKeySql(const SchemaDef& schema, const ForeignKeyDef& key, std::size_t number);

}  // namespace quelvora::refdb
