#include "db/Database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "db/Client.h"
#include "db/FbStatus.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quelvora::db {

namespace detail {

std::string statusText(const ISC_STATUS* status) {
    std::string text;
    const ISC_STATUS* vector = status;
    char line[1024];
    while (detail::client().fb_interpret(line, sizeof line, &vector) > 0) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    if (text.empty()) text = "Erro desconhecido do cliente Firebird";
    // File names in the messages come back as UTF-8; other text may be in the
    // connection character set. Keep the log valid UTF-8 either way.
    return platform::isValidUtf8(text) ? text : win1252ToUtf8(text);
}

bool reportsLostConnection(const ISC_STATUS* status) {
    // The attachment is gone: the network failed, the server or the database
    // was shut down, or the attachment was killed. Any code of the vector
    // counts: a network failure comes as isc_network_error followed by the
    // read or write error.
    static constexpr ISC_STATUS kFatal[] = {
        isc_network_error, isc_net_read_err,   isc_net_write_err,       isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,       isc_att_shutdown,        isc_net_server_shutdown,
        isc_shutinprog,    isc_bad_db_handle,
    };
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && std::find(std::begin(kFatal), std::end(kFatal), *p) != std::end(kFatal))
            return true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

void throwStatus(const ISC_STATUS* status) {
    // ISC_STATUS is pointer-sized; the codes themselves fit in 32 bits.
    const long gds = static_cast<long>(status[1]);
    const int sqlCode = static_cast<int>(detail::client().isc_sqlcode(status));
    throw DbError(statusText(status), gds, sqlCode, reportsLostConnection(status));
}

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unused positions.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ISO8859_1 0x80..0x9F: the C1 controls, each byte its own code point.
constexpr char16_t kHighIso8859_1[32] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A,
    0x008B, 0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095,
    0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F};

const char16_t (&highTable(SingleByteCharset charset))[32] {
    return charset == SingleByteCharset::Iso8859_1 ? kHighIso8859_1 : kHigh1252;
}
}  // namespace

std::string singleByteToUtf8(const std::string& bytes, SingleByteCharset charset) {
    const char16_t(&high)[32] = highTable(charset);
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            char16_t u = high[c - 0x80];
            platform::appendUtf8(out, u ? u : 0xFFFD);
        } else {
            platform::appendUtf8(out, c);
        }
    }
    return out;
}

bool utf8ToSingleByte(const std::string& utf8, SingleByteCharset charset, std::string& out,
                      Unconvertible& failure) {
    const char16_t(&high)[32] = highTable(charset);
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = platform::decodeUtf8(utf8, i, cp);
        if (len == 0) {
            failure = {static_cast<unsigned char>(utf8[i]), true};
            return false;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto* hit = std::find(std::begin(high), std::end(high), static_cast<char16_t>(cp));
        if (cp > 0xFFFF || hit == std::end(high)) {
            failure = {cp, false};
            return false;
        }
        out += static_cast<char>(0x80 + (hit - std::begin(high)));
    }
    return true;
}

std::string win1252ToUtf8(const std::string& bytes) { return singleByteToUtf8(bytes, SingleByteCharset::Win1252); }

bool utf8ToWin1252(const std::string& utf8, std::string& out, Unconvertible& failure) {
    return utf8ToSingleByte(utf8, SingleByteCharset::Win1252, out, failure);
}

}  // namespace detail

namespace {
// Parameter-block strings carry a one-byte length: a longer value would be
// cut short, and a cut password or character set name is another one.
void addString(std::string& pb, char tag, const char* name, const std::string& value) {
    if (value.size() > 255)
        throw DbError("O parâmetro de conexão " + std::string(name) + " tem " + std::to_string(value.size()) +
                      " bytes; o limite é 255");
    pb += tag;
    pb += static_cast<char>(value.size());
    pb += value;
}
void addInt(std::string& pb, char tag, int value) {
    pb += tag;
    pb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) pb += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
}
bool isUtf8Charset(const std::string& cs) { return cs == "UTF8" || cs == "UNICODE_FSS"; }
// The settings let only WIN1252 and ISO8859_1 through besides UTF-8; they
// differ in 0x80..0x9F.
detail::SingleByteCharset singleByteCharset(const std::string& cs) {
    return cs == "ISO8859_1" ? detail::SingleByteCharset::Iso8859_1 : detail::SingleByteCharset::Win1252;
}
}  // namespace

std::string buildDpb(const ConnectionParams& p) {
    std::string dpb;
    dpb += static_cast<char>(isc_dpb_version1);
    addString(dpb, isc_dpb_user_name, "user_name", p.userName);
    addString(dpb, isc_dpb_password, "password", p.password);
    // The character set the engine converts every text to and from for this
    // connection; without it the engine sends the column's own bytes.
    if (!p.lcCtype.empty()) addString(dpb, isc_dpb_lc_ctype, "lc_ctype", p.lcCtype);
    if (!p.role.empty()) addString(dpb, isc_dpb_sql_role_name, "role", p.role);
    // The path is UTF-8, as typed in the window.
    dpb += static_cast<char>(isc_dpb_utf8_filename);
    dpb += static_cast<char>(0);
    if (p.create) {
        addInt(dpb, isc_dpb_page_size, p.pageSize);
        addInt(dpb, isc_dpb_sql_dialect, 3);
        // New files are the reference, demo and test databases: writes go
        // through the OS cache, which makes building them several times faster.
        addInt(dpb, isc_dpb_force_write, 0);
        if (!p.lcCtype.empty()) addString(dpb, isc_dpb_set_db_charset, "lc_ctype", p.lcCtype);
    }
    return dpb;
}

