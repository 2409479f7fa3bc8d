/*
 * Makes up and manages the files a care run writes beside a database. Temporary names carry the
 * process id and a process-wide counter, so leftoversBeside can later tell which ones belong to a
 * process no longer running. A file or private folder is created first and put on a
 * TemporaryFiles, which removes it when that object goes. replaceKeepingOriginal then syncs the
 * new database, moves it into the original's place and releases it from that list as soon as it
 * holds the database's name. Failures become OperationError messages naming the file and what
 * became of the original.
 */
#include "care/CareFiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/ExclusiveFiles.h"
#include "platform/FileCare.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "session/Session.h"

namespace quelvora::care {

namespace fs = std::filesystem;

namespace {

// Shared by every call in the process and never reset; it is atomic, so two threads never draw the
// same number.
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
    // With no dot, or only a leading one, the whole file name is kept: "/d/loja.fdb" becomes
    // "/d/loja-<what>-<yyyymmdd-hhmmss>.fdb", and "estoque" becomes
    // "estoque-<what>-<yyyymmdd-hhmmss>.fdb".
    const std::string name = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::tm local = platform::localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S.fdb", &local);
    return folder + name + "-" + what + stamp;
}

std::string backupToOpen(const std::string& database) {
    const std::size_t cut = database.find_last_of("/\\");
    if (cut == std::string::npos) return {};
    const std::string folder = database.substr(0, cut + 1);
    const std::string fileName = database.substr(cut + 1);
    const std::size_t dot = fileName.rfind('.');
    const std::string prefix =
        (dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot)) + "-";
    std::string newest;
    std::error_code ec;
    // A server's path names no folder here: nothing is found, nothing fails.
    for (fs::directory_iterator it(platform::pathFromUtf8(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = platform::utf8FromPath(it->path().filename());
        // Only names longer than the prefix plus ".fbk" count, and the greatest in byte order
        // wins; the file-type check runs last, so only candidates are looked at. Without a match,
        // the folder alone, ending in its separator, is returned.
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".fbk") &&
            name > newest && it->is_regular_file(ec))
            newest = name;
    }
    return folder + newest;
}

std::string freeNameBeside(const std::string& database, const std::string& what, const std::string& extension,
                           bool remote) {
    const std::string stem = database + "." + what + "-" + std::to_string(platform::processId()) + "-";
    for (;;) {
        // "/d/loja.fdb", "compactacao" and ".fbk" in process 4321 give
        // "/d/loja.fdb.compactacao-4321-1.fbk", then -2 and so on; an error while checking counts
        // as free.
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
        if (ec != std::errc::file_exists)
            throw OperationError(failure("Não foi possível criar o arquivo", name, ec));
    }
}

std::string freeNameWithStamp(const std::string& database, const std::string& what, std::time_t when) {
    const std::string first = besideWithStamp(database, what, when);
    if (!platform::pathTaken(first)) return first;
    // A second name in the same second becomes "...-<stamp>-2.fdb", then -3 and so on.
    const std::string stem = first.substr(0, first.size() - 4);  // without ".fdb"
    for (int n = 2;; ++n) {
        const std::string name = stem + "-" + std::to_string(n) + ".fdb";
        if (!platform::pathTaken(name)) return name;
    }
}

TemporaryFiles::~TemporaryFiles() {
    // Newest first: a file inside a folder goes before the folder.
    for (auto path = paths_.rbegin(); path != paths_.rend(); ++path) {
        // Errors are ignored so the destructor never throws, and a path already gone changes
        // nothing.
        std::error_code ignore;
        fs::remove_all(platform::pathFromUtf8(*path), ignore);
    }
}

