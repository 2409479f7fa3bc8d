#include "platform/Paths.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace quelvora::platform {

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string environmentValue(const char* name) {
#ifdef _WIN32
    const std::wstring wideName = pathFromUtf8(name).wstring();
    const wchar_t* value = _wgetenv(wideName.c_str());
    return value == nullptr ? std::string() : utf8FromPath(fs::path(value));
#else
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
#endif
}

std::string errorText(const std::error_code& error) {
#ifdef _WIN32
    const std::string text = error.message();
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return utf8FromPath(fs::path(wide));
#else
    return error.message();
#endif
}

namespace {

#ifdef _WIN32
constexpr const char* kFolderName = "Quelvora";

// The variable when it names an absolute folder, else the shell's own answer.
fs::path knownFolder(const wchar_t* variable, REFKNOWNFOLDERID id) {
    if (const wchar_t* value = _wgetenv(variable); value != nullptr && *value != L'\0') {
        fs::path folder(value);
        if (folder.is_absolute()) return folder;
    }
    PWSTR found = nullptr;
    fs::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found))) folder = fs::path(found);
    CoTaskMemFree(found);
    return folder;
}

fs::path configBase() { return knownFolder(L"APPDATA", FOLDERID_RoamingAppData); }
fs::path stateBase() { return knownFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData); }
fs::path dataBase() { return configBase(); }
#else
constexpr const char* kFolderName = "quelvora";

// A relative value is ignored, as the XDG base directory rules say: it would
// put the files under whatever folder the program was started from.
fs::path absoluteFromEnvironment(const char* variable) {
    fs::path folder(environmentValue(variable));
    return folder.is_absolute() ? folder : fs::path();
}

fs::path homeFolder() {
    if (fs::path home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
    // HOME unset (a service, a cron job, env -i): the account's own entry.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        fs::path home(found->pw_dir);
        if (home.is_absolute()) return home;
    }
    return {};
}

fs::path xdgFolder(const char* variable, const char* underHome) {
    if (fs::path folder = absoluteFromEnvironment(variable); !folder.empty()) return folder;
    const fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / underHome;
}

fs::path configBase() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
fs::path stateBase() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }
fs::path dataBase() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
#endif

fs::path programFolder(const fs::path& base) { return base.empty() ? base : base / kFolderName; }

}  // namespace

fs::path userConfigFolder() { return programFolder(configBase()); }
fs::path userStateFolder() { return programFolder(stateBase()); }
fs::path userDataFolder() { return programFolder(dataBase()); }

bool hasDriveLetters() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

bool isWindowsDrivePath(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return false;
    const char letter = path[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

bool isFullPath(std::string_view path) {
    auto separator = [&](std::size_t at) {
        return path.size() > at && (path[at] == '\\' || path[at] == '/');
    };
    if (isWindowsDrivePath(path)) return separator(2);
    if (separator(0) && separator(1)) return true;
    return !hasDriveLetters() && path.starts_with('/');
}

std::string localUserFile(const std::string& configured) {
    if (!isWindowsDrivePath(configured)) return configured;
    if (hasDriveLetters()) {
        // A drive path is used where its folder is there. The drive's root
        // keeps its separator ("C:" alone is the drive's current folder);
        // no other folder gets one, which the C library's stat refuses.
        const std::size_t cut = configured.find_last_of("\\/");
        std::error_code ec;
        if (cut != std::string::npos &&
            fs::is_directory(pathFromUtf8(configured.substr(0, cut == 2 ? cut + 1 : cut)), ec))
            return configured;
    }
    const fs::path folder = userDataFolder();
    if (folder.empty()) return {};
    // The per-user folder is the program's own: made on first use. Should that
    // fail, saving reports the missing folder.
    std::error_code ignore;
    fs::create_directories(folder, ignore);
    const std::string name = configured.substr(configured.find_last_of("\\/:") + 1);
    return utf8FromPath(folder / pathFromUtf8(name));
}

}  // namespace quelvora::platform