Database::Database() : handle_(std::make_unique<detail::AttachmentHandle>()) {}

Database::~Database() {
    try {
        close();
    } catch (...) {
        detachHandle();
    }
}

std::string Database::buildDpb(bool forCreate, int pageSize) const {
    return quelvora::db::buildDpb({userName_, password_, lcCtype_, forCreate, pageSize, role_});
}

void refuseForeignDrivePath(const std::string& path) {
    if (platform::hasDriveLetters() || path.size() < 3 || !platform::isWindowsDrivePath(path)) return;
    if (path[2] != '\\' && path[2] != '/') return;
    throw DbError("O caminho " + path +
                  " é um caminho de unidade do Windows, que não existe neste sistema.");
}

void Database::open() {
    if (connected()) return;
    refuseForeignDrivePath(path_);
    platform::ensureUtf8FileNameLocale();
    ISC_STATUS_ARRAY status{};
    const std::string dpb = buildDpb(false, 0);
    isc_db_handle h = 0;
    detail::client().isc_attach_database(status, 0, path_.c_str(), &h, static_cast<short>(dpb.size()),
                                         dpb.data());
    detail::check(status);
    handle_->value = h;
}

void Database::create(int pageSize) {
    if (connected()) close();
    refuseForeignDrivePath(path_);
    platform::ensureUtf8FileNameLocale();
    ISC_STATUS_ARRAY status{};
    const std::string dpb = buildDpb(true, pageSize);
    isc_db_handle h = 0;
    detail::client().isc_create_database(status, 0, path_.c_str(), &h, static_cast<short>(dpb.size()),
                                         dpb.data(), 0);
    detail::check(status);
    handle_->value = h;
}

void Database::close() {
    if (!connected()) return;
    // An active transaction is committed when the connection closes. If the
    // commit fails, the transaction is released anyway so that the next
    // attempt starts clean, and the commit's error is reported.
    if (defaultTransaction_ && defaultTransaction_->inTransaction() && defaultTransaction_->commitsHeld()) {
        // A dry run's work is never kept.
        defaultTransaction_->rollback();
    } else if (defaultTransaction_ && defaultTransaction_->inTransaction()) {
        try {
            defaultTransaction_->commit();
        } catch (...) {
            defaultTransaction_->rollback();
            detachHandle();
            throw;
        }
    }
    for (Statement* s : statements_) s->unprepare();
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = handle_->value;
    detail::client().isc_detach_database(status, &h);
    if (status[0] == 1 && status[1] != 0) {
        detachHandle();
        detail::throwStatus(status);
    }
    handle_->value = 0;
}

void Database::drop() {
    if (!connected()) return;
    if (defaultTransaction_ && defaultTransaction_->inTransaction()) defaultTransaction_->rollback();
    for (Statement* s : statements_) s->unprepare();
    ISC_STATUS_ARRAY status{};
    detail::client().isc_drop_database(status, &handle_->value);
    detail::check(status);
    handle_->value = 0;
}

void Database::abandon() noexcept {
    if (handle_->value == 0) return;
    isc_db_handle h = handle_->value;
    // Not connected from here on: the statements and the transaction forget
    // their handles without another call on the dead attachment.
    handle_->value = 0;
    for (Statement* s : statements_) s->unprepare();
    if (defaultTransaction_) defaultTransaction_->abandon();
    // Lets the client free what it holds for the attachment; on a dead one
    // this fails, which changes nothing.
    ISC_STATUS_ARRAY ignore{};
    detail::client().isc_detach_database(ignore, &h);
}

void Database::detachHandle() noexcept {
    for (Statement* s : statements_) s->unprepare();
    if (handle_->value == 0) return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = handle_->value;
    detail::client().isc_detach_database(status, &h);
    handle_->value = 0;
}

bool Database::connected() const { return handle_->value != 0; }

void Database::attach(Statement* s) { statements_.push_back(s); }
void Database::detach(Statement* s) { std::erase(statements_, s); }

std::string Database::toClient(const std::string& utf8, const std::string& statement) const {
    if (isUtf8Charset(lcCtype_)) return utf8;
    std::string bytes;
    detail::Unconvertible failure;
    if (detail::utf8ToSingleByte(utf8, singleByteCharset(lcCtype_), bytes, failure)) return bytes;
    char code[16];
    if (failure.malformed) {
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(failure.character));
        throw DbError("O texto contém o byte " + std::string(code) + ", que não é UTF-8 válido.\r\nComando: " +
                      detail::win1252ToUtf8(statement));
    }
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(failure.character));
    std::string character;
    platform::appendUtf8(character, failure.character);
    throw DbError("O caractere " + std::string(code) + " (" + character +
                  ") não existe no conjunto de caracteres " + lcCtype_ + " da conexão.\r\nComando: " + statement);
}
std::string Database::fromClient(const std::string& bytes) const {
    return isUtf8Charset(lcCtype_) ? bytes : detail::singleByteToUtf8(bytes, singleByteCharset(lcCtype_));
}

}  // namespace quelvora::db
