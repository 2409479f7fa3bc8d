/*
 * Writes catalog records to a binary selection file and reads them back with full validation, then
 * turns both directions into the messages the two selection buttons show. Saving builds the whole
 * image in memory and closes it with a CRC-32. It writes that image to a flushed ".tmp" sibling,
 * renames it over the target and flushes the folder. Loading reads the file whole and checks the
 * tag, checksum, version, field definitions, record count and each text's length before returning
 * anything. loadSelection changes the catalog only when all of that passes and the record count
 * matches.
 */
#include "catalog/SelectionFile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"

namespace quelvora {

// File layout, little-endian throughout:
//   magic "QLVSEL\r\n" (8 bytes), u16 version (1), u16 field count (4),
//   per field: u8 name length, name, u8 type (1 = int32, 2 = text), u16 size;
//   u32 record count; per record: i32 TABELA_ORDEM, then for each text field
//   u16 byte length and its UTF-8 bytes;
//   u32 CRC-32 of everything before it.
namespace {

constexpr char kMagic[8] = {'Q', 'L', 'V', 'S', 'E', 'L', '\r', '\n'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint8_t kInt32 = 1;
constexpr std::uint8_t kText = 2;

struct FieldDef {
    const char* name;
    std::uint8_t type;
    std::uint16_t size;
};
// This schema is written into every file and must match exactly on load. Text sizes are character
// limits enforced by readText, and the order here is the order in which each record's fields are
// written and read.
constexpr FieldDef kFields[] = {
    {"TABELA_ORDEM", kInt32, 4},
    {"TABELA_NOME", kText, kTableNameSize},
    {"DESCRICAO", kText, kDescriptionSize},
    {"EXCLUIR", kText, kMarkSize},
};

}  // namespace

// Table-driven CRC-32. The 256-entry table is built once, on the first call, and the register
// starts at all ones and is inverted at the end.
std::uint32_t selectionFileChecksum(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : data) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

// Integers are written least significant byte first: putU16(0x0104) appends 0x04, then 0x01.
void putU8(std::string& out, std::uint8_t v) { out += static_cast<char>(v); }
void putU16(std::string& out, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bounds-checked read position over a borrowed string, which must outlive the Reader. Any read
// that would pass the end throws a truncation error naming the part being read.
class Reader {
public:
    explicit Reader(const std::string& data) : data_(data) {}
    // Builds a value from up to four little-endian bytes: bytes=2 over 0x34 0x12 gives 0x1234.
    std::uint32_t u(int bytes, const char* what) {
        if (pos_ + static_cast<std::size_t>(bytes) > data_.size())
            throw SelectionFileError(std::string("arquivo truncado (") + what + ")");
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[pos_ + static_cast<std::size_t>(i)])) << (8 * i);
        pos_ += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string bytes(std::size_t n, const char* what) {
        if (pos_ + n > data_.size()) throw SelectionFileError(std::string("arquivo truncado (") + what + ")");
        std::string s = data_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }

private:
    const std::string& data_;
    std::size_t pos_ = 0;
};

// Reads one text field as a u16 byte length followed by that many bytes, then requires valid UTF-8
// whose character count fits the field. A 31-character name with accented letters can therefore
// take more than 31 bytes. recordNumber counts from 1 for the message.
std::string readText(Reader& r, const FieldDef& f, std::uint32_t recordNumber) {
    const std::uint16_t len = static_cast<std::uint16_t>(r.u(2, f.name));
    std::string text = r.bytes(len, f.name);
    const std::optional<std::size_t> characters = platform::utf8Length(text);
    if (!characters)
        throw SelectionFileError("texto inválido no campo " + std::string(f.name) + " do registro " +
                                 std::to_string(recordNumber));
    if (*characters > f.size)
        throw SelectionFileError("o campo " + std::string(f.name) + " do registro " + std::to_string(recordNumber) +
                                 " excede " + std::to_string(f.size) + " caracteres");
    return text;
}

// Creates or truncates the file, writes the data and waits until it is on
// the disk; throws SelectionFileError with the system's reason.
void writeFileToDisk(const std::filesystem::path& file, const std::string& data) {
#ifndef _WIN32
    // O_TRUNC empties any earlier temp file. On failure the caller removes whatever part was
    // written.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw SelectionFileError(std::strerror(errno));
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        // A write interrupted by a signal is retried. A write that returns zero is treated as an
        // I/O error, so the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is captured before close, which could overwrite it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw SelectionFileError(std::strerror(error));
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename makes it visible under the target name.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw SelectionFileError(std::strerror(error));
    }
    if (::close(fd) != 0) throw SelectionFileError(std::strerror(errno));
#else
    // On this branch only the stream buffer is flushed; nothing here forces the data onto the
    // disk.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) throw SelectionFileError(std::strerror(errno));
    stream.write(data.data(), static_cast<std::streamsize>(data.size()));
    stream.flush();
    if (!stream) throw SelectionFileError("erro de escrita");
#endif
}

// Makes a rename inside the folder permanent. A folder that may be written
// but not read cannot be opened for this, and file systems that cannot flush
// a folder say EINVAL: there the rename is as safe as the system makes it.
void flushFolder(const std::filesystem::path& folder, const std::string& path) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int result = ::fsync(fd);
    // errno is read straight after fsync, before close can change it.
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        throw SelectionFileError("o arquivo " + path +
                                 " foi substituído, mas a pasta não pôde ser gravada no disco (" +
                                 std::strerror(error) + ")");
#else
    (void)folder;
    (void)path;
#endif
}

}  // namespace

