#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace quelvora::db {

// Calendar date and time of day as Firebird's TIMESTAMP holds it.
// A NULL date-time reads as the zero date-time, 1899-12-30 00:00.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int fraction = 0;  // 1/10000 of a second, Firebird's own resolution

    static DateTime zero() { return {}; }
    static DateTime date(int y, int m, int d) { return {y, m, d, 0, 0, 0, 0}; }

    // "yyyy-mm-dd"
    std::string isoDate() const;

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace quelvora::db
