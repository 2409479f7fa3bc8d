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

// Where the dialog that asks for a backup of the database starts: the
// newest backup made before a run beside it (<name>-<yyyymmdd-hhmmss>.fbk,
// whose names sort by time), its name proposed; without one the database's
// folder, ended by a separator so that no name is proposed (its last part
// would be taken for one where the folder does not exist). Empty for a path
// without a folder.
std::string backupToOpen(const std::string& database);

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

// The first free name among besideWithStamp's and the same with "-2",
// "-3", ... before its extension: two runs in one second never meet.
std::string freeNameWithStamp(const std::string& database, const std::string& what, std::time_t when);

// Local files (and folders, with what they hold) removed when the object goes, however the work ended (an
// error, an interruption), unless kept by release(). Only names this
// program made up go on it, never one the person gave.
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

// The name of a new database beside `database`, inside a new folder
// <database>.<what>-<process id>-<n> that only its owner may enter (the
// engine makes every database it creates readable by its group): the folder
// goes on `temporaries`, and the database leaves it only once it has its
// owner's mode.
std::string newDatabaseInPrivateFolder(const std::string& database, const std::string& what,
                                       TemporaryFiles& temporaries);

// Puts `replacement` (a temporary file of `temporaries`) in the place of
// `database`, the old file then named `kept`, all in one folder. Both are
// synced first. Where the system can, the two names are exchanged in one
// step, so the database's name never names nothing; elsewhere the original
// is renamed aside and the replacement takes its name, and when that fails
// the original gets its name back. The replacement leaves `temporaries` as
// soon as it holds the database's name. Throws OperationError with what
// failed and where each file is.
void replaceKeepingOriginal(const std::string& database, const std::string& replacement,
                            const std::string& kept, TemporaryFiles& temporaries);

// Removes a file and syncs its folder; throws OperationError when it cannot.
void removeDurably(const std::string& path);

// Gives the file the owner, group and permission bits of another (a new
// database those of the one it replaces); throws OperationError when it
// cannot.
void copyOwnership(const std::string& file, const std::string& model);

// Owner-only permission bits for a file (a restore's new database).
void makeOwnerOnly(const std::string& file);

// The temporary files beside `file` that a care run of a process no longer
// running left: <file>.compactacao-<process id>-<n>.fbk, and the folders
// (or, from earlier versions, .fdb files) <file>.<compactado|restaurando|conferencia>-<process id>-<n>.
std::vector<std::string> leftoversBeside(const std::string& file);

}  // namespace quelvora::care
