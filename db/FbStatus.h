#pragma once

// Internal to db/: status vectors and text conversion helpers.

#include <ibase.h>

#include <string>

#include "db/DbError.h"

namespace quelvora::db::detail {

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle type");

// Every line of the status vector, joined with CR LF.
std::string statusText(const ISC_STATUS* status);
[[noreturn]] void throwStatus(const ISC_STATUS* status);
inline void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throwStatus(status);
}

bool isValidUtf8(const std::string& text);
std::string win1252ToUtf8(const std::string& bytes);
std::string utf8ToWin1252(const std::string& utf8);

}  // namespace quelvora::db::detail
