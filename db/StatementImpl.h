#pragma once

// Internal to db/: what the parts of Statement (Statement.cpp,
// StatementParams.cpp, StatementRows.cpp) share.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/FbStatus.h"
#include "db/Statement.h"
#include "platform/Text.h"

namespace quelvora::db {

namespace detail {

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

inline std::string upper(std::string s) { return platform::asciiUpper(std::move(s)); }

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

}  // namespace detail

// The statement on the client side: its handle, the descriptor areas and
// buffers of its columns and parameters, and the values set by name.
struct Statement::Impl {
    isc_stmt_handle handle = 0;
    bool prepared = false;
    bool cursorOpen = false;
    bool isSelect = false;
    detail::Sqlda out;
    detail::Sqlda in;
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
    std::vector<Param> bound;                           // by position, kept alive during execute
    std::vector<short> inNulls;
};

}  // namespace quelvora::db
