/*
 * Saves and restores one environment variable around a scope. read and write use getenv, setenv
 * and unsetenv, or on Windows the wide-character calls with UTF-8 conversion. The constructor
 * saves the previous value before writing the new one, and the destructor writes it back, removing
 * the variable when there was none.
 */
#include "support/Environment.h"

#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvora::test {

namespace {

#ifdef _WIN32
// The first call measures the output and the second fills it; the explicit input length means no
// terminator is copied, and empty input gives an empty string.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t* text) {
    // A length of -1 counts the terminator, hence n - 1 characters; a failed call, with n at 0,
    // gives an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}
#endif

std::optional<std::string> read(const std::string& name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return narrow(value);
#else
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

void write(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(read(name_)) {
    write(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { write(name_, previous_); }

}  // namespace quelvora::test
