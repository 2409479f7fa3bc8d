/*
 * Tests writing and reading selection files: a full round trip, taking names and descriptions from
 * the file, count mismatches, every failure of a save, and damaged files. The fixture gives each
 * test a freshly built ZORVAN catalog and a Quelvora.CDS path in its own temporary folder.
 * Messages are compared whole: saveSelection returns a success text or "Falha na gravação do
 * arquivo:" plus CRLF plus a reason, and loadSelection returns "" or "Falha na abertura do
 * arquivo:" plus CRLF plus a reason. A load that fails must leave the catalog's records as they
 * were. sealed recomputes the trailing CRC-32 so that damage placed behind the checksum reaches
 * the format checks.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::TempDir;

namespace {

// Reads the file's bytes as they are. A file that cannot be opened gives an empty string, because
// the stream fails and the iterators meet at once.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const std::string& path, const std::string& data) {
    // Binary mode with trunc writes exactly the given bytes, with no newline translation, over
    // anything already there.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

class SelectionFileTest : public ::testing::Test {
protected:
    // SetUp runs before each test, so every test starts from an unchanged 117-row ZORVAN catalog.
    void SetUp() override {
        CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
        path = dir.file("Quelvora.CDS");
    }
    TempDir dir;
    std::string path;
    CatalogTable catalog;
};

TEST_F(SelectionFileTest, SaveAndLoadRestoresEverything) {
    catalog.setRecNo(4);
    ToggleCurrentMark(catalog);
    std::vector<CatalogRecord> saved = catalog.records();
    // Odd marks are stored and read back exactly as written; neither side turns them into "S" or
    // "N".
    saved[7].EXCLUIR = "s";  // odd marks survive too
    saved[8].EXCLUIR = "";
    catalog.assign(saved);
    EXPECT_EQ(saveSelection(path, catalog), "O arquivo foi salvo com sucesso.");

    CatalogTable other;
    CatalogBuilder(other).BuildCatalog(DatabaseKind::Zorvan);
    // An empty message means the load succeeded.
    EXPECT_EQ(loadSelection(path, other), "");
    EXPECT_EQ(other.records(), saved);
}

TEST_F(SelectionFileTest, LoadReplacesNamesAndDescriptionsWhenCountsMatch) {
    std::vector<CatalogRecord> records = catalog.records();
    records[0].DESCRICAO = "Outra descrição";
    // saveSelectionFile writes the records without a CatalogTable. Because the file has as many
    // records as the catalog (117), the load takes the file's descriptions.
    saveSelectionFile(path, records);
    EXPECT_EQ(loadSelection(path, catalog), "");
    EXPECT_EQ(catalog.records()[0].DESCRICAO, "Outra descrição");
}

TEST_F(SelectionFileTest, CountMismatchAndMissingFileLeaveTheCatalog) {
    CatalogTable pdv;
    CatalogBuilder(pdv).BuildCatalog(DatabaseKind::Pdv);
    // A 39-row PDV file is loaded against the 117-row ZORVAN catalog.
    saveSelection(path, pdv);
    const auto before = catalog.records();
    EXPECT_EQ(loadSelection(path, catalog), "O Arquivo selecionado está diferente das tabelas configuradas!");
    EXPECT_EQ(loadSelection(dir.file("none.CDS"), catalog), "Arquivo não encontrado!");
    // Neither failed load touched the catalog.
    EXPECT_EQ(catalog.records(), before);
}

TEST_F(SelectionFileTest, WriteFailureNamesTheReason) {
    // The parent folders do not exist, and the save must not create them.
    const std::string msg = saveSelection(dir.file("no/folder/Quelvora.CDS"), catalog);
    // rfind(prefix, 0) == 0 means the message begins with the prefix. The size check makes sure a
    // reason follows it.
    EXPECT_EQ(msg.rfind("Falha na gravação do arquivo:\r\n", 0), 0u);
    EXPECT_GT(msg.size(), std::string("Falha na gravação do arquivo:\r\n").size());
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

// A save that cannot be done, whatever the file system says about the path,
// is the write-failure message; the previous selection stays as it was and
// no temporary file is left. These paths fail for root too.
TEST_F(SelectionFileTest, EveryFailureOfTheSaveIsTheWriteFailureMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and the system's messages of a POSIX system";
#endif
    namespace fs = std::filesystem;
    const std::string root = dir.path().string();
    // One path component of 300 characters, longer than the system accepts for a single name.
    const std::string longFolder = root + "/" + std::string(300, 'x');
    // The link's relative target is its own name, so resolving any path through it fails with too
    // many levels of symbolic links.
    fs::create_directory_symlink("loop", dir.path() / "loop");
    // A regular file that a case below uses as if it were a folder.
    writeAll(dir.file("file"), "not a folder");
    // The target's name fits, its temporary name (".tmp" added) does not.
    const std::string longTarget = root + "/" + std::string(250, 'q') + ".CDS";
    // A folder with a .CDS name, so that replacing it with the written file fails with "Is a
    // directory".
    fs::create_directory(dir.file("folder.CDS"));
    struct Case {
        std::string path;
        bool previous;  // a saved selection is there before
        std::string reason;
    };
    // Each stage reports in its own words: a folder that cannot be reached is "acessar a pasta"
    // plus the system's text, a missing folder is "a pasta ... não existe", an unwritable target
    // is "gravar o arquivo", and a failed rename is "substituir o arquivo".
    const Case cases[] = {
        {longFolder + "/Quelvora.CDS", false,
         "não foi possível gravar o arquivo " + longFolder +
             "/Quelvora.CDS: não foi possível acessar a pasta " + longFolder + " (File name too long)"},
        {root + "/loop/Quelvora.CDS", false,
         "não foi possível gravar o arquivo " + root +
             "/loop/Quelvora.CDS: não foi possível acessar a pasta " + root +
             "/loop (Too many levels of symbolic links)"},
        {root + "/file/sub/Quelvora.CDS", false,
         "não foi possível gravar o arquivo " + root + "/file/sub/Quelvora.CDS: a pasta " + root +
             "/file/sub não existe"},
        {longTarget, true, "não foi possível gravar o arquivo " + longTarget + " (File name too long)"},
        {root + "/folder.CDS", false,
         "não foi possível substituir o arquivo " + root + "/folder.CDS (Is a directory)"},
    };
    CatalogTable pdv;
    CatalogBuilder(pdv).BuildCatalog(DatabaseKind::Pdv);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string before;
        if (c.previous) {
            saveSelectionFile(dir.file("previous.CDS"), pdv.records());
            before = readAll(dir.file("previous.CDS"));
            // The 254-character name can itself be written, so a previous selection can sit at the
            // long target.
            writeAll(c.path, before);
        }
        EXPECT_EQ(saveSelection(c.path, catalog), "Falha na gravação do arquivo:\r\n" + c.reason);
        if (c.previous) {
            EXPECT_EQ(readAll(c.path), before);
        }
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the ".tmp" name is itself
        // too long.
        EXPECT_FALSE(fs::exists(c.path + ".tmp", ec));
    }
}

// Folders the user may not search or write; root may, so there it skips.
TEST_F(SelectionFileTest, FoldersWithoutPermissionGiveTheWriteFailureMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permissions";
#else
    // An effective user id of 0 is root.
    if (geteuid() == 0) GTEST_SKIP() << "root searches and writes any folder";
#endif
    namespace fs = std::filesystem;
    const std::string root = dir.path().string();
    fs::create_directories(dir.path() / "locked" / "inner");
    fs::create_directory(dir.path() / "readonly");
    const std::string kept = root + "/readonly/Quelvora.CDS";
    CatalogTable pdv;
    CatalogBuilder(pdv).BuildCatalog(DatabaseKind::Pdv);
    ASSERT_EQ(saveSelection(kept, pdv), "O arquivo foi salvo com sucesso.");
    const std::string before = readAll(kept);
    // With no permissions on locked, inner cannot be searched.
    fs::permissions(dir.path() / "locked", fs::perms::none);
    // Read and search are allowed but not write, so no temporary file can be created beside kept.
    fs::permissions(dir.path() / "readonly", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(saveSelection(root + "/locked/inner/Quelvora.CDS", catalog),
              "Falha na gravação do arquivo:\r\nnão foi possível gravar o arquivo " + root +
                  "/locked/inner/Quelvora.CDS: não foi possível acessar a pasta " + root +
                  "/locked/inner (Permission denied)");
    // The earlier save of kept must survive byte for byte.
    EXPECT_EQ(saveSelection(kept, catalog),
              "Falha na gravação do arquivo:\r\nnão foi possível gravar o arquivo " + kept +
                  " (Permission denied)");
    EXPECT_EQ(readAll(kept), before);

    // Restores permissions so that TempDir can remove the tree.
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    fs::permissions(dir.path() / "readonly", fs::perms::owner_all);
}

// CRC-32 of the zip format, written here apart from the loader's own, so
// that a damaged file can be sealed with a checksum that holds and every
// check behind the checksum is reached.
std::string sealed(const std::string& body) {
    // This is the reflected CRC-32: start at all ones, xor each byte into the low bits, shift
    // eight times folding in the polynomial when the low bit is set, and xor with all ones at the
    // end.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : body) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    std::string out = body;
    // The CRC is appended low byte first.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xFFu);
    return out;
}

TEST_F(SelectionFileTest, DamagedFilesAreRejectedWholeWithAReason) {
    saveSelection(path, catalog);
    const std::string good = readAll(path);
    // Confirms that the last four bytes are the CRC of everything before them, so sealed
    // reproduces a valid file exactly.
    ASSERT_EQ(sealed(good.substr(0, good.size() - 4)), good) << "the file ends in a standard CRC-32";
    const std::string body = good.substr(0, good.size() - 4);

    const auto savedWith = [&](const char* name,
                               const std::function<void(std::vector<CatalogRecord>&)>& change) {
        std::vector<CatalogRecord> records = catalog.records();
        change(records);
        saveSelectionFile(dir.file(name), records);
        return readAll(dir.file(name));
    };
    // Layout: magic (8), version (2), field count (2), four field
    // definitions, record count (4), records.
    const std::size_t countAt = body.find("EXCLUIR") + 7 + 1 + 2;
    const auto withByte = [&](std::size_t at, char value) {
        std::string damaged = body;
        damaged[at] = value;
        return sealed(damaged);
    };
    const auto withCount = [&](std::uint32_t count) {
        std::string damaged = body;
        for (int i = 0; i < 4; ++i)
            damaged[countAt + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFFu);
        return sealed(damaged);
    };
    std::string renamedField = body;
    // The replacement has the same length, so no offset shifts.
    renamedField.replace(renamedField.find("DESCRICAO"), 9, "DESCRICAX");
    std::string flipped = good;
    // Xor with 0x20 flips one bit in the middle byte, so the stored checksum no longer holds.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);

    struct Case {
        const char* what;
        std::string data;
        std::string reason;
    };
    // The unsealed cases fail at the magic, the size or the checksum. The sealed ones pass the
    // checksum and reach the version, field, count, record and text checks. Record numbers in
    // messages start at 1, so r[3] is reported as record 4.
    const std::vector<Case> cases = {
        {"empty", "", "o arquivo não é um arquivo de seleção de tabelas"},
        {"foreign file", "PK\x03\x04 this is a zip file, not ours",
         "o arquivo não é um arquivo de seleção de tabelas"},
        {"text", "TABELA_ORDEM;TABELA_NOME\n1;SCA_X\n", "o arquivo não é um arquivo de seleção de tabelas"},
        {"truncated header", good.substr(0, 10), "arquivo truncado"},
        {"no checksum", body, "arquivo danificado (soma de verificação)"},
        {"one byte flipped", flipped, "arquivo danificado (soma de verificação)"},
        {"bytes after the checksum", good + "xx", "arquivo danificado (soma de verificação)"},
        // Sealed with a checksum that holds: the checks behind it answer.
        {"other version", withByte(8, 9), "versão 9 do arquivo não suportada"},
        {"five fields", withByte(10, 5), "definição de campos diferente da esperada"},
        {"renamed field", sealed(renamedField), "definição do campo DESCRICAO diferente da esperada"},
        {"wider field", withByte(body.find("DESCRICAO") + 9 + 1, 61),
         "definição do campo DESCRICAO diferente da esperada"},
        {"record count beyond the data", withCount(0xFFFFFFFFu), "número de registros inválido"},
        {"one record more than written", withCount(static_cast<std::uint32_t>(catalog.recordCount()) + 1),
         "arquivo truncado (TABELA_ORDEM)"},
        {"last record cut", sealed(body.substr(0, body.size() - 1)), "arquivo truncado (EXCLUIR)"},
        {"trailing data", sealed(body + "xx"), "dados excedentes no final do arquivo"},
        {"invalid UTF-8", savedWith("utf8.CDS", [](auto& r) { r[3].DESCRICAO = "Tabela \xC3("; }),
         "texto inválido no campo DESCRICAO do registro 4"},
        // Bit patterns of UTF-8 that are not UTF-8: an overlong '/', a
        // surrogate, a code point past U+10FFFF.
        {"overlong form", savedWith("overlong.CDS", [](auto& r) { r[3].DESCRICAO = "a\xC0\xAF-"; }),
         "texto inválido no campo DESCRICAO do registro 4"},
        {"surrogate", savedWith("surrogate.CDS", [](auto& r) { r[3].TABELA_NOME = "SCA_\xED\xA0\x80"; }),
         "texto inválido no campo TABELA_NOME do registro 4"},
        {"past U+10FFFF", savedWith("beyond.CDS", [](auto& r) { r[3].DESCRICAO = "\xF4\x90\x80\x80"; }),
         "texto inválido no campo DESCRICAO do registro 4"},
        {"name over 31", savedWith("long.CDS", [](auto& r) { r[3].TABELA_NOME = std::string(32, 'X'); }),
         "o campo TABELA_NOME do registro 4 excede 31 caracteres"},
        {"mark over 1", savedWith("mark.CDS", [](auto& r) { r[3].EXCLUIR = "SS"; }),
         "o campo EXCLUIR do registro 4 excede 1 caracteres"},
    };
    const auto before = catalog.records();
    // Every case overwrites the same path, and after each one the catalog must still match before.
    for (const Case& c : cases) {
        writeAll(path, c.data);
        EXPECT_EQ(loadSelection(path, catalog), "Falha na abertura do arquivo:\r\n" + c.reason) << c.what;
        EXPECT_EQ(catalog.records(), before) << c.what;
    }
    // A folder in the file's place.
    std::filesystem::remove(path);
    // Puts a folder at the file's path, which is reported as its own case.
    std::filesystem::create_directory(path);
    EXPECT_EQ(loadSelection(path, catalog),
              "Falha na abertura do arquivo:\r\n" + path + " é uma pasta, não um arquivo");
}

#ifndef _WIN32
// A FIFO without a writer would hold an open for reading forever.
TEST_F(SelectionFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
    // Makes a named pipe with mode 0600. The load must see the file's type and refuse it rather
    // than open it and wait.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const auto before = catalog.records();
    EXPECT_EQ(loadSelection(path, catalog),
              "Falha na abertura do arquivo:\r\n" + path +
                  " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)");
    EXPECT_EQ(catalog.records(), before);
}
#endif

}  // namespace
