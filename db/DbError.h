#pragma once

#include <stdexcept>
#include <string>

namespace quelvora::db {

// The one error type of the data-access layer. what() is the client's full
// error text: every line of the status vector, joined with CR LF.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, long gdsCode = 0, int sqlCode = 0, bool connectionLost = false)
        : std::runtime_error(message), gdsCode_(gdsCode), sqlCode_(sqlCode), connectionLost_(connectionLost) {}

    long gdsCode() const noexcept { return gdsCode_; }
    int sqlCode() const noexcept { return sqlCode_; }

    // The client reported that the attachment itself is gone (network
    // failure, server or database shut down, attachment killed): nothing
    // more can be sent on it, and its uncommitted work is lost.
    bool connectionLost() const noexcept { return connectionLost_; }

    // The statement being sent when the error arose ("COMMIT" for a commit);
    // empty for errors of the connection itself.
    const std::string& statement() const noexcept { return statement_; }
    void setStatement(const std::string& text) { statement_ = text; }

private:
    long gdsCode_;
    int sqlCode_;
    bool connectionLost_;
    std::string statement_;
};

}  // namespace quelvora::db
