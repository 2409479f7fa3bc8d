#pragma once

#include <string>

#include "db/Database.h"
#include "db/Services.h"
#include "session/Session.h"

namespace quelvora::care {

namespace closed_texts {
inline constexpr const char* kNotClosed =
    "O banco de dados não pôde ser fechado para as outras conexões (há uma conexão ou o servidor recusou). "
    "Nada foi alterado: feche os outros programas e tente de novo.\r\n";
inline constexpr const char* kTakenMeanwhile =
    "Outro programa se conectou ao banco de dados durante a operação; o banco novo não tomou o lugar do "
    "original, que ficou como estava, com tudo o que o outro programa gravou.\r\n";
inline constexpr const char* kStillClosed =
    "O banco de dados ficou fechado para outras conexões e não pôde ser reaberto: ";
inline constexpr const char* kStillClosedHint = "\r\nReabra-o com o comando: gfix -online ";
}  // namespace closed_texts

// The database closed to every other connection while a copy of it is made
// to take its place (a compaction, a restore over it): the engine's
// single-user shutdown, and this program's one connection to it, held from
// hold() until the copy has taken the name. However the work ends, the
// connection goes and the database it was is opened to everybody again
// (under the kept name when the replace went through); when that fails, a
// failure entry says how to do it by hand. Killed in between, the program
// leaves the database closed: the next compaction or restore over it finds
// it so and opens it again.
class ClosedDatabase {
public:
    // alreadyClosed: a run that died left it so (foundLeftClosed).
    ClosedDatabase(Session& session, const db::ServiceTarget& target, const std::string& connectionPath,
                   bool alreadyClosed = false);
    ~ClosedDatabase();
    ClosedDatabase(const ClosedDatabase&) = delete;
    ClosedDatabase& operator=(const ClosedDatabase&) = delete;

    // Attaches the one connection; OperationError when another program took
    // the database first.
    void hold();
    db::Database& connection() { return connection_; }
    // The original now lives under another name (served as `databasePath`),
    // or nowhere (removed): that is the file to open again.
    void movedTo(const std::string& databasePath) { servicePath_ = databasePath; }
    // Lets go of the connection (Windows renames no file that is open).
    void letGo();
    // Lets go of the connection, then opens the database again; OperationError
    // when it stays closed.
    void reopen();

private:
    db::ServiceManager service() const;

    Session& session_;
    db::ServiceTarget target_;
    std::string servicePath_;
    std::string connectionPath_;
    db::Database connection_;
    bool closed_ = false;
};

class TemporaryFiles;

// Puts the checked copy `fresh` (a file of `temporaries`) in the place of the
// closed database at `database`: the copy gets the original's owner and
// mode, takes the name in one step, and the original, kept as
// <name>-<what>-<yyyymmdd-hhmmss>.fdb, is opened again; without
// keepOriginal it is removed instead. Returns the kept name, empty when
// removed. OperationError with what failed.
std::string replaceClosedDatabase(ClosedDatabase& closed, const std::string& database, const std::string& fresh,
                                  const std::string& what, bool keepOriginal, TemporaryFiles& temporaries);

// Whether the database the session is connected to is closed to other
// connections (a compaction or restore over it killed half way leaves it so);
// when it is, the log says that this run opens it again at its end.
bool foundLeftClosed(Session& session);

// The temporary files that care runs which died left beside `file`: named in
// the log, and removed once the person agrees (--yes on the command line).
void offerLeftovers(Session& session, const std::string& file);

}  // namespace quelvora::care
