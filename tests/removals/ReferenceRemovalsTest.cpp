// The removals on a generated ZORVAN reference database, which holds every
// table and column the scripts name: every statement succeeds, and what a
// removal must take or leave can be checked row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/Session.h"
#include "refdb/ReferenceDatabase.h"
#include "removals/Removals.h"
#include "removals/Scripts.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora {
namespace {

using test::ScriptedHost;

// The generated data: establishments 1 to 4, item 1 carried by establishment
// 2 alone, transfer 1 between establishments 1 and 2, location '99' in
// establishments 1 to 3, user 1 named GENERICO, user 5 with clients.
constexpr std::int32_t kRemoved = 2;

// Joins every logged entry with a blank line between them, so a failing check on an empty log
// prints each entry the host recorded.
std::string JoinedLog(const ScriptedHost& host) {
    std::string all;
    for (const std::string& entry : host.log) all += entry + "\n\n";
    return all;
}

// Each test copies one of two suite-wide templates into its own temporary ZORVAN.FDB and points
// the scripted host at it; the session is built on that host with default settings, so UseTemplate
// must run before any operation reaches the database.
class ReferenceRemovalTest : public ::testing::Test {
protected:
    // Built once per suite with seed 5 and 1500 rows, so every test starts from the same data; the
    // fixed codes the tests use (establishment 2, item 1, transfer 1, users 1 and 5) rest on this
    // generated sample.
    static void SetUpTestSuite() {
        templateDir_ = std::make_unique<test::TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 5;
        options.rows = 1500;
        refdb::buildReferenceDatabase(templateDir_->file("KEYED.FDB"), DatabaseKind::Zorvan, options);
        // A copy without foreign keys, for the test that adds an item row of
        // another establishment on the removed one's cost centre: its
        // net-cost history is reached by no script row, so with the keys the
        // deletion of that item row would be refused.
        std::filesystem::copy_file(templateDir_->file("KEYED.FDB"), templateDir_->file("UNKEYED.FDB"));
        // Reads each foreign key as "TABLE CONSTRAINT" from the system tables and drops it, so
        // UNKEYED.FDB keeps the same rows but refuses no delete order.
        test::Probe probe(templateDir_->file("UNKEYED.FDB"));
        for (const std::string& tableAndKey :
             probe.column("SELECT TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$CONSTRAINT_NAME) FROM "
                          "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'")) {
            // Splits at the first blank: both names are trimmed and joined by one space, so the
            // text before it is the table and the rest is the constraint.
            const std::size_t blank = tableAndKey.find(' ');
            probe.exec("ALTER TABLE " + tableAndKey.substr(0, blank) + " DROP CONSTRAINT " +
                       tableAndKey.substr(blank + 1));
        }
    }
    static void TearDownTestSuite() { templateDir_.reset(); }

    // std::filesystem::copy_file throws when the target exists, so a test may call this only once;
    // the host's path is set after the copy so the session opens the copied file.
    void UseTemplate(const char* name) {
        std::filesystem::copy_file(templateDir_->file(name), path);
        host.path = path;
    }

