// Whole operations against the loopback Firebird server, through the settings
// file the server script writes: a clearing run and a user removal on a
// generated database, and the same operations while another process holds
// uncommitted changes on rows they touch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "FaultSupport.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearingRun.h"
#include "clearing/Recipes.h"
#include "db/DbError.h"
#include "refdb/ReferenceDatabase.h"
#include "removals/Removals.h"
#include "removals/Scripts.h"
#include "session/Session.h"
#include "support/FrameTexts.h"
#include "support/ScriptedHost.h"
#include "support/UserRemovalSchema.h"

namespace quelvora::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kSeparator(97, '-');

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The message the server gives a nowait statement that meets another
// transaction's uncommitted change.
bool isLockConflict(const std::string& text) {
    return text.find("update conflicts with concurrent update") != std::string::npos ||
           text.find("lock conflict") != std::string::npos;
}

class ServerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = serverSettingsFromEnv();
        if (!s)
            GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                            "QUELVORA_SERVER_SETTINGS to the settings file it prints";
        server = *s;
        remote = server.remote(local);
        host.path = remote;
        CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
    }

    // A small schema made by the server itself (the file belongs to its user).
    void createThroughServer(const std::vector<std::string>& statements) {
        Probe create(remote, server.settings, true);
        for (const std::string& s : statements) create.exec(s);
    }

    void markOnly(std::initializer_list<std::string_view> names) {
        MarkAll(catalog, "N");
        for (std::string_view name : names) SetTableMark(catalog, name, "S");
    }

    std::unique_ptr<ChildProcess> holdLocks(const std::vector<std::string>& statements) {
        std::vector<std::string> argv = {QUELVORA_LOCK_HOLDER, remote};
        argv.insert(argv.end(), statements.begin(), statements.end());
        auto holder = std::make_unique<ChildProcess>(
            argv, std::vector<std::string>{"QUELVORA_SETTINGS=" + server.file});
        const std::string ready = holder->readLine(30000);
        EXPECT_EQ(ready, "READY");
        return holder;
    }

    static void release(ChildProcess& holder) {
        holder.writeLine("end");
        EXPECT_EQ(holder.readLine(30000), "DONE");
        EXPECT_EQ(holder.wait(), 0);
    }

    std::vector<std::string> column(const std::string& sql) {
        Probe probe(remote, server.settings);
        return probe.column(sql);
    }

    ServerSettings server;
    ServerDir dir;
    std::string local = dir.file("ZORVAN.FDB");
    std::string remote;
    ScriptedHost host;
    CatalogTable catalog;
};

// A generated database, built here and then handed to the server: the user
// removal and a clearing run with every entry marked succeed through
// "localhost/PORT:/path" with the credentials of the settings file.
TEST_F(ServerRunTest, RemovalAndFullClearingRunSucceedThroughTheServer) {
    refdb::buildReferenceDatabase(local, DatabaseKind::Zorvan, {3, 400});
    // The embedded attachment is closed; from here on only the server opens
    // the file, as its own user.
    std::filesystem::permissions(
        local, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                   std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                   std::filesystem::perms::others_read | std::filesystem::perms::others_write);

    long long clientsOf5 = 0, clientsOf1 = 0;
    {
        Probe before(remote, server.settings);
        clientsOf5 = before.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5");
        clientsOf1 = before.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 1");
    }
    ASSERT_GT(clientsOf5, 0);

    Session session(host, server.settings);
    RemoveUser(session, 5);
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    EXPECT_EQ(host.lastStatus(), frame_texts::kEndOfRun);
    EXPECT_FALSE(session.DB_GERAL.connected());
    {
        Probe after(remote, server.settings);
        EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
        EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5"), 0);
        EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 1"),
                  clientsOf1 + clientsOf5);
        EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_SENHA"), 5);
    }

    std::vector<std::string> names;
    for (const CatalogRecord& r : catalog.records()) names.push_back(r.TABELA_NOME);
    for (const std::string& name : names) SetTableMark(catalog, name, "S");
    ClearSelectedTables(session, catalog);

    std::set<std::string> tables;
    std::size_t clearSteps = 0;
    for (const clearing::RecipeRow& row : clearing::recipesFor(DatabaseKind::Zorvan)) {
        if (row.kind != clearing::StepKind::C) continue;
        tables.emplace(row.table);
        ++clearSteps;
    }
    for (const std::string& entry : host.log) {
        EXPECT_EQ(entry.find("\r\n"), std::string::npos) << entry;
        EXPECT_FALSE(entry.ends_with("nexistente")) << entry;
    }
    EXPECT_EQ(host.log.size(), 2 * clearSteps);
    EXPECT_EQ(host.lastStatus(), frame_texts::kEndOfRun);
    EXPECT_FALSE(session.DB_GERAL.connected());
    Probe probe(remote, server.settings);
    for (const std::string& table : tables) {
        const std::string where = table == "SCA_HISTORICOALTERACAO" ? " WHERE HAL_CODIGO_TABELA <> 175" : "";
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM " + table + where), 0) << table;
    }
}

