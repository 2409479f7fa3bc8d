// A query's rows: fetched from the client, each column turned into a value
// of this layer, and read by column name.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Client.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/StatementImpl.h"

namespace quelvora::db {

using detail::namingStatement;
using detail::upper;

namespace {

// Returns 1 for n of zero or below, so a scale of 0 divides by 1.
std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// For a negative scale the magnitude is split at 10^-scale and the fraction zero-padded to -scale
// digits: -12345 at scale -2 gives "-123.45", and 5 at scale -3 gives "0.005". A positive scale
// multiplies instead.
std::string scaledToString(std::int64_t value, int scale) {
    if (scale >= 0) return std::to_string(value * pow10(scale));
    const std::int64_t div = pow10(-scale);
    std::string sign = value < 0 ? "-" : "";
    // The magnitude is taken in unsigned arithmetic so that the most negative int64 also has a
    // positive form.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string frac = std::to_string(magnitude % static_cast<std::uint64_t>(div));
    frac.insert(0, static_cast<std::size_t>(-scale) - frac.size(), '0');
    return sign + std::to_string(magnitude / static_cast<std::uint64_t>(div)) + "." + frac;
}

}  // namespace

// A whole number column, possibly scaled (NUMERIC/DECIMAL): the integer part
// and the exact decimal text.
template <typename T>
void Statement::readScaled(const char* data, short scale, Value& out) {
    T x;
    // memcpy reads the client's buffer without assuming it is aligned for T.
    std::memcpy(&x, data, sizeof x);
    // Division truncates toward zero, so -12345 at scale -2 gives integer -123 while text keeps
    // "-123.45".
    out.integer = scale < 0 ? x / pow10(-scale) : x;
    out.text = scaledToString(x, scale);
}

namespace {
bool isReadableType(int sqltype) {
    // Masking with ~1 drops the low bit that marks a nullable column, so the nullable and
    // non-nullable forms of a type both match.
    switch (sqltype & ~1) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_BOOLEAN:
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_NULL:
            return true;
        default:
            return false;
    }
}

// Used only to name a type that isReadableType rejects, for the error readableValue raises; codes
// not listed are shown by number.
std::string columnTypeName(int sqltype) {
    // The codes of later engines, which this client's header does not name.
    switch (sqltype & ~1) {
        case SQL_BLOB:
            return "BLOB";
        case SQL_ARRAY:
            return "ARRAY";
        case SQL_QUAD:
            return "QUAD";
        case SQL_D_FLOAT:
            return "D_FLOAT";
        case 32748:
            return "TIMESTAMP WITH TIME ZONE";
        case 32750:
            return "TIME WITH TIME ZONE";
        case 32752:
            return "INT128";
        case 32754:
            return "TIMESTAMP WITH TIME ZONE";
        case 32756:
            return "TIME WITH TIME ZONE";
        case 32760:
            return "DECFLOAT(16)";
        case 32762:
            return "DECFLOAT(34)";
        default:
            return "de código " + std::to_string(sqltype & ~1);
    }
}
}  // namespace

