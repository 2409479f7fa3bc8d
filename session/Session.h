#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "session/Credentials.h"
#include "session/OperationHost.h"
#include "session/RunControl.h"
#include "session/Settings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace quelvora {

// An error that ends an operation or a handler and reaches the error box
// ("O estabelecimento informado não existe", "Operação Cancelada", ...).
class OperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An OperationError that the run's log already holds as a failure entry:
// hosts tell it as any other, without adding it to the log again.
class LoggedFailure : public OperationError {
public:
    using OperationError::OperationError;
};

// A question inside the frame answered No ("Operação Cancelada"): the run
// ends refused, with no failure of its own.
class OperationCancelled : public OperationError {
public:
    using OperationError::OperationError;
};

// Ends a run whose connection was lost: the session has logged it once and
// dropped the connection; the frame's closing steps follow and the operation
// ends without an error box.
class ConnectionLostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts of the activity log and status bar written by the session.
namespace texts {
inline constexpr const char* kStatementFailure = "Falha na execução do Comando:\r\n";
inline constexpr const char* kConnectFailureRemovals =
    "Falha durante Tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está Correto.\r\n";
inline constexpr const char* kConnectFailureClearing =
    "Falha durante tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está correto.\r\n";
inline constexpr const char* kSeparator =
    "-------------------------------------------------------------------------------------------------";
inline constexpr const char* kExecuting = "Executando Comando : ";
inline constexpr const char* kEndOfRun = "Fim de Processamento...";
inline constexpr const char* kConnectionLost = "Conexão com o Banco de Dados perdida durante o Comando:\r\n";
inline constexpr const char* kConnectionLostNotSaved =
    "O processamento foi interrompido. O que foi enviado desde o último COMMIT não foi gravado.\r\n";
}  // namespace texts

// The connect step's failure entry: the removals' and the clearing's own
// texts, or the care operations' one, which says what was met and that
// nothing changed.
enum class ConnectFailureText { Removals, Clearing, Care };

// The care operations' connect failure: the database, what the engine's
// error points at (another program holding the file, a wrong path) and the
// engine's text.
std::string careConnectFailure(const std::string& databasePath, const std::string& engineText);

// The database session of the main window: the connection, its transaction,
// the three statement objects, the operation frame and the statement runners.
class Session {
public:
    // Connects with the settings' user and password, and no role.
    Session(OperationHost& host, const Settings& settings);
    // Connects with the given credentials (resolveCredentials()).
    Session(OperationHost& host, const Settings& settings, const Credentials& credentials);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    db::Database DB_GERAL;
    db::Transaction TR_GERAL;
    db::Statement QRY_GERAL;
    db::Statement QRY_GERAL2;
    db::Statement QRY_GERAL3;

    OperationHost& host() { return host_; }

    // The operation frame: opening steps, then beforeConnect (may be empty),
    // the connect step, the body (skipped when the connection fails), and the
    // closing steps, which always run. An error of the body leaves after the
    // closing steps. Returns false when the connection failed.
    bool runInFrame(ConnectFailureText failureText, const std::function<void()>& body,
                    const std::function<void()>& beforeConnect = {});
    // The same frame for an operation that works on files and not on the
    // host's database (a restore into a new file, a backup's check): no
    // backup before the run and no connection; the run counts as connected.
    void runInFrameUnconnected(const std::function<void()>& body);

    // Shows, executes and commits one statement; a database error becomes a
    // log entry and the call returns normally.
    void RunCommand(const std::string& statement);
    // The same without the commit.
    void RunCommandNoCommit(const std::string& statement);
    // The backup before the run that the run control deferred, made now:
    // after the operation's own code and question, before its first change.
    void makeDeferredBackup();

    // For the code that catches database errors itself (ClearTable): when
    // the error says the connection is gone, logs it once, drops the
    // connection and ends the run with ConnectionLostError; otherwise
    // returns, and the caller reports the error as before.
    void StopIfConnectionLost(const db::DbError& error);

    // One entry of the activity log, of the given kind.
    void AddLog(LogKind kind, const std::string& text);
    void AddSeparator();
    void RefreshWindow();

    // The operations' own single-row questions and quiet statements, through
    // QRY_GERAL: each closes whatever the statement had open before its text
    // changes and closes the query again once it has the answer. Nothing is
    // shown, logged or committed; a database error leaves to the caller.
    // True when the query returns a row.
    bool queryExists(const std::string& sql);
    // The column of the query's first row (NULL reads as 0); nothing when it
    // returns no row.
    std::optional<std::int64_t> queryInteger(const std::string& sql, const std::string& column);
    // The same for a text column (NULL reads as "").
    std::optional<std::string> queryText(const std::string& sql, const std::string& column);
    // Executes a statement that returns no rows.
    void execute(const std::string& sql);

    // The next run's opening steps leave the activity log as it is: a step
    // that follows a run (after_run) shows below the run's entries.
    void keepLogForNextRun() { keepLog_ = true; }

    // True while an operation frame is open.
    bool running() const { return running_; }

    // Progress, interruption, dry run and the run's observers.
    RunControl& control() { return control_; }

private:
    void openingSteps();
    void closingSteps();
    bool runFrame(bool connect, ConnectFailureText failureText, const std::function<void()>& body,
                  const std::function<void()>& beforeConnect);
    void runCommand(const std::string& statement, bool commit);
    // The run control's expected kind against the connected database's
    // tables: a failure entry and WrongKind when they differ.
    void checkKind();
    // The one log entry of a lost connection; lets go of the dead handles.
    void dropLostConnection(const db::DbError& error);

    OperationHost& host_;
    bool running_ = false;
    bool keepLog_ = false;
    RunControl control_{*this};
};

// The session's three statement objects, by their given names.
enum class SessionStatement { QRY_GERAL, QRY_GERAL2, QRY_GERAL3 };

// One of the session's statement objects lent to an operation for a scope,
// for a query whose rows it walks while other statements run, or whose
// parameters it binds. Closed when the scope starts and when it ends, so no
// operation sees a cursor that another left open; setting a new text on it
// closes its open query too.
class ScopedQuery {
public:
    ScopedQuery(Session& session, SessionStatement which);
    ~ScopedQuery();
    ScopedQuery(const ScopedQuery&) = delete;
    ScopedQuery& operator=(const ScopedQuery&) = delete;

    db::Statement& operator*() const { return statement_; }
    db::Statement* operator->() const { return &statement_; }

private:
    db::Statement& statement_;
};

// The error box's text: the message with a full stop added unless its last
// character is "." or comes before "." in character order.
std::string errorBoxText(const std::string& message);

}  // namespace quelvora
