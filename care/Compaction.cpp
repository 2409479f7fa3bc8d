#include "care/Compaction.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "care/Care.h"
#include "care/CareFiles.h"
#include "care/ClosedDatabase.h"
#include "db/Services.h"
#include "platform/ExclusiveFiles.h"
#include "platform/FileCare.h"
#include "platform/Paths.h"
#include "session/BackupCheck.h"
#include "session/DatabaseContents.h"
#include "session/ToolProgress.h"

namespace quelvora::care {

namespace {

std::function<void(const std::string&)>& beforeCheck() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// System attachments (the garbage collector, the cache writer) carry a
// system flag; the session's own attachment is CURRENT_CONNECTION.
constexpr const char* kOtherAttachments =
    "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
    "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0";

std::int64_t otherAttachmentsOf(db::Database& connection) {
    db::Transaction transaction(connection, {.write = false});
    db::Statement statement(connection, transaction);
    statement.setSql(kOtherAttachments);
    statement.open();
    const std::int64_t count = statement.eof() ? 0 : statement.fieldAsInteger("N");
    statement.close();
    transaction.commit();
    return count;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
    return out;
}

// The differences as the message lists them: the first twenty, and how many more.
std::string differencesText(const std::vector<std::string>& differences) {
    std::string text = compaction_texts::kMismatch;
    const std::size_t shown = std::min<std::size_t>(differences.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) text += "\r\n" + differences[i];
    if (differences.size() > shown) text += "\r\n... e mais " + std::to_string(differences.size() - shown);
    return text;
}

// Counts a database on a thread of its own, away from the host (no status
// text; the run's interruption is checked by the caller between steps).
// However the caller leaves, the count is stopped between two tables and
// waited for before its connection can go.
class BackgroundCount {
public:
    BackgroundCount() = default;
    ~BackgroundCount() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    BackgroundCount(const BackgroundCount&) = delete;
    BackgroundCount& operator=(const BackgroundCount&) = delete;

    void start(db::Database& connection) {
        begin([this, &connection] { return count(connection); });
    }
    // Counts once `go` says so (the backup ended whole), through the
    // connection `connect` gives then; nothing when it says no.
    void startWhen(std::shared_future<bool> go, std::function<db::Database&()> connect) {
        begin([this, go = std::move(go), connect = std::move(connect)] {
            while (go.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                if (stop_.load()) throw Stopped();
            if (!go.get()) throw Stopped();
            return count(connect());
        });
    }
    // The contents, once counted; the count's error is this call's.
    DatabaseContents get() { return result_.get(); }

private:
    struct Stopped : std::exception {};

    void begin(std::function<DatabaseContents()> work) {
        std::packaged_task<DatabaseContents()> task(std::move(work));
        result_ = task.get_future();
        thread_ = std::thread(std::move(task));
    }

    DatabaseContents count(db::Database& connection) {
        return readContents(connection, [this](const std::string&) {
            if (stop_.load()) throw Stopped();
        });
    }

    std::atomic<bool> stop_{false};
    std::future<DatabaseContents> result_;
    std::thread thread_;
};

class Compaction {
public:
    Compaction(Session& session, const CompactionChoice& choice)
        : session_(session),
          host_(session.host()),
          control_(session.control()),
          choice_(choice),
          path_(host_.databasePath()),
          target_(db::serviceTargetFor(path_)),
          // A link's file is compacted where it is: the link stays a link.
          real_(target_.remote ? path_ : platform::realFilePath(path_)) {}

