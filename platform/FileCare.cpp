/*
 * Lets a copy of a database file take the original's place. Most functions have a Windows and a
 * POSIX form, picked at compile time, and report failure through a std::error_code built from the
 * system's last error. replaceKeepingOld tries a hard link plus a rename first, then an exchange
 * of names, and reports the state it left the files in. copyOwnerAndMode and canTakeOwnerOf both
 * work from a model file's stat. EngineConsoleAside saves descriptors 0 and 1 when built and puts
 * them back when destroyed, so its lifetime brackets the engine call.
 */
#include "platform/FileCare.h"

#include <cstdio>
#include <filesystem>

#include "platform/Paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quelvora::platform {

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
#else
std::error_code lastError() { return {errno, std::generic_category()}; }
#endif
}  // namespace

std::string realFilePath(const std::string& utf8Path) {
    std::error_code ec;
    const fs::path real = fs::canonical(pathFromUtf8(utf8Path), ec);
    // When canonical fails (the file or a folder on the way is missing), the path comes back
    // unchanged rather than empty.
    return ec ? utf8Path : utf8FromPath(real);
}

bool pathTaken(const std::string& utf8Path) {
    std::error_code ec;
    // symlink_status does not follow a final link, so a dangling link still counts; a status that
    // cannot be read counts as not taken.
    return fs::exists(fs::symlink_status(pathFromUtf8(utf8Path), ec));
}

#ifdef _WIN32

Replaced replaceKeepingOld(const std::string& target, const std::string& replacement,
                           const std::string& oldName, std::error_code& error) {
    if (ReplaceFileW(pathFromUtf8(target).c_str(), pathFromUtf8(replacement).c_str(),
                     pathFromUtf8(oldName).c_str(),
                     REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        error.clear();
        return Replaced::Done;
    }
    error = lastError();
    return Replaced::NothingChanged;
}

bool copyOwnerAndMode(const std::string&, const std::string&, std::error_code& error) {
    error.clear();
    return true;
}

bool createPrivateFolder(const std::string& utf8Path, std::error_code& error) {
    if (CreateDirectoryW(pathFromUtf8(utf8Path).c_str(), nullptr)) {
        error.clear();
        return true;
    }
    const DWORD code = GetLastError();
    error = code == ERROR_ALREADY_EXISTS ? std::make_error_code(std::errc::file_exists) : lastError();
    return false;
}

bool canTakeOwnerOf(const std::string&) { return true; }

EngineConsoleAside::EngineConsoleAside() {
    std::fflush(stdout);
    // The saved copies stay -1 when _dup fails, and the destructor then leaves that descriptor
    // alone.
    savedInput_ = _dup(0);
    savedOutput_ = _dup(1);
    const int null = _open("NUL", _O_RDWR);
    if (null < 0) return;
    _dup2(null, 0);
    _dup2(null, 1);
    _close(null);
}

EngineConsoleAside::~EngineConsoleAside() {
    if (savedInput_ >= 0) {
        _dup2(savedInput_, 0);
        _close(savedInput_);
    }
    if (savedOutput_ >= 0) {
        _dup2(savedOutput_, 1);
        _close(savedOutput_);
    }
}

bool processRunning(long processId) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    // Access denied means a process with that id exists but may not be opened by this one, so it
    // counts as running.
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

#else

Replaced replaceKeepingOld(const std::string& target, const std::string& replacement,
                           const std::string& oldName, std::error_code& error) {
    error.clear();
    // The old file gets its second name before the rename, so target names a file at every moment;
    // if the rename fails, that extra name is removed and nothing has changed.
    if (::link(target.c_str(), oldName.c_str()) == 0) {
        if (::rename(replacement.c_str(), target.c_str()) == 0) return Replaced::Done;
        error = lastError();
        ::unlink(oldName.c_str());
        return Replaced::NothingChanged;
    }
    // Only a file system without hard links goes on; any other link failure, such as EEXIST when
    // oldName is taken, ends with nothing changed.
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EOPNOTSUPP) {
        error = lastError();
        return Replaced::NothingChanged;
    }
#ifdef RENAME_EXCHANGE
    // After the exchange, target holds the replacement and the replacement's name holds the old
    // file; RENAME_NOREPLACE then moves it to oldName without overwriting anything there.
    if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, oldName.c_str(), RENAME_NOREPLACE) == 0)
            return Replaced::Done;
        error = lastError();
        return Replaced::OldUnderReplacementName;
    }
    // Only a missing RENAME_EXCHANGE falls through to NotSupported.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = lastError();
        return Replaced::NothingChanged;
    }
#endif
    error = std::make_error_code(std::errc::operation_not_supported);
    return Replaced::NotSupported;
}

bool copyOwnerAndMode(const std::string& file, const std::string& model, std::error_code& error) {
    struct stat from {};
    if (::stat(model.c_str(), &from) != 0) {
        error = lastError();
        return false;
    }
    struct stat now {};
    if (::stat(file.c_str(), &now) != 0) {
        error = lastError();
        return false;
    }
    // Owner first: a change of owner clears the set-id bits the mode brings.
    if ((now.st_uid != from.st_uid || now.st_gid != from.st_gid) &&
        ::chown(file.c_str(), from.st_uid, from.st_gid) != 0) {
        error = lastError();
        return false;
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file-type bits of
    // st_mode.
    if (::chmod(file.c_str(), from.st_mode & 07777) != 0) {
        error = lastError();
        return false;
    }
    error.clear();
    return true;
}

bool createPrivateFolder(const std::string& utf8Path, std::error_code& error) {
    // A taken name fails with EEXIST, which compares equal to std::errc::file_exists.
    if (::mkdir(utf8Path.c_str(), 0700) != 0) {
        error = lastError();
        return false;
    }
    // Past the umask.
    if (::chmod(utf8Path.c_str(), 0700) != 0) {
        error = lastError();
        ::rmdir(utf8Path.c_str());
        return false;
    }
    error.clear();
    return true;
}

bool canTakeOwnerOf(const std::string& model) {
    struct stat from {};
    if (::stat(model.c_str(), &from) != 0) return true;  // the caller meets the error itself
    // Root may give a file any owner and group.
    if (::geteuid() == 0) return true;
    if (from.st_uid != ::geteuid()) return false;
    // A group of the owner's own: chown to it is allowed when this process is in it.
    if (from.st_gid == ::getegid()) return true;
    // getgroups returns -1 for more than 256 groups, so the loop then runs no times and the answer
    // is false.
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] == from.st_gid) return true;
    return false;
}

EngineConsoleAside::EngineConsoleAside() {
    std::fflush(stdout);
    // Copies at descriptor 3 or above stay clear of 0 to 2 and are closed in any program this
    // process starts.
    savedInput_ = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    savedOutput_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    // If the null device cannot be opened, the standard descriptors stay as they were.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(null);
}

EngineConsoleAside::~EngineConsoleAside() {
    // What was buffered while aside is flushed to the null device, not to the restored output.
    std::fflush(stdout);
    if (savedInput_ >= 0) {
        ::dup2(savedInput_, 0);
        ::close(savedInput_);
    }
    if (savedOutput_ >= 0) {
        ::dup2(savedOutput_, 1);
        ::close(savedOutput_);
    }
}

bool processRunning(long processId) {
    // kill with zero or a negative id signals a process group, so such ids answer false.
    if (processId <= 0) return false;
    // Signal 0 only checks; EPERM means the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

#endif

}  // namespace quelvora::platform
