// The contents a copy is checked against: row counts, generator values and
// metadata, read in batches, half the tables through a helper connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "session/DatabaseContents.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

// More tables than three batches hold, table Tk with k rows (one with a
// name only a quoted identifier keeps), and generators with known values.
TEST(DatabaseContents, CountsEveryTableWithOrWithoutAHelper) {
    test::TempDir dir;
    const std::string path = dir.file("muitas.fdb");
    std::vector<std::string> statements;
    std::vector<std::pair<std::string, std::int64_t>> expected;
    for (int k = 0; k < 100; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", k);
        statements.push_back(std::string("CREATE TABLE ") + name + " (N INTEGER)");
        for (int row = 0; row < k % 7; ++row)
            statements.push_back(std::string("INSERT INTO ") + name + " VALUES (" + std::to_string(row) +
                                 ")");
        expected.emplace_back(name, k % 7);
    }
    statements.push_back("CREATE TABLE \"t minúscula\" (N INTEGER)");
    statements.push_back("INSERT INTO \"t minúscula\" VALUES (1)");
    expected.emplace_back("t minúscula", 1);
    statements.push_back("CREATE SEQUENCE G1");
    statements.push_back("ALTER SEQUENCE G1 RESTART WITH 41");
    test::createDatabase(path, statements);

    db::Database connection, helper;
    for (db::Database* d : {&connection, &helper}) {
        d->setUserName("SYSDBA");
        d->setPassword("x");
        d->setLcCtype("UTF8");
        d->setDatabaseName(path);
        d->open();
    }
    std::vector<std::string> batchesStarted;
    const DatabaseContents alone = readContents(connection);
    const DatabaseContents helped = readContents(
        connection, [&](const std::string& table) { batchesStarted.push_back(table); }, &helper);
    EXPECT_EQ(alone.rowCounts, expected);
    EXPECT_EQ(helped.rowCounts, expected);
    EXPECT_EQ(helped.generators, (std::vector<std::pair<std::string, std::int64_t>>{{"G1", 41}}));
    EXPECT_EQ(helped.metadata, alone.metadata);
    EXPECT_TRUE(contentDifferences(alone, helped).empty());
    // 101 tables, 32 a batch: the first and third batch here, the rest helped.
    EXPECT_EQ(batchesStarted, (std::vector<std::string>{"T00", "T64"}));
}

}  // namespace
