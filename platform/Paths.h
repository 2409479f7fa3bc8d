#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quelvora::platform {

// Every file name in the program is a UTF-8 string. A std::filesystem::path
// (and a stream opened by name) built from a narrow string reads it in the
// ANSI code page on Windows, so names cross into the file system through
// these two only.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

// An environment variable as UTF-8 (on Windows read as the system keeps it,
// in UTF-16, not through the ANSI code page); empty when unset.
std::string environmentValue(const char* name);

// The system's text for an error code, as UTF-8 (Windows gives its messages
// in the ANSI code page).
std::string errorText(const std::error_code& error);

// The program's own per-user folders, never the current folder:
//   settings     %APPDATA%\Quelvora       $XDG_CONFIG_HOME/quelvora (~/.config/quelvora)
//   run records  %LOCALAPPDATA%\Quelvora  $XDG_STATE_HOME/quelvora  (~/.local/state/quelvora)
//   user files   %APPDATA%\Quelvora       $XDG_DATA_HOME/quelvora   (~/.local/share/quelvora)
// A variable that is unset, empty or not an absolute path is ignored; HOME
// unset falls back to the account's home folder. Empty when the system names
// no such folder at all. The folders are not created here.
std::filesystem::path userConfigFolder();
std::filesystem::path userStateFolder();
std::filesystem::path userDataFolder();

// Whether file names on this system start with a drive letter ("C:\...").
bool hasDriveLetters();

// "C:\...", "C:/...", "C:file": a name that starts with a drive letter.
bool isWindowsDrivePath(std::string_view path);

// A path from a root: "C:\..." or "C:/...", a share ("\\server\share\..."),
// or "/..." where there are no drive letters. Not "C:file" nor "\file", which
// depend on the current drive and its current folder.
bool isFullPath(std::string_view path);

// A per-user file path as this system can use it. A drive path (the
// defaults name C:\VEXA\...) means a file of the same name in the per-user
// data folder where there are no drive letters, and on Windows when its
// folder does not exist; any other path is used as it is. Empty when the
// drive path must be mapped and there is no data folder.
std::string localUserFile(const std::string& configured);

}  // namespace quelvora::platform
