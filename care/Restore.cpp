/*
 * Restores a backup into a new database file or over the host's own database, and checks a backup
 * by restoring it into a temporary database. RestoreBackup picks and records the target, then runs
 * one Restore object inside the session frame: connected for a replace, unconnected for a new
 * file. Both paths restore under a fresh name first, then open and count every table in
 * restoreAndCount. Only after that does the copy get its final name, by a rename that never
 * replaces or by replaceClosedDatabase. Fresh files held in the TemporaryFiles member are removed
 * unless released, so a failed step leaves nothing under the target's name.
 */
#include "care/Restore.h"

#include <ctime>

#include "care/Care.h"
#include "care/CareFiles.h"
#include "care/ClosedDatabase.h"
#include "care/Compaction.h"
#include "db/Services.h"
#include "platform/ExclusiveFiles.h"
#include "platform/FileCare.h"
#include "platform/Paths.h"
#include "session/BackupCheck.h"
#include "session/DatabaseContents.h"
#include "session/ToolProgress.h"

namespace quelvora::care {

namespace {

// Keeps the text after the last forward or back slash: D:\copias\geral.fbk gives geral.fbk. A path
// with no separator comes back whole, and one ending in a separator gives an empty string.
std::string fileName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps references to the session, its host and run control, and to the choice, so the choice must
// outlive the object; RestoreBackup builds one per run and calls one of its two public methods.
class Restore {
public:
    Restore(Session& session, const RestoreChoice& choice, std::string target)
        : session_(session), host_(session.host()), control_(session.control()), choice_(choice),
          target_(std::move(target)) {}

    void intoNewFile() {
        const std::string& target = target_;
        // Only a run without --into reaches this with the stamped default name, so the log tells
        // where the copy went.
        if (!choice_.into)
            session_.AddLog(LogKind::Information, "Sem um destino, a cópia é restaurada num banco novo: " + target);
        const db::ServiceTarget service = db::serviceTargetFor(target);
        // An existing local file stops the run before anything is written; for a server the check
        // is left to the server, which refuses an existing name.
        if (!service.remote && platform::pathTaken(target))
            throw OperationError("O arquivo " + target + " " + restore_texts::kTargetExists);
        if (!service.remote) offerLeftovers(session_, target);
        // A dry run ends here, after the checks and the leftover offer, with nothing restored.
        if (control_.dryRun()) return dryRun();
        // A server's file cannot be renamed from here: the server restores
        // it under its own name, and refuses one that exists.
        const std::string fresh = service.remote ? service.databasePath : newDatabaseInPrivateFolder(service.databasePath, "restaurando", temporaries_);
        const DatabaseContents contents = restoreAndCount(service, fresh);
        if (service.remote) return done(target, contents);
        makeOwnerOnly(fresh);
        std::error_code renamed;
        // The rename refuses to replace. A file that appeared at the target after the check above
        // still stops the run with the same message, and the restored copy, still a temporary, is
        // removed.
        if (!platform::renameWithoutReplacing(fresh, target, renamed))
            throw OperationError(renamed == std::errc::file_exists
                                     ? "O arquivo " + target + " " + restore_texts::kTargetExists
                                     : "Não foi possível dar ao banco restaurado o nome " + target + ": " +
                                           platform::errorText(renamed));
        // Released only once it has its final name: from here on a later failure leaves the
        // restored database in place instead of deleting it.
        temporaries_.release(fresh);
        platform::syncFolderOf(target, renamed);
        done(target, contents);
    }

    // Every refusal (a server database, other attachments, another owner) and the dry run come
    // before the frame's connection is closed, so a refused run leaves the session as it was.
    void overDatabase() {
        const std::string path = host_.databasePath();
        const db::ServiceTarget service = db::serviceTargetFor(path);
        if (service.remote)
            throw OperationError("A restauração sobre o banco de dados vale só para um banco local; para um servidor, "
                                 "restaure num banco novo (--into).");
        if (const std::int64_t others = otherAttachments(session_); others > 0)
            throw OperationError(attachmentsRefusal(others, "A restauração sobre o banco de dados"));
        // A link's file is replaced where it is: the link stays a link.
        const std::string real = platform::realFilePath(path);
        const bool leftClosed = foundLeftClosed(session_);
        offerLeftovers(session_, real);
        if (control_.dryRun()) return dryRun();
        if (!platform::canTakeOwnerOf(real))
            throw OperationError("O banco " + real + restore_texts::kOtherOwner);
        // The frame's open work is committed, not rolled back, before the connection closes;
        // DB_GERAL's credentials are still read afterwards for the service and for the counting
        // connection.
        if (session_.TR_GERAL.inTransaction()) session_.TR_GERAL.commit();
        session_.DB_GERAL.close();
        // Closed to other connections until the restored file has its name:
        // nobody writes into a file that is about to be set aside.
        ClosedDatabase closed(session_, db::ServiceTarget{service.serviceName, real, false}, real,
                              leftClosed);
        closed.hold();
        const std::string fresh = newDatabaseInPrivateFolder(real, "restaurando", temporaries_);
        const DatabaseContents contents = restoreAndCount(service, fresh);
        // Last point where an interruption stops the run before the old file is set aside.
        control_.checkInterruption();
        // Returns the name the old file was kept under; an empty name means it was deleted after
        // the check.
        const std::string kept = replaceClosedDatabase(closed, real, fresh, choice_.keptAs,
                                                       choice_.keepOriginal, temporaries_);
        if (kept.empty()) {
            session_.AddLog(LogKind::Information, "O banco anterior foi apagado depois da conferência.");
        } else {
            session_.AddLog(LogKind::Information, "O banco anterior foi guardado em " + kept + ".");
            control_.addResult("original guardado", kept);
        }
        // The result names the host's path, which may be a link, not the real file.
        done(path, contents);
    }

private:
    void dryRun() {
        session_.AddLog(LogKind::Information, "Ensaio: a restauração não é feita num ensaio; nada foi alterado.");
    }

