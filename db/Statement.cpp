#include "db/Statement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "db/Database.h"
#include "db/FbStatus.h"
#include "db/Transaction.h"
#include "platform/Text.h"

namespace quelvora::db {

namespace {

// XSQLDA sized for n variables, zero-filled, owned by a vector of bytes.
class Sqlda {
public:
    void resize(short n) {
        const short count = std::max<short>(n, 1);
        bytes_.assign(sizeof(XSQLDA) + (static_cast<std::size_t>(count) - 1) * sizeof(XSQLVAR), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = count;
    }
    XSQLDA* get() { return bytes_.empty() ? nullptr : reinterpret_cast<XSQLDA*>(bytes_.data()); }
    short count() { return bytes_.empty() ? 0 : get()->sqld; }
    XSQLVAR& var(std::size_t i) { return get()->sqlvar[i]; }

private:
    std::vector<char> bytes_;
};

std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

std::string scaledToString(std::int64_t value, int scale) {
    if (scale >= 0) return std::to_string(value * pow10(scale));
    const std::int64_t div = pow10(-scale);
    std::string sign = value < 0 ? "-" : "";
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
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
    std::memcpy(&x, data, sizeof x);
    out.integer = scale < 0 ? x / pow10(-scale) : x;
    out.text = scaledToString(x, scale);
}

struct Statement::Impl {
    isc_stmt_handle handle = 0;
    bool prepared = false;
    bool cursorOpen = false;
    bool isSelect = false;
    Sqlda out;
    Sqlda in;
    std::vector<std::vector<char>> outBuffers;
    std::vector<short> outNulls;

    struct Param {
        enum Kind { Null, Integer, Text, Stamp } kind = Null;
        std::int64_t integer = 0;
        std::string text;
        ISC_TIMESTAMP stamp{};
        DateTime dateTime;
    };
    std::vector<std::pair<std::string, Param>> params;  // by name
    std::vector<Param> bound;                            // by position, kept alive during execute
    std::vector<short> inNulls;
};

namespace {
TraceHook& traceHook() {
    static TraceHook hook;
    return hook;
}
}  // namespace

void setTraceHook(TraceHook hook) { traceHook() = std::move(hook); }
bool tracing() { return static_cast<bool>(traceHook()); }
void trace(TraceKind kind, const std::string& sql) {
    if (traceHook()) traceHook()(kind, sql);
}

std::string quotedStr(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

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

std::string rewriteNamedParams(const std::string& text, std::vector<std::string>& names) {
    names.clear();
    std::string out;
    out.reserve(text.size());
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '$')) ++j;
            names.push_back(platform::asciiUpper(text.substr(i + 1, j - i - 1)));
            out += '?';
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

Statement::Statement(Database& db, Transaction& tr) : db_(db), tr_(tr), impl_(std::make_unique<Impl>()) {
    db_.attach(this);
    tr_.attach(this);
}

Statement::~Statement() {
    unprepare();
    tr_.detach(this);
    db_.detach(this);
}

void Statement::setSql(const std::string& text) {
    close();
    if (text == text_ && impl_->prepared) return;
    unprepare();
    text_ = text;
    impl_->params.clear();
}

void Statement::unprepare() noexcept {
    close();
    if (impl_->handle != 0) {
        ISC_STATUS_ARRAY status{};
        isc_stmt_handle h = impl_->handle;
        if (db_.connected()) isc_dsql_free_statement(status, &h, DSQL_drop);
        impl_->handle = 0;
    }
    impl_->prepared = false;
}

namespace {
// The client takes a statement's length in 16 bits: a longer text would be
// cut at 64 KiB and another statement run.
constexpr std::size_t kMaxStatementBytes = 65535;
// A text parameter's length travels in a 16-bit descriptor field.
constexpr std::size_t kMaxTextParamBytes = 32767;

// Errors of the client name the statement they arose in.
template <typename F>
decltype(auto) namingStatement(const std::string& text, F&& step) {
    try {
        return step();
    } catch (DbError& e) {
        if (e.statement().empty()) e.setStatement(text);
        throw;
    }
}
}  // namespace

void Statement::prepare() {
    namingStatement(text_, [&] { prepareText(); });
}

void Statement::prepareText() {
    if (impl_->prepared) return;
    if (!db_.connected()) throw DbError("O banco de dados não está conectado");
    tr_.ensureStarted();
    const std::string clientText = db_.toClient(rewriteNamedParams(text_, paramNames_), text_);
    if (clientText.size() > kMaxStatementBytes)
        throw DbError("O comando tem " + std::to_string(clientText.size()) + " bytes; o limite é " +
                      std::to_string(kMaxStatementBytes));

    ISC_STATUS_ARRAY status{};
    isc_db_handle dbh = db_.handle().value;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(status, &dbh, &h);
    detail::check(status);
    impl_->handle = h;
    // Until the statement is fully described, any failure frees it: a handle
    // left behind would be overwritten by the next attempt and stay allocated
    // on the server for as long as the attachment lives.
    struct FreeUnlessPrepared {
        Impl& impl;
        ~FreeUnlessPrepared() {
            if (impl.prepared || impl.handle == 0) return;
            ISC_STATUS_ARRAY ignore{};
            isc_dsql_free_statement(ignore, &impl.handle, DSQL_drop);
            impl.handle = 0;
        }
    } freeUnlessPrepared{*impl_};

    isc_tr_handle trh = tr_.handle().value;
    impl_->out.resize(20);
    // The text goes with its byte length: statements may hold any character.
    isc_dsql_prepare(status, &trh, &impl_->handle, static_cast<unsigned short>(clientText.size()),
                     clientText.c_str(), 3, impl_->out.get());
    detail::check(status);
    if (impl_->out.get()->sqld > impl_->out.get()->sqln) {
        impl_->out.resize(impl_->out.get()->sqld);
        isc_dsql_describe(status, &impl_->handle, 3, impl_->out.get());
        detail::check(status);
    }

    // Statement type decides whether execution opens a cursor.
    char item = isc_info_sql_stmt_type;
    char info[16]{};
    isc_dsql_sql_info(status, &impl_->handle, 1, &item, sizeof info, info);
    detail::check(status);
    int type = 0;
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        type = static_cast<int>(isc_vax_integer(info + 3, len));
    }
    impl_->isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

