/*
 * Answers three questions about the running system: the local time of a moment, the account the
 * program runs as, and the process id. Each uses the Windows or the POSIX call, picked at compile
 * time.
 */
#include "platform/System.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "platform/Paths.h"

namespace quelvora::platform {

std::tm localTime(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

std::string osUserName() {
#ifdef _WIN32
    wchar_t name[257];
    DWORD size = 257;
    // GetUserNameW counts the terminating null in size, so a size above 1 means a name of at least
    // one character; a failure falls back to USERNAME.
    if (GetUserNameW(name, &size) && size > 1) return utf8FromPath(std::filesystem::path(name));
    if (std::string user = environmentValue("USERNAME"); !user.empty()) return user;
#else
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr && *user) return user;
#endif
    return "?";
}

long processId() {
#ifdef _WIN32
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(getpid());
#endif
}

}  // namespace quelvora::platform
