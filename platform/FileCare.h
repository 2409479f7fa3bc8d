#pragma once

#include <string>
#include <system_error>

// What a database's files need while a copy takes their place: the real file
// behind a link, a replace in one step, the owner and mode carried over,
// folders only their owner may enter, and the engine's console kept off the
// program's own.
namespace quelvora::platform {

// The file a path names, every symbolic link on the way followed; the path
// as it is when it names nothing (yet).
std::string realFilePath(const std::string& utf8Path);

// True when the path names something, a dangling link included.
bool pathTaken(const std::string& utf8Path);

// Puts `replacement` in the place of `target`, the old file then named
// `oldName` (free, same folder), so that `target` never names nothing:
// - POSIX: `oldName` is made a second name of the old file (a hard link),
//   then the replacement is renamed over `target` in one step;
// - where the file system has no hard links (Linux): the two names are
//   exchanged in one step (renameat2 RENAME_EXCHANGE), then the old file,
//   under the replacement's name, is renamed to `oldName`;
// - Windows: ReplaceFileW, `oldName` its backup file.
enum class Replaced {
    Done,
    NothingChanged,           // error tells why
    OldUnderReplacementName,  // exchanged; the old file's last rename failed
    NotSupported,             // none of these on this file system: nothing changed
};
Replaced replaceKeepingOld(const std::string& target, const std::string& replacement,
                           const std::string& oldName, std::error_code& error);

// Gives `file` the owner, group and permission bits of `model`. False with
// the system's reason when the owner cannot be given (another user's file,
// without the right to give files away). Windows: the folder's permissions
// are inherited; always true.
bool copyOwnerAndMode(const std::string& file, const std::string& model, std::error_code& error);

// Whether this process may give a file the owner and group of `model`: its
// own files, or any as the administrator (root).
bool canTakeOwnerOf(const std::string& model);

// Creates a new folder that only its owner may enter (0700 on POSIX; on
// Windows the parent's permissions are inherited). False, with
// std::errc::file_exists, when the name is taken.
bool createPrivateFolder(const std::string& utf8Path, std::error_code& error);

// While it lives, the process's standard input reads the null device and
// its standard output writes to it: the embedded engine's restore asks for a
// backup's next volume on them and would wait for a line the person never
// types. Standard output is flushed first; what the program writes there
// meanwhile is lost, so it writes only to standard error.
class EngineConsoleAside {
public:
    EngineConsoleAside();
    ~EngineConsoleAside();
    EngineConsoleAside(const EngineConsoleAside&) = delete;
    EngineConsoleAside& operator=(const EngineConsoleAside&) = delete;

private:
    int savedInput_ = -1;
    int savedOutput_ = -1;
};

// Whether a process with the id runs on this machine.
bool processRunning(long processId);

}  // namespace quelvora::platform
