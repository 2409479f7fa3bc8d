#include "care/Compaction.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "care/Care.h"
#include "care/CareFiles.h"
#include "db/Services.h"
#include "session/BackupCheck.h"
#include "session/DatabaseContents.h"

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

class Compaction {
public:
    Compaction(Session& session, const CompactionChoice& choice)
        : session_(session),
          host_(session.host()),
          control_(session.control()),
          choice_(choice),
          path_(host_.databasePath()),
          target_(db::serviceTargetFor(path_)) {}

    void run() {
        const auto started = std::chrono::steady_clock::now();
        if (target_.remote && !choice_.into) throw OperationError(compaction_texts::kNeedsInto);
        if (const std::int64_t others = otherAttachments(session_); others > 0)
            throw OperationError(attachmentsRefusal(others, "A compactação"));
        const int pageSize =
            static_cast<int>(session_.queryInteger("SELECT MON$PAGE_SIZE AS N FROM MON$DATABASE", "N").value_or(0));
        if (control_.dryRun()) {
            session_.AddLog(LogKind::Information, compaction_texts::kDryRun);
            return;
        }
        // The compaction leaves no attachment of its own on the original:
        // the backup and the counts go through their own, which end with them.
        if (session_.TR_GERAL.inTransaction()) session_.TR_GERAL.commit();
        session_.DB_GERAL.close();
        const std::optional<std::uintmax_t> sizeBefore = localFileSize(path_);
        control_.setTotalSteps(target_.remote ? 4 : 5);

        step();
        const std::string backup = target_.remote ? freeNameBeside(target_.databasePath, "compactacao", ".fbk", true)
                                                  : createOwnerOnlyBeside(path_, "compactacao", ".fbk");
        if (!target_.remote) temporaries_.add(backup);
        service().backup(target_.databasePath, backup, statusLine(compaction_texts::kStatusBackup));

        step();
        const std::string fresh = choice_.into ? *choice_.into
                                               : freeNameBeside(target_.databasePath, "compactado", ".fdb", false);
        if (!target_.remote) temporaries_.add(fresh);
        service().restoreWithPageSize(backup, fresh, pageSize, statusLine(compaction_texts::kStatusRestore));
        const std::string freshConnection = connectionPathFor(target_.serviceName, fresh);
        if (target_.remote) session_.AddLog(LogKind::Information, compaction_texts::kServerCopyLeft + backup);

        step();
        const DatabaseContents original = contentsOf(path_);
        step();
        if (beforeCheck()) beforeCheck()(freshConnection);
        const DatabaseContents copy = contentsOf(freshConnection);
        if (const std::vector<std::string> differences = contentDifferences(original, copy); !differences.empty()) {
            if (target_.remote) dropRemote(freshConnection);
            throw OperationError(differencesText(differences));
        }
        control_.checkInterruption();

        if (target_.remote) {
            session_.AddLog(LogKind::Information, "Banco compactado gravado pelo servidor em " + fresh +
                                                      " e conferido com o original; nada foi substituído.");
            control_.addResult("banco novo", fresh);
        } else {
            step();
            replace(fresh);
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        report(sizeBefore, target_.remote ? std::nullopt : localFileSize(path_), elapsed);
    }

private:
    void step() {
        control_.checkInterruption();
        control_.stepStarting();
    }

    db::ServiceManager service() {
        return db::ServiceManager(target_.serviceName, session_.DB_GERAL.userName(), session_.DB_GERAL.password(),
                                  session_.DB_GERAL.role());
    }

    db::ServiceManager::OutputLine statusLine(const char* prefix) {
        return [this, prefix](const std::string& line) {
            host_.setStatusText(prefix + line);
            host_.processMessages();
        };
    }

    DatabaseContents contentsOf(const std::string& connectionPath) {
        db::Database connection;
        connectLike(connection, session_.DB_GERAL, connectionPath);
        DatabaseContents contents = readContents(connection, [this](const std::string& table) {
            control_.checkInterruption();
            host_.setStatusText(compaction_texts::kStatusCounting + table);
            host_.processMessages();
        });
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

    // Right before the rename the attachments are counted again: a program
    // that connected during the copy would otherwise keep writing into the
    // file that is renamed aside.
    void replace(const std::string& fresh) {
        if (const std::int64_t others = otherAttachmentsNow(session_.DB_GERAL, path_); others > 0)
            throw OperationError(attachmentsRefusal(others, "A compactação"));
        copyPermissions(fresh, path_);
        const std::string kept = besideWithStamp(path_, "antes-da-compactacao", std::time(nullptr));
        replaceKeepingOriginal(path_, fresh, kept);
        temporaries_.release(fresh);
        if (choice_.keepOriginal) {
            session_.AddLog(LogKind::Information, "O banco original foi guardado em " + kept + ".");
            control_.addResult("original guardado", kept);
        } else {
            removeDurably(kept);
            session_.AddLog(LogKind::Information, "O banco original foi apagado depois da conferência.");
        }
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

    Session& session_;
    OperationHost& host_;
    RunControl& control_;
    const CompactionChoice& choice_;
    const std::string path_;
    const db::ServiceTarget target_;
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
    session.runInFrame(ConnectFailureText::Clearing, [&] { Compaction(session, choice).run(); });
}

}  // namespace quelvora::care
