/*
 * Finds the Firebird client library once per process and hands out its table of functions together
 * with where it came from. On Windows, findClient tries the program folder, the client_library
 * setting, the installation named in the registry and the system search path in that order,
 * recording one attempt for each place that fails. The first library that loads and exports every
 * listed function is used; if none does, the attempts become the ClientMissing message. Elsewhere
 * the table holds the addresses of the linked functions. loadOnce publishes the result with
 * double-checked locking, so loadClient and client() share one instance, and only the setting
 * passed on the loading call counts.
 */
#include "db/ClientLibrary.h"

#include <atomic>
#include <mutex>

#include "db/Client.h"

#ifdef _WIN32
#include <filesystem>
#include <optional>

#include "platform/Library.h"
#include "platform/Paths.h"
#endif

namespace quelvora::db {

// Each attempt adds "- place: file (result)", leaving out ": file" when no file was named; {"pasta
// do programa", "", "pasta desconhecida"} gives "- pasta do programa (pasta desconhecida)".
std::string clientMissingMessage(const std::vector<ClientAttempt>& attempts, int programBits) {
    std::string text = "O cliente Firebird (fbclient.dll) não foi encontrado. Lugares procurados:";
    for (const ClientAttempt& attempt : attempts) {
        text += "\n- " + attempt.place;
        if (!attempt.file.empty()) text += ": " + attempt.file;
        text += " (" + attempt.result + ")";
    }
    return text + "\nInstale o cliente do Firebird 3 para Windows de " + std::to_string(programBits) +
           " bits (fbclient.dll), ou indique o arquivo na configuração client_library.";
}

std::string clientOriginLine(const ClientOrigin& origin) {
    // An empty file marks a linked client, which gets no line at all.
    return origin.file.empty() ? std::string()
                               : "cliente Firebird carregado de " + origin.file + " (" + origin.place + ")";
}

namespace {

// The functions and their origin are kept in one object so that a single pointer store publishes
// both.
struct LoadedClient {
    detail::ClientFunctions functions;
    ClientOrigin origin;
};

// The mutex serialises the first search, so two threads never load a library at the same time.
std::mutex loadMutex;
// Set once, under loadMutex, and never freed: the client stays for the
// process's life.
std::atomic<const LoadedClient*> loaded{nullptr};

#ifdef _WIN32

constexpr const char* kLibraryName = "fbclient.dll";
constexpr const char* kProgramFolder = "pasta do programa";
constexpr const char* kSetting = "configuração client_library";
constexpr const char* kInstallation = "instalação do Firebird indicada no registro";
constexpr const char* kSearchPath = "caminho de busca do sistema";
constexpr const char* kInstancesKey = "SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

// The client's functions from the DLL; none when one is missing (named in
// `missing`): then it is not a client this program can use.
std::optional<detail::ClientFunctions> functionsOf(void* library, std::string& missing) {
    // The macro expands once per row of QUELVORA_CLIENT_FUNCTIONS, in row order; the first name
    // the DLL lacks is reported, and the lookup stops there.
    detail::ClientFunctions functions;
#define QUELVORA_CLIENT_LOOKUP(name)                                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(platform::libraryFunction(library, #name)); \
    if (functions.name == nullptr) {                                                                        \
        missing = #name;                                                                                    \
        return std::nullopt;                                                                                \
    }
    QUELVORA_CLIENT_FUNCTIONS(QUELVORA_CLIENT_LOOKUP)
#undef QUELVORA_CLIENT_LOOKUP
    return functions;
}

std::string loadFailure(const std::error_code& error) {
    // The DLL is there but one it needs is not (ERROR_MOD_NOT_FOUND), or it
    // is built for the other width (ERROR_BAD_EXE_FORMAT): said plainly, the
    // system's own texts say neither.
    const platform::LoadProblem problem = platform::loadProblem(error);
    if (problem == platform::LoadProblem::NotFound)
        return "uma biblioteca de que ele precisa não foi encontrada";
    // The width named is sizeof(void*) * 8, which is 64 in a 64-bit build.
    if (problem == platform::LoadProblem::OtherWidth)
        return "não é uma biblioteca de " + std::to_string(sizeof(void*) * 8) + " bits para Windows";
    return platform::errorText(error);
}

// Keeps the DLL when it is a client; else unloads it and says why not.
const LoadedClient* useLibrary(void* library, const char* place, std::string& why) {
    std::string missing;
    const std::optional<detail::ClientFunctions> functions = functionsOf(library, missing);
    if (!functions) {
        // Unloaded so that a rejected DLL does not stay mapped while later places are tried.
        platform::unloadLibrary(library);
        why = "não é um cliente Firebird: falta a função " + missing;
        return nullptr;
    }
    // Allocated here and never freed; it becomes the client for the rest of the process.
    return new LoadedClient{*functions, {platform::libraryFile(library), place}};
}

const LoadedClient* tryFile(const char* place, const std::string& file,
                            std::vector<ClientAttempt>& attempts) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = platform::pathFromUtf8(file);
    // The setting may name the folder of the client.
    if (fs::is_directory(path, ec)) path /= kLibraryName;
    // The attempt records the final path, so the message shows the file actually tried even when
    // the setting named a folder.
    ClientAttempt attempt{place, platform::utf8FromPath(path), {}};
    if (!fs::exists(path, ec)) {
        attempt.result = "não existe";
    } else if (void* library = platform::loadLibraryFile(attempt.file, ec); library == nullptr) {
        attempt.result = loadFailure(ec);
    } else if (const LoadedClient* client = useLibrary(library, place, attempt.result)) {
        return client;
    }
    // Only failures reach this point; a usable client has already returned above.
    attempts.push_back(std::move(attempt));
    return nullptr;
}

const LoadedClient* findClient(const std::string& configuredLibrary) {
    std::vector<ClientAttempt> attempts;
    const std::string programFolder = platform::programFolder();
    // An unknown program folder is recorded with no file, and nothing is loaded for that place.
    if (programFolder.empty()) {
        attempts.push_back({kProgramFolder, {}, "pasta desconhecida"});
    } else if (const LoadedClient* client = tryFile(
                   kProgramFolder,
                   platform::utf8FromPath(platform::pathFromUtf8(programFolder) / kLibraryName), attempts)) {
        return client;
    }
    if (configuredLibrary.empty()) {
        attempts.push_back({kSetting, {}, "não definida"});
    } else if (const LoadedClient* client = tryFile(kSetting, configuredLibrary, attempts)) {
        return client;
    }
    // The DefaultInstance value is taken as the installation folder, and fbclient.dll is looked
    // for inside it.
    const std::string installation = platform::machineRegistryText(kInstancesKey, "DefaultInstance");
    if (installation.empty()) {
        attempts.push_back({kInstallation, {}, "nenhuma registrada"});
    } else if (const LoadedClient* client = tryFile(
                   kInstallation, platform::utf8FromPath(platform::pathFromUtf8(installation) / kLibraryName),
                   attempts)) {
        return client;
    }
    std::error_code ec;
    // Loading by bare name lets the system search path find the DLL; the "not found" case gets a
    // short plain result instead of the system's text.
    if (void* library = platform::loadLibraryNamed(kLibraryName, ec)) {
        std::string why;
        if (const LoadedClient* client = useLibrary(library, kSearchPath, why)) return client;
        attempts.push_back({kSearchPath, kLibraryName, why});
    } else {
        attempts.push_back({kSearchPath, kLibraryName,
                            platform::loadProblem(ec) == platform::LoadProblem::NotFound ? "não encontrado"
                                                                                         : loadFailure(ec)});
    }
    // Reached only after all four places have failed, each of which added exactly one attempt, so
    // the message names four places.
    throw ClientMissing(clientMissingMessage(attempts, static_cast<int>(sizeof(void*) * 8)));
}

#else

// Linked with the program: the loader found it before main.
const LoadedClient* findClient(const std::string&) {
#define QUELVORA_CLIENT_ADDRESS(name) &::name,
    // The origin's file is left empty and the setting is ignored: the loader already bound these
    // functions before main.
    return new LoadedClient{{QUELVORA_CLIENT_FUNCTIONS(QUELVORA_CLIENT_ADDRESS)}, {{}, "ligado ao programa"}};
#undef QUELVORA_CLIENT_ADDRESS
}

#endif

const LoadedClient& loadOnce(const std::string& configuredLibrary) {
    // Fast path without the lock once a client is loaded; acquire pairs with the release store
    // below, so the table's contents are visible.
    if (const LoadedClient* client = loaded.load(std::memory_order_acquire)) return *client;
    const std::lock_guard<std::mutex> lock(loadMutex);
    // Checked again under the lock so that threads racing on the first call load the client only
    // once.
    if (const LoadedClient* client = loaded.load(std::memory_order_acquire)) return *client;
    // If findClient throws, nothing is stored, and the next call searches again.
    const LoadedClient* client = findClient(configuredLibrary);
    loaded.store(client, std::memory_order_release);
    return *client;
}

}  // namespace

ClientOrigin loadClient(const std::string& configuredLibrary) { return loadOnce(configuredLibrary).origin; }

namespace detail {

// Passes an empty setting, so if this runs before loadClient the client_library setting is never
// tried.
const ClientFunctions& client() { return loadOnce({}).functions; }

}  // namespace detail

}  // namespace quelvora::db
