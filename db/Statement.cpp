// A statement's life: prepared, executed or opened, its cursor moved, closed
// and freed. Its parameters are in StatementParams.cpp, its rows and their
// values in StatementRows.cpp.

#include "db/Statement.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "db/Client.h"
#include "db/Database.h"
#include "db/StatementImpl.h"
#include "db/Transaction.h"

namespace quelvora::db {

using detail::namingStatement;
using detail::upper;

// Registers with both the database and the transaction; the destructor frees the server-side
// statement first and only then detaches, in the reverse order.
Statement::Statement(Database& db, Transaction& tr) : db_(db), tr_(tr), impl_(std::make_unique<Impl>()) {
    db_.attach(this);
    tr_.attach(this);
}

Statement::~Statement() {
    // The handle is dropped while the database and transaction are still attached.
    unprepare();
    tr_.detach(this);
    db_.detach(this);
}

void Statement::setSql(const std::string& text) {
    // Any open query is closed even when the text does not change.
    close();
    // The same text, already prepared, keeps its handle and its bound parameter values. Only a new
    // or unprepared text clears the parameters and forces a new prepare.
    if (text == text_ && impl_->prepared) return;
    unprepare();
    text_ = text;
    impl_->params.clear();
}

void Statement::unprepare() noexcept {
    close();
    if (impl_->handle != 0) {
        ISC_STATUS_ARRAY status{};
        // The client takes the handle by pointer, so a local copy is passed. impl_->handle is
        // zeroed whatever the call reports, and also when the connection is gone and nothing is
        // sent.
        isc_stmt_handle h = impl_->handle;
        if (db_.connected()) detail::client().isc_dsql_free_statement(status, &h, DSQL_drop);
        impl_->handle = 0;
    }
    impl_->prepared = false;
}

namespace {
// The client takes a statement's length in 16 bits: a longer text would be
// cut at 64 KiB and another statement run.
constexpr std::size_t kMaxStatementBytes = 65535;
}  // namespace

void Statement::prepare() {
    namingStatement(text_, [&] { prepareText(); });
}

void Statement::prepareText() {
    // A no-op once prepared; setSql with a new text, and unprepare, reset the flag.
    if (impl_->prepared) return;
    if (!db_.connected()) throw DbError("O banco de dados não está conectado");
    // Preparing needs a transaction handle, so the transaction is started here.
    tr_.ensureStarted();
    // rewriteNamedParams refills paramNames_ in the order the names appear. That list is later
    // checked against the engine's count of bind parameters.
    const std::string clientText = db_.toClient(rewriteNamedParams(text_, paramNames_), text_);
    // The limit is checked on the converted text, the bytes actually sent.
    if (clientText.size() > kMaxStatementBytes)
        throw DbError("O comando tem " + std::to_string(clientText.size()) + " bytes; o limite é " +
                      std::to_string(kMaxStatementBytes));

    ISC_STATUS_ARRAY status{};
    isc_db_handle dbh = db_.handle().value;
    isc_stmt_handle h = 0;
    detail::client().isc_dsql_allocate_statement(status, &dbh, &h);
    detail::check(status);
    // The handle is stored at once so that the guard below can free it if any later step throws.
    impl_->handle = h;
    // Until the statement is fully described, any failure frees it: a handle
    // left behind would be overwritten by the next attempt and stay allocated
    // on the server for as long as the attachment lives.
    struct FreeUnlessPrepared {
        Impl& impl;
        ~FreeUnlessPrepared() {
            // Runs on every exit from prepareText. It does nothing when preparing succeeded or no
            // handle was allocated.
            if (impl.prepared || impl.handle == 0) return;
            ISC_STATUS_ARRAY ignore{};
            detail::client().isc_dsql_free_statement(ignore, &impl.handle, DSQL_drop);
            impl.handle = 0;
        }
    } freeUnlessPrepared{*impl_};

    isc_tr_handle trh = tr_.handle().value;
    // Room for 20 columns first. If the engine reports more (say 25: sqld 25 > sqln 20), the
    // descriptor is resized to 25 and described again.
    impl_->out.resize(20);
    // The text goes with its byte length: statements may hold any character.
    detail::client().isc_dsql_prepare(status, &trh, &impl_->handle,
                                      static_cast<unsigned short>(clientText.size()), clientText.c_str(), 3,
                                      impl_->out.get());
    detail::check(status);
    if (impl_->out.get()->sqld > impl_->out.get()->sqln) {
        impl_->out.resize(impl_->out.get()->sqld);
        detail::client().isc_dsql_describe(status, &impl_->handle, 3, impl_->out.get());
        detail::check(status);
    }

    // Statement type decides whether execution opens a cursor.
    char item = isc_info_sql_stmt_type;
    char info[16]{};
    detail::client().isc_dsql_sql_info(status, &impl_->handle, 1, &item, sizeof info, info);
    detail::check(status);
    int type = 0;
    // The reply is the item byte, a 2-byte little-endian length, then the value of that length.
    // Without the item, type stays 0 and the statement counts as no query.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(detail::client().isc_vax_integer(info + 1, 2));
        type = static_cast<int>(detail::client().isc_vax_integer(info + 3, len));
    }
    // Only these two types open a cursor on execution; execSql and open rely on this flag.
    impl_->isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