void saveSelectionFile(const std::string& path, const std::vector<CatalogRecord>& records) {
    // The image is built whole first, so the checksum at the end covers the header as well as
    // every record.
    std::string out(kMagic, sizeof kMagic);
    putU16(out, kVersion);
    putU16(out, static_cast<std::uint16_t>(std::size(kFields)));
    for (const FieldDef& f : kFields) {
        putU8(out, static_cast<std::uint8_t>(std::strlen(f.name)));
        out += f.name;
        putU8(out, f.type);
        putU16(out, f.size);
    }
    putU32(out, static_cast<std::uint32_t>(records.size()));
    for (const CatalogRecord& r : records) {
        putU32(out, static_cast<std::uint32_t>(r.TABELA_ORDEM));
        // Texts are written in field order. Each byte length is capped at 65535 to fit its u16
        // prefix.
        for (const std::string* text : {&r.TABELA_NOME, &r.DESCRICAO, &r.EXCLUIR}) {
            const std::size_t n = std::min<std::size_t>(text->size(), 0xFFFF);
            putU16(out, static_cast<std::uint16_t>(n));
            out.append(*text, 0, n);
        }
    }
    // The checksum covers every byte written so far, the tag included.
    putU32(out, selectionFileChecksum(out));

    // Written beside the target, flushed to the disk and renamed over it, and
    // the rename flushed too: a failed write, or a power loss at any point,
    // leaves either the previous selection or the new one, never a torn file.
    namespace fs = std::filesystem;
    const fs::path target = platform::pathFromUtf8(path);
    const fs::path folder = target.parent_path();
    std::error_code ec;
    // A bare file name has no folder part and is written in the current folder; any other folder
    // must already exist.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        // The file named first: the person may not know which one was meant.
        const std::string unwritten = "não foi possível gravar o arquivo " + path + ": ";
        // A missing folder or a path part that is not a folder reads as "does not exist". Any
        // other status error, such as a denied permission, is reported with its system text.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            throw SelectionFileError(unwritten + "não foi possível acessar a pasta " +
                                     platform::utf8FromPath(folder) + " (" + platform::errorText(ec) + ")");
        throw SelectionFileError(unwritten + "a pasta " + platform::utf8FromPath(folder) + " não existe");
    }
    // The temp file sits beside the target, so the rename stays within one folder.
    const fs::path temp = platform::pathFromUtf8(path + ".tmp");
    try {
        writeFileToDisk(temp, out);
    } catch (const SelectionFileError& e) {
        // Errors from the cleanup are ignored so that the write's own reason is the one reported.
        std::error_code ignore;
        fs::remove(temp, ignore);
        throw SelectionFileError("não foi possível gravar o arquivo " + path + " (" + e.what() + ")");
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(temp, ignore);
        throw SelectionFileError("não foi possível substituir o arquivo " + path + " (" + platform::errorText(ec) + ")");
    }
    // An empty folder part means the current folder, so "." is flushed.
    flushFolder(folder.empty() ? fs::path(".") : folder, path);
}

namespace {
// Why a selection file could not be read whole.
std::string unreadFileText(const std::string& path, const platform::WholeFile& file) {
    using Outcome = platform::WholeFile::Outcome;
    // Only these three outcomes get their own wording. Every other outcome falls through to the
    // generic text with the reader's error.
    switch (file.outcome) {
        case Outcome::Folder:
            return path + " é uma pasta, não um arquivo";
        case Outcome::NotRegular:
            return path + " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)";
        case Outcome::ReadFailed:
            return "erro de leitura do arquivo " + path;
        case Outcome::Read:
        case Outcome::NotFound:
        case Outcome::TooLarge:
        case Outcome::OpenFailed:
            break;
    }
    return "não foi possível ler o arquivo " + path + " (" + file.error + ")";
}
}  // namespace

