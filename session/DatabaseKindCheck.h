#pragma once

#include <optional>
#include <span>
#include <string>

#include "catalog/DatabaseKind.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "session/Credentials.h"
#include "session/Session.h"

namespace quelvora {

// "ZORVAN" or "PDV".
const char* kindName(DatabaseKind kind);

// The kind more of the tables belong to by their names (SCA_ and SCG_ the
// ZORVAN's, PDV_ the point of sale's); none when as many belong to each,
// none among them.
std::optional<DatabaseKind> kindOfTables(std::span<const std::string> tableNames);

// The kind of an open database by its own tables, read in the transaction
// by a statement that is neither traced nor recorded.
std::optional<DatabaseKind> kindOfDatabase(db::Database& database, db::Transaction& transaction);

// Connects to the database only to read its kind. A connection that fails
// throws the engine's DbError.
std::optional<DatabaseKind> kindOfDatabaseAt(const std::string& path, const Credentials& credentials,
                                             const std::string& lcCtype);

// A clearing or removal refused before its first statement: the database is
// not of the kind chosen for it. Logged as a failure entry.
class WrongKind : public LoggedFailure {
public:
    using LoggedFailure::LoggedFailure;
};

// "O banco de dados PATH é do PDV, não do ZORVAN: nada foi enviado."
std::string wrongKindText(const std::string& path, DatabaseKind chosen, std::optional<DatabaseKind> found);

}  // namespace quelvora
