#pragma once

#include <string>
#include <system_error>

namespace quelvora::platform {

// Creates a new, empty file that only its owner may read and write: 0600
// whatever the umask on POSIX systems (on Windows the folder's permissions
// are inherited). False, with std::errc::file_exists, when the name is
// taken, by a file or by a link, which is never followed.
bool createOwnerOnlyFile(const std::string& utf8Path, std::error_code& error);

// Gives a file another name in the same folder unless that name is taken:
// false, with std::errc::file_exists and nothing changed, when it is. Of two
// processes that race for one name, exactly one gets it.
bool renameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8, std::error_code& error);

// Hands a file's written bytes to the disk and returns when they are there.
bool syncFile(const std::string& utf8Path, std::error_code& error);
// The same for the names in the folder that holds a file, so that a rename
// survives a crash. On Windows the renames are written through
// (MOVEFILE_WRITE_THROUGH) and a folder cannot be synced: always true.
bool syncFolderOf(const std::string& utf8Path, std::error_code& error);

}  // namespace quelvora::platform
