#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/DateTime.h"
#include "db/DbError.h"

namespace quelvora::db {

class ExecutionListener;
class Statement;
class Transaction;
namespace detail {
struct AttachmentHandle;
}

// What the connection parameter block carries.
struct ConnectionParams {
    std::string userName;
    std::string password;
    std::string lcCtype;  // the connection character set; empty sends none
    bool create = false;  // also the new file's page size, dialect and character set
    int pageSize = 8192;
    std::string role{};  // the SQL role; empty sends none
};

// Builds the connection parameter block. A value longer than the block's
// 255-byte item limit is an error, never cut short.
std::string buildDpb(const ConnectionParams& params);

// Where file names carry no drive letter, "C:\\..." or "C:/..." names no file
// of this system, and the client would read the letter as a host name and
// look it up on the network. Throws DbError naming the path before anything
// reaches the client; does nothing for any other path.
void refuseForeignDrivePath(const std::string& path);

// One attachment to a Firebird database (DB_GERAL). The path is anything the
// client library accepts: a local file, opened by the embedded engine, or
// host:path for a server. Paths are UTF-8; on POSIX systems a process still
// in a non-UTF-8 locale has its LC_CTYPE switched to UTF-8 on the first open,
// because the client converts file names through the locale. There is no
// login prompt: the parameters are sent as they are.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const std::string& path) { path_ = path; }
    const std::string& databaseName() const { return path_; }
    void setUserName(const std::string& v) { userName_ = v; }
    void setPassword(const std::string& v) { password_ = v; }
    void setLcCtype(const std::string& v) { lcCtype_ = v; }
    void setRole(const std::string& v) { role_ = v; }
    const std::string& userName() const { return userName_; }
    // For the service manager's attachment, which asks the same credentials.
    const std::string& password() const { return password_; }
    const std::string& lcCtype() const { return lcCtype_; }
    const std::string& role() const { return role_; }

    // The transaction that statements use by default (TR_GERAL). When the
    // connection is closed with it still active, it is committed first.
    void setDefaultTransaction(Transaction* t) { defaultTransaction_ = t; }
    Transaction* defaultTransaction() const { return defaultTransaction_; }

    // Told of every statement sent on this attachment; none by default.
    void setExecutionListener(ExecutionListener* listener) { listener_ = listener; }
    ExecutionListener* executionListener() const { return listener_; }

    void open();
    void close();
    bool connected() const;
    // Lets go of a connection that the client reported lost: no commit, no
    // error. The client's calls on the dead handles may fail and are
    // ignored; every handle is zeroed, so the next open starts clean.
    void abandon() noexcept;

    // Creates a new database file (page size 8192, dialect 3) and leaves it
    // attached; used by the reference-database builder and the tests.
    void create(int pageSize = 8192);
    // Deletes the attached database (isc_drop_database): its file goes, on
    // the machine that serves it. The connection ends with it.
    void drop();

    // Text conversion between this program (UTF-8) and the connection
    // character set; only WIN1252/ISO8859_1 differ from UTF-8 here. A
    // character the connection cannot carry is an error naming it and the
    // statement it belongs to; it is never replaced.
    std::string toClient(const std::string& utf8, const std::string& statement) const;
    std::string fromClient(const std::string& bytes) const;

    // The client's handle, for the transactions and statements of db/.
    detail::AttachmentHandle& handle() { return *handle_; }

    // Statements bound to this attachment; their server-side statements are
    // released before it is detached.
    void attach(Statement* s);
    void detach(Statement* s);

private:
    void detachHandle() noexcept;

    std::string buildDpb(bool forCreate, int pageSize) const;

    std::string path_;
    std::string userName_ = "SYSDBA";
    std::string password_;
    std::string lcCtype_ = "WIN1252";
    std::string role_;
    Transaction* defaultTransaction_ = nullptr;
    ExecutionListener* listener_ = nullptr;
    std::unique_ptr<detail::AttachmentHandle> handle_;
    std::vector<Statement*> statements_;
};

}  // namespace quelvora::db