    // Output buffers.
    const short n = impl_->out.count();
    // Buffers are reallocated here, before sqldata and sqlind point into them. Resizing these
    // vectors afterwards would leave those pointers dangling.
    impl_->outBuffers.assign(static_cast<std::size_t>(n), {});
    impl_->outNulls.assign(static_cast<std::size_t>(n), 0);
    columnNames_.clear();
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = impl_->out.var(static_cast<std::size_t>(i));
        std::size_t size = static_cast<std::size_t>(v.sqllen);
        // A VARCHAR carries a 2-byte length before its bytes.
        if ((v.sqltype & ~1) == SQL_VARYING) size += 2;
        // Never under 8 bytes: a 2-byte SMALLINT still gets an 8-byte buffer.
        impl_->outBuffers[static_cast<std::size_t>(i)].assign(std::max<std::size_t>(size, 8), 0);
        v.sqldata = impl_->outBuffers[static_cast<std::size_t>(i)].data();
        v.sqlind = &impl_->outNulls[static_cast<std::size_t>(i)];
        columnNames_.push_back(upper(std::string(v.aliasname, static_cast<std::size_t>(v.aliasname_length))));
    }

    // Input parameters.
    impl_->in.resize(static_cast<short>(std::max<std::size_t>(paramNames_.size(), 1)));
    detail::client().isc_dsql_describe_bind(status, &impl_->handle, 3, impl_->in.get());
    detail::check(status);
    if (impl_->in.get()->sqld > impl_->in.get()->sqln) {
        impl_->in.resize(impl_->in.get()->sqld);
        detail::client().isc_dsql_describe_bind(status, &impl_->handle, 3, impl_->in.get());
        detail::check(status);
    }
    // A "?" written in the text, or a ":NAME" the engine does not take.
    if (static_cast<std::size_t>(impl_->in.count()) != paramNames_.size())
        throw DbError("Número de parâmetros não confere com o comando: " + text_);
    // Set last, so the guard frees the handle if anything above threw.
    impl_->prepared = true;
}

void Statement::executeNow(TraceKind kind) {
    // A cursor from an earlier open is released before executing again.
    close();
    namingStatement(text_, [&] {
        tr_.ensureStarted();
        prepareText();
        bindParams();
        // Traced after binding, so the literals shown are the values sent. It is traced before
        // execution, so a failing statement is traced too.
        if (tracing() && !unrecorded_) trace(kind, tracedText());
        ISC_STATUS_ARRAY status{};
        isc_tr_handle trh = tr_.handle().value;
        detail::client().isc_dsql_execute(status, &trh, &impl_->handle, 3,
                                          impl_->in.count() ? impl_->in.get() : nullptr);
        detail::check(status);
    });
}

