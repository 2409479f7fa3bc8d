#pragma once

#include <cstdint>

namespace quelvora::db {

class Database;

// What an attached database says of itself through the client's database
// information call: the figures of its header page, as gstat -h prints them,
// and its size in pages.
struct DatabaseFigures {
    std::int64_t pageSize = 0;
    std::int64_t pages = 0;  // pages the file holds
    int odsMajor = 0;
    int odsMinor = 0;
    std::int64_t oldestTransaction = 0;  // the oldest interesting one (OIT)
    std::int64_t oldestActive = 0;       // OAT
    std::int64_t oldestSnapshot = 0;     // OST
    std::int64_t nextTransaction = 0;
};

// Reads them from the database's header page as it stands now (the engine
// reads the page afresh for each call). Throws DbError.
DatabaseFigures readDatabaseFigures(Database& database);

}  // namespace quelvora::db
