// libFuzzer target for the selection-file loader. Each input is tried twice:
// as it is, and with its trailing CRC-32 recomputed, so that mutations reach
// the parser behind the checksum instead of all stopping at it.
//
// Checked for every input, against the PDV (39) and ZORVAN (117) catalogs:
// - loadSelectionFile either returns records or throws SelectionFileError;
// - loadSelection says success, the count-mismatch message, or
//   "Falha na abertura do arquivo:\r\n" followed by a reason;
// - after anything but success the catalog is exactly as it was;
// - an accepted file's records survive saving and loading again.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"

using namespace quelvora;

namespace {

std::string scratchPath;
std::string roundTripPath;
CatalogTable pdvCatalog;
CatalogTable zorvanCatalog;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "selection file fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) fail("cannot write the scratch file", path);
}

std::string withFixedChecksum(std::string data) {
    const std::size_t body = data.size() - 4;
    const std::uint32_t c = selectionFileChecksum(data.substr(0, body));
    for (std::size_t i = 0; i < 4; ++i) data[body + i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return data;
}

// Returns true when the file replaced the catalog.
bool checkLoadSelection(CatalogTable& catalog) {
    const std::vector<CatalogRecord> before = catalog.records();
    const int cursorBefore = catalog.recNo();
    const std::string message = loadSelection(scratchPath, catalog);
    if (message.empty()) {
        if (catalog.recordCount() != static_cast<int>(before.size()))
            fail("success with another record count");
        return true;
    }
    const std::string readFailure = selection_texts::kReadFailure;
    const bool rejected = message.rfind(readFailure, 0) == 0 && message.size() > readFailure.size();
    if (!rejected && message != selection_texts::kCountMismatch) fail("unexpected message", message);
    if (catalog.records() != before || catalog.recNo() != cursorBefore)
        fail("catalog changed by a rejected file", message);
    return false;
}

void checkOne(const std::string& data) {
    writeFile(scratchPath, data);
    std::vector<CatalogRecord> records;
    bool accepted = false;
    try {
        records = loadSelectionFile(scratchPath);
        accepted = true;
    } catch (const SelectionFileError& e) {
        if (std::string(e.what()).empty()) fail("rejection without a reason");
    }
    if (accepted) {
        saveSelectionFile(roundTripPath, records);
        if (loadSelectionFile(roundTripPath) != records)
            fail("accepted records do not survive a save and load");
    }
    // A file that replaced a catalog is put back to the fixed one for the
    // next input.
    if (checkLoadSelection(pdvCatalog)) {
        if (!accepted) fail("loadSelection took a file that loadSelectionFile refuses");
        CatalogBuilder(pdvCatalog).BuildCatalog(DatabaseKind::Pdv);
    }
    if (checkLoadSelection(zorvanCatalog)) {
        if (!accepted) fail("loadSelection took a file that loadSelectionFile refuses");
        CatalogBuilder(zorvanCatalog).BuildCatalog(DatabaseKind::Zorvan);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "quelvora-fuzz-" + std::to_string(getpid());
    scratchPath = (dir / (stem + ".cds")).string();
    roundTripPath = (dir / (stem + "-again.cds")).string();
    CatalogBuilder(pdvCatalog).BuildCatalog(DatabaseKind::Pdv);
    CatalogBuilder(zorvanCatalog).BuildCatalog(DatabaseKind::Zorvan);
    std::atexit([] {
        std::remove(scratchPath.c_str());
        std::remove(roundTripPath.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkOne(input);
    if (size >= 12) checkOne(withFixedChecksum(input));
    return 0;
}
