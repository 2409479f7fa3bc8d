#pragma once

// Internal to db/: status vectors and text conversion helpers.

#include <ibase.h>

#include <string>

#include "db/DbError.h"

namespace quelvora::db::detail {

// The client's handles: unsigned int with a 64-bit client, a pointer with a
// 32-bit one (FB_API_HANDLE). Held only in these, which no header outside
// db/ can see into.
struct AttachmentHandle {
    isc_db_handle value = 0;
};
struct TransactionHandle {
    isc_tr_handle value = 0;
};
struct ServiceHandle {
    isc_svc_handle value = 0;
};

// Every line of the status vector, joined with CR LF.
std::string statusText(const ISC_STATUS* status);
// True when any error code of the vector says the attachment is gone.
bool reportsLostConnection(const ISC_STATUS* status);
[[noreturn]] void throwStatus(const ISC_STATUS* status);
inline void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throwStatus(status);
}

// The two single-byte character sets a connection may use: they agree but
// in 0x80..0x9F, printable characters in WIN1252 (0x80 is U+20AC), the C1
// controls in ISO8859_1 (0x80 is U+0080).
enum class SingleByteCharset { Win1252, Iso8859_1 };

std::string singleByteToUtf8(const std::string& bytes, SingleByteCharset charset);
std::string win1252ToUtf8(const std::string& bytes);

// What utf8ToWin1252 could not convert: a character WIN1252 has no byte for,
// or a byte that is not part of valid UTF-8.
struct Unconvertible {
    char32_t character = 0;
    bool malformed = false;  // character then holds the offending byte
};
// Converts UTF-8 text to WIN1252 bytes; returns false at the first character
// it cannot convert, never substitutes one.
bool utf8ToSingleByte(const std::string& utf8, SingleByteCharset charset, std::string& out,
                      Unconvertible& failure);
bool utf8ToWin1252(const std::string& utf8, std::string& out, Unconvertible& failure);

}  // namespace quelvora::db::detail
