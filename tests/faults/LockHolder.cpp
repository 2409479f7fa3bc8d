// Another program on the same database: runs the statements given as
// arguments in one transaction, prints "READY" and holds the uncommitted
// changes until it reads a line (or its input ends); then it rolls them back
// and prints "DONE".
// Credentials come from the settings file named by QUELVORA_SETTINGS.
#include <iostream>
#include <string>

#include "session/Settings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: fault_lock_holder <database> <statement>...\n";
        return 2;
    }
    using namespace quelvora;
    try {
        const Settings settings = loadSettings();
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
