// A statement's text and its named parameters: ":NAME" rewritten for the
// client, the values set by name and bound by position, and the text traced
// with its values written as SQL literals.

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "db/Client.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/StatementImpl.h"

namespace quelvora::db {

using detail::upper;

namespace {
// The hook lives in a function-local static, so it is built on first use and setTraceHook works
// even when called while other statics are being set up.
TraceHook& traceHook() {
    static TraceHook hook;
    return hook;
}
}  // namespace

void setTraceHook(TraceHook hook) { traceHook() = std::move(hook); }
// An empty hook means no tracing, so callers can test this before building traced text that would
// otherwise be thrown away.
bool tracing() { return static_cast<bool>(traceHook()); }
void trace(TraceKind kind, const std::string& sql) {
    if (traceHook()) traceHook()(kind, sql);
}

// Writes text as an SQL string literal by doubling each single quote, so O'Neil becomes 'O''Neil'.
std::string quotedStr(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// A name is left bare only if it starts with A–Z and holds nothing but A–Z, digits, _ and $.
// Anything else, including lower case and the empty name, is wrapped in double quotes with inner
// double quotes doubled, so Name comes back quoted and the empty name becomes a pair of double
// quotes.
std::string sqlIdentifier(const std::string& name) {
    bool regular = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
    for (const char c : name)
        regular = regular && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
    if (regular) return name;
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

// Replaces each :NAME outside quoted text with ? and records NAME in upper case, once per
// occurrence and in order, so "A = :id OR B = :Id" gives "A = ? OR B = ?" with names ID, ID. A
// colon not followed by a letter or _ is copied unchanged.
std::string rewriteNamedParams(const std::string& text, std::vector<std::string>& names) {
    names.clear();
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes every character is copied until the same quote character appears; a
        // doubled quote closes and reopens at once, so escaped quotes leave the state right.
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        const bool nameStart = i + 1 < text.size() &&
                               (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_');
        if (c == ':' && nameStart) {
            std::size_t j = i + 1;
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '$'))
                ++j;
            names.push_back(upper(text.substr(i + 1, j - i - 1)));
            out += '?';
            // Setting i to j - 1 lets the loop's increment land on the first character after the
            // name.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

namespace {
// A text parameter's length travels in a 16-bit descriptor field.
constexpr std::size_t kMaxTextParamBytes = 32767;

// Names are kept upper case and unique: setting a name twice reuses its slot, so the last value
// set wins. Lookup is a linear search in the order names were first set.
Statement::Impl::Param& paramSlot(std::vector<std::pair<std::string, Statement::Impl::Param>>& params,
                                  const std::string& name) {
    const std::string key = upper(name);
    for (auto& [n, p] : params)
        if (n == key) return p;
    params.emplace_back(key, Statement::Impl::Param{});
    return params.back().second;
}
}  // namespace

void Statement::setParamInteger(const std::string& name, std::int64_t value) {
    auto& p = paramSlot(impl_->params, name);
    p.kind = Impl::Param::Integer;
    p.integer = value;
}

// Both forms are kept: dateTime for tracedText and the encoded stamp for binding.
void Statement::setParamDateTime(const std::string& name, const DateTime& value) {
    auto& p = paramSlot(impl_->params, name);
    p.kind = Impl::Param::Stamp;
    p.dateTime = value;
    std::tm t{};
    t.tm_year = value.year - 1900;
    t.tm_mon = value.month - 1;
    t.tm_mday = value.day;
    t.tm_hour = value.hour;
    t.tm_min = value.minute;
    t.tm_sec = value.second;
    detail::client().isc_encode_timestamp(&t, &p.stamp);
    // struct tm has no sub-second field, so the fraction is added to the encoded time afterwards,
    // in the time field's own units.
    p.stamp.timestamp_time += static_cast<ISC_TIME>(value.fraction);
}

void Statement::setParamString(const std::string& name, const std::string& value) {
    auto& p = paramSlot(impl_->params, name);
    p.kind = Impl::Param::Text;
    p.text = value;
}

void Statement::setParamNull(const std::string& name) {
    paramSlot(impl_->params, name).kind = Impl::Param::Null;
}

// Fills one XSQLVAR for each input variable the prepared statement describes, taking its value by
// the name at the same position in paramNames_.
void Statement::bindParams() {
    const short n = impl_->in.count();
    // bound and inNulls are sized here and not resized in the loop, so the sqldata and sqlind
    // pointers into them stay valid until the next bindParams.
    impl_->bound.assign(static_cast<std::size_t>(n), {});
    impl_->inNulls.assign(static_cast<std::size_t>(n), 0);
    for (short i = 0; i < n; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        // A parameter never set is a slip of the caller, not a NULL: NULL is
        // sent only when asked for with setParamNull.
        const Impl::Param* set = nullptr;
        // No break is needed, because paramSlot keeps names unique and at most one entry can
        // match. A name used twice in the text binds the same value at both positions.
        for (auto& [name, p] : impl_->params)
            if (name == paramNames_[idx]) set = &p;
        if (set == nullptr) throw DbError("O parâmetro :" + paramNames_[idx] + " não recebeu valor");
        // A copy is bound, so converting its text to the client encoding leaves the value set by
        // name unchanged for later runs and for tracing.
        Impl::Param value = *set;
        if (value.kind == Impl::Param::Text) {
            value.text = db_.toClient(value.text, text_);
            // The limit is checked after conversion because the converted bytes are what the
            // descriptor's length counts.
            if (value.text.size() > kMaxTextParamBytes)
                throw DbError("O valor do parâmetro :" + paramNames_[idx] + " tem " +
                              std::to_string(value.text.size()) + " bytes; o limite é " +
                              std::to_string(kMaxTextParamBytes));
        }
        impl_->bound[idx] = std::move(value);
        Impl::Param& b = impl_->bound[idx];
        XSQLVAR& v = impl_->in.var(idx);
        v.sqlind = &impl_->inNulls[idx];
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        // The client declares its own type for each value; the engine
        // converts it to the parameter's type.
        switch (b.kind) {
            case Impl::Param::Null:
                // The added 1 sets the low bit that tells the client to read the null indicator;
                // with the indicator at -1 no data is read, so a null data pointer is allowed.
                v.sqltype = SQL_TEXT + 1;
                v.sqllen = 0;
                v.sqldata = nullptr;
                impl_->inNulls[idx] = -1;
                break;
            case Impl::Param::Integer:
                v.sqltype = SQL_INT64 + 1;
                v.sqllen = sizeof(ISC_INT64);
                v.sqldata = reinterpret_cast<char*>(&b.integer);
                break;
            case Impl::Param::Text:
                v.sqltype = SQL_TEXT + 1;
                v.sqllen = static_cast<ISC_SHORT>(b.text.size());
                v.sqldata = b.text.data();
                break;
            case Impl::Param::Stamp:
                v.sqltype = SQL_TIMESTAMP + 1;
                v.sqllen = sizeof(ISC_TIMESTAMP);
                v.sqldata = reinterpret_cast<char*>(&b.stamp);
                break;
        }
    }
}

// Rewrites the text as rewriteNamedParams does, then puts a literal in place of each ? outside
// quotes, in order. A name never set, or set to NULL, gives NULL, so "X = :n" with n set to 5
// traces as "X = 5".
std::string Statement::tracedText() const {
    std::vector<std::string> names;
    const std::string marked = rewriteNamedParams(text_, names);
    std::string out;
    std::size_t next = 0;
    char quote = 0;
    for (char c : marked) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && next < names.size()) {
            std::string literal = "NULL";
            for (const auto& [name, p] : impl_->params) {
                if (name != names[next]) continue;
                if (p.kind == Impl::Param::Integer)
                    literal = std::to_string(p.integer);
                else if (p.kind == Impl::Param::Text)
                    literal = quotedStr(p.text);
                else if (p.kind == Impl::Param::Stamp) {
                    char buffer[48];
                    // The fraction is printed zero-padded to four digits after the seconds.
                    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %02d:%02d:%02d.%04d'",
                                  p.dateTime.year, p.dateTime.month, p.dateTime.day, p.dateTime.hour,
                                  p.dateTime.minute, p.dateTime.second, p.dateTime.fraction);
                    literal = buffer;
                }
            }
            ++next;
            out += literal;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace quelvora::db
