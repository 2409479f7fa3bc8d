#include "platform/PrivateFiles.h"

#include <chrono>
#include <filesystem>

#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quelvora::platform {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
}  // namespace

AppendFile::AppendFile(const std::string& path) : handle_(INVALID_HANDLE_VALUE) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end
    // of the file, as O_APPEND does. FILE_FLAG_OPEN_REPARSE_POINT opens a
    // link itself instead of its target, and is refused below.
    const std::wstring name = pathFromUtf8(path).wstring();
    HANDLE handle =
        CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = lastError();
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        error_ = lastError();
        CloseHandle(handle);
        return;
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        error_ = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        CloseHandle(handle);
        return;
    }
    handle_ = handle;
}

AppendFile::~AppendFile() {
    stopSyncing();
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool AppendFile::isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

bool AppendFile::endsWithLineEnd() {
    LARGE_INTEGER size{};
    if (!isOpen() || GetFileType(handle_) != FILE_TYPE_DISK || !GetFileSizeEx(handle_, &size) ||
        size.QuadPart == 0)
        return true;
    OVERLAPPED at{};
    const auto last = static_cast<unsigned long long>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(last & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char c = 0;
    DWORD read = 0;
    if (!ReadFile(handle_, &c, 1, &read, &at) || read != 1) return true;
    return c == '\n';
}

bool AppendFile::append(std::string_view text) {
    if (!isOpen()) return false;
    while (!text.empty()) {
        const DWORD chunk = text.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(handle_, text.data(), chunk, &written, nullptr)) {
            error_ = lastError();
            return false;
        }
        if (written == 0) {
            error_ = std::make_error_code(std::errc::io_error);
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

bool AppendFile::syncFile(std::error_code& error) const {
    if (GetFileType(handle_) != FILE_TYPE_DISK || FlushFileBuffers(handle_)) return true;
    error = lastError();
    return false;
}

bool canAppendTo(const std::string& path, std::error_code& error) {
    const fs::path name = pathFromUtf8(path);
    const fs::file_status status = fs::symlink_status(name, error);
    if (status.type() == fs::file_type::not_found) {
        error.clear();
        const fs::path parent = name.has_parent_path() ? name.parent_path() : fs::path(L".");
        if (fs::is_directory(parent, error)) return true;
        if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    if (error) return false;
    if (fs::is_symlink(status) || fs::is_directory(status)) {
        error = std::make_error_code(fs::is_symlink(status) ? std::errc::too_many_symbolic_link_levels
                                                            : std::errc::is_a_directory);
        return false;
    }
    HANDLE handle =
        CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    CloseHandle(handle);
    return true;
}

bool writableByOthers(const std::string&) { return false; }

#else

namespace {
std::error_code lastError() { return {errno, std::generic_category()}; }
}  // namespace

AppendFile::AppendFile(const std::string& path) {
    // O_NOFOLLOW: a symbolic link planted at the name makes the open fail
    // rather than append to (or create) whatever it points at. Read access
    // only serves to look at the last character; a file the owner may only
    // write is appended to all the same.
    constexpr int kFlags = O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    do fd_ = ::open(path.c_str(), O_RDWR | kFlags, 0600);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 && errno == EACCES) {
        do fd_ = ::open(path.c_str(), O_WRONLY | kFlags, 0600);
        while (fd_ < 0 && errno == EINTR);
    }
    if (fd_ < 0) error_ = lastError();
}

AppendFile::~AppendFile() {
    stopSyncing();
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::isOpen() const { return fd_ >= 0; }

bool AppendFile::endsWithLineEnd() {
    struct stat info {};
    if (!isOpen() || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return true;
    char c = 0;
    if (::pread(fd_, &c, 1, info.st_size - 1) != 1) return true;
    return c == '\n';
}

bool AppendFile::append(std::string_view text) {
    if (!isOpen()) return false;
    // One call for the whole text: with O_APPEND the kernel puts it at the
    // end of the file in one piece, whatever other processes append. A short
    // write only happens when the disk fills; the rest is tried, and fails.
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error_ = written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AppendFile::syncFile(std::error_code& error) const {
#ifdef __linux__
    // The data and the file's new size; not the times, which are not needed
    // to read the lines back.
    const int result = ::fdatasync(fd_);
#else
    const int result = ::fsync(fd_);
#endif
    if (result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return true;
    error = lastError();
    return false;
}

bool canAppendTo(const std::string& path, std::error_code& error) {
    error.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)) {
            error = std::make_error_code(S_ISLNK(info.st_mode) ? std::errc::too_many_symbolic_link_levels
                                                               : std::errc::is_a_directory);
            return false;
        }
        if (::access(path.c_str(), W_OK) == 0) return true;
        error = lastError();
        return false;
    }
    if (errno != ENOENT) {
        error = lastError();
        return false;
    }
    const fs::path parent = fs::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (::stat(folder.c_str(), &info) != 0) {
        error = lastError();
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
    error = lastError();
    return false;
}

bool writableByOthers(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    return info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

#endif

bool AppendFile::syncSoon() {
    if (!isOpen()) return false;
    std::unique_lock lock(mutex_);
    if (syncError_) {
        error_ = syncError_;
        return false;
    }
    requested_ = true;
    if (syncer_.joinable()) {
        changed_.notify_one();
        return true;
    }
    try {
        syncer_ = std::thread(&AppendFile::syncWhenAsked, this);
        return true;
    } catch (const std::system_error&) {
        // No thread to be had: the sync is made here instead.
        requested_ = false;
        lock.unlock();
        return sync();
    }
}

void AppendFile::syncWhenAsked() {
    std::unique_lock lock(mutex_);
    auto lastSync = std::chrono::steady_clock::now() - kSyncInterval;
    for (;;) {
        changed_.wait(lock, [this] { return requested_ || stopping_; });
        // Requests close together share one sync: the next waits until the
        // interval since the last one started is over, or until sync()
        // takes the request over.
        changed_.wait_until(lock, lastSync + kSyncInterval, [this] { return !requested_ || stopping_; });
        if (stopping_) return;
        if (!requested_) continue;
        // Every request up to here is served by this one sync: each was
        // made after its lines were written.
        requested_ = false;
        syncing_ = true;
        lock.unlock();
        lastSync = std::chrono::steady_clock::now();
        std::error_code error;
        const bool synced = syncFile(error);
        lock.lock();
        syncing_ = false;
        if (!synced && !syncError_) syncError_ = error;
        changed_.notify_all();
    }
}

bool AppendFile::sync() {
    if (!isOpen()) return false;
    {
        // The sync under way may have begun before the last lines were
        // written: it is waited for (its failure is this one's), and the
        // sync below covers everything. A request not yet taken up is
        // covered by it too.
        std::unique_lock lock(mutex_);
        requested_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !syncing_; });
        if (syncError_) {
            error_ = syncError_;
            return false;
        }
    }
    std::error_code error;
    if (syncFile(error)) return true;
    error_ = error;
    return false;
}

void AppendFile::stopSyncing() {
    if (!syncer_.joinable()) return;
    {
        // A request not yet taken up is dropped: a file closed without
        // sync() is one whose record was given up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    syncer_.join();
}

}  // namespace quelvora::platform