    // The backup restored under a temporary name (removed unless released),
    // then opened and every table counted: a restore that went through but
    // left a database that cannot be read is no restore.
    DatabaseContents restoreAndCount(const db::ServiceTarget& service, const std::string& fresh) {
        // Two progress steps: the restore, then opening and counting the restored database.
        control_.setTotalSteps(2);
        control_.stepStarting();
        try {
            db::ServiceManager manager(service.serviceName, session_.DB_GERAL.userName(),
                                       session_.DB_GERAL.password(), session_.DB_GERAL.role());
            // The service manager restores with the frame's user, password and role, reporting
            // progress under the restore status text.
            manager.restoreWithPageSize(choice_.backup, fresh, 0, toolProgress(session_, restore_texts::kStatusRestore));
        } catch (const db::DbError& e) {
            // An engine error becomes an OperationError carrying the backup's path and the
            // engine's message.
            throw OperationError(restore_texts::kNotRestorable + choice_.backup + "\r\n" + e.what());
        }
        control_.checkInterruption();
        control_.stepStarting();
        db::Database connection;
        // A separate connection with the same credentials opens the fresh file through the same
        // service name.
        connectLike(connection, session_.DB_GERAL, connectionPathFor(service.serviceName, fresh));
        // Runs once per table: an interruption thrown here abandons the count and with it the
        // whole run.
        DatabaseContents contents = readContents(connection, [this](const std::string& table) {
            control_.checkInterruption();
            host_.setStatusText(restore_texts::kStatusCounting + table);
            host_.processMessages();
        });
        connection.close();
        return contents;
    }

    // "tabelas" counts the entries of rowCounts and "linhas" takes totalRows; the log shows only
    // the backup's file name.
    void done(const std::string& database, const DatabaseContents& contents) {
        session_.AddLog(LogKind::Information, "Cópia " + fileName(choice_.backup) + " restaurada em " + database +
                                                  " e conferida: " + contentsSummary(contents) + ".");
        control_.addResult("banco restaurado", database);
        control_.addResult("tabelas", static_cast<std::int64_t>(contents.rowCounts.size()));
        control_.addResult("linhas", contents.totalRows());
    }

    Session& session_;
    OperationHost& host_;
    RunControl& control_;
    const RestoreChoice& choice_;
    const std::string target_;  // the database the restore writes
    TemporaryFiles temporaries_;
};

}  // namespace

// The caller passes the time, so the stamp can be fixed ahead; RestoreBackup passes the current
// time.
std::string defaultRestoreTarget(const std::string& databasePath, std::time_t when) {
    return besideWithStamp(databasePath, "restaurado", when);
}

// Target precedence: --replace takes the host's database, then --into, then a stamped name beside
// the host's database. A replace needs the connected frame because it counts attachments and then
// commits and closes that connection.
void RestoreBackup(Session& session, const RestoreChoice& choice) {
    // The record names the database the restore writes, not the host's.
    const std::string target = choice.replace ? session.host().databasePath()
                               : choice.into  ? *choice.into
                                              : defaultRestoreTarget(session.host().databasePath(), std::time(nullptr));
    // Recorded before the frame runs, so the record names the target even when the run fails.
    session.control().recordDatabase(target);
    if (choice.replace) {
        session.runInFrame(ConnectFailureText::Care, [&] {
            withFailuresLogged(session, [&] { Restore(session, choice, target).overDatabase(); });
        });
        return;
    }
    session.runInFrameUnconnected(
        [&] { withFailuresLogged(session, [&] { Restore(session, choice, target).intoNewFile(); }); });
}

// A local backup first gets the leftover offer, then verifyBackupFile restores and counts it.
// BackupNotCheckable records "não foi possível", meaning the check could not run, and an engine
// error records "não". Any other exception leaves the lambda to the frame.
void VerifyBackup(Session& session, const std::string& backup) {
    // It reads the backup alone: the record names it, not the host's database.
    session.control().recordDatabase(backup);
    session.runInFrameUnconnected([&] {
        OperationHost& host = session.host();
        RunControl& control = session.control();
        auto show = [&host](const std::string& text) {
            host.setStatusText(text);
            host.processMessages();
        };
        if (!db::serviceTargetFor(backup).remote) offerLeftovers(session, backup);
        DatabaseContents contents;
        try {
            contents = verifyBackupFile(
                session.DB_GERAL, db::serviceTargetFor(backup).serviceName, db::serviceTargetFor(backup).databasePath,
                toolProgress(session, restore_texts::kStatusVerify),
                [&](const std::string& table) {
                    control.checkInterruption();
                    show(restore_texts::kStatusVerifyCounting + table);
                });
        } catch (const BackupNotCheckable& e) {
            session.AddLog(LogKind::Failure, restore_texts::kVerifyImpossible + backup + "\r\n" + e.what());
            control.addResult("conferida", "não foi possível");
            return;
        } catch (const db::DbError& e) {
            session.AddLog(LogKind::Failure, restore_texts::kVerifyFailed + backup + "\r\n" + e.what());
            control.addResult("conferida", "não");
            return;
        }
        session.AddLog(LogKind::Information,
                       "Cópia " + backup + " conferida (restaurada num banco temporário e contada): " +
                           contentsSummary(contents) + ".");
        control.addResult("conferida", "sim");
        control.addResult("tabelas", static_cast<std::int64_t>(contents.rowCounts.size()));
        control.addResult("linhas", contents.totalRows());
    });
}

}  // namespace quelvora::care
