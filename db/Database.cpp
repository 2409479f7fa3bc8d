#include "db/Database.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <mutex>

#include "db/FbStatus.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace quelvora::db {

namespace detail {

std::string statusText(const ISC_STATUS* status) {
    std::string text;
    const ISC_STATUS* vector = status;
    char line[1024];
    while (fb_interpret(line, sizeof line, &vector) > 0) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    if (text.empty()) text = "Erro desconhecido do cliente Firebird";
    // File names in the messages come back as UTF-8; other text may be in the
    // connection character set. Keep the log valid UTF-8 either way.
    return isValidUtf8(text) ? text : win1252ToUtf8(text);
}

bool isValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

void throwStatus(const ISC_STATUS* status) {
    const long gds = status[1];
    const int sqlCode = static_cast<int>(isc_sqlcode(status));
    throw DbError(statusText(status), gds, sqlCode);
}

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unused positions.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

std::string win1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            char16_t u = kHigh1252[c - 0x80];
            appendUtf8(out, u ? u : 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string utf8ToWin1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
            cp = 0xFFFD;
            len = 4;
        } else {
            cp = 0xFFFD;
            len = 1;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto* hit = std::find(std::begin(kHigh1252), std::end(kHigh1252), static_cast<char16_t>(cp));
        if (cp <= 0xFFFF && hit != std::end(kHigh1252) && cp != 0)
            out += static_cast<char>(0x80 + (hit - std::begin(kHigh1252)));
        else
            out += '?';
    }
    return out;
}

}  // namespace detail

namespace {
void addString(std::string& pb, char tag, const std::string& value) {
    // Parameter-block strings are limited to 255 bytes.
    const std::size_t n = std::min<std::size_t>(value.size(), 255);
    pb += tag;
    pb += static_cast<char>(n);
    pb.append(value, 0, n);
}
void addInt(std::string& pb, char tag, int value) {
    pb += tag;
    pb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) pb += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
}
bool isUtf8Charset(const std::string& cs) { return cs == "UTF8" || cs == "UNICODE_FSS"; }
}  // namespace

Database::~Database() {
    try {
        close();
    } catch (...) {
        detachHandle();
    }
}

std::string Database::buildDpb(bool forCreate, int pageSize) const {
    std::string dpb;
    dpb += static_cast<char>(isc_dpb_version1);
    addString(dpb, isc_dpb_user_name, userName_);
    addString(dpb, isc_dpb_password, password_);
    if (!lcCtype_.empty()) addString(dpb, isc_dpb_lc_ctype, lcCtype_);
    // The path is UTF-8, as typed in the window.
    dpb += static_cast<char>(isc_dpb_utf8_filename);
    dpb += static_cast<char>(0);
    if (forCreate) {
        addInt(dpb, isc_dpb_page_size, pageSize);
        addInt(dpb, isc_dpb_sql_dialect, 3);
        // New files are the reference, demo and test databases: writes go
        // through the OS cache, which makes building them several times faster.
        addInt(dpb, isc_dpb_force_write, 0);
        if (!lcCtype_.empty()) addString(dpb, isc_dpb_set_db_charset, lcCtype_);
    }
    return dpb;
}

namespace {
// The client turns a UTF-8 file name into the locale's character set before
// it opens the file; in the plain C locale no accented path would open. A
// program that has not chosen a UTF-8 locale gets one for LC_CTYPE, as Qt
// does for the window.
void ensureUtf8FileNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
            if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C");
            codeset = nl_langinfo(CODESET);
            if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        }
    });
}
}  // namespace

void Database::open() {
    if (connected()) return;
    ensureUtf8FileNames();
    ISC_STATUS_ARRAY status{};
    const std::string dpb = buildDpb(false, 0);
    isc_db_handle h = 0;
    isc_attach_database(status, 0, path_.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
    detail::check(status);
    handle_ = h;
}

void Database::create(int pageSize) {
    if (connected()) close();
    ensureUtf8FileNames();
    ISC_STATUS_ARRAY status{};
    const std::string dpb = buildDpb(true, pageSize);
    isc_db_handle h = 0;
    isc_create_database(status, 0, path_.c_str(), &h, static_cast<short>(dpb.size()), dpb.data(), 0);
    detail::check(status);
    handle_ = h;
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
    isc_db_handle h = handle_;
    isc_detach_database(status, &h);
    if (status[0] == 1 && status[1] != 0) {
        detachHandle();
        detail::throwStatus(status);
    }
    handle_ = 0;
}

void Database::detachHandle() noexcept {
    for (Statement* s : statements_) s->unprepare();
    if (handle_ == 0) return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = handle_;
    isc_detach_database(status, &h);
    handle_ = 0;
}

void Database::attach(Statement* s) { statements_.push_back(s); }
void Database::detach(Statement* s) { std::erase(statements_, s); }

std::string Database::toClient(const std::string& utf8) const {
    return isUtf8Charset(lcCtype_) ? utf8 : detail::utf8ToWin1252(utf8);
}
std::string Database::fromClient(const std::string& bytes) const {
    return isUtf8Charset(lcCtype_) ? bytes : detail::win1252ToUtf8(bytes);
}

}  // namespace quelvora::db