// Fetches one row into the out descriptor's buffers, converts each column to a Value and appends
// the row to rows_. It returns false once the rows run out, and every later call returns false
// without calling the client.
bool Statement::fetchOne() {
    if (exhausted_) return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = detail::client().isc_dsql_fetch(status, &impl_->handle, 3, impl_->out.get());
    // A return of 100 is taken as the end of the rows: the cursor is closed at once, with its
    // status ignored, and cursorOpen is cleared.
    if (rc == 100) {
        exhausted_ = true;
        ISC_STATUS_ARRAY ignore{};
        detail::client().isc_dsql_free_statement(ignore, &impl_->handle, DSQL_close);
        impl_->cursorOpen = false;
        return false;
    }
    // Any other failure is thrown with this statement's text attached.
    namingStatement(text_, [&] { detail::check(status); });

    const short n = impl_->out.count();
    std::vector<Value> row(static_cast<std::size_t>(n));
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = impl_->out.var(static_cast<std::size_t>(i));
        Value& out = row[static_cast<std::size_t>(i)];
        // A column is null when it is nullable and its indicator is negative, or when its type is
        // SQL_NULL.
        out.null = ((v.sqltype & 1) && *v.sqlind < 0) || (v.sqltype & ~1) == SQL_NULL;
        // An unreadable column still takes its place in the row, and only reading its value fails.
        // Its null flag is set before this, so fieldIsNull still works on it.
        if (!isReadableType(v.sqltype)) out.unreadableType = columnTypeName(v.sqltype);
        if (out.null) continue;
        const char* d = v.sqldata;
        switch (v.sqltype & ~1) {
            case SQL_SHORT:
                readScaled<ISC_SHORT>(d, v.sqlscale, out);
                break;
            case SQL_LONG:
                readScaled<ISC_LONG>(d, v.sqlscale, out);
                break;
            case SQL_INT64:
                readScaled<ISC_INT64>(d, v.sqlscale, out);
                break;
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, d, sizeof x);
                // The cast truncates toward zero, so 2.9 gives 2; the text uses to_string's six
                // decimals.
                out.integer = static_cast<std::int64_t>(x);
                out.text = std::to_string(x);
                break;
            }
            case SQL_DOUBLE: {
                double x;
                std::memcpy(&x, d, sizeof x);
                out.integer = static_cast<std::int64_t>(x);
                out.text = std::to_string(x);
                break;
            }
            case SQL_BOOLEAN:
                out.integer = *d ? 1 : 0;
                out.text = *d ? "True" : "False";
                break;
            case SQL_TEXT:
                out.isText = true;
                // CHAR data is exactly sqllen bytes, trailing blanks included.
                out.text = db_.fromClient(std::string(d, static_cast<std::size_t>(v.sqllen)));
                break;
            case SQL_VARYING: {
                unsigned short len;
                // A VARCHAR buffer starts with a two-byte length, followed by that many bytes of
                // text.
                std::memcpy(&len, d, sizeof len);
                out.isText = true;
                out.text = db_.fromClient(std::string(d + 2, len));
                break;
            }
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME: {
                std::tm t{};
                int fraction = 0;
                if ((v.sqltype & ~1) == SQL_TIMESTAMP) {
                    ISC_TIMESTAMP ts;
                    std::memcpy(&ts, d, sizeof ts);
                    detail::client().isc_decode_timestamp(&ts, &t);
                    // The time part counts ten-thousandths of a second, so the remainder below a
                    // whole second is kept as the fraction.
                    fraction = static_cast<int>(ts.timestamp_time % 10000);
                } else if ((v.sqltype & ~1) == SQL_TYPE_DATE) {
                    ISC_DATE dt;
                    std::memcpy(&dt, d, sizeof dt);
                    // A DATE leaves the zero-filled time fields in place, so its time is 00:00:00
                    // and its fraction is 0.
                    detail::client().isc_decode_sql_date(&dt, &t);
                } else {
                    ISC_TIME tm;
                    std::memcpy(&tm, d, sizeof tm);
                    detail::client().isc_decode_sql_time(&tm, &t);
                    t.tm_year = -1;  // 1899
                    t.tm_mon = 11;
                    t.tm_mday = 30;
                    fraction = static_cast<int>(tm % 10000);
                }
                out.isDateTime = true;
                out.dateTime = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                t.tm_min,         t.tm_sec,     fraction};
                char buffer[40];
                // The text is day/month/year and then the time, without the fraction.
                std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", out.dateTime.day,
                              out.dateTime.month, out.dateTime.year, out.dateTime.hour, out.dateTime.minute,
                              out.dateTime.second);
                out.text = buffer;
                break;
            }
            default:
                break;
        }
    }
    rows_.push_back(std::move(row));
    return true;
}

// Matches the upper-cased name against columnNames_ and throws if no column has it.
std::size_t Statement::fieldIndex(const std::string& name) const {
    const std::string key = upper(name);
    for (std::size_t i = 0; i < columnNames_.size(); ++i)
        if (columnNames_[i] == key) return i;
    throw DbError("Campo " + name + " não encontrado");
}

void Statement::requireRow(const std::string& name) const {
    // Reading needs an open statement with its cursor on a fetched row.
    if (!open_ || cursor_ >= rows_.size()) throw DbError("Sem registro corrente para ler o campo " + name);
}

// The name is looked up before the row is checked, so an unknown column is reported even when
// there is no current row.
const Statement::Value& Statement::readableValue(const std::string& name) const {
    const std::size_t i = fieldIndex(name);
    requireRow(name);
    const Value& v = rows_[cursor_][i];
    if (!v.unreadableType.empty())
        throw DbError("O campo " + columnNames_[i] + " é do tipo " + v.unreadableType +
                      ", que este programa não lê");
    return v;
}

bool Statement::fieldIsNull(const std::string& name) const {
    const std::size_t i = fieldIndex(name);
    requireRow(name);
    return rows_[cursor_][i].null;
}

// NULL reads as 0, a number column gives its integer part, and a date throws.
std::int64_t Statement::fieldAsInteger(const std::string& name) const {
    const Value& v = readableValue(name);
    if (v.null) return 0;
    if (v.isDateTime) throw DbError("O campo " + name + " não é um número inteiro");
    if (!v.isText || v.text.empty()) return v.integer;
    // A text column holding a whole number (CHAR pads with blanks).
    std::size_t pos = 0;
    try {
        // stoll skips leading blanks and stops at the first non-digit; only blanks may follow, so
        // "42  " gives 42 and "42x" fails. invalid_argument and out_of_range both derive from
        // logic_error and fall through to the same error.
        const long long x = std::stoll(v.text, &pos);
        while (pos < v.text.size() && v.text[pos] == ' ') ++pos;
        if (pos == v.text.size()) return x;
    } catch (const std::logic_error&) {
    }
    throw DbError("'" + v.text + "' não é um número inteiro válido");
}

std::string Statement::fieldAsString(const std::string& name) const {
    const Value& v = readableValue(name);
    // NULL reads as the empty string.
    return v.null ? std::string() : v.text;
}

DateTime Statement::fieldAsDateTime(const std::string& name) const {
    const Value& v = readableValue(name);
    // NULL reads as DateTime::zero(), and a column that is not a date, time or timestamp throws.
    if (v.null) return DateTime::zero();
    if (!v.isDateTime) throw DbError("O campo " + name + " não é uma data");
    return v.dateTime;
}

}  // namespace quelvora::db