    static inline std::unique_ptr<test::TempDir> templateDir_;
    test::TempDir dir;
    // Members are initialised in declaration order, so dir exists before path is taken from it,
    // and host before session is built on it.
    std::string path = dir.file("ZORVAN.FDB");
    ScriptedHost host;
    Session session{host, Settings{}};
};

// (table, column) of every form-D row: "DELETE FROM {T} WHERE {C} = {code}".
std::vector<std::pair<std::string, std::string>> FormDRows() {
    // regex_match needs the whole statement to fit, so a row with anything after the code, such as
    // an AND or a subquery, is not a form-D row; m[1] and m[2] become the table and the column.
    static const std::regex formD("DELETE FROM (\\S+) WHERE (\\S+) = " + std::to_string(kRemoved));
    std::vector<std::pair<std::string, std::string>> out;
    std::smatch m;
    for (const std::string& s : DeleteEstablishmentStatements(kRemoved))
        if (std::regex_match(s, m, formD)) out.emplace_back(m[1], m[2]);
    return out;
}

// The tables of rows 166 to 174 with their item column.
const std::pair<const char*, const char*> kItemTables[] = {
    {"SCA_CODIGOBARRAS", "CBA_CODIGO_ITEM"},
    {"SCA_ITEMCST", "ICS_CODIGO_ITEM"},
    {"SCA_MVAITEM", "MIT_CODIGO_ITEM"},
    {"SCA_PMPFITEM", "PMP_CODIGO_ITEM"},
    {"SCA_PROMOCAODESCONTOPORQTDE", "PDQ_CODIGO_ITEM"},
    {"SCA_TRIBUTACAOFEDERAL", "TFE_CODIGO_ITEM"},
    {"SCA_ITEMFORNECEDOR", "IFO_CODIGO_ITEM"},
    {"SCA_ITEMFORNECEDORXML", "IFX_CODIGO_ITEM"},
    {"SCA_HISTORICOCUSTOLIQUIDO", "HCL_CODIGO_ITEM"},
};

// The tables that the script deletes from by their establishment column
// alone: there no row of another establishment may go. Elsewhere rows of
// other establishments go rightly when they point at the removed one's rows
// (its coupons, its locations' item rows, its items).
std::set<std::string> TablesDeletedOnlyByEstablishment() {
    // A table counts only when every delete of it is of form D. A table that is also deleted in
    // any other form, by a subquery on the removed establishment's coupons for instance, lands in
    // otherwise and is dropped from the result, since there rows of other establishments may
    // rightly go.
    static const std::regex formD("DELETE FROM (\\S+) WHERE \\S+ = " + std::to_string(kRemoved));
    static const std::regex anyDelete("DELETE FROM (\\S+)( .*)?");
    std::set<std::string> formDTables;
    std::set<std::string> otherwise;
    std::smatch m;
    for (const std::string& s : DeleteEstablishmentStatements(kRemoved)) {
        if (std::regex_match(s, m, formD)) {
            formDTables.insert(m[1]);
        } else if (std::regex_match(s, m, anyDelete)) {
            otherwise.insert(m[1]);
        }
    }
    std::set<std::string> out;
    for (const std::string& table : formDTables)
        if (!otherwise.count(table)) out.insert(table);
    return out;
}

// Counts the rows whose column does not hold establishment 2, NULLs included since "<> 2" alone
// would skip them; the test expects this count to be the same before and after the removal.
std::string OtherEstablishmentsRows(const std::string& table, const std::string& column) {
    return "SELECT COUNT(*) FROM " + table + " WHERE " + column + " <> 2 OR " + column + " IS NULL";
}

// Sums the item's rows over the nine tables of kItemTables: before the removal it proves the
// sample has some, after it proves none remain.
long long ItemRows(test::Probe& probe, int item) {
    long long n = 0;
    for (const auto& [table, column] : kItemTables)
        n += probe.scalar("SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + column + " = " +
                          std::to_string(item));
    return n;
}

TEST_F(ReferenceRemovalTest, EstablishmentGoesWithEverythingBoundToIt) {
    UseTemplate("KEYED.FDB");
    const auto formD = FormDRows();
    // The 81 form-D rows pin the script's shape: a row added, dropped or rewritten in another form
    // changes the count and fails here before any database check.
    ASSERT_EQ(formD.size(), 81u);
    const std::set<std::string> onlyByEstablishment = TablesDeletedOnlyByEstablishment();
    ASSERT_GT(onlyByEstablishment.size(), 30u);
    std::map<std::string, long long> othersBefore;
    long long item1Before = 0;
    long long item2Before = 0;
    {
        test::Probe probe(path);
        ASSERT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_EMPRESA WHERE EMP_CODIGO = 2"), 1);
        // Only tables in onlyByEstablishment get a before count; in the others, rows of other
        // establishments may go with the rows they point at.
        for (const auto& [table, column] : formD)
            if (onlyByEstablishment.count(table))
                othersBefore[table + " " + column] = probe.scalar(OtherEstablishmentsRows(table, column));
        // For item 2 only the bar codes are counted; they are the kept-item table checked after
        // the removal.
        item1Before = ItemRows(probe, 1);
        item2Before = probe.scalar("SELECT COUNT(*) FROM SCA_CODIGOBARRAS WHERE CBA_CODIGO_ITEM = 2");
        ASSERT_GT(item1Before, 0) << "the sample must give item 1 rows to remove";
        // With establishments 1 to 4, a sum of 3 can only be 1 and 2, in either direction, so
        // transfer 1 runs between the removed establishment and establishment 1.
        ASSERT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_TRANSFERENCIA WHERE TRA_PK_TRANSFERENCIA = 1 AND "
                               "TRA_CODIGO_EMPRESA_ORIG + TRA_CODIGO_EMPRESA_DEST = 3"),
                  1);
        ASSERT_GT(
            probe.scalar("SELECT COUNT(*) FROM SCA_ITEMTRANSFERENCIA WHERE ITR_CODIGO_TRANSFERENCIA = 1"), 0);
    }

    // The scripted host answers the code prompt with "2" and the one confirmation with yes before
    // runRow drives the remove-establishment row through the session.
    host.inputAnswers = {"2"};
    host.confirmAnswers = {true};
    test::runRow("remove-establishment", session);

    // An empty log means no statement was refused; the last status must be the end-of-processing
    // text.
    EXPECT_TRUE(host.log.empty()) << JoinedLog(host);
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");

    test::Probe probe(path);
    EXPECT_EQ(probe.column("SELECT EMP_CODIGO FROM SCA_EMPRESA ORDER BY 1"),
              (std::vector<std::string>{"1", "3", "4"}));
    for (const auto& [table, column] : formD) {
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = 2"), 0) << table;
        if (onlyByEstablishment.count(table)) {
            EXPECT_EQ(probe.scalar(OtherEstablishmentsRows(table, column)),
                      othersBefore[table + " " + column])
                << table << " " << column;
        }
    }
    EXPECT_EQ(probe.count("SCA_NOTIFICA_PDV"), 0);

    // Item 1 was carried by the removed establishment alone: gone with its
    // rows; item 2 is still carried by the others and keeps them.
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEM WHERE ITE_PK_ITEM = 1"), 0);
    EXPECT_EQ(ItemRows(probe, 1), 0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEM WHERE ITE_PK_ITEM = 2"), 1);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CODIGOBARRAS WHERE CBA_CODIGO_ITEM = 2"), item2Before);

    // The transfer between establishments 1 and 2 is gone with its items.
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_TRANSFERENCIA WHERE TRA_CODIGO_EMPRESA_ORIG = 2 OR "
                           "TRA_CODIGO_EMPRESA_DEST = 2"),
              0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEMTRANSFERENCIA WHERE ITR_CODIGO_TRANSFERENCIA = 1"),
              0);
    EXPECT_EQ(
        probe.scalar("SELECT COUNT(*) FROM SCA_GRADEITEMTRANSFERENCIA WHERE GIT_CODIGO_TRANSFERENCIA = 1"),
        0);

    // Users of the removed establishment keep their rows without the link.
    EXPECT_EQ(probe.scalar(
                  "SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO_EMPRESA = 2 OR SEN_FATURAMENTO_ESTAB = 2 "
                  "OR SEN_CODIGO_EMP_RESERVA_TRANSF = 2"),
              0);
    // The removal clears the users' establishment links but deletes none of the six generated user
    // rows.
    EXPECT_EQ(probe.count("SCA_SENHA"), 6);
}