    // Output buffers.
    const short n = impl_->out.count();
    impl_->outBuffers.assign(static_cast<std::size_t>(n), {});
    impl_->outNulls.assign(static_cast<std::size_t>(n), 0);
    columnNames_.clear();
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = impl_->out.var(static_cast<std::size_t>(i));
        std::size_t size = static_cast<std::size_t>(v.sqllen);
        if ((v.sqltype & ~1) == SQL_VARYING) size += 2;
        impl_->outBuffers[static_cast<std::size_t>(i)].assign(std::max<std::size_t>(size, 8), 0);
        v.sqldata = impl_->outBuffers[static_cast<std::size_t>(i)].data();
        v.sqlind = &impl_->outNulls[static_cast<std::size_t>(i)];
        columnNames_.push_back(
            platform::asciiUpper(std::string(v.aliasname, static_cast<std::size_t>(v.aliasname_length))));
    }

    // Input parameters.
    impl_->in.resize(static_cast<short>(std::max<std::size_t>(paramNames_.size(), 1)));
    isc_dsql_describe_bind(status, &impl_->handle, 3, impl_->in.get());
    detail::check(status);
    if (impl_->in.get()->sqld > impl_->in.get()->sqln) {
        impl_->in.resize(impl_->in.get()->sqld);
        isc_dsql_describe_bind(status, &impl_->handle, 3, impl_->in.get());
        detail::check(status);
    }
    // A "?" written in the text, or a ":NAME" the engine does not take.
    if (static_cast<std::size_t>(impl_->in.count()) != paramNames_.size())
        throw DbError("Número de parâmetros não confere com o comando: " + text_);
    impl_->prepared = true;
}

namespace {
Statement::Impl::Param& paramSlot(std::vector<std::pair<std::string, Statement::Impl::Param>>& params,
                                  const std::string& name) {
    const std::string key = platform::asciiUpper(name);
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
    isc_encode_timestamp(&t, &p.stamp);
    p.stamp.timestamp_time += static_cast<ISC_TIME>(value.fraction);
}

void Statement::setParamString(const std::string& name, const std::string& value) {
    auto& p = paramSlot(impl_->params, name);
    p.kind = Impl::Param::Text;
    p.text = value;
}

void Statement::setParamNull(const std::string& name) { paramSlot(impl_->params, name).kind = Impl::Param::Null; }

void Statement::bindParams() {
    const short n = impl_->in.count();
    impl_->bound.assign(static_cast<std::size_t>(n), {});
    impl_->inNulls.assign(static_cast<std::size_t>(n), 0);
    for (short i = 0; i < n; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        // A parameter never set is a slip of the caller, not a NULL: NULL is
        // sent only when asked for with setParamNull.
        const Impl::Param* set = nullptr;
        for (auto& [name, p] : impl_->params)
            if (name == paramNames_[idx]) set = &p;
        if (set == nullptr) throw DbError("O parâmetro :" + paramNames_[idx] + " não recebeu valor");
        Impl::Param value = *set;
        if (value.kind == Impl::Param::Text) {
            value.text = db_.toClient(value.text, text_);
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

namespace {
bool isReadableType(int sqltype) {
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

std::string columnTypeName(int sqltype) {
    // The codes of later engines, which this client's header does not name.
    switch (sqltype & ~1) {
        case SQL_BLOB: return "BLOB";
        case SQL_ARRAY: return "ARRAY";
        case SQL_QUAD: return "QUAD";
        case SQL_D_FLOAT: return "D_FLOAT";
        case 32748: return "TIMESTAMP WITH TIME ZONE";
        case 32750: return "TIME WITH TIME ZONE";
        case 32752: return "INT128";
        case 32754: return "TIMESTAMP WITH TIME ZONE";
        case 32756: return "TIME WITH TIME ZONE";
        case 32760: return "DECFLOAT(16)";
        case 32762: return "DECFLOAT(34)";
        default: return "de código " + std::to_string(sqltype & ~1);
    }
}
}  // namespace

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
                if (p.kind == Impl::Param::Integer) literal = std::to_string(p.integer);
                else if (p.kind == Impl::Param::Text) literal = quotedStr(p.text);
                else if (p.kind == Impl::Param::Stamp) {
                    char buffer[48];
                    std::snprintf(buffer, sizeof buffer, "'%04d-%02d-%02d %02d:%02d:%02d.%04d'", p.dateTime.year,
                                  p.dateTime.month, p.dateTime.day, p.dateTime.hour, p.dateTime.minute,
                                  p.dateTime.second, p.dateTime.fraction);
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

void Statement::executeNow(TraceKind kind) {
    close();
    namingStatement(text_, [&] {
        tr_.ensureStarted();
        prepareText();
        bindParams();
        if (tracing()) trace(kind, tracedText());
        ISC_STATUS_ARRAY status{};
        isc_tr_handle trh = tr_.handle().value;
        isc_dsql_execute(status, &trh, &impl_->handle, 3, impl_->in.count() ? impl_->in.get() : nullptr);
        detail::check(status);
    });
}

bool Statement::execute(TraceKind kind) {
    ExecutionListener* listener = db_.executionListener();
    if (listener == nullptr) {
        executeNow(kind);
        return true;
    }
    // Only an execSql may be skipped; a query always runs.
    if (!listener->beforeExecute(*this, kind) && kind == TraceKind::Execute) return false;
    const auto start = std::chrono::steady_clock::now();
    try {
        executeNow(kind);
    } catch (const DbError&) {
        listener->afterExecute(*this, kind, std::chrono::steady_clock::now() - start, true);
        throw;
    }
    listener->afterExecute(*this, kind, std::chrono::steady_clock::now() - start, false);
    return true;
}

std::int64_t Statement::rowsAffected() {
    if (!impl_->prepared || impl_->handle == 0 || impl_->isSelect) return -1;
    const char item = isc_info_sql_records;
    char info[64]{};
    ISC_STATUS_ARRAY status{};
    isc_dsql_sql_info(status, &impl_->handle, 1, &item, sizeof info, info);
    if ((status[0] == 1 && status[1] != 0) || info[0] != isc_info_sql_records) return -1;
    // isc_info_sql_records, length, then (item, length, value) per kind of
    // record operation, up to isc_info_end.
    const auto length = static_cast<std::size_t>(isc_vax_integer(info + 1, 2));
    const char* p = info + 3;
    const char* const end = info + std::min(sizeof info, 3 + length);
    std::int64_t total = 0;
    while (p + 3 <= end && *p != isc_info_end) {
        const char code = *p;
        const auto valueLength = static_cast<short>(isc_vax_integer(p + 1, 2));
        if (p + 3 + valueLength > end) break;
        const std::int64_t value = isc_vax_integer(p + 3, valueLength);
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
            code == isc_info_req_delete_count)
            total += value;
        p += 3 + valueLength;
    }
    return total;
}

void Statement::execSql() {
    if (!execute(TraceKind::Execute)) return;
    if (impl_->isSelect) {
        ISC_STATUS_ARRAY ignore{};
        isc_dsql_free_statement(ignore, &impl_->handle, DSQL_close);
    }
}

void Statement::open() {
    execute(TraceKind::Open);
    impl_->cursorOpen = impl_->isSelect;
    open_ = true;
    exhausted_ = !impl_->isSelect;
    rows_.clear();
    cursor_ = 0;
    fetchOne();
}

void Statement::close() noexcept {
    if (impl_ && impl_->cursorOpen) {
        ISC_STATUS_ARRAY status{};
        if (db_.connected()) isc_dsql_free_statement(status, &impl_->handle, DSQL_close);
        impl_->cursorOpen = false;
    }
    open_ = false;
    exhausted_ = false;
    rows_.clear();
    cursor_ = 0;
}

bool Statement::fetchOne() {
    if (exhausted_) return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = isc_dsql_fetch(status, &impl_->handle, 3, impl_->out.get());
    if (rc == 100) {
        exhausted_ = true;
        ISC_STATUS_ARRAY ignore{};
        isc_dsql_free_statement(ignore, &impl_->handle, DSQL_close);
        impl_->cursorOpen = false;
        return false;
    }
    namingStatement(text_, [&] { detail::check(status); });

    const short n = impl_->out.count();
    std::vector<Value> row(static_cast<std::size_t>(n));
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = impl_->out.var(static_cast<std::size_t>(i));
        Value& out = row[static_cast<std::size_t>(i)];
        out.null = ((v.sqltype & 1) && *v.sqlind < 0) || (v.sqltype & ~1) == SQL_NULL;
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
                out.text = db_.fromClient(std::string(d, static_cast<std::size_t>(v.sqllen)));
                break;
            case SQL_VARYING: {
                unsigned short len;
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
                    isc_decode_timestamp(&ts, &t);
                    fraction = static_cast<int>(ts.timestamp_time % 10000);
                } else if ((v.sqltype & ~1) == SQL_TYPE_DATE) {
                    ISC_DATE dt;
                    std::memcpy(&dt, d, sizeof dt);
                    isc_decode_sql_date(&dt, &t);
                } else {
                    ISC_TIME tm;
                    std::memcpy(&tm, d, sizeof tm);
                    isc_decode_sql_time(&tm, &t);
                    t.tm_year = -1;  // 1899
                    t.tm_mon = 11;
                    t.tm_mday = 30;
                    fraction = static_cast<int>(tm % 10000);
                }
                out.isDateTime = true;
                out.dateTime = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, fraction};
                char buffer[40];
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

bool Statement::isEmpty() const { return rows_.empty(); }

bool Statement::eof() const { return !open_ || (cursor_ >= rows_.size() && exhausted_); }

void Statement::first() { cursor_ = 0; }

void Statement::next() {
    if (!open_ || cursor_ >= rows_.size()) return;
    ++cursor_;
    if (cursor_ == rows_.size()) fetchOne();
}

void Statement::fetchAll() {
    if (!open_) return;
    while (fetchOne()) {
    }
}

std::size_t Statement::fieldIndex(const std::string& name) const {
    const std::string key = platform::asciiUpper(name);
    for (std::size_t i = 0; i < columnNames_.size(); ++i)
        if (columnNames_[i] == key) return i;
    throw DbError("Campo " + name + " não encontrado");
}

void Statement::requireRow(const std::string& name) const {
    if (!open_ || cursor_ >= rows_.size()) throw DbError("Sem registro corrente para ler o campo " + name);
}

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

std::int64_t Statement::fieldAsInteger(const std::string& name) const {
    const Value& v = readableValue(name);
    if (v.null) return 0;
    if (v.isDateTime) throw DbError("O campo " + name + " não é um número inteiro");
    if (!v.isText || v.text.empty()) return v.integer;
    // A text column holding a whole number (CHAR pads with blanks).
    std::size_t pos = 0;
    try {
        const long long x = std::stoll(v.text, &pos);
        while (pos < v.text.size() && v.text[pos] == ' ') ++pos;
        if (pos == v.text.size()) return x;
    } catch (const std::logic_error&) {
    }
    throw DbError("'" + v.text + "' não é um número inteiro válido");
}

std::string Statement::fieldAsString(const std::string& name) const {
    const Value& v = readableValue(name);
    return v.null ? std::string() : v.text;
}

DateTime Statement::fieldAsDateTime(const std::string& name) const {
    const Value& v = readableValue(name);
    if (v.null) return DateTime::zero();
    if (!v.isDateTime) throw DbError("O campo " + name + " não é uma data");
    return v.dateTime;
}

}  // namespace quelvora::db
