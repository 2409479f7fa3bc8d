#pragma once

#include <string>
#include <string_view>

namespace quelvora::db {

// The Firebird client library's version as "X.Y.Z", read from the library
// loaded at run time (not the one the program was built against).
std::string clientVersion();

// The same from the client's version text: "LI-V6.3.11.33637 Firebird 3.0"
// gives "3.0.11". A text of another shape is given back as it is.
std::string clientVersionFromText(std::string_view text);

// The line --version prints: "quelvora-cli 1.0 (cliente Firebird 3.0.11)".
std::string versionLine(std::string_view program);

}  // namespace quelvora::db
