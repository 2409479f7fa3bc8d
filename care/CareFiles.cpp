#include "care/CareFiles.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/ExclusiveFiles.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "session/Session.h"

namespace quelvora::care {

namespace fs = std::filesystem;

namespace {

std::atomic<int> filesOfThisProcess{0};

std::string failure(const std::string& what, const std::string& path, const std::error_code& error) {
    return what + " " + path + ": " + platform::errorText(error);
}

}  // namespace

std::string besideWithStamp(const std::string& database, const std::string& what, std::time_t when) {
    const std::size_t cut = database.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : database.substr(0, cut + 1);
    const std::string fileName = cut == std::string::npos ? database : database.substr(cut + 1);
    const std::size_t dot = fileName.rfind('.');
    const std::string name = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::tm local = platform::localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S.fdb", &local);
    return folder + name + "-" + what + stamp;
}

std::string freeNameBeside(const std::string& database, const std::string& what, const std::string& extension,
                           bool remote) {
    const std::string stem = database + "." + what + "-" + std::to_string(platform::processId()) + "-";
    for (;;) {
        const std::string name = stem + std::to_string(++filesOfThisProcess) + extension;
        std::error_code ec;
        if (remote || !fs::exists(platform::pathFromUtf8(name), ec)) return name;
    }
}

std::string createOwnerOnlyBeside(const std::string& database, const std::string& what,
                                  const std::string& extension) {
    for (;;) {
        const std::string name = freeNameBeside(database, what, extension, false);
        std::error_code ec;
        if (platform::createOwnerOnlyFile(name, ec)) return name;
        // Taken between the look and the creation: the next number.
        if (ec != std::errc::file_exists) throw OperationError(failure("Não foi possível criar o arquivo", name, ec));
    }
}

TemporaryFiles::~TemporaryFiles() {
    for (const std::string& path : paths_) {
        std::error_code ignore;
        fs::remove(platform::pathFromUtf8(path), ignore);
    }
}

void TemporaryFiles::release(const std::string& path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

void replaceKeepingOriginal(const std::string& database, const std::string& replacement, const std::string& kept) {
    std::error_code ec;
    if (!platform::syncFile(replacement, ec))
        throw OperationError(failure("Não foi possível gravar no disco o banco novo", replacement, ec));
    if (!platform::syncFile(database, ec))
        throw OperationError(failure("Não foi possível gravar no disco o banco", database, ec));
    if (!platform::renameWithoutReplacing(database, kept, ec))
        throw OperationError(failure("Não foi possível renomear o banco original para", kept, ec) +
                             ". Nada foi alterado");
    if (!platform::renameWithoutReplacing(replacement, database, ec)) {
        std::error_code back;
        const bool restored = platform::renameWithoutReplacing(kept, database, back);
        throw OperationError(failure("Não foi possível dar ao banco novo o nome", database, ec) +
                             (restored ? ". O original voltou ao seu nome; nada foi alterado"
                                       : ". O original ficou em " + kept));
    }
    if (!platform::syncFolderOf(database, ec))
        throw OperationError(failure("O banco novo tomou o lugar do original, mas a pasta não pôde ser gravada no disco",
                                     database, ec));
}

void removeDurably(const std::string& path) {
    std::error_code ec;
    if (!fs::remove(platform::pathFromUtf8(path), ec) && ec)
        throw OperationError(failure("Não foi possível apagar", path, ec));
    if (!platform::syncFolderOf(path, ec)) throw OperationError(failure("Não foi possível gravar a pasta de", path, ec));
}

void copyPermissions(const std::string& file, const std::string& model) {
    std::error_code ec;
    fs::perms perms = fs::perms::owner_read | fs::perms::owner_write;
    if (!model.empty()) {
        const fs::file_status status = fs::status(platform::pathFromUtf8(model), ec);
        if (!ec) perms = status.permissions() & fs::perms::mask;
    }
    fs::permissions(platform::pathFromUtf8(file), perms, fs::perm_options::replace, ec);
}

}  // namespace quelvora::care