const std::vector<std::string> kClearingSchema = {
    "CREATE TABLE SCG_LANCAMENTOPADRAO (ID INTEGER NOT NULL PRIMARY KEY)",
    "CREATE SEQUENCE GEN_LPA_LANCAMENTOPAD",
    "CREATE TABLE SCA_LIBERACAO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
    "CREATE TABLE SCA_FRETESAPAGAR (ID INTEGER NOT NULL PRIMARY KEY)",
    "CREATE SEQUENCE GEN_FPA_PK_FRETESAPAGAR",
    "CREATE TABLE SCA_CHEQUE (ID INTEGER NOT NULL PRIMARY KEY)",
    "INSERT INTO SCG_LANCAMENTOPADRAO VALUES (1)",
    "INSERT INTO SCG_LANCAMENTOPADRAO VALUES (2)",
    "INSERT INTO SCA_LIBERACAO VALUES (1, 'um')",
    "INSERT INTO SCA_LIBERACAO VALUES (2, 'dois')",
    "INSERT INTO SCA_LIBERACAO VALUES (3, 'tres')",
    "INSERT INTO SCA_FRETESAPAGAR VALUES (1)",
    "INSERT INTO SCA_FRETESAPAGAR VALUES (2)",
    "INSERT INTO SCA_CHEQUE VALUES (1)",
    "ALTER SEQUENCE GEN_LPA_LANCAMENTOPAD RESTART WITH 2",
    "ALTER SEQUENCE GEN_FPA_PK_FRETESAPAGAR RESTART WITH 2",
};

// The clear step that meets the held row fails at once with the table name,
// CR LF and the server's message, then the separator; the recipes after it
// still run.
TEST_F(ServerRunTest, ClearStepMeetingAnotherProgramsLockIsLoggedAndTheRunGoesOn) {
    createThroughServer(kClearingSchema);
    auto holder = holdLocks({"UPDATE SCA_LIBERACAO SET NOME = 'presa' WHERE ID = 2"});
    markOnly({"SCG_LANCAMENTOPADRAO", "SCA_LIBERACAO", "SCA_FRETESAPAGAR"});

    Session session(host, server.settings);
    const auto start = Clock::now();
    ClearSelectedTables(session, catalog);
    EXPECT_LT(secondsSince(start), 5.0) << "nowait: the delete does not wait for the other program";

    ASSERT_EQ(host.log.size(), 6u);
    EXPECT_EQ(host.log[0], "SCG_LANCAMENTOPADRAO ( 2 )");
    EXPECT_EQ(host.log[2].rfind("SCA_LIBERACAO\r\n", 0), 0u) << host.log[2];
    EXPECT_TRUE(isLockConflict(host.log[2])) << host.log[2];
    EXPECT_EQ(host.log[4], "SCA_FRETESAPAGAR ( 2 )");
    for (std::size_t i : {1u, 3u, 5u}) EXPECT_EQ(host.log[i], kSeparator);
    EXPECT_EQ(host.lastStatus(), frame_texts::kEndOfRun);

    release(*holder);
    Probe probe(remote, server.settings);
    EXPECT_EQ(probe.column("SELECT ID || '=' || NOME FROM SCA_LIBERACAO ORDER BY ID"),
              (std::vector<std::string>{"1=um", "2=dois", "3=tres"}));
    EXPECT_EQ(probe.count("SCG_LANCAMENTOPADRAO"), 0);
    EXPECT_EQ(probe.count("SCA_FRETESAPAGAR"), 0);
    EXPECT_EQ(probe.generatorValue("GEN_LPA_LANCAMENTOPAD"), 0);
    EXPECT_EQ(probe.generatorValue("GEN_FPA_PK_FRETESAPAGAR"), 0);
    EXPECT_EQ(probe.count("SCA_CHEQUE"), 1);
}

