#pragma once

#include <functional>
#include <stdexcept>
#include <string>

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
}  // namespace texts

enum class ConnectFailureText { Removals, Clearing };

// The database session of the main window: the connection, its transaction,
// the three statement objects, the operation frame and the statement runners.
class Session {
public:
    Session(OperationHost& host, const Settings& settings);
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

    // Shows, executes and commits one statement; a database error becomes a
    // log entry and the call returns normally.
    void RunCommand(const std::string& statement);
    // The same without the commit.
    void RunCommandNoCommit(const std::string& statement);

    void AddLog(const std::string& text);
    void AddSeparator();
    void RefreshWindow();

    // True while an operation frame is open.
    bool running() const { return running_; }

    // Progress, interruption, dry run and the run's observers.
    RunControl& control() { return control_; }

private:
    void openingSteps();
    void closingSteps();
    void runCommand(const std::string& statement, bool commit);

    OperationHost& host_;
    bool running_ = false;
    RunControl control_{*this};
};

// The error box's text: the message with a full stop added unless its last
// character is "." or comes before "." in character order.
std::string errorBoxText(const std::string& message);

}  // namespace quelvora
