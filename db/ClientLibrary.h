#pragma once

#include <string>
#include <vector>

#include "db/DbError.h"

namespace quelvora::db {

// Where the Firebird client the program calls comes from.
struct ClientOrigin {
    std::string file;   // the library file; empty where the program is linked with the client
    std::string place;  // which of the places looked at: "pasta do programa", ...
};

// No usable Firebird client: what() is the message for the person, naming
// every place looked at and what to install. A DbError, so that a run that
// meets it is a failed connection.
class ClientMissing : public DbError {
public:
    using DbError::DbError;
};

// Windows: loads fbclient.dll from the first of these that has one the
// program can use (it loads, and exports every function the program calls):
//   1. the program's folder,
//   2. the client_library setting (a full path; empty: skipped),
//   3. the Firebird installation the registry names
//      (HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances, DefaultInstance),
//   4. the system's search path.
// The client is kept for the rest of the process: later calls return where
// it came from. Throws ClientMissing when none of them has one.
// Elsewhere the program is linked with libfbclient: nothing is loaded, and
// the origin's file is empty.
ClientOrigin loadClient(const std::string& configuredLibrary);

// One place looked at, and what was found there.
struct ClientAttempt {
    std::string place;   // "pasta do programa", ...
    std::string file;    // the file tried; empty when the place named none
    std::string result;  // why it was not used: "não existe", the system's reason, ...
};

// The message of ClientMissing for these attempts, for a 64- or 32-bit
// program.
std::string clientMissingMessage(const std::vector<ClientAttempt>& attempts, int programBits);

// "cliente Firebird carregado de <file> (<place>)"; empty for a linked client.
std::string clientOriginLine(const ClientOrigin& origin);

}  // namespace quelvora::db
