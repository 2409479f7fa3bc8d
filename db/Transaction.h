#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quelvora::db {

class Database;
class Statement;
namespace detail {
struct TransactionHandle;
}

// The isolation and lock settings a transaction is started with.
struct TransactionParams {
    bool write = true;
    bool readCommitted = true;
    bool recVersion = true;
    bool wait = false;
};

// Builds the transaction parameter block for the given settings.
std::string buildTpb(const TransactionParams& params);

// TR_GERAL: one transaction at a time on one Database. commit() ends it; the
// next statement starts a new one with the same parameters (on demand).
class Transaction {
public:
    explicit Transaction(Database& db, TransactionParams params = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void startTransaction();
    // Ends the transaction keeping its work; while commits are held it keeps
    // the transaction going instead (its cursors are closed all the same).
    void commit();
    // A dry run: every commit is held, and what the transaction did is rolled
    // back at the end (Database::close and the destructor roll back).
    void setCommitsHeld(bool held) { commitsHeld_ = held; }
    bool commitsHeld() const { return commitsHeld_; }
    // Ends the transaction without keeping its work; used only where the
    // engine must let go of it (closing after a failed commit).
    void rollback() noexcept;
    // Forgets a transaction whose connection is lost: no commit, no
    // rollback (the server has already let go of its work).
    void abandon() noexcept;
    bool inTransaction() const;
    // Starts the transaction unless one is active.
    void ensureStarted();

    Database& database() { return db_; }
    const TransactionParams& params() const { return params_; }
    // The client's handle, for the statements of db/.
    detail::TransactionHandle& handle() { return *handle_; }

    // Statements register themselves so that their cursors are closed when
    // the transaction ends (Firebird closes them on commit anyway).
    void attach(Statement* s);
    void detach(Statement* s);

private:
    void closeCursors() noexcept;

    Database& db_;
    TransactionParams params_;
    std::unique_ptr<detail::TransactionHandle> handle_;
    bool commitsHeld_ = false;
    std::vector<Statement*> statements_;
};

}  // namespace quelvora::db
