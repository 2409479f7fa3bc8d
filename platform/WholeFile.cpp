/*
 * Reads a whole file into memory up to a byte limit, and reports in Outcome why it could not. The
 * POSIX version stats the name, opens it without blocking, checks the open descriptor's type
 * again, and then reads to the end. The Windows version reads the type and size through
 * std::filesystem and the data through an ifstream. Both drop the data as TooLarge once more than
 * maxBytes have come in.
 */
#include "platform/WholeFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Paths.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelvora::platform {

#ifndef _WIN32

namespace {

// A regular file gives Read, a folder gives Folder, and anything else (a FIFO, a device, a socket)
// gives NotRegular.
WholeFile::Outcome outcomeOfType(mode_t mode) {
    if (S_ISREG(mode)) return WholeFile::Outcome::Read;
    return S_ISDIR(mode) ? WholeFile::Outcome::Folder : WholeFile::Outcome::NotRegular;
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::uintmax_t maxBytes) {
    WholeFile file;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR counts as missing: a path such as a/b, where a is a plain file, names nothing.
        file.outcome = errno == ENOENT || errno == ENOTDIR ? WholeFile::Outcome::NotFound
                                                           : WholeFile::Outcome::OpenFailed;
        file.error = std::strerror(errno);
        return file;
    }
    if ((file.outcome = outcomeOfType(info.st_mode)) != WholeFile::Outcome::Read) return file;
    // Without blocking, and looked at again once open: the name may have been
    // given to a FIFO since the stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.outcome = errno == ENOENT ? WholeFile::Outcome::NotFound : WholeFile::Outcome::OpenFailed;
        file.error = std::strerror(errno);
        return file;
    }
    // When fstat fails, outcome is still Read from the first check and becomes OpenFailed. When
    // the type has changed, that type's outcome stays and error stays empty.
    if (::fstat(fd, &info) != 0 || (file.outcome = outcomeOfType(info.st_mode)) != WholeFile::Outcome::Read) {
        if (file.outcome == WholeFile::Outcome::Read) {
            file.outcome = WholeFile::Outcome::OpenFailed;
            file.error = std::strerror(errno);
        }
        ::close(fd);
        return file;
    }
    // A file already too large when opened is not read at all.
    file.size = static_cast<std::uintmax_t>(info.st_size);
    if (file.size > maxBytes) {
        ::close(fd);
        file.outcome = WholeFile::Outcome::TooLarge;
        return file;
    }
    // Read to the end, not to the size seen: the file may grow meanwhile.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.outcome = WholeFile::Outcome::ReadFailed;
            file.error = std::strerror(errno);
            break;
        }
        if (n == 0) break;
        file.data.append(buffer, static_cast<std::size_t>(n));
        // With maxBytes 100000 and a file that has grown to 140000 bytes, the second read brings
        // the total to 131072 and reading stops, so size holds the bytes read rather than the
        // file's size.
        if (file.data.size() > maxBytes) {
            file.outcome = WholeFile::Outcome::TooLarge;
            file.size = file.data.size();
            file.data.clear();
            break;
        }
    }
    ::close(fd);
    return file;
}

#else

WholeFile readWholeFile(const std::string& path, std::uintmax_t maxBytes) {
    namespace fs = std::filesystem;
    WholeFile file;
    const fs::path name = pathFromUtf8(path);
    std::error_code ec;
    const fs::file_status status = fs::status(name, ec);
    if (status.type() == fs::file_type::not_found) {
        file.outcome = WholeFile::Outcome::NotFound;
        return file;
    }
    if (status.type() == fs::file_type::directory) {
        file.outcome = WholeFile::Outcome::Folder;
        return file;
    }
    // Any other failure to get the status keeps WholeFile's default outcome, with the system's
    // text in error.
    if (ec) {
        file.error = errorText(ec);
        return file;
    }
    if (status.type() != fs::file_type::regular) {
        file.outcome = WholeFile::Outcome::NotRegular;
        return file;
    }
    // When the size cannot be read, ec is set and this check is skipped, so the limit is kept by
    // the read loop alone.
    file.size = fs::file_size(name, ec);
    if (!ec && file.size > maxBytes) {
        file.outcome = WholeFile::Outcome::TooLarge;
        return file;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        file.error = std::strerror(errno);
        return file;
    }
    file.outcome = WholeFile::Outcome::Read;
    char buffer[65536];
    // The last read may come up short and fail while still giving bytes; gcount() keeps those
    // bytes.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        file.data.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (file.data.size() > maxBytes) {
            file.outcome = WholeFile::Outcome::TooLarge;
            file.size = file.data.size();
            file.data.clear();
            return file;
        }
    }
    // End of file sets failbit too, so only badbit marks a read that failed.
    if (in.bad()) {
        file.outcome = WholeFile::Outcome::ReadFailed;
        file.error = std::strerror(errno);
    }
    return file;
}

#endif

}  // namespace quelvora::platform
