/*
 * Tells whether a database belongs to ZORVAN or to the point of sale (PDV) by counting its user
 * tables whose names start with each kind's prefixes. kindOfDatabaseAt opens its own connection
 * and transaction and calls kindOfDatabase, which reads the table names and passes them to
 * kindOfTables. wrongKindText words the refusal when the kind found is not the one chosen.
 */
#include "session/DatabaseKindCheck.h"

#include <array>
#include <string_view>
#include <vector>

#include "db/Statement.h"

namespace quelvora {

// Any kind other than Pdv is named ZORVAN.
const char* kindName(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

namespace {

// The prefixes of each kind's table names: the ERP's modules, the point of sale's.
struct KindPrefixes {
    DatabaseKind kind;
    std::array<std::string_view, 2> prefixes;
};
// Each kind has up to two prefixes; an empty one fills the unused slot and matches nothing.
constexpr KindPrefixes kKindPrefixes[] = {
    {DatabaseKind::Zorvan, {"SCA_", "SCG_"}},
    {DatabaseKind::Pdv, {"PDV_", {}}},
};

}  // namespace

std::optional<DatabaseKind> kindOfTables(std::span<const std::string> tableNames) {
    // Counts are indexed by each kind's enum value. Example: 40 SCA_ or SCG_ tables and 3 PDV_
    // ones give Zorvan; 0 and 0, or 5 and 5, give no kind.
    int counts[2] = {0, 0};
    for (const std::string& name : tableNames)
        for (const KindPrefixes& kind : kKindPrefixes)
            for (std::string_view prefix : kind.prefixes)
                if (!prefix.empty() && name.starts_with(prefix)) ++counts[static_cast<int>(kind.kind)];
    const int zorvan = counts[static_cast<int>(DatabaseKind::Zorvan)];
    const int pdv = counts[static_cast<int>(DatabaseKind::Pdv)];
    if (zorvan == pdv) return std::nullopt;
    return zorvan > pdv ? DatabaseKind::Zorvan : DatabaseKind::Pdv;
}

std::optional<DatabaseKind> kindOfDatabase(db::Database& database, db::Transaction& transaction) {
    db::Statement query(database, transaction);
    query.setUnrecorded(true);
    // Views are excluded so that only stored tables vote, and the unrecorded statement keeps this
    // check out of the run's trace and record.
    query.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
    query.open();
    std::vector<std::string> names;
    for (; !query.eof(); query.next()) names.push_back(query.fieldAsString("NAME"));
    query.close();
    return kindOfTables(names);
}

std::optional<DatabaseKind> kindOfDatabaseAt(const std::string& path, const Credentials& credentials,
                                             const std::string& lcCtype) {
    db::Database database;
    db::Transaction transaction(database);
    database.setUserName(credentials.userName.value);
    database.setPassword(credentials.password.value);
    database.setRole(credentials.role.value);
    database.setLcCtype(lcCtype);
    database.setDatabaseName(path);
    // The transaction is this connection's default, and it is committed before close only if the
    // read started it.
    database.setDefaultTransaction(&transaction);
    database.open();
    std::optional<DatabaseKind> kind = kindOfDatabase(database, transaction);
    if (transaction.inTransaction()) transaction.commit();
    database.close();
    return kind;
}

std::string wrongKindText(const std::string& path, DatabaseKind chosen, std::optional<DatabaseKind> found) {
    const std::string start = "O banco de dados " + path;
    const std::string end = ": nada foi enviado.";
    if (!found) return start + " não é um banco do ZORVAN nem do PDV" + end;
    // Example: path dados.fdb, chosen Pdv, found Zorvan gives "O banco de dados dados.fdb é do
    // ZORVAN, não do PDV: nada foi enviado."
    return start + " é do " + kindName(*found) + ", não do " + kindName(chosen) + end;
}

}  // namespace quelvora
