#pragma once

#include <cstdint>
#include <string>

#include "catalog/DatabaseKind.h"
#include "db/Database.h"

namespace quelvora::refdb {

struct GeneratorOptions {
    std::uint64_t seed = 1;
    // Roughly the number of rows in all tables together.
    long long rows = 500;
};

// Creates the reference schema of a kind (tables, keys, foreign keys,
// generators) in an attached, empty database.
void createSchema(db::Database& database, DatabaseKind kind);
// Fills an attached database that has the schema with consistent sample data.
void fillSampleData(db::Database& database, DatabaseKind kind, const GeneratorOptions& options);
// Creates the file (it must not exist), its schema and its data.
void buildReferenceDatabase(const std::string& path, DatabaseKind kind, const GeneratorOptions& options);

}  // namespace quelvora::refdb
