#pragma once

#include <string>
#include <system_error>

namespace quelvora::platform {

// Windows only: a DLL the program loads itself, kept for the rest of the
// process, since the functions taken from it may be called until the end.

// Loads the DLL at a full path; the DLLs it needs are looked for in its own
// folder first. Null on failure, with the system's error.
void* loadLibraryFile(const std::string& path, std::error_code& error);

// Loads a DLL by its file name from the system's search path (the system
// folders and PATH), never from the current folder.
void* loadLibraryNamed(const std::string& name, std::error_code& error);

// What a load failure means where the system's own text says too little.
enum class LoadProblem {
    Other,
    NotFound,    // the DLL, or one it needs, is not there (ERROR_MOD_NOT_FOUND)
    OtherWidth,  // built for 32-bit Windows in a 64-bit program, or the reverse (ERROR_BAD_EXE_FORMAT)
};
LoadProblem loadProblem(const std::error_code& error);

// Gives up a DLL that turned out not to be the one wanted.
void unloadLibrary(void* library);

// An exported function, to be cast to its own type; null when there is none.
using LibraryFunction = void (*)();
LibraryFunction libraryFunction(void* library, const char* name);

// The file the DLL was loaded from, as UTF-8.
std::string libraryFile(void* library);

// The folder of the running program's file, as UTF-8; empty if unknown.
std::string programFolder();

// A text value (REG_SZ) under HKEY_LOCAL_MACHINE, as UTF-8; empty when absent.
std::string machineRegistryText(const std::string& key, const std::string& value);

}  // namespace quelvora::platform