// On UNKEYED.FDB an item row of establishment 3 is moved onto a new cost centre 9000 of
// establishment 2; the removal must delete that row with its balances and location rows, while a
// second item row of establishment 3, its cost centre cleared, stays with its balances.
TEST_F(ReferenceRemovalTest, ItemRowOfAnotherEstablishmentOnItsCostCentreGoesToo) {
    UseTemplate("UNKEYED.FDB");
    std::string itemRow;
    std::string keptItemRow;
    {
        test::Probe probe(path);
        // Takes two item rows of establishment 3 that have balances, lowest keys first: the first
        // is tied to the removed establishment, the second is kept as a witness.
        const auto rows = probe.column(
            "SELECT IEM_PK_ITEMEMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_EMPRESA = 3 AND EXISTS (SELECT "
            "1 FROM "
            "SCA_SALDOITEMEMPRESA WHERE SIE_CODIGO_ITEMEMPRESA = IEM_PK_ITEMEMPRESA) ORDER BY 1");
        ASSERT_GE(rows.size(), 2u);
        itemRow = rows[0];
        keptItemRow = rows[1];
        // A cost centre of the removed establishment, carried by an item row
        // of establishment 3.
        probe.exec("INSERT INTO SCA_CENTROCUSTO (CCU_PK_CENTROCUSTO, CCU_CODIGO_EMPRESA) VALUES (9000, 2)");
        probe.exec("UPDATE SCA_ITEMEMPRESA SET IEM_CODIGO_CENTRO_CUSTO = 9000 WHERE IEM_PK_ITEMEMPRESA = " +
                   itemRow);
        // Clearing the kept row's cost centre stops any cost centre of the sample data from tying
        // it to establishment 2.
        probe.exec("UPDATE SCA_ITEMEMPRESA SET IEM_CODIGO_CENTRO_CUSTO = NULL WHERE IEM_PK_ITEMEMPRESA = " +
                   keptItemRow);
    }

    host.inputAnswers = {"2"};
    host.confirmAnswers = {true};
    test::runRow("remove-establishment", session);
    EXPECT_TRUE(host.log.empty()) << JoinedLog(host);

    test::Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEMEMPRESA WHERE IEM_PK_ITEMEMPRESA = " + itemRow), 0);
    EXPECT_EQ(
        probe.scalar("SELECT COUNT(*) FROM SCA_SALDOITEMEMPRESA WHERE SIE_CODIGO_ITEMEMPRESA = " + itemRow),
        0);
    EXPECT_EQ(
        probe.scalar("SELECT COUNT(*) FROM SCA_ITEMLOCALEMPRESA WHERE ILE_CODIGO_ITEMEMPRESA = " + itemRow),
        0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ITEMEMPRESA WHERE IEM_PK_ITEMEMPRESA = " + keptItemRow),
              1);
    EXPECT_GT(probe.scalar("SELECT COUNT(*) FROM SCA_SALDOITEMEMPRESA WHERE SIE_CODIGO_ITEMEMPRESA = " +
                           keptItemRow),
              0);
}