// The pruning carries no guard: the deletion that meets the held rows ends
// the run. The frame closes first (its commit keeps the table cleared and the
// groups pruned before), and no later recipe runs.
TEST_F(ServerRunTest, PruningMeetingAnotherProgramsLockEndsTheRunAfterCommittingWhatWasDone) {
    std::vector<std::string> schema = kClearingSchema;
    const std::vector<std::string> more = {
        "CREATE TABLE SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO INTEGER NOT NULL PRIMARY KEY, "
        "HCL_CODIGO_ITEMLOCAL INTEGER, HCL_DT_INCLUSAO TIMESTAMP, HCL_CODIGO_GRADEPRECO INTEGER)",
        "CREATE TABLE SCA_NOTAFISCALENTRADA (NFE_PK_NOTAFISCALENTRADA INTEGER NOT NULL PRIMARY KEY)",
        "INSERT INTO SCA_NOTAFISCALENTRADA VALUES (1)",
        // Three groups of duplicates.
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (1, 1, '2024-03-01 10:00:00', NULL)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (2, 1, '2024-03-01 10:00:00', NULL)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (3, 1, '2024-03-01 10:00:00', NULL)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (4, 2, '2024-03-02 10:00:00', 7)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (5, 2, '2024-03-02 10:00:00', 7)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (6, 9, '2024-03-03 10:00:00', NULL)",
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (7, 9, '2024-03-03 10:00:00', NULL)",
    };
    schema.insert(schema.end(), more.begin(), more.end());
    createThroughServer(schema);
    // The pruning's group list carries no ORDER BY: the server is asked, with
    // the same text, which group it lists last, and that one is held.
    const std::vector<std::string> order = column(
        "SELECT HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO FROM SCA_HISTORICOCUSTOLIQUIDO "
        "GROUP BY HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO "
        "HAVING COUNT(HCL_PK_HISTORICOCUSTOLIQUIDO) > 1");
    ASSERT_EQ(order.size(), 3u);
    const std::string held = order.back();
    const std::map<std::string, std::string> rowsBefore = {{"1", "3"}, {"2", "2"}, {"9", "2"}};
    auto holder =
        holdLocks({"UPDATE SCA_HISTORICOCUSTOLIQUIDO SET HCL_CODIGO_GRADEPRECO = HCL_CODIGO_GRADEPRECO "
                   "WHERE HCL_CODIGO_ITEMLOCAL = " +
                   held});
    // SCA_FRETESAPAGAR (recipe 17) comes before the pruning (recipe 20);
    // SCA_NOTAFISCALENTRADA's own recipes come after it.
    markOnly({"SCA_FRETESAPAGAR", "SCA_NOTAFISCALENTRADA"});

    Session session(host, server.settings);
    std::string error;
    bool closedBeforeTheError = false;
    try {
        ClearSelectedTables(session, catalog);
    } catch (const db::DbError& e) {
        error = e.what();
        closedBeforeTheError = host.lastStatus() == frame_texts::kEndOfRun && !session.DB_GERAL.connected() &&
                               host.isEnabled(FrameControl::btnIniciar) && !host.busy;
    }
    EXPECT_TRUE(isLockConflict(error)) << error;
    EXPECT_TRUE(closedBeforeTheError);
    // No failure line for the pruning, and nothing from the recipes after it.
    EXPECT_EQ(host.log, (std::vector<std::string>{"SCA_FRETESAPAGAR ( 2 )", kSeparator}));

    release(*holder);
    Probe probe(remote, server.settings);
    EXPECT_EQ(probe.count("SCA_FRETESAPAGAR"), 0);
    // The groups listed before the held one were pruned and committed; the
    // held one is whole.
    std::vector<std::string> expected;
    for (const auto& [itemLocal, before] : rowsBefore)
        expected.push_back(itemLocal + ":" + (itemLocal == held ? before : "1"));
    EXPECT_EQ(probe.column("SELECT HCL_CODIGO_ITEMLOCAL || ':' || COUNT(*) FROM SCA_HISTORICOCUSTOLIQUIDO "
                           "GROUP BY HCL_CODIGO_ITEMLOCAL ORDER BY HCL_CODIGO_ITEMLOCAL"),
              expected);
    EXPECT_EQ(probe.count("SCA_NOTAFISCALENTRADA"), 1);
    EXPECT_EQ(probe.count("SCA_LIBERACAO"), 3);
}