void TemporaryFiles::release(const std::string& path) {
    // Removes every copy of the path; a path not on the list changes nothing.
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

std::string newDatabaseInPrivateFolder(const std::string& database, const std::string& what,
                                       TemporaryFiles& temporaries) {
    for (;;) {
        const std::string name = freeNameBeside(database, what, "", false);
        std::error_code ec;
        // The folder, not the database, goes on the list, so removing it takes the database inside
        // with it; the returned path keeps the database's own file name.
        if (platform::createPrivateFolder(name, ec)) {
            temporaries.add(name);
            return name + "/" + platform::utf8FromPath(platform::pathFromUtf8(database).filename());
        }
        if (ec != std::errc::file_exists)
            throw OperationError(failure("Não foi possível criar a pasta", name, ec));
    }
}

void replaceKeepingOriginal(const std::string& database, const std::string& replacement,
                            const std::string& kept, TemporaryFiles& temporaries) {
    std::error_code ec;
    // Both files are synced before any rename, so whichever name the database ends up under holds
    // data already on disk.
    if (!platform::syncFile(replacement, ec))
        throw OperationError(failure("Não foi possível gravar no disco o banco novo", replacement, ec) +
                             ". O banco original não foi alterado");
    if (!platform::syncFile(database, ec))
        throw OperationError(failure("Não foi possível gravar no disco o banco", database, ec) +
                             ". O banco original não foi alterado");
    switch (platform::replaceKeepingOld(database, replacement, kept, ec)) {
        case platform::Replaced::Done:
            // Released here so the destructor never deletes the file that now holds the database's
            // name, even if the folder sync below throws.
            temporaries.release(replacement);
            break;
        case platform::Replaced::OldUnderReplacementName:
            // The new database already holds the name and the original now lies under the
            // replacement's name, so that name is released too and the original is not deleted.
            temporaries.release(replacement);
            throw OperationError(
                failure(
                    "O banco novo tomou o lugar do original, mas não foi possível renomear o original para",
                    kept, ec) +
                ". O original ficou em " + replacement);
        case platform::Replaced::NothingChanged:
            // The replacement stays on the list and is removed with it.
            throw OperationError(failure("Não foi possível pôr o banco novo no lugar de", database, ec) +
                                 ". O banco original não foi alterado");
        case platform::Replaced::NotSupported:
            // Two renames, one after the other: for a moment the name is free.
            if (!platform::renameWithoutReplacing(database, kept, ec))
                throw OperationError(failure("Não foi possível renomear o banco original para", kept, ec) +
                                     ". O banco original não foi alterado");
            if (!platform::renameWithoutReplacing(replacement, database, ec)) {
                std::error_code back;
                // If the original cannot get its name back, the message says where it now is.
                const bool restored = platform::renameWithoutReplacing(kept, database, back);
                throw OperationError(failure("Não foi possível dar ao banco novo o nome", database, ec) +
                                     (restored ? ". O original voltou ao seu nome; nada foi alterado"
                                               : ". O original ficou em " + kept));
            }
            temporaries.release(replacement);
            break;
    }
    // The renames reach the disk only when the folder is synced; a failure here throws even though
    // the replacement is already done.
    if (!platform::syncFolderOf(database, ec))
        throw OperationError(failure("O banco novo tomou o lugar do original, mas a pasta não pôde ser gravada no disco",
                                     database, ec));
}

void removeDurably(const std::string& path) {
    std::error_code ec;
    // A missing file is not an error: remove gives false with no error code.
    if (!fs::remove(platform::pathFromUtf8(path), ec) && ec)
        throw OperationError(failure("Não foi possível apagar", path, ec));
    if (!platform::syncFolderOf(path, ec))
        throw OperationError(failure("Não foi possível gravar a pasta de", path, ec));
}

void copyOwnership(const std::string& file, const std::string& model) {
    std::error_code ec;
    if (!platform::copyOwnerAndMode(file, model, ec))
        throw OperationError(
            failure("Não foi possível dar ao banco novo o dono e as permissões de", model, ec) +
            ". O banco original não foi alterado");
}

void makeOwnerOnly(const std::string& file) {
    std::error_code ec;
    // Any error is ignored, and the file's mode stays as it was.
    fs::permissions(platform::pathFromUtf8(file), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ec);
}

namespace {

// <name>.<what>-<digits>-<digits><extension>: the process id, or nothing.
std::optional<long> leftoverProcess(const std::string& fileName, const std::string& of) {
    // The first entry whose word and ending both match decides; the entries with an empty ending
    // match any name, so the .fdb and .fbk forms come before them.
    static constexpr std::pair<const char*, const char*> kKinds[] = {
        {"compactacao", ".fbk"}, {"compactado", ".fdb"}, {"restaurando", ".fdb"}, {"conferencia", ".fdb"},
        {"compactado", ""},      {"restaurando", ""},    {"conferencia", ""}};
    if (!fileName.starts_with(of + ".")) return std::nullopt;
    const std::string rest = fileName.substr(of.size() + 1);
    for (const auto& [what, extension] : kKinds) {
        const std::string head = std::string(what) + "-";
        if (!rest.starts_with(head) || !rest.ends_with(extension)) continue;
        const std::string numbers =
            rest.substr(head.size(), rest.size() - head.size() - std::strlen(extension));
        const std::size_t dash = numbers.find('-');
        // "loja.fdb.compactacao-4321-7.fbk" of "loja.fdb" leaves "4321-7", split at the dash into
        // 4321 and 7; both parts must be nonempty and all digits.
        if (dash == std::string::npos || dash == 0 || dash + 1 == numbers.size()) return std::nullopt;
        const auto digits = [](const std::string& text) {
            return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        const std::string process = numbers.substr(0, dash);
        // At most nine digits, so stol never overflows a 32-bit long.
        if (!digits(process) || !digits(numbers.substr(dash + 1)) || process.size() > 9) return std::nullopt;
        return std::stol(process);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> leftoversBeside(const std::string& file) {
    const fs::path path = platform::pathFromUtf8(file);
    const std::string name = platform::utf8FromPath(path.filename());
    fs::path folder = path.parent_path();
    // A bare file name is looked for in the current folder.
    if (folder.empty()) folder = ".";
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = platform::utf8FromPath(it->path().filename());
        const std::optional<long> process = leftoverProcess(entry, name);
        // Files of this process, or of one still running, are left alone.
        if (process && *process != platform::processId() && !platform::processRunning(*process))
            found.push_back(platform::utf8FromPath(it->path()));
    }
    // Sorted, so the list comes in a fixed order whatever order the folder gives.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace quelvora::care
