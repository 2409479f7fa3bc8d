/*
 * Starts, commits and rolls back one client transaction on a Database, turning its settings into a
 * parameter block with buildTpb. inTransaction() is true while the handle's value is nonzero:
 * startTransaction sets the value only after the client succeeds, and commit, rollback and abandon
 * clear it. Statements registered with attach have their cursors closed before any of these ends
 * the transaction. The destructor ends an active transaction by commit, or by rollback when
 * commits are held or the commit fails.
 */
#include "db/Transaction.h"

#include <algorithm>

#include "db/Client.h"
#include "db/Database.h"
#include "db/FbStatus.h"
#include "db/Statement.h"

namespace quelvora::db {

// The block is one byte each for the version, the access mode, the isolation level (plus its
// record-version option under read committed) and the lock resolution.
std::string buildTpb(const TransactionParams& p) {
    std::string tpb;
    tpb += static_cast<char>(isc_tpb_version3);
    tpb += static_cast<char>(p.write ? isc_tpb_write : isc_tpb_read);
    if (p.readCommitted) {
        tpb += static_cast<char>(isc_tpb_read_committed);
        // rec_version: a read sees the latest committed version of a row and
        // does not wait for uncommitted changes of other transactions.
        tpb += static_cast<char>(p.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
    } else {
        tpb += static_cast<char>(isc_tpb_concurrency);
    }
    // nowait: a lock conflict fails at once instead of blocking the window.
    tpb += static_cast<char>(p.wait ? isc_tpb_wait : isc_tpb_nowait);
    return tpb;
}

Transaction::Transaction(Database& db, TransactionParams params)
    : db_(db), params_(params), handle_(std::make_unique<detail::TransactionHandle>()) {}

Transaction::~Transaction() {
    // A dry run never commits, so its work is rolled back here.
    if (inTransaction() && commitsHeld_) {
        rollback();
    } else if (inTransaction()) {
        try {
            commit();
        } catch (...) {
            rollback();
        }
    }
    // The attachment may outlive its default transaction.
    if (db_.defaultTransaction() == this) db_.setDefaultTransaction(nullptr);
}

void Transaction::startTransaction() {
    if (inTransaction()) throw DbError("A transação já está ativa");
    if (!db_.connected()) throw DbError("O banco de dados não está conectado");
    const std::string tpb = buildTpb(params_);
    ISC_STATUS_ARRAY status{};
    isc_tr_handle h = 0;
    isc_db_handle dbh = db_.handle().value;
    detail::client().isc_start_transaction(status, &h, 1, &dbh, static_cast<unsigned short>(tpb.size()),
                                           tpb.data());
    detail::check(status);
    handle_->value = h;
}

bool Transaction::inTransaction() const { return handle_->value != 0; }

void Transaction::ensureStarted() {
    if (!inTransaction()) startTransaction();
}

void Transaction::commit() {
    if (!inTransaction()) throw DbError("Nenhuma transação ativa");
    closeCursors();
    // Cursors are closed even when commits are held, just as a real commit would close them.
    if (commitsHeld_) return;
    ISC_STATUS_ARRAY status{};
    isc_tr_handle h = handle_->value;
    if (tracing()) trace(TraceKind::Commit, {});
    detail::client().isc_commit_transaction(status, &h);
    try {
        detail::check(status);  // a failed commit leaves the transaction active
    } catch (DbError& e) {
        e.setStatement("COMMIT");
        throw;
    }
    // The handle is cleared only after a successful commit, so a failed commit leaves the
    // transaction active and the listener hears only of real commits.
    handle_->value = 0;
    if (ExecutionListener* listener = db_.executionListener()) listener->committed();
}

void Transaction::rollback() noexcept {
    if (!inTransaction()) return;
    closeCursors();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle h = handle_->value;
    detail::client().isc_rollback_transaction(status, &h);
    // The status is not checked: the handle is cleared whatever the client reports, and this
    // noexcept method cannot throw.
    handle_->value = 0;
}

void Transaction::abandon() noexcept {
    closeCursors();
    handle_->value = 0;
}

void Transaction::closeCursors() noexcept {
    for (Statement* s : statements_) s->close();
}

void Transaction::attach(Statement* s) { statements_.push_back(s); }
void Transaction::detach(Statement* s) { std::erase(statements_, s); }

}  // namespace quelvora::db
