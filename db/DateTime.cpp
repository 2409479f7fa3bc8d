/*
 * Formats the date part as zero-padded "yyyy-mm-dd"; the time fields are ignored.
 */
#include "db/DateTime.h"

#include <cstdio>

namespace quelvora::db {

std::string DateTime::isoDate() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

}  // namespace quelvora::db
