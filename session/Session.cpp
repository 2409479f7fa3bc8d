/*
 * Runs database operations inside one frame. runFrame disables the window's controls and may make
 * a backup. It then connects and starts the transaction, checks the database kind and runs the
 * body. The closing steps then enable the controls again, commit the open transaction and close
 * the connection. The statement runners turn database errors into log entries and carry on, except
 * a lost connection: that is logged once, drops the handles and ends the run through
 * ConnectionLostError. The query helpers share QRY_GERAL with the runners, and each new text
 * replaces whatever that statement had open.
 */
#include "session/Session.h"

#include <exception>

#include "session/BackupBeforeRun.h"
#include "session/DatabaseKindCheck.h"

namespace quelvora {

namespace {
// The controls the frame disables and enables again, in its order.
constexpr Control kFrameControls[] = {
    Control::btnIniciar,
    Control::btnFechar,
    Control::btn_Remover_Estabelecimento_Zorvan,
    Control::btn_Remover_Local_99,
    Control::btn_Remover_Usuario,
    Control::dbg_Tabelas,
    Control::mmo_Log,
    Control::rg_Banco,
    Control::gbx_Caminho,
};
}  // namespace

// Delegates with credentials resolved from the settings alone, both further arguments of
// resolveCredentials left empty.
Session::Session(OperationHost& host, const Settings& settings)
    : Session(host, settings, resolveCredentials(settings, {}, {})) {}

// All three statements are bound to DB_GERAL and TR_GERAL, which are declared before them and so
// already exist here.
Session::Session(OperationHost& host, const Settings& settings, const Credentials& credentials)
    : TR_GERAL(DB_GERAL),
      QRY_GERAL(DB_GERAL, TR_GERAL),
      QRY_GERAL2(DB_GERAL, TR_GERAL),
      QRY_GERAL3(DB_GERAL, TR_GERAL),
      host_(host) {
    DB_GERAL.setUserName(credentials.userName.value);
    DB_GERAL.setPassword(credentials.password.value);
    DB_GERAL.setRole(credentials.role.value);
    DB_GERAL.setLcCtype(settings.lcCtype);
    DB_GERAL.setDatabaseName(settings.zorvanPath);
    DB_GERAL.setDefaultTransaction(&TR_GERAL);
    // Every execution on DB_GERAL is reported to control_, which is a member and lives exactly as
    // long as the connection.
    DB_GERAL.setExecutionListener(&control_);
}

void Session::openingSteps() {
    for (Control c : kFrameControls) host_.setControlEnabled(c, false);
    // keepLog_ lasts for one run only: it is cleared here, so only the run right after
    // keepLogForNextRun keeps the earlier entries.
    if (!keepLog_) host_.clearLog();
    keepLog_ = false;
    host_.setBusyCursor(true);
}

// Order matters: the controls come back and the status says the run ended before the commit, and
// beforeClosingCommit is told just ahead of the commit it precedes.
void Session::closingSteps() {
    control_.frameClosing();
    const DatabaseKind kind = host_.databaseKind();
    // A control is enabled again only when the host says it is available for the kind now
    // selected, so it does not simply return to its state before the run.
    for (Control c : kFrameControls) host_.setControlEnabled(c, host_.controlAvailable(c, kind));
    host_.setBusyCursor(false);
    host_.setStatusText(texts::kEndOfRun);
    control_.beforeClosingCommit();
    if (TR_GERAL.inTransaction()) {
        try {
            TR_GERAL.commit();
        } catch (const db::DbError& e) {
            // A connection lost during the commit is logged and dropped, and the closing steps end
            // quietly without closing or throwing.
            if (e.connectionLost()) {
                dropLostConnection(e);
                return;
            }
            // The commit's error goes on to the error box, but the transaction
            // must not: left active, the next connect step would commit it
            // again and fail with this run's message. Its work cannot be kept.
            TR_GERAL.rollback();
            DB_GERAL.abandon();
            throw;
        }
    }
    // With the unconnected frame or a failed connect there may be nothing open; the close happens
    // only when a connection is.
    if (DB_GERAL.connected()) DB_GERAL.close();
}

void Session::dropLostConnection(const db::DbError& error) {
    // The entry holds the lost text, the statement the engine names, a line break, the notice that
    // nothing since the last COMMIT was saved, and the engine's message; abandon then lets go of
    // the dead handles.
    AddLog(LogKind::Failure, texts::kConnectionLost + error.statement() + "\r\n" + texts::kConnectionLostNotSaved + error.what());
    DB_GERAL.abandon();
}

void Session::StopIfConnectionLost(const db::DbError& error) {
    // Any other error returns here so the caller can report it; a lost one ends the run, and
    // runFrame catches ConnectionLostError without an error box.
    if (!error.connectionLost()) return;
    dropLostConnection(error);
    throw ConnectionLostError(error.what());
}

// The hint is chosen from the engine's text, with lock messages tested before shutdown. For
// example, an engine text holding "lock time-out" yields the other-program hint; a text matching
// neither keeps the check-the-path hint.
std::string careConnectFailure(const std::string& databasePath, const std::string& engineText) {
    std::string hint = "Verifique se o caminho está correto.";
    if (engineText.find("\"lock\" operation") != std::string::npos || engineText.find("lock time-out") != std::string::npos)
        hint = "O banco está aberto por outro programa ou por um servidor Firebird: feche-o e tente de novo.";
    else if (engineText.find("shutdown") != std::string::npos)
        hint = "O banco está fechado para outras conexões (shutdown), talvez por outra compactação ou restauração "
               "em andamento.";
    return "Não foi possível abrir o banco de dados " + databasePath + ". " + hint +
           " Nada foi alterado.\r\n" + engineText;
}

namespace {
// Whether the error that ends a run is a failure the log does not count yet:
// not a logged one, not the stop the person asked for, not a question
// answered No.
bool endsAsFailure(const std::exception_ptr& error) {
    // Rethrows the stored error only to test its type: logged failures, a refusal and an
    // interruption are not counted again, and every other error is.
    try {
        std::rethrow_exception(error);
    } catch (const LoggedFailure&) {
        return false;
    } catch (const OperationCancelled&) {
        return false;
    } catch (const RunInterrupted&) {
        return false;
    } catch (...) {
        return true;
    }
}
}  // namespace

bool Session::runInFrame(ConnectFailureText failureText, const std::function<void()>& body,
                         const std::function<void()>& beforeConnect) {
    return runFrame(true, failureText, body, beforeConnect);
}

void Session::runInFrameUnconnected(const std::function<void()>& body) {
    // The connect failure text is never used here, because no connect step runs.
    runFrame(false, ConnectFailureText::Clearing, body, {});
}

bool Session::runFrame(bool connect, ConnectFailureText failureText, const std::function<void()>& body,
                       const std::function<void()>& beforeConnect) {
    running_ = true;
    // Reset clears running_ however runFrame leaves, an exception included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};

    openingSteps();
    control_.frameOpened();
    // frameClosed runs from this destructor, after the closing steps and even when they throw, so
    // every frameOpened is matched.
    struct FrameClosed {
        RunControl& control;
        ~FrameClosed() { control.frameClosed(); }
    } frameClosed{control_};
    std::exception_ptr bodyError;
    bool connectedOk = false;
    try {
        // Before anything is sent; a failed backup ends the run here.
        if (connect && control_.backupBeforeRun() && !control_.dryRun() && !control_.backupDeferred())
            makeBackupBeforeRun(*this, *control_.backupBeforeRun());
        if (beforeConnect) beforeConnect();
        // With no connection the run counts as connected at once, and the sending is marked as
        // started because files are written from here on.
        if (!connect) {
            connectedOk = true;
            control_.connected();
            // Files are written from here on: no longer a run to end at once.
            control_.sendingStarted();
        } else {
            try {
                // The connection is closed and reopened on host_.databasePath(), so a path chosen
                // since the last run is the one opened.
                DB_GERAL.close();
                DB_GERAL.setDatabaseName(host_.databasePath());
                DB_GERAL.open();
                TR_GERAL.startTransaction();
                connectedOk = true;
                control_.connected();
            } catch (const db::DbError& e) {
                // A lost connection is abandoned; then, with connectedOk still false, the body is
                // skipped and runFrame returns false. With Removals the entry is
                // kConnectFailureRemovals followed by the engine text.
                if (e.connectionLost()) DB_GERAL.abandon();
                AddLog(LogKind::Failure,
                       failureText == ConnectFailureText::Care
                           ? careConnectFailure(host_.databasePath(), e.what())
                           : std::string(failureText == ConnectFailureText::Clearing ? texts::kConnectFailureClearing
                                                                                     : texts::kConnectFailureRemovals) +
                                 e.what());
            }
        }
        if (connectedOk) {
            // The kind is checked before the body, so a WrongKind thrown here reaches the
            // catch-all below and the body never runs.
            checkKind();
            body();
        }
    } catch (const ConnectionLostError&) {
        // Logged where it was met; the run ends here, quietly.
    } catch (const db::DbError& e) {
        // A query of the operation itself met the lost connection.
        if (e.connectionLost())
            dropLostConnection(e);
        else
            bodyError = std::current_exception();
    } catch (...) {
        bodyError = std::current_exception();
    }
    // failureEndedRun is called at most once per run: here for an uncounted body error, or at 272
    // when only the closing steps failed.
    if (bodyError && endsAsFailure(bodyError)) control_.failureEndedRun();
    // The closing steps run however the body ended; an error of their own
    // (a failed commit or close) replaces the body's.
    try {
        closingSteps();
    } catch (...) {
        if (!bodyError || !endsAsFailure(bodyError)) control_.failureEndedRun();
        // The closing error replaces the body's, which is dropped.
        throw;
    }
    if (bodyError) std::rethrow_exception(bodyError);
    // Reached only when the body and the closing steps both ended normally (or a lost connection
    // ended the run quietly).
    return connectedOk;
}

void Session::makeDeferredBackup() {
    // The deferred flag is cleared before the backup, so a second call does nothing even if the
    // backup throws.
    if (!control_.backupDeferred()) return;
    control_.deferBackup(false);
    if (control_.backupBeforeRun() && !control_.dryRun()) makeBackupBeforeRun(*this, *control_.backupBeforeRun());
}

void Session::checkKind() {
    const std::optional<DatabaseKind> expected = control_.expectedKind();
    if (!expected) return;
    // found may be empty; an empty found never equals the engaged expected value, so an unknown
    // database fails the check.
    const std::optional<DatabaseKind> found = kindOfDatabase(DB_GERAL, TR_GERAL);
    if (found == expected) return;
    const std::string text = wrongKindText(host_.databasePath(), *expected, found);
    AddLog(LogKind::Failure, text);
    throw WrongKind(text);
}

void Session::runCommand(const std::string& statement, bool commit) {
    // An interruption stops the run before the statement is shown or sent.
    control_.checkInterruption();
    host_.setStatusText(texts::kExecuting + statement);
    // The window is refreshed so the status shows the statement before a possibly long execution.
    RefreshWindow();
    try {
        QRY_GERAL.close();
        QRY_GERAL.setSql(statement);
        QRY_GERAL.execSql();
        // The commit happens only when a transaction is active, so the statement succeeded and its
        // work joins the committed state.
        if (commit && TR_GERAL.inTransaction()) TR_GERAL.commit();
    } catch (const db::DbError& e) {
        // A lost connection leaves here by throwing; every other database error is logged and the
        // run goes on with the next statement.
        StopIfConnectionLost(e);
        // The failed statement is undone by the engine; the transaction stays
        // active and is committed by the next commit of the run.
        AddLog(LogKind::Failure, texts::kStatementFailure + statement + "\r\n" + e.what());
    }
}

void Session::RunCommand(const std::string& statement) { runCommand(statement, true); }
void Session::RunCommandNoCommit(const std::string& statement) { runCommand(statement, false); }

void Session::AddLog(LogKind kind, const std::string& text) {
    // Each entry is shown in the window and then handed to the run control, in that order.
    host_.appendLog(text);
    control_.logEntry(kind, text);
}
void Session::AddSeparator() { AddLog(LogKind::Separator, texts::kSeparator); }
void Session::RefreshWindow() { host_.refreshWindow(); }

bool Session::queryExists(const std::string& sql) {
    QRY_GERAL.setSql(sql);  // closes what was open
    QRY_GERAL.open();
    // Any row at all counts; its values are not read.
    const bool exists = !QRY_GERAL.isEmpty();
    QRY_GERAL.close();
    return exists;
}

namespace {
// One value of the query's first row, read by `read`; nothing when no row.
template <typename Read>
auto firstRowValue(db::Statement& query, const std::string& sql, Read read) -> std::optional<decltype(read())> {
    // read must take its value from this same query while it is open; the optional's type comes
    // from read's result.
    query.setSql(sql);  // closes what was open
    query.open();
    std::optional<decltype(read())> value;
    if (!query.isEmpty()) value = read();
    query.close();
    return value;
}
}  // namespace

std::optional<std::int64_t> Session::queryInteger(const std::string& sql, const std::string& column) {
    return firstRowValue(QRY_GERAL, sql, [&] { return QRY_GERAL.fieldAsInteger(column); });
}

std::optional<std::string> Session::queryText(const std::string& sql, const std::string& column) {
    return firstRowValue(QRY_GERAL, sql, [&] { return QRY_GERAL.fieldAsString(column); });
}

// Executed on QRY_GERAL without any commit, so its work is committed by the run's next commit or
// by the closing steps.
void Session::execute(const std::string& sql) {
    QRY_GERAL.setSql(sql);
    QRY_GERAL.execSql();
}

namespace {
// QRY_GERAL breaks out of the switch to the final return, so every value of which, even one
// outside the enum, yields a statement.
db::Statement& sessionStatement(Session& session, SessionStatement which) {
    switch (which) {
        case SessionStatement::QRY_GERAL2:
            return session.QRY_GERAL2;
        case SessionStatement::QRY_GERAL3:
            return session.QRY_GERAL3;
        case SessionStatement::QRY_GERAL:
            break;
    }
    return session.QRY_GERAL;
}
}  // namespace

ScopedQuery::ScopedQuery(Session& session, SessionStatement which)
    : statement_(sessionStatement(session, which)) {
    // Closed at the start as well as in the destructor, so the borrower never inherits a cursor
    // another operation left open.
    statement_.close();
}

ScopedQuery::~ScopedQuery() { statement_.close(); }

// The last byte is compared as unsigned: "Falha" becomes "Falha.", "Feito!" stays as it is because
// '!' comes before '.', and an empty message becomes ".". A UTF-8 final byte is above '.', so it
// gets the stop.
std::string errorBoxText(const std::string& message) {
    if (!message.empty()) {
        const auto last = static_cast<unsigned char>(message.back());
        if (last <= static_cast<unsigned char>('.')) return message;
    }
    return message + ".";
}

}  // namespace quelvora