std::vector<CatalogRecord> loadSelectionFile(const std::string& path) {
    // The limit is the largest value the type holds, so size alone never rejects a file here.
    const platform::WholeFile file = platform::readWholeFile(path, std::numeric_limits<std::uintmax_t>::max());
    if (file.outcome != platform::WholeFile::Outcome::Read) throw SelectionFileError(unreadFileText(path, file));
    const std::string& data = file.data;

    // The tag is checked before the checksum, so a file of another kind gets its own message
    // instead of "damaged".
    if (data.size() < sizeof kMagic || data.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        throw SelectionFileError("o arquivo não é um arquivo de seleção de tabelas");
    // 16 bytes is the least that can hold the tag, version, field count and checksum.
    if (data.size() < sizeof kMagic + 4 + 4) throw SelectionFileError("arquivo truncado");
    // body is everything except the last four bytes. The tail reader skips body and then reads the
    // stored CRC.
    const std::string body = data.substr(0, data.size() - 4);
    Reader tail(data);
    tail.bytes(data.size() - 4, "conteúdo");
    if (tail.u(4, "verificação") != selectionFileChecksum(body)) throw SelectionFileError("arquivo danificado (soma de verificação)");

    // Parsing runs over body only, so remaining() never counts the checksum bytes.
    Reader r(body);
    r.bytes(sizeof kMagic, "identificação");
    const auto version = r.u(2, "versão");
    if (version != kVersion) throw SelectionFileError("versão " + std::to_string(version) + " do arquivo não suportada");
    const auto fieldCount = r.u(2, "campos");
    if (fieldCount != std::size(kFields)) throw SelectionFileError("definição de campos diferente da esperada");
    for (const FieldDef& f : kFields) {
        const auto nameLen = r.u(1, "campos");
        const std::string name = r.bytes(nameLen, "campos");
        const auto type = r.u(1, "campos");
        const auto size = r.u(2, "campos");
        if (name != f.name || type != f.type || size != f.size)
            throw SelectionFileError("definição do campo " + std::string(f.name) + " diferente da esperada");
    }
    const std::uint32_t count = r.u(4, "registros");
    // Each record takes at least 10 bytes: a count beyond that is damage.
    if (count > r.remaining() / 10) throw SelectionFileError("número de registros inválido");
    std::vector<CatalogRecord> records;
    records.reserve(count);
    for (std::uint32_t i = 1; i <= count; ++i) {
        CatalogRecord rec;
        rec.TABELA_ORDEM = static_cast<std::int32_t>(r.u(4, "TABELA_ORDEM"));
        rec.TABELA_NOME = readText(r, kFields[1], i);
        rec.DESCRICAO = readText(r, kFields[2], i);
        rec.EXCLUIR = readText(r, kFields[3], i);
        records.push_back(std::move(rec));
    }
    // Bytes left over inside the checksummed body also reject the file.
    if (r.remaining() != 0) throw SelectionFileError("dados excedentes no final do arquivo");
    return records;
}

std::string saveSelection(const std::string& path, const CatalogTable& table) {
    try {
        saveSelectionFile(path, table.records());
        // The success text is returned only when the file has been written, renamed and had its
        // folder flushed without an exception.
        return selection_texts::kSaved;
    } catch (const std::exception& e) {
        // Every failure of the save, the file system's own errors included,
        // is the write-failure message: never an error box.
        return selection_texts::kWriteFailure + std::string(e.what());
    }
}

std::string loadSelection(const std::string& path, CatalogTable& table) {
    std::error_code ec;
    // A missing file gets its own message. An error while checking also makes exists return false,
    // so it reads as not found too.
    if (!std::filesystem::exists(platform::pathFromUtf8(path), ec)) return selection_texts::kNotFound;
    try {
        // Read and checked whole before the catalog is touched: a rejected
        // file leaves the catalog as it was.
        std::vector<CatalogRecord> records = loadSelectionFile(path);
        // The file replaces the whole catalog instead of merging by name, so its record count must
        // equal the table's. On a mismatch the table is left untouched.
        if (static_cast<int>(records.size()) != table.recordCount()) return selection_texts::kCountMismatch;
        // assign re-sorts by TABELA_ORDEM and puts the cursor on the first record.
        table.assign(std::move(records));
        // An empty string means success: there is no message to show.
        return {};
    } catch (const SelectionFileError& e) {
        return selection_texts::kReadFailure + std::string(e.what());
    } catch (const std::exception& e) {
        return selection_texts::kReadFailure + std::string(e.what());
    }
}

}  // namespace quelvora
