#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DateTime.h"

namespace quelvora::db {

class Database;
class Transaction;

// Observes every statement executed or opened (its text with the named
// parameters written as SQL literals) and every commit. Used by the
// benchmark to replay a run's exact work elsewhere; unset in the program.
enum class TraceKind { Execute, Open, Commit };
using TraceHook = std::function<void(TraceKind kind, const std::string& sql)>;
void setTraceHook(TraceHook hook);
void trace(TraceKind kind, const std::string& sql);
bool tracing();

class Statement;

// Told of every statement sent on one attachment (Database::setExecutionListener):
// the session's run control times them, counts their rows, and in a dry run
// keeps the non-transactional ones from being sent.
class ExecutionListener {
public:
    virtual ~ExecutionListener() = default;
    // Before the statement is prepared and sent. Returning false skips an
    // execSql: nothing reaches the engine and the call returns normally.
    virtual bool beforeExecute(Statement& statement, TraceKind kind) = 0;
    // After it ran, or failed (failed: a DbError leaves the call next).
    // elapsed covers prepare and execute.
    virtual void afterExecute(Statement& statement, TraceKind kind, std::chrono::nanoseconds elapsed,
                              bool failed) = 0;
    // After a commit of the attachment's transaction went through (a held
    // commit is none).
    virtual void committed() {}
};

// A statement object (QRY_GERAL, QRY_GERAL2, QRY_GERAL3): holds the text of
// one statement, executes it or opens it as a query with a row cursor.
// Parameters are named in the text with a leading colon (":NAME"). The text
// is prepared when it is first executed or opened after a change of text.
class Statement {
public:
    Statement(Database& db, Transaction& tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Changing the text closes an open query first.
    void setSql(const std::string& text);
    // A statement of the program's own checks (which kind a database is):
    // neither traced nor told to the execution listener, so a run's trace and
    // record hold only what its operation sent.
    void setUnrecorded(bool unrecorded) { unrecorded_ = unrecorded; }
    const std::string& sql() const { return text_; }

    void setParamInteger(const std::string& name, std::int64_t value);
    void setParamDateTime(const std::string& name, const DateTime& value);
    void setParamString(const std::string& name, const std::string& value);
    void setParamNull(const std::string& name);

    // Runs a statement that returns no rows. Starts the transaction if none
    // is active.
    void execSql();
    // Opens a query and positions on its first row. Starts the transaction
    // if none is active.
    void open();
    void close() noexcept;
    bool active() const { return open_; }

    bool isEmpty() const;   // the result has no row
    bool eof() const;       // the cursor has moved past the last row
    void first();
    void next();
    // Fetches every remaining row so that recordCount() is exact.
    void fetchAll();
    int recordCount() const { return static_cast<int>(rows_.size()); }

    // A column of the result by position (its name as the engine gives it,
    // upper case, aliases included).
    const std::string& fieldName(int index) const { return columnNames_.at(static_cast<std::size_t>(index)); }

    bool fieldIsNull(const std::string& name) const;
    std::int64_t fieldAsInteger(const std::string& name) const;   // NULL reads as 0
    std::string fieldAsString(const std::string& name) const;     // NULL reads as ""
    // A column of a type the layer cannot read (BLOB, ARRAY, INT128,
    // DECFLOAT, time zones) is an error naming it, whatever it holds.
    DateTime fieldAsDateTime(const std::string& name) const;      // NULL reads as 1899-12-30

    // Rows inserted, updated and deleted by the statement just executed, from
    // the engine's records count; -1 for a query or when it cannot be told.
    // Asked right after execSql, before the text changes.
    std::int64_t rowsAffected();

    // The text with its named parameters written as SQL literals, as the
    // trace hook shows it.
    std::string tracedText() const;

    // Prepares the text without running it (checks names against the
    // schema); execSql and open prepare on their own.
    void prepare();

    // Releases the server-side statement so that no reference to the
    // transaction or attachment remains (on disconnect).
    void unprepare() noexcept;

    struct Impl;

private:
    // Prepares if needed, binds the parameters and executes.
    // false when the execution listener kept the statement from being sent.
    bool execute(TraceKind kind);
    void executeNow(TraceKind kind);
    void prepareText();
    void bindParams();
    bool fetchOne();
    std::size_t fieldIndex(const std::string& name) const;
    void requireRow(const std::string& name) const;

    Database& db_;
    Transaction& tr_;
    std::string text_;
    std::vector<std::string> paramNames_;
    std::unique_ptr<Impl> impl_;
    bool open_ = false;
    bool exhausted_ = false;
    bool unrecorded_ = false;
    std::size_t cursor_ = 0;

    struct Value {
        bool null = true;
        std::int64_t integer = 0;
        std::string text;
        DateTime dateTime;
        bool isDateTime = false;
        bool isText = false;  // CHAR/VARCHAR: read as a number only when it holds one
        std::string unreadableType;  // the type's name when this layer cannot read it
    };
    const Value& readableValue(const std::string& name) const;
    template <typename T>
    static void readScaled(const char* data, short scale, Value& out);

    std::vector<std::vector<Value>> rows_;
    std::vector<std::string> columnNames_;
};

// Rewrites ":NAME" parameters outside quotes into "?" and returns the names in
// order. Exposed for the tests.
std::string rewriteNamedParams(const std::string& text, std::vector<std::string>& names);

// SQL string literal: single quotes around, inner quotes doubled.
std::string quotedStr(const std::string& text);

// A name read from the database's catalog, written so that it names exactly
// that object: as it is when it is a regular upper-case identifier, else in
// double quotes with inner double quotes doubled.
std::string sqlIdentifier(const std::string& name);

}  // namespace quelvora::db
