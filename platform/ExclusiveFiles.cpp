#include "platform/ExclusiveFiles.h"

#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace quelvora::platform {

namespace {

std::error_code taken() { return std::make_error_code(std::errc::file_exists); }

#ifdef _WIN32
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
bool isTaken(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }
#else
std::error_code lastError() { return {errno, std::generic_category()}; }
#endif

}  // namespace

#ifdef _WIN32

bool createOwnerOnlyFile(const std::string& utf8Path, std::error_code& error) {
    const HANDLE file = CreateFileW(pathFromUtf8(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = isTaken(GetLastError()) ? taken() : lastError();
        return false;
    }
    CloseHandle(file);
    error.clear();
    return true;
}

bool renameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8, std::error_code& error) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name; with
    // MOVEFILE_WRITE_THROUGH it returns once the new name is on the disk.
    if (!MoveFileExW(pathFromUtf8(fromUtf8).c_str(), pathFromUtf8(toUtf8).c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = isTaken(GetLastError()) ? taken() : lastError();
        return false;
    }
    error.clear();
    return true;
}

bool syncFile(const std::string& utf8Path, std::error_code& error) {
    // FlushFileBuffers needs a handle that may write.
    const HANDLE file = CreateFileW(pathFromUtf8(utf8Path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    const bool ok = FlushFileBuffers(file) != 0;
    error = ok ? std::error_code() : lastError();
    CloseHandle(file);
    return ok;
}

bool syncFolderOf(const std::string&, std::error_code& error) {
    error.clear();
    return true;
}

#else

bool createOwnerOnlyFile(const std::string& utf8Path, std::error_code& error) {
    const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST ? taken() : lastError();
        return false;
    }
    // open() applies the umask: a umask of 0200 would leave a file its owner
    // cannot write. The mode is set again, past the umask.
    const bool ok = ::fchmod(fd, 0600) == 0;
    error = ok ? std::error_code() : lastError();
    ::close(fd);
    if (!ok) ::unlink(utf8Path.c_str());
    return ok;
}

bool renameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8, std::error_code& error) {
    error.clear();
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, fromUtf8.c_str(), AT_FDCWD, toUtf8.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        error = taken();
        return false;
    }
    // Only a file system (or kernel) without the flag falls through.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = lastError();
        return false;
    }
#endif
    // A second link fails on a taken name; the first one then goes.
    if (::link(fromUtf8.c_str(), toUtf8.c_str()) == 0) {
        ::unlink(fromUtf8.c_str());
        return true;
    }
    if (errno == EEXIST) {
        error = taken();
        return false;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) {
        error = lastError();
        return false;
    }
    // No hard links either (FAT, some network shares): the name is claimed
    // by creating it, and the file then replaces the empty one it claimed.
    if (!createOwnerOnlyFile(toUtf8, error)) return false;
    if (std::rename(fromUtf8.c_str(), toUtf8.c_str()) != 0) {
        error = lastError();
        ::unlink(toUtf8.c_str());
        return false;
    }
    return true;
}

namespace {
bool syncOpened(const std::string& path, int flags, std::error_code& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    error = ok ? std::error_code() : lastError();
    ::close(fd);
    return ok;
}
}  // namespace

bool syncFile(const std::string& utf8Path, std::error_code& error) { return syncOpened(utf8Path, O_RDONLY, error); }

bool syncFolderOf(const std::string& utf8Path, std::error_code& error) {
    const std::size_t slash = utf8Path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : utf8Path.substr(0, slash);
    return syncOpened(folder, O_RDONLY | O_DIRECTORY, error);
}

#endif

}  // namespace quelvora::platform
