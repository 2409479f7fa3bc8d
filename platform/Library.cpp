#include "platform/Library.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>

#include "platform/Paths.h"

namespace quelvora::platform {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

std::string moduleFile(HMODULE module) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return utf8FromPath(fs::path(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void* loadLibraryFile(const std::string& path, std::error_code& error) {
    // LOAD_WITH_ALTERED_SEARCH_PATH: the DLLs it needs (the C++ runtime the
    // Firebird kit puts beside fbclient.dll) come from its folder first.
    HMODULE library =
        LoadLibraryExW(pathFromUtf8(path).wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) error = lastError();
    return reinterpret_cast<void*>(library);
}

void* loadLibraryNamed(const std::string& name, std::error_code& error) {
    // The current folder out of the search: a DLL of that name in the folder
    // the program was started from (or a file was opened from) is not loaded.
    SetDllDirectoryW(L"");
    HMODULE library = LoadLibraryW(pathFromUtf8(name).wstring().c_str());
    if (library == nullptr) error = lastError();
    return reinterpret_cast<void*>(library);
}

LoadProblem loadProblem(const std::error_code& error) {
    if (error.category() != std::system_category()) return LoadProblem::Other;
    if (error.value() == ERROR_MOD_NOT_FOUND) return LoadProblem::NotFound;
    if (error.value() == ERROR_BAD_EXE_FORMAT) return LoadProblem::OtherWidth;
    return LoadProblem::Other;
}

void unloadLibrary(void* library) { FreeLibrary(reinterpret_cast<HMODULE>(library)); }

LibraryFunction libraryFunction(void* library, const char* name) {
    // Through void (*)(), the one function pointer type GCC casts to any
    // other without a warning.
    return reinterpret_cast<LibraryFunction>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

std::string libraryFile(void* library) { return moduleFile(reinterpret_cast<HMODULE>(library)); }

std::string programFolder() {
    const std::string file = moduleFile(nullptr);
    return file.empty() ? file : utf8FromPath(pathFromUtf8(file).parent_path());
}

std::string machineRegistryText(const std::string& key, const std::string& value) {
    const std::wstring wideKey = pathFromUtf8(key).wstring();
    const std::wstring wideValue = pathFromUtf8(value).wstring();
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, wideKey.c_str(), wideValue.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS)
        return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, wideKey.c_str(), wideValue.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS)
        return {};
    text.resize(std::wcslen(text.c_str()));
    return utf8FromPath(fs::path(text));
}

}  // namespace quelvora::platform
