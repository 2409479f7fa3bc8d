#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/DbError.h"

namespace quelvora::db {

namespace detail {
struct ServiceHandle;
}

// The service manager that serves a database path, and the path as that
// service sees it. A local file is served by the embedded engine's own
// service manager ("service_mgr", no host); "host:path", "host/port:path" and
// "inet://host[:port]/path" by the server's, which reads and writes files on
// its own machine.
struct ServiceTarget {
    std::string serviceName;
    std::string databasePath;
    bool remote = false;
};
ServiceTarget serviceTargetFor(const std::string& databasePath);

// The service attachment's parameter block: user name, password, the SQL
// role (none when empty) and the mark that every name is UTF-8. A value longer than 255 bytes is an error,
// never cut short.
std::string buildServiceSpb(const std::string& userName, const std::string& password,
                            const std::string& role = {});

// The error of the backup side of ServiceManager::copyThroughMemory.
class BackupSideError : public DbError {
public:
    using DbError::DbError;
    explicit BackupSideError(const DbError& error) : DbError(error) {}
};

// One attachment to a service manager (Firebird's services API), detached on
// destruction. Each task runs to its end; the lines the service writes are
// handed to onLine as they come (verbose output).
class ServiceManager {
public:
    using OutputLine = std::function<void(const std::string& line)>;

    ServiceManager(const std::string& serviceName, const std::string& userName, const std::string& password,
                   const std::string& role = {});
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // A backup in gbak's format, written where the service runs.
    void backup(const std::string& databasePath, const std::string& backupPath,
                const OutputLine& onLine = {});
    // Restores a backup into a new database file (never over an existing one),
    // with the page size the backup names; a backup cut short is an error.
    void restore(const std::string& backupPath, const std::string& databasePath,
                 const OutputLine& onLine = {});

    // Sweeps the database (the repair action with its sweep option): every
    // record version no transaction can see any more goes, and the oldest
    // transaction moves up to the oldest one active when it started. The
    // service writes nothing until it ends and the client's wait for it
    // does not time out, so it runs on a thread of its own while this one
    // calls whileWaiting about once a second until it ends.
    void sweep(const std::string& databasePath, const std::function<void()>& whileWaiting = {});
    // Restores into a new database file with the given page size in bytes
    // (0: the one the backup names); DbError also when the restore stopped
    // before the backup's end without the service saying so (a cut file).
    void restoreWithPageSize(const std::string& backupPath, const std::string& databasePath, int pageSize,
                             const OutputLine& onLine = {});

    // Copies a database into a new file (never over an existing one) with
    // the given page size (0: the original's) through this process's memory:
    // a backup to the standard output of `backupSide`'s service feeds, block
    // by block, a restore from this one's standard input, the backup on a
    // thread of its own. No backup file is written, and the backup's reading
    // and the restore's writing share the time. With onLine the restore
    // writes its verbose lines, handed there (they cost it about a tenth of
    // its time). progress is told the bytes the restore has taken at least
    // ten times a second. Lines and progress come on the calling thread (a
    // window's, say); the services' queries run on threads of their own.
    // backupEnded runs on the backup's thread once the backup has ended whole
    // (its attachment to the database gone), while the restore goes on
    // building its indices. Returns when both have ended. BackupSideError
    // when the backup failed; DbError when the restore failed or did not take
    // every byte of the backup. Either way the restore is stopped and waited
    // for, and no task is left running.
    void copyThroughMemory(ServiceManager& backupSide, const std::string& databasePath,
                           const std::string& newDatabasePath, int pageSize, const OutputLine& onLine,
                           const std::function<void(std::uint64_t taken)>& progress,
                           const std::function<void()>& backupEnded);

    // Closes the database to every new connection but one by the
    // administrator or the owner (the engine's single-user shutdown); fails,
    // changing nothing, while any connection is attached. The mode is written
    // in the database's header: it lasts until bringOnline, also across a
    // crash of this program.
    void shutDownForOneConnection(const std::string& databasePath);
    // Opens a shut-down database to everybody again (the normal online mode).
    void bringOnline(const std::string& databasePath);

private:
    void run(const std::string& request, const OutputLine& onLine);
    void start(const std::string& request);
    // One query for the task's output (and, for a restore from standard
    // input, how many bytes it wants: `wanted`), sending the one-second
    // timeout and `sent`, the bytes it asked for. The output is appended.
    // False once the task has ended.
    bool query(const std::optional<std::string_view>& sent, std::string& output, unsigned* wanted,
               std::size_t bufferSize);

    // A query's buffer for lines (small: a block every few tenths of a
    // second) and for a backup's data.
    static constexpr std::size_t kLineBlock = 4096;
    static constexpr std::size_t kDataBlock = 32768;

    std::unique_ptr<detail::ServiceHandle> handle_;
    // The embedded engine's own service manager: its tasks run in this process.
    bool inProcess_ = false;
};

}  // namespace quelvora::db