// One call leaves no location '99' in any establishment, empties SCA_SAIDA and takes the 'PVE'
// budgets and 'P' pre-sales, showing a single message; a second call throws OperationError and
// shows no further message.
TEST_F(ReferenceRemovalTest, Local99GoesFromEveryEstablishmentInOnePass) {
    UseTemplate("KEYED.FDB");
    RemoveLocal99(session);
    EXPECT_TRUE(host.log.empty()) << JoinedLog(host);
    EXPECT_EQ(host.messages.size(), 1u);
    {
        test::Probe probe(path);
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'"), 0);
        // Only locations with code '99' go; the other eight stay.
        EXPECT_EQ(probe.count("SCA_LOCALARMAZENAMENTO"), 8);
        EXPECT_EQ(probe.count("SCA_SAIDA"), 0);
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_ORCAMENTO WHERE ORC_ORIGEM_EMISSAO = 'PVE'"), 0);
        EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_PREVENDA WHERE PVE_ORIGEM_PEDIDO = 'P'"), 0);
    }
    EXPECT_THROW(RemoveLocal99(session), OperationError);
    EXPECT_EQ(host.messages.size(), 1u);
}

// User 5's clients are moved to user 1, the GENERICO user, not deleted: user 1's count grows by
// exactly the number user 5 had.
TEST_F(ReferenceRemovalTest, UserClientsGoToGenerico) {
    UseTemplate("KEYED.FDB");
    long long clients = 0;
    {
        test::Probe probe(path);
        clients = probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5");
        ASSERT_GT(clients, 0);
    }
    const long long genericBefore = [&] {
        test::Probe probe(path);
        return probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 1");
    }();

    RemoveUser(session, 5);

    EXPECT_TRUE(host.log.empty()) << JoinedLog(host);
    test::Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5"), 0);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 1"),
              genericBefore + clients);
}

// Removing the generic user would strip its access rows and then fail on its
// clients: it is refused after the lookup, before any statement.
TEST_F(ReferenceRemovalTest, GenericUserIsRefusedAndKeepsEveryRow) {
    // The seven counts cover the user row, its four access tables, its clients and its bank
    // accounts; each must be unchanged after the refused call.
    UseTemplate("KEYED.FDB");
    const std::vector<std::string> rowsOfUser1 = {
        "SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 1",
        "SELECT COUNT(*) FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 1",
        "SELECT COUNT(*) FROM SCA_SENHAESTABELECIMENTO WHERE SEN_CODIGO_SENHA = 1",
        "SELECT COUNT(*) FROM SCA_SENHAEMPRESA WHERE SEN_CODIGO_SENHA = 1",
        "SELECT COUNT(*) FROM SCA_MAPASENHA WHERE MSE_CODIGO_SENHA = 1",
        "SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 1",
        "SELECT COUNT(*) FROM SCA_CONTABANCARIAPORUSUARIO WHERE CBU_CODIGOUSUARIO = 1",
    };
    std::vector<long long> before;
    {
        test::Probe probe(path);
        ASSERT_EQ(probe.column("SELECT SEN_NOME FROM SCA_SENHA WHERE SEN_CODIGO = 1"),
                  std::vector<std::string>{"GENERICO"});
        for (const std::string& sql : rowsOfUser1) before.push_back(probe.scalar(sql));
    }
    // Indexes 1 to 4 are the four access tables: without rows there, a removal that stripped them
    // would leave the counts unchanged and the test would prove nothing.
    ASSERT_GT(before[1] + before[2] + before[3] + before[4], 0) << "the generic user has access rows to lose";

    std::string error = "(no error)";
    try {
        RemoveUser(session, 1);
    } catch (const OperationError& e) {
        error = e.what();
    }

    EXPECT_EQ(error, "O usuário informado é o usuário genérico (GENERICO) e não pode ser removido.");
    // No status may start with "Executando Comando : ", which shows no statement was run, yet the
    // run still ends on the end-of-processing status.
    for (const std::string& status : host.statusTexts)
        EXPECT_EQ(status.rfind("Executando Comando : ", 0), std::string::npos) << status;
    EXPECT_TRUE(host.log.empty()) << JoinedLog(host);
    EXPECT_EQ(host.lastStatus(), "Fim de Processamento...");
    test::Probe probe(path);
    for (std::size_t i = 0; i < rowsOfUser1.size(); ++i)
        EXPECT_EQ(probe.scalar(rowsOfUser1[i]), before[i]) << rowsOfUser1[i];
}

}  // namespace
}  // namespace quelvora
