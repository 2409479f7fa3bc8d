#pragma once

#include <stdexcept>
#include <string>

namespace quelvora::db {

// The one error type of the data-access layer. what() is the client's full
// error text: every line of the status vector, joined with CR LF.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, long gdsCode = 0, int sqlCode = 0)
        : std::runtime_error(message), gdsCode_(gdsCode), sqlCode_(sqlCode) {}

    long gdsCode() const noexcept { return gdsCode_; }
    int sqlCode() const noexcept { return sqlCode_; }

private:
    long gdsCode_;
    int sqlCode_;
};

}  // namespace quelvora::db