    // A server's backup cannot be removed from here: the log names it
    // however the compaction ends.
    void run() {
        try {
            steps();
        } catch (...) {
            nameServerBackup();
            throw;
        }
        nameServerBackup();
    }

private:
    void steps() {
        const auto started = std::chrono::steady_clock::now();
        if (target_.remote && !choice_.into) throw OperationError(compaction_texts::kNeedsInto);
        refuseTakenInto();
        if (const std::int64_t others = otherAttachments(session_); others > 0)
            throw OperationError(attachmentsRefusal(others, "A compactação"));
        const int pageSize = static_cast<int>(
            session_.queryInteger("SELECT MON$PAGE_SIZE AS N FROM MON$DATABASE", "N").value_or(0));
        const bool replacing = !choice_.into;
        const bool leftClosed = replacing && foundLeftClosed(session_);
        if (!target_.remote) offerLeftovers(session_, real_);
        if (control_.dryRun()) {
            session_.AddLog(LogKind::Information, compaction_texts::kDryRun);
            return;
        }
        if (!target_.remote && !platform::canTakeOwnerOf(real_))
            throw OperationError("O banco " + real_ + compaction_texts::kOtherOwner);
        // Replacing, the frame's connection goes: the database closed to
        // others takes one connection at a time, the backup's and then the
        // one the compaction holds until the copy has the name. Into a new
        // file, it stays and counts the original.
        if (session_.TR_GERAL.inTransaction()) session_.TR_GERAL.commit();
        if (replacing) session_.DB_GERAL.close();
        const std::optional<std::uintmax_t> sizeBefore = localFileSize(real_);
        // A local database is copied through memory, backup and restore in
        // one step; a server's (always --into) is backed up, then restored.
        control_.setTotalSteps(target_.remote ? 4 : replacing ? 4 : 3);

        // Replaced, the original takes no write from the backup on: closed
        // to others before it, held by this program from its end until the
        // copy has its name.
        std::optional<ClosedDatabase> closed;
        if (replacing)
            closed.emplace(session_, db::ServiceTarget{target_.serviceName, real_, false}, real_, leftClosed);

        // The original is counted on a second core while the restore runs
        // (through memory, from the backup's end while the restore builds
        // its indexes): the held connection (or, for --into, the frame's) is
        // the counting's alone until it ends.
        BackgroundCount original;
        std::string fresh;
        if (!target_.remote) {
            step();
            std::promise<bool> backupEnded;
            original.startWhen(backupEnded.get_future().share(), [this, &closed]() -> db::Database& {
                if (!closed) return session_.DB_GERAL;
                closed->hold();
                return closed->connection();
            });
            fresh = copyThroughMemory(pageSize, [&backupEnded] { backupEnded.set_value(true); });
        } else {
            step();
            const std::string backup = makeBackup();
            step();
            original.start(session_.DB_GERAL);
            fresh = restore(backup, pageSize);
        }
        const std::string freshConnection = connectionPathFor(target_.serviceName, fresh);

        step();
        const DatabaseContents originalContents = original.get();
        step();
        if (beforeCheck()) beforeCheck()(freshConnection);
        const DatabaseContents copy = contentsOf(freshConnection);
        if (const std::vector<std::string> differences = contentDifferences(originalContents, copy);
            !differences.empty()) {
            if (target_.remote) dropRemote(freshConnection);
            throw OperationError(differencesText(differences));
        }
        control_.checkInterruption();

        std::optional<std::uintmax_t> sizeAfter;
        if (target_.remote) {
            session_.AddLog(LogKind::Information, "Banco compactado gravado pelo servidor em " + fresh +
                                                      " e conferido com o original; nada foi substituído.");
            control_.addResult("banco novo", fresh);
        } else if (choice_.into) {
            sizeAfter = localFileSize(fresh);
            name(fresh, *choice_.into);
        } else {
            step();
            replace(fresh, *closed);
            sizeAfter = localFileSize(real_);
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        report(sizeBefore, sizeAfter, elapsed);
    }

    void step() {
        control_.checkInterruption();
        control_.stepStarting();
    }

    db::ServiceManager service() {
        return db::ServiceManager(target_.serviceName, session_.DB_GERAL.userName(), session_.DB_GERAL.password(),
                                  session_.DB_GERAL.role());
    }

    db::ServiceManager::OutputLine statusLine(const char* prefix) { return toolProgress(session_, prefix); }

    // --into names a new file, always: nothing that exists, not even a
    // dangling link, and never the database itself.
    void refuseTakenInto() {
        if (!choice_.into) return;
        const std::string& into = *choice_.into;
        const bool taken = target_.remote ? into == target_.databasePath : platform::pathTaken(into);
        if (taken) throw OperationError("O arquivo " + into + compaction_texts::kIntoTaken);
    }

    // The backup, owner-only from its creation. A server's stays on the
    // server, and the log names it however the compaction ends.
    std::string makeBackup() {
        const std::string backup = target_.remote
                                       ? freeNameBeside(target_.databasePath, "compactacao", ".fbk", true)
                                       : createOwnerOnlyBeside(real_, "compactacao", ".fbk");
        if (!target_.remote)
            temporaries_.add(backup);
        else
            serverBackup_ = backup;
        try {
            service().backup(target_.remote ? target_.databasePath : real_, backup,
                             statusLine(compaction_texts::kStatusBackup));
        } catch (const db::DbError& e) {
            throw OperationError(compaction_texts::kBackupFailed + backup + ":\r\n" + e.what() + "\r\n" +
                                 compaction_texts::kOriginalUntouched);
        }
        return backup;
    }

    // The new database under a name of this program's, owner-only from its
    // creation, made from the original by a backup read as it is written.
    std::string copyThroughMemory(int pageSize, const std::function<void()>& backupEnded) {
        const std::string fresh = newDatabaseInPrivateFolder(
            choice_.into ? platform::realFilePath(*choice_.into) : real_, "compactado", temporaries_);
        // gbak's lines, and with them the progress table by table, only when
        // asked for (--verbose): they cost the restore a tenth of its time.
        // Otherwise the progress is what the restore has taken.
        const bool lines = control_.toolOutputAsked();
        auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        auto progress = [&](std::uint64_t taken) {
            const auto now = std::chrono::steady_clock::now();
            if (now - shown < std::chrono::milliseconds(100)) return;
            shown = now;
            if (!lines) host_.setStatusText(compaction_texts::kStatusCopying + sizeText(taken) + " copiados");
            host_.processMessages();
        };
        try {
            db::ServiceManager backupSide = service();
            service().copyThroughMemory(
                backupSide, real_, fresh, pageSize,
                lines ? statusLine(compaction_texts::kStatusRestore) : db::ServiceManager::OutputLine(),
                progress, backupEnded);
        } catch (const db::BackupSideError& e) {
            throw OperationError(compaction_texts::kCopyFailed + std::string(e.what()) + "\r\n" +
                                 compaction_texts::kOriginalUntouched);
        } catch (const db::DbError& e) {
            throw restoreFailed(fresh, e);
        }
        return fresh;
    }

    // A server's new database: the --into path itself, which the server
    // refuses when it exists.
    std::string restore(const std::string& backup, int pageSize) {
        const std::string fresh = *choice_.into;
        try {
            service().restoreWithPageSize(backup, fresh, pageSize,
                                          statusLine(compaction_texts::kStatusRestore));
        } catch (const db::DbError& e) {
            throw restoreFailed(fresh, e);
        }
        return fresh;
    }

    static OperationError restoreFailed(const std::string& fresh, const db::DbError& e) {
        return OperationError(compaction_texts::kRestoreFailed + fresh + ":\r\n" + e.what() + "\r\n" +
                              compaction_texts::kOriginalUntouched);
    }

    // The new database, counted through two connections (two cores): it is
    // this program's alone.
    DatabaseContents contentsOf(const std::string& connectionPath) {
        db::Database connection, helper;
        connectLike(connection, session_.DB_GERAL, connectionPath);
        connectLike(helper, session_.DB_GERAL, connectionPath);
        DatabaseContents contents = readContents(
            connection,
            [this](const std::string& table) {
                control_.checkInterruption();
                host_.setStatusText(compaction_texts::kStatusCounting + table);
                host_.processMessages();
            },
            &helper);
        helper.close();
        connection.close();
        return contents;
    }

    void dropRemote(const std::string& connectionPath) {
        try {
            db::Database connection;
            connectLike(connection, session_.DB_GERAL, connectionPath);
            connection.drop();
        } catch (const db::DbError&) {
            // The mismatch is what the person is told; the file is named there.
        }
    }

    // --into: the checked copy takes the new name, never over a file that
    // appeared meanwhile; it gets the original's owner and mode.
    void name(const std::string& fresh, const std::string& into) {
        copyOwnership(fresh, real_);
        std::error_code ec;
        if (!platform::renameWithoutReplacing(fresh, into, ec))
            throw OperationError(ec == std::errc::file_exists
                                     ? "O arquivo " + into + compaction_texts::kIntoTaken
                                     : "Não foi possível dar ao banco compactado o nome " + into + ": " +
                                           platform::errorText(ec) + ". " +
                                           compaction_texts::kOriginalUntouched);
        temporaries_.release(fresh);
        platform::syncFolderOf(into, ec);
        session_.AddLog(LogKind::Information, "Banco compactado gravado em " + into +
                                                  " e conferido com o original; nada foi substituído.");
        control_.addResult("banco novo", into);
    }

    void replace(const std::string& fresh, ClosedDatabase& closed) {
        const std::string kept = replaceClosedDatabase(closed, real_, fresh, "antes-da-compactacao",
                                                       choice_.keepOriginal, temporaries_);
        if (kept.empty()) {
            session_.AddLog(LogKind::Information, "O banco original foi apagado depois da conferência.");
            return;
        }
        session_.AddLog(LogKind::Information, "O banco original foi guardado em " + kept + ".");
        control_.addResult("original guardado", kept);
    }

    void report(std::optional<std::uintmax_t> before, std::optional<std::uintmax_t> after, double seconds) {
        std::string text = "Compactação concluída";
        if (before && after) text += ": " + sizeText(*before) + " antes, " + sizeText(*after) + " depois";
        text += "; tempo: " + secondsText(seconds) + ".";
        session_.AddLog(LogKind::Information, text);
        if (before) control_.addResult("tamanho antes", static_cast<std::int64_t>(*before));
        if (after) control_.addResult("tamanho depois", static_cast<std::int64_t>(*after));
        control_.addResult("segundos", static_cast<std::int64_t>(std::llround(seconds)));
    }

    void nameServerBackup() {
        if (!serverBackup_.empty())
            session_.AddLog(LogKind::Information, compaction_texts::kServerCopyLeft + serverBackup_);
    }

    Session& session_;
    OperationHost& host_;
    RunControl& control_;
    const CompactionChoice& choice_;
    const std::string path_;
    const db::ServiceTarget target_;
    const std::string real_;
    std::string serverBackup_;
    TemporaryFiles temporaries_;
};

}  // namespace

void setBeforeCompactionCheck(std::function<void(const std::string&)> hook) { beforeCheck() = std::move(hook); }

std::int64_t otherAttachments(Session& session) {
    return session.queryInteger(kOtherAttachments, "N").value_or(0);
}

std::int64_t otherAttachmentsNow(const db::Database& credentials, const std::string& path) {
    db::Database connection;
    connectLike(connection, credentials, path);
    const std::int64_t others = otherAttachmentsOf(connection);
    connection.close();
    return others;
}

std::string attachmentsRefusal(std::int64_t count, const std::string& what) {
    const std::string connections =
        count == 1 ? "1 outra conexão" : std::to_string(count) + " outras conexões";
    return "Há " + connections + " com o banco de dados. " + what +
           " precisa do banco só para si: feche os outros programas e tente de novo. Nada foi alterado.";
}

void CompactDatabase(Session& session, const CompactionChoice& choice) {
    session.runInFrame(ConnectFailureText::Care, [&] {
        withFailuresLogged(session, [&] {
            Compaction(session, choice).run();
        });
    });
}

}  // namespace quelvora::care
