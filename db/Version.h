#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvora::db {

// The Firebird client library's version as "X.Y.Z", read from the library
// loaded at run time (not the one the program was built against).
std::string clientVersion();

// The same from the client's version text: "LI-V6.3.11.33637 Firebird 3.0"
// gives "3.0.11". A text of another shape is given back as it is.
std::string clientVersionFromText(std::string_view text);

// The line --version prints: "quelvora-cli 1.0 (cliente Firebird 3.0.11)".
std::string versionLine(std::string_view program);

// What --version prints: the versionLine, then, where the client is looked
// for at run time (Windows), where it was loaded from. Loads the client
// first, with the client_library setting; throws ClientMissing when there is
// none.
std::vector<std::string> versionLines(std::string_view program, const std::string& configuredLibrary);

}  // namespace quelvora::db