// The removal's statements that meet held rows fail at once with their
// entries; the rest of the script runs and commits.
TEST_F(ServerRunTest, RemovalStatementsMeetingAnotherProgramsLockAreLoggedAndTheScriptGoesOn) {
    std::vector<std::string> schema = userRemovalSchema({
        "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
        "INSERT INTO SCA_SENHA VALUES (5, 'ANA')",
        "INSERT INTO SCA_SENHA VALUES (6, 'BIA')",
        "INSERT INTO SCA_CLIENTE VALUES (11, 5)",
        "INSERT INTO SCA_CLIENTE VALUES (12, 5)",
        "INSERT INTO SCA_CLIENTE VALUES (13, 6)",
    });
    for (const char* table : {"SCA_SENHASISTEMA", "SCA_SENHAESTABELECIMENTO", "SCA_SENHAEMPRESA",
                              "SCA_MAPASENHA", "SCA_CONTABANCARIAPORUSUARIO"})
        for (int user : {5, 6})
            schema.push_back("INSERT INTO " + std::string(table) + " VALUES (" + std::to_string(user) + ")");
    createThroughServer(schema);
    auto holder = holdLocks({"UPDATE SCA_SENHAEMPRESA SET SEN_CODIGO_SENHA = 5 WHERE SEN_CODIGO_SENHA = 5",
                             "UPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = 5 WHERE CLI_CODIGO = 11"});

    Session session(host, server.settings);
    const auto start = Clock::now();
    RemoveUser(session, 5);
    EXPECT_LT(secondsSince(start), 5.0);

    const std::vector<std::string> script = UserStatements(5, 1);
    ASSERT_EQ(script.size(), 7u);
    ASSERT_EQ(host.log.size(), 2u);
    for (const auto& [entry, row] : {std::pair{host.log[0], 2}, std::pair{host.log[1], 4}}) {
        EXPECT_EQ(
            entry.rfind(frame_texts::kStatementFailure + script[static_cast<std::size_t>(row)] + "\r\n", 0),
            0u)
            << entry;
        EXPECT_TRUE(isLockConflict(entry)) << entry;
    }
    EXPECT_EQ(host.lastStatus(), frame_texts::kEndOfRun);

    release(*holder);
    Probe probe(remote, server.settings);
    EXPECT_EQ(probe.column("SELECT SEN_CODIGO FROM SCA_SENHA ORDER BY 1"),
              (std::vector<std::string>{"1", "6"}));
    EXPECT_EQ(probe.column("SELECT SEN_CODIGO_SENHA FROM SCA_SENHAEMPRESA ORDER BY 1"),
              (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(probe.column("SELECT CLI_CODIGO || ':' || CLI_CODIGO_USUARIO FROM SCA_CLIENTE ORDER BY 1"),
              (std::vector<std::string>{"11:5", "12:5", "13:6"}));
    for (const char* sql : {"SELECT SEN_CODIGO_SENHA FROM SCA_SENHASISTEMA",
                            "SELECT SEN_CODIGO_SENHA FROM "
                            "SCA_SENHAESTABELECIMENTO",
                            "SELECT MSE_CODIGO_SENHA FROM SCA_MAPASENHA",
                            "SELECT CBU_CODIGOUSUARIO FROM SCA_CONTABANCARIAPORUSUARIO"})
        EXPECT_EQ(probe.column(sql), std::vector<std::string>{"6"}) << sql;
}

}  // namespace
}  // namespace quelvora::test
