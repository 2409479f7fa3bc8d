// Another program on the same database: runs the statements given as
// arguments in one transaction, prints "READY" and holds the uncommitted
// changes until it reads a line (or its input ends); then it rolls them back
// and prints "DONE". With --commit first, it commits them at once and prints
// "COMMITTED". An error prints "ERROR" and the error's text.
// Credentials come from the settings file named by QUELVORA_SETTINGS.
#include <iostream>
#include <string>

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "session/Settings.h"

int main(int argc, char** argv) {
    const bool commit = argc > 1 && std::string(argv[1]) == "--commit";
    if (commit) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::cerr << "usage: fault_lock_holder [--commit] <database> <statement>...\n";
        return 2;
    }
    using namespace quelvora;
    try {
        // Only the credentials are read: no step after a run.
        const Settings settings = loadSettings(settingsFilePath(), {});
        db::Database database;
        database.setDatabaseName(argv[1]);
        database.setUserName(settings.userName);
        database.setPassword(settings.password);
        database.setLcCtype(settings.lcCtype);
        db::Transaction transaction(database);
        database.setDefaultTransaction(&transaction);
        database.open();
        {
            db::Statement statement(database, transaction);
            for (int i = 2; i < argc; ++i) {
                statement.setSql(argv[i]);
                statement.execSql();
            }
        }
        if (commit) {
            transaction.commit();
            database.close();
            std::cout << "COMMITTED" << std::endl;
            return 0;
        }
        std::cout << "READY" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        // Closing would commit the default transaction: let go of it first.
        transaction.rollback();
        database.close();
        std::cout << "DONE" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cout << "ERROR " << e.what() << std::endl;
        return 1;
    }
}
