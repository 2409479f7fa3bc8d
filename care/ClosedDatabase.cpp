/*
 * Guards a database that is shut down to every connection but this program's while a copy replaces
 * it, and cleans up what interrupted runs left behind. The constructor shuts the database down
 * through the service manager, hold() attaches the one connection, and reopen() lets that
 * connection go and brings the file at servicePath_ back online. The destructor calls reopen() and
 * logs any failure as a log entry. replaceClosedDatabase fixes the order for the swap: replace the
 * file, point servicePath_ at the kept original, then reopen.
 */
#include "care/ClosedDatabase.h"

#include <ctime>
#include <filesystem>

#include "care/CareFiles.h"
#include "platform/Paths.h"
#include "session/DatabaseContents.h"

namespace quelvora::care {

ClosedDatabase::ClosedDatabase(Session& session, const db::ServiceTarget& target,
                               const std::string& connectionPath, bool alreadyClosed)
    : session_(session), target_(target), servicePath_(target.databasePath), connectionPath_(connectionPath) {
    // Setting closed_ before the early return lets the destructor reopen a database that a dead
    // run left shut down.
    closed_ = alreadyClosed;
    if (alreadyClosed) return;
    try {
        service().shutDownForOneConnection(servicePath_);
    } catch (const db::DbError& e) {
        throw OperationError(closed_texts::kNotClosed + std::string(e.what()));
    }
    // Set only once the shutdown has succeeded; when it throws, the constructor throws too and no
    // destructor runs.
    closed_ = true;
}

ClosedDatabase::~ClosedDatabase() {
    try {
        // A destructor must not throw, so reopen's OperationError becomes a failure entry in the
        // log instead.
        reopen();
    } catch (const OperationError& e) {
        session_.AddLog(LogKind::Failure, e.what());
    }
}

db::ServiceManager ClosedDatabase::service() const {
    const db::Database& credentials = session_.DB_GERAL;
    return db::ServiceManager(target_.serviceName, credentials.userName(), credentials.password(),
                              credentials.role());
}

void ClosedDatabase::hold() {
    try {
        connectLike(connection_, session_.DB_GERAL, connectionPath_);
    } catch (const db::DbError& e) {
        throw OperationError(closed_texts::kTakenMeanwhile + std::string(e.what()));
    }
}

void ClosedDatabase::letGo() {
    if (!connection_.connected()) return;
    try {
        connection_.close();
    } catch (const db::DbError&) {
        // When close throws, abandon gives the connection up instead.
        connection_.abandon();
    }
}

void ClosedDatabase::reopen() {
    letGo();
    if (!closed_) return;
    // Cleared before bringOnline, so a second reopen (an explicit one, then the destructor's) only
    // lets go, even when the first threw.
    closed_ = false;
    // Empty after movedTo(""): the original was removed, and there is nothing to bring online.
    if (servicePath_.empty()) return;
    std::error_code ec;
    // A server's path is not checked here, because it names a file on the server.
    if (!target_.remote && !std::filesystem::exists(platform::pathFromUtf8(servicePath_), ec)) return;
    try {
        service().bringOnline(servicePath_);
    } catch (const db::DbError& e) {
        throw OperationError(closed_texts::kStillClosed + servicePath_ + "\r\n" + e.what() +
                             closed_texts::kStillClosedHint + servicePath_);
    }
}

std::string replaceClosedDatabase(ClosedDatabase& closed, const std::string& database,
                                  const std::string& fresh, const std::string& what, bool keepOriginal,
                                  TemporaryFiles& temporaries) {
    copyOwnership(fresh, database);
    const std::string kept = freeNameWithStamp(database, what, std::time(nullptr));
#ifdef _WIN32
    // Elsewhere the connection is held through the rename, which keeps other programs out until
    // the copy has the name.
    closed.letGo();
#endif
    replaceKeepingOriginal(database, fresh, kept, temporaries);
    // The shutdown belongs to the original file, which now lives under kept, so that is the file
    // reopen brings online.
    closed.movedTo(keepOriginal ? kept : std::string());
    closed.reopen();
    if (keepOriginal) return kept;
    removeDurably(kept);
    return {};
}

bool foundLeftClosed(Session& session) {
    const std::optional<std::int64_t> mode =
        session.queryInteger("SELECT MON$SHUTDOWN_MODE AS N FROM MON$DATABASE", "N");
    // Mode 0 is online. A missing row also counts as not closed.
    if (!mode || *mode == 0) return false;
    session.AddLog(
        LogKind::Information,
        std::string("O banco de dados estava fechado para outras conexões, como uma compactação ou "
                    "restauração interrompida o deixa; ") +
            (session.control().dryRun() ? "um ensaio não o reabre." : "esta operação o reabre ao terminar."));
    return true;
}

void offerLeftovers(Session& session, const std::string& file) {
    const std::vector<std::string> leftovers = leftoversBeside(file);
    if (leftovers.empty()) return;
    std::string list;
    for (const std::string& path : leftovers) list += "\r\n" + path;
    const std::string what =
        "Arquivos temporários deixados por uma compactação, restauração ou conferência "
        "interrompida:" +
        list;
    // A dry run or a refusal only logs the list.
    if (session.control().dryRun() || !session.host().confirm(what + "\r\nApagá-los?")) {
        session.AddLog(LogKind::Information, what + "\r\nNão foram apagados.");
        return;
    }
    std::string kept;
    for (const std::string& path : leftovers) {
        std::error_code ec;
        std::filesystem::remove_all(platform::pathFromUtf8(path), ec);
        // Each path that fails to be removed is collected and named in the log.
        if (ec) kept += "\r\n" + path;
    }
    session.AddLog(LogKind::Information,
                   what + (kept.empty() ? "\r\nForam apagados." : "\r\nNão foi possível apagar:" + kept));
}

}  // namespace quelvora::care
