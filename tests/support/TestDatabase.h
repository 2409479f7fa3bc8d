#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "session/Settings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TempDir.h"

namespace quelvora::test {

// Creates a database file with the given DDL/DML statements, each run and
// committed in order, and detaches.
void createDatabase(const std::string& path, const std::vector<std::string>& statements = {});

// A separate connection for checking and preparing data in tests: embedded
// for a plain path, or through a server ("host/port:/path") with the given
// credentials; create makes the database first.
class Probe {
public:
    explicit Probe(const std::string& path, const Settings& credentials = Settings{}, bool create = false);
    ~Probe();
    // Runs and commits one statement.
    void exec(const std::string& sql);
    // First column of the first row as integer (0 when no row).
    long long scalar(const std::string& sql);
    // Every row's first column as text.
    std::vector<std::string> column(const std::string& sql);
    long long count(const std::string& table) { return scalar("SELECT COUNT(*) FROM " + table); }
    long long generatorValue(const std::string& generator) {
        return scalar("SELECT GEN_ID(" + generator + ", 0) FROM RDB$DATABASE");
    }
    db::Database& database() { return db_; }
    db::Transaction& transaction() { return tr_; }

private:
    db::Database db_;
    db::Transaction tr_;
};

}  // namespace quelvora::test
