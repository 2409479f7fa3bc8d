#pragma once

#include <ctime>
#include <string>
#include <vector>

// The files of a compaction or a restore: temporary ones beside the
// database, and the replace that puts a new database in an old one's place.
namespace quelvora::care {

// <folder>/<name>-<what>-<yyyymmdd-hhmmss>.fdb beside the database, the
// local time of `when`: the name the original takes when a new file replaces
// it ("antes-da-compactacao"), or a restore's new file ("restaurado").
std::string besideWithStamp(const std::string& database, const std::string& what, std::time_t when);

// A free name beside the database, <database>.<what>-<process id>-<n><extension>,
// for a file the engine or the service creates (a restored database). On a
// server the name is not looked at: the process id and this process's count
// make it one nobody else takes.
std::string freeNameBeside(const std::string& database, const std::string& what, const std::string& extension,
                           bool remote);

// A new, empty owner-only file beside the database (a backup the service
// writes into): readable by nobody else even while it is written.
std::string createOwnerOnlyBeside(const std::string& database, const std::string& what,
                                  const std::string& extension);

// Local files removed when the object goes, however the work ended (an
// error, an interruption), unless kept by release().
class TemporaryFiles {
public:
    TemporaryFiles() = default;
    ~TemporaryFiles();
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;
    void add(const std::string& path) { paths_.push_back(path); }
    void release(const std::string& path);

private:
    std::vector<std::string> paths_;
};

// Puts `replacement` in the place of `database`, the old file renamed to
// `kept`, all in one folder: the replacement is synced first, the original
// keeps its name until then; the original is renamed aside, the replacement
// takes its name, and the folder is synced. When the second rename fails the
// original gets its name back. Throws OperationError with what failed.
void replaceKeepingOriginal(const std::string& database, const std::string& replacement, const std::string& kept);

// Removes a file and syncs its folder; throws OperationError when it cannot.
void removeDurably(const std::string& path);

// Gives the file the permission bits of another (a new database those of
// the one it replaces), or owner-only ones when `model` is empty.
void copyPermissions(const std::string& file, const std::string& model);

}  // namespace quelvora::care