bool Statement::execute(TraceKind kind) {
    // Unrecorded statements bypass the listener entirely.
    ExecutionListener* listener = unrecorded_ ? nullptr : db_.executionListener();
    if (listener == nullptr) {
        executeNow(kind);
        return true;
    }
    // Only an execSql may be skipped; a query always runs.
    if (!listener->beforeExecute(*this, kind) && kind == TraceKind::Execute) return false;
    const auto start = std::chrono::steady_clock::now();
    try {
        executeNow(kind);
    } catch (const DbError&) {
        // The listener hears of the failure with failed set, then the DbError propagates
        // unchanged.
        listener->afterExecute(*this, kind, std::chrono::steady_clock::now() - start, true);
        throw;
    }
    listener->afterExecute(*this, kind, std::chrono::steady_clock::now() - start, false);
    return true;
}

std::int64_t Statement::rowsAffected() {
    if (!impl_->prepared || impl_->handle == 0 || impl_->isSelect) return -1;
    const char item = isc_info_sql_records;
    char info[64]{};
    ISC_STATUS_ARRAY status{};
    detail::client().isc_dsql_sql_info(status, &impl_->handle, 1, &item, sizeof info, info);
    // Any client error, or a reply without the records item, yields -1 rather than a count.
    if ((status[0] == 1 && status[1] != 0) || info[0] != isc_info_sql_records) return -1;
    // isc_info_sql_records, length, then (item, length, value) per kind of
    // record operation, up to isc_info_end.
    const auto length = static_cast<std::size_t>(detail::client().isc_vax_integer(info + 1, 2));
    const char* p = info + 3;
    // The end is clipped to the buffer, so a claimed length past 64 bytes cannot lead the loop
    // outside info.
    const char* const end = info + std::min(sizeof info, 3 + length);
    std::int64_t total = 0;
    while (p + 3 <= end && *p != isc_info_end) {
        const char code = *p;
        const auto valueLength = static_cast<short>(detail::client().isc_vax_integer(p + 1, 2));
        // A value running past the end stops the walk. The total so far is kept.
        if (p + 3 + valueLength > end) break;
        const std::int64_t value = detail::client().isc_vax_integer(p + 3, valueLength);
        // Only inserts, updates and deletes are summed; the select count is skipped.
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
            code == isc_info_req_delete_count)
            total += value;
        p += 3 + valueLength;
    }
    return total;
}

void Statement::execSql() {
    if (!execute(TraceKind::Execute)) return;
    // A query run through execSql has its cursor closed at once, and no rows are kept.
    if (impl_->isSelect) {
        ISC_STATUS_ARRAY ignore{};
        detail::client().isc_dsql_free_statement(ignore, &impl_->handle, DSQL_close);
    }
}

void Statement::open() {
    execute(TraceKind::Open);
    impl_->cursorOpen = impl_->isSelect;
    open_ = true;
    // Opening a statement that is not a query leaves no cursor and marks the result exhausted, so
    // eof holds once the buffer is empty.
    exhausted_ = !impl_->isSelect;
    rows_.clear();
    cursor_ = 0;
    fetchOne();
}

void Statement::close() noexcept {
    if (impl_ && impl_->cursorOpen) {
        ISC_STATUS_ARRAY status{};
        // A lost connection only clears the flag, without calling the client.
        if (db_.connected()) detail::client().isc_dsql_free_statement(status, &impl_->handle, DSQL_close);
        impl_->cursorOpen = false;
    }
    open_ = false;
    exhausted_ = false;
    rows_.clear();
    cursor_ = 0;
}

bool Statement::isEmpty() const { return rows_.empty(); }

// True when the statement is closed, or when the cursor is past every buffered row and nothing
// more can be fetched.
bool Statement::eof() const { return !open_ || (cursor_ >= rows_.size() && exhausted_); }

// Rows already fetched stay in rows_, so rewinding fetches nothing again.
void Statement::first() { cursor_ = 0; }

void Statement::next() {
    if (!open_ || cursor_ >= rows_.size()) return;
    ++cursor_;
    // Rows are fetched lazily: one more is fetched when the cursor reaches the end of the buffer.
    if (cursor_ == rows_.size()) fetchOne();
}

void Statement::fetchAll() {
    if (!open_) return;
    // Fetches until fetchOne reports no further row.
    while (fetchOne()) {
    }
}

}  // namespace quelvora::db
