// The three removals run on real database files: small hand-made schemas
// that hold just the tables a case needs, so most statements of a script
// fail on a missing table and show how the run carries on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "session/Session.h"
#include "db/DbError.h"
#include "removals/Removals.h"
#include "removals/Scripts.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"
#include "support/UserRemovalSchema.h"

namespace quelvora {
namespace {

using test::ScriptedHost;

// Prefix of the status text announced before each statement runs. Executed keeps only status texts
// that start with it and drops it, so what remains can be compared with the script's own statement
// strings.
const std::string kExecuting = "Executando Comando : ";
// Each failure entry in the log starts with this prefix, followed by the statement, CRLF and then
// the database's message. FailedStatements depends on that layout to recover the statement.
const std::string kStatementFailure = "Falha na execução do Comando:\r\n";
// The tests expect this as the last status of every run that reached the frame, including runs
// that end in a thrown error, a refusal or an unknown code.
const std::string kEndOfRun = "Fim de Processamento...";
// Message of the OperationError raised when the establishment code typed in is not found in the
// database.
const std::string kNoSuchEstablishment = "O estabelecimento informado não existe";

// The statements that RunCommand announced, in order.
std::vector<std::string> Executed(const ScriptedHost& host) {
    std::vector<std::string> out;
    for (const std::string& s : host.statusTexts)
        if (s.rfind(kExecuting, 0) == 0) out.push_back(s.substr(kExecuting.size()));
    return out;
}

// The statement named by each failure entry of the log.
std::vector<std::string> FailedStatements(const ScriptedHost& host) {
    std::vector<std::string> out;
    for (const std::string& entry : host.log) {
        // Any log entry that is not a statement failure fails the test, but it is still parsed
        // below.
        EXPECT_EQ(entry.rfind(kStatementFailure, 0), 0u) << entry;
        // The first CRLF after the prefix ends the statement text, so a statement that contained
        // its own CRLF would be cut at that point.
        const std::size_t end = entry.find("\r\n", kStatementFailure.size());
        EXPECT_NE(end, std::string::npos) << entry;
        // There must be at least one character after the CRLF. This rules out a failure entry that
        // carries no database message.
        EXPECT_GT(entry.size(), end + 2) << "the database's message follows: " << entry;
        // The statement is the text between the prefix and the CRLF, so its length is end minus
        // the prefix length.
        out.push_back(entry.substr(kStatementFailure.size(), end - kStatementFailure.size()));
    }
    return out;
}

// Only OperationError is caught. Any other exception, such as db::DbError, escapes to the caller,
// which is why those cases use EXPECT_THROW instead. When nothing is thrown, the marker string
// makes the comparison with the expected message fail in a readable way.
std::string OperationErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const OperationError& e) {
        return e.what();
    }
    return "(no error)";
}

// Every entry of host.enabled must be true. An empty set of controls would also pass, because
// all_of returns true on an empty range.
bool AllFrameControlsEnabled(const ScriptedHost& host) {
    return std::all_of(std::begin(host.enabled), std::end(host.enabled), [](bool b) { return b; });
}

// Each test gets a fresh temporary folder, a database path inside it, a scripted host and a
// session built over both.
class RemovalTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // This initialiser relies on dir being declared, and therefore constructed, before it.
    std::string path = dir.file("ZORVAN.FDB");
    ScriptedHost host;
    Settings settings;
    // session is declared after host and settings so that both exist when it is constructed with
    // them.
    Session session{host, settings};

    // Only the path is set here. Each test creates its own schema at that path, or deliberately
    // leaves the file missing.
    void SetUp() override { host.path = path; }
};

// ---------------------------------------------------------------------------
// Establishment

const std::vector<std::string> kEstablishmentSchema = {
    "CREATE TABLE SCA_EMPRESA (EMP_CODIGO INTEGER NOT NULL PRIMARY KEY, EMP_CODIGO_EMPRESA_PARA_BAIXA "
    "INTEGER)",
    "CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER NOT NULL PRIMARY KEY, SEN_NOME VARCHAR(30),"
    " SEN_CODIGO_EMPRESA INTEGER, SEN_CODIGO_EMP_RESERVA_TRANSF INTEGER,"
    " SEN_FATURAMENTO_ESTAB INTEGER, SEN_FATURAMENTO_LOCAL INTEGER)",
    "CREATE TABLE SCA_NOTIFICA_PDV (NPD_CODIGO INTEGER)",
    "INSERT INTO SCA_EMPRESA VALUES (7, NULL)",
    "INSERT INTO SCA_EMPRESA VALUES (8, 7)",
    "INSERT INTO SCA_EMPRESA VALUES (9, 8)",
    "INSERT INTO SCA_SENHA VALUES (1, 'ANA', 7, 7, 7, 70)",
    "INSERT INTO SCA_SENHA VALUES (2, 'BIA', 8, 8, 8, 80)",
    "INSERT INTO SCA_NOTIFICA_PDV VALUES (1)",
};

// Code 7 is entered and confirmed on a database with only three tables. The whole script is
// announced and run, every statement that misses a table leaves one failure entry, and the run
// still reaches its end.
TEST_F(RemovalTest, EstablishmentOnATableShortDatabaseRunsToTheLastRow) {
    test::createDatabase(path, kEstablishmentSchema);
    // Answers are consumed one per prompt, in order.
    host.inputAnswers = {"7"};
    host.confirmAnswers = {true};

    // runRow starts the operation by its row name, the way the window does.
    test::runRow("remove-establishment", session);

    EXPECT_EQ(host.inputPrompts,
              std::vector<std::string>{"Exclusão de dados|Informe o código do estabelecimento a "
                                       "ser excluído do banco de dados"});
    EXPECT_EQ(
        host.confirmTexts,
        std::vector<std::string>{"Confirma a exclusão do estabelecimento 7 e toda movimentação vinculada ?"});

    // Release statements come first, then deletion statements, and the announced order must match
    // this concatenation exactly.
    std::vector<std::string> script = ReleaseEstablishmentStatements(7);
    const std::vector<std::string> deletion = DeleteEstablishmentStatements(7);
    script.insert(script.end(), deletion.begin(), deletion.end());
    EXPECT_EQ(Executed(host), script);

    // Only these statements find their tables and columns; every other one
    // leaves exactly one failure entry, in script order.
    const std::set<std::string> succeeding = {
        "UPDATE SCA_SENHA SET SEN_FATURAMENTO_LOCAL = NULL WHERE SEN_FATURAMENTO_ESTAB = 7",
        "UPDATE SCA_EMPRESA SET EMP_CODIGO_EMPRESA_PARA_BAIXA = NULL WHERE EMP_CODIGO_EMPRESA_PARA_BAIXA = 7",
        "UPDATE SCA_SENHA SET SEN_CODIGO_EMPRESA = NULL WHERE SEN_CODIGO_EMPRESA = 7",
        "UPDATE SCA_SENHA SET SEN_CODIGO_EMP_RESERVA_TRANSF = NULL WHERE SEN_CODIGO_EMP_RESERVA_TRANSF = 7",
        "UPDATE SCA_SENHA SET SEN_FATURAMENTO_ESTAB = NULL WHERE SEN_FATURAMENTO_ESTAB = 7",
        "DELETE FROM SCA_NOTIFICA_PDV",
        "DELETE FROM SCA_EMPRESA WHERE EMP_CODIGO = 7",
    };
    // Every script statement outside the succeeding set is expected to fail. The count of 248 pins
    // the script's length against that set.
    std::vector<std::string> failing;
    for (const std::string& s : script)
        if (!succeeding.count(s)) failing.push_back(s);
    EXPECT_EQ(failing.size(), 248u);
    EXPECT_EQ(FailedStatements(host), failing);

    // After the run, the end status is shown, the frame's controls are enabled again and the host
    // is no longer busy.
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(AllFrameControlsEnabled(host));
    EXPECT_FALSE(host.busy);

    // The probe reads the database file after the run and checks the rows directly.
    test::Probe probe(path);
    // Only establishment 7 is deleted; 8 and 9 remain.
    EXPECT_EQ(probe.column("SELECT EMP_CODIGO FROM SCA_EMPRESA ORDER BY 1"),
              (std::vector<std::string>{"8", "9"}));
    // Establishment 8 pointed at 7 and has been set to NULL.
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_EMPRESA WHERE EMP_CODIGO = 8 AND "
                           "EMP_CODIGO_EMPRESA_PARA_BAIXA IS NULL"),
              1);
    // Establishment 9 pointed at 8, which was not removed, so its reference is unchanged.
    EXPECT_EQ(probe.scalar("SELECT EMP_CODIGO_EMPRESA_PARA_BAIXA FROM SCA_EMPRESA WHERE EMP_CODIGO = 9"), 8);
    // Row 11 ran before row 42: the billing location went with the billing
    // establishment.
    EXPECT_EQ(
        probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 1 AND SEN_CODIGO_EMPRESA IS NULL AND "
                     "SEN_CODIGO_EMP_RESERVA_TRANSF IS NULL AND SEN_FATURAMENTO_ESTAB IS NULL AND "
                     "SEN_FATURAMENTO_LOCAL IS NULL"),
        1);
    // User 2's billing establishment was 8, not 7, so its billing location of 80 is kept.
    EXPECT_EQ(probe.scalar("SELECT SEN_FATURAMENTO_LOCAL FROM SCA_SENHA WHERE SEN_CODIGO = 2"), 80);
    // The notification table is emptied without a WHERE clause, whatever establishment it
    // concerns.
    EXPECT_EQ(probe.count("SCA_NOTIFICA_PDV"), 0);
}

// The first run removes 7. The second run fails at the existence check before asking for
// confirmation. Its log is empty even though the first run left failure entries, so it was cleared
// when the second run started.
TEST_F(RemovalTest, EstablishmentSecondRunEndsAtTheExistenceCheck) {
    test::createDatabase(path, kEstablishmentSchema);
    host.inputAnswers = {"7", "7"};
    // Only the first confirmation answer is ever used.
    host.confirmAnswers = {true, true};
    test::runRow("remove-establishment", session);

    EXPECT_EQ(OperationErrorOf([&] { test::runRow("remove-establishment", session); }), kNoSuchEstablishment);
    EXPECT_EQ(host.confirmTexts.size(), 1u);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
}

// What the input box may answer is tried through the real window
// (WindowFaultsTest::establishmentAnswers): only a whole number reaches the
// query. Here a number reaches it and the database's own error leaves.
TEST_F(RemovalTest, EstablishmentCodeReachesTheQueryAndItsErrorIsTheDatabases) {
    // With no tables at all, the existence query itself fails. That db::DbError escapes
    // untranslated, before any confirmation is asked, and the end status is still shown.
    test::createDatabase(path, {});
    host.inputAnswers = {"7"};
    EXPECT_THROW(test::runRow("remove-establishment", session), db::DbError);
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(host.confirmTexts.empty());
}

TEST_F(RemovalTest, EstablishmentUnknownCodeOrRefusalChangesNothing) {
    test::createDatabase(path, kEstablishmentSchema);
    // The two answers span two runs: "99" is unknown and "007" parses to 7.
    host.inputAnswers = {"99", "007"};
    host.confirmAnswers = {false};

    // The unknown code is rejected before any confirmation is asked.
    EXPECT_EQ(OperationErrorOf([&] { test::runRow("remove-establishment", session); }), kNoSuchEstablishment);
    EXPECT_TRUE(host.confirmTexts.empty());

    // Refusing the confirmation ends the run with an OperationError carrying this cancellation
    // message.
    EXPECT_EQ(OperationErrorOf([&] { test::runRow("remove-establishment", session); }), "Operação Cancelada");
    // The number is written back, not the typed text.
    EXPECT_EQ(
        host.confirmTexts,
        std::vector<std::string>{"Confirma a exclusão do estabelecimento 7 e toda movimentação vinculada ?"});
    // Neither run executed a statement or logged a failure, and the database keeps all three
    // establishments and its other rows.
    EXPECT_TRUE(Executed(host).empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(AllFrameControlsEnabled(host));

    test::Probe probe(path);
    EXPECT_EQ(probe.count("SCA_EMPRESA"), 3);
    EXPECT_EQ(probe.scalar("SELECT SEN_FATURAMENTO_LOCAL FROM SCA_SENHA WHERE SEN_CODIGO = 1"), 70);
    EXPECT_EQ(probe.count("SCA_NOTIFICA_PDV"), 1);
}

// ---------------------------------------------------------------------------
// Location '99'

const std::vector<std::string> kLocal99Schema = {
    "CREATE TABLE SCA_LOCALARMAZENAMENTO (LAR_PK_LOCALARMAZENAMENTO INTEGER NOT NULL PRIMARY KEY,"
    " LAR_CODIGO VARCHAR(5), LAR_CODIGO_EMPRESA INTEGER)",
    "CREATE TABLE SCA_ITEMLOCALEMPRESA (ILE_PK_ITEMLOCALEMPRESA INTEGER NOT NULL PRIMARY KEY,"
    " ILE_CODIGO_LOCALARMAZENAMENTO INTEGER REFERENCES SCA_LOCALARMAZENAMENTO)",
    "CREATE TABLE SCA_SALDOITEMEMPRESA (SIE_PK_SALDOITEMEMPRESA INTEGER NOT NULL PRIMARY KEY,"
    " SIE_CODIGO_ITEMLOCALEMPRESA INTEGER REFERENCES SCA_ITEMLOCALEMPRESA)",
    "CREATE TABLE SCA_SAIDA (SAI_PK_SAIDA INTEGER NOT NULL PRIMARY KEY, SAI_CODIGO_EMPRESA INTEGER)",
    // '99' in three establishments; '01', '099' and ' 99' are other codes.
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (1, '99', 1)",
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (2, '99', 2)",
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (3, '99', 3)",
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (4, '01', 1)",
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (5, '099', 1)",
    "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES (6, ' 99', 2)",
    "INSERT INTO SCA_ITEMLOCALEMPRESA VALUES (10, 1)",
    "INSERT INTO SCA_ITEMLOCALEMPRESA VALUES (11, 2)",
    "INSERT INTO SCA_ITEMLOCALEMPRESA VALUES (12, 3)",
    "INSERT INTO SCA_ITEMLOCALEMPRESA VALUES (13, 4)",
    "INSERT INTO SCA_ITEMLOCALEMPRESA VALUES (14, 5)",
    "INSERT INTO SCA_SALDOITEMEMPRESA VALUES (20, 10)",
    "INSERT INTO SCA_SALDOITEMEMPRESA VALUES (21, 13)",
    "INSERT INTO SCA_SAIDA VALUES (30, 1)",
    "INSERT INTO SCA_SAIDA VALUES (31, 2)",
};

// Records what the window showed when the closing message came up.
class MessageWatchingHost : public ScriptedHost {
public:
    // The status that was shown at the moment the closing message appeared.
    std::string statusAtMessage;
    bool controlsDisabledAtMessage = false;
    // Captures the window's state and then delegates, so the base class still records the message
    // in host.messages.
    void showMessage(const std::string& text) override {
        statusAtMessage = lastStatus();
        // Start disabled means the run still held the frame when the message was shown.
        controlsDisabledAtMessage = !isEnabled(FrameControl::btnIniciar);
        ScriptedHost::showMessage(text);
    }
};

// This test uses MessageWatchingHost, so it builds its own folder, path, host and session instead
// of using the fixture.
TEST(RemoveLocal99Test, ThreeEstablishmentsInOnePassThenTheMissingLocationError) {
    test::TempDir dir;
    const std::string path = dir.file("ZORVAN.FDB");
    test::createDatabase(path, kLocal99Schema);
    MessageWatchingHost host;
    host.path = path;
    Session session(host, Settings{});

    // The first run removes the locations with code '99' in every establishment at once.
    RemoveLocal99(session);

    // The location code is passed already quoted as an SQL literal.
    const std::vector<std::string> script = Local99Statements("'99'");
    EXPECT_EQ(Executed(host), script);
    // Rows 29 (with its semicolon), 50, 61 and 62 find their tables; every
    // other row fails on a missing one and the script goes on.
    std::vector<std::string> failing;
    // i + 1 turns the zero-based index into the one-based row numbers used in the comment above.
    for (std::size_t i = 0; i < script.size(); ++i)
        if (i + 1 != 29 && i + 1 != 50 && i + 1 != 61 && i + 1 != 62) failing.push_back(script[i]);
    EXPECT_EQ(FailedStatements(host), failing);

    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Antes de utilizar o sistema, acesse a instalação e defina "
                                       "que \"NÃO\" UTILIZA SALDO PARCIAL"});
    EXPECT_TRUE(host.controlsDisabledAtMessage);
    // The status at the message is the last statement announced. This shows the message came after
    // the whole script and before the end status.
    EXPECT_EQ(host.statusAtMessage,
              "Executando Comando : DELETE FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99'");
    // The end status only replaces it after the message.
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(AllFrameControlsEnabled(host));

    {
        // The probe is scoped to this block so that it is destroyed before RemoveLocal99 runs
        // again.
        test::Probe probe(path);
        // Only exact matches of '99' go. Locations '01', '099' and ' 99' (4, 5 and 6) stay.
        EXPECT_EQ(probe.column("SELECT LAR_PK_LOCALARMAZENAMENTO FROM SCA_LOCALARMAZENAMENTO ORDER BY 1"),
                  (std::vector<std::string>{"4", "5", "6"}));
        // Items 10, 11 and 12 sat on locations 1, 2 and 3, so they were removed.
        EXPECT_EQ(probe.column("SELECT ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA ORDER BY 1"),
                  (std::vector<std::string>{"13", "14"}));
        // Balance 20 was on item 10 and is gone. Balance 21 sits on item 13 at location '01' and
        // stays.
        EXPECT_EQ(probe.column("SELECT SIE_PK_SALDOITEMEMPRESA FROM SCA_SALDOITEMEMPRESA"),
                  std::vector<std::string>{"21"});
        // Both SCA_SAIDA rows are gone, from establishments 1 and 2 alike.
        EXPECT_EQ(probe.count("SCA_SAIDA"), 0);
    }

    // Clearing the status texts lets Executed see only the second run's statements.
    host.statusTexts.clear();
    // No '99' location is left, so the second run stops at its existence check with this error.
    EXPECT_EQ(OperationErrorOf([&] { RemoveLocal99(session); }),
              "Não existem locais \"99\" registrados no banco de dados");
    EXPECT_EQ(Executed(host).size(), 0u);
    EXPECT_TRUE(host.log.empty());
    // The second run adds no closing message, so the count stays at one.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
}

// Without tables, the existence query fails with the database's own error. No statement runs, no
// message is shown and the frame is released.
TEST_F(RemovalTest, Local99ExistenceQueryErrorIsTheDatabases) {
    test::createDatabase(path, {});
    EXPECT_THROW(RemoveLocal99(session), db::DbError);
    EXPECT_TRUE(Executed(host).empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(AllFrameControlsEnabled(host));
}

// ---------------------------------------------------------------------------
// User

// With foreign keys: a statement order that deleted the user before the rows
// naming it would be refused by the engine.
std::vector<std::string> UserSchema(bool withGeneric) {
    // User 5 has two clients and one row in each link table. Users 1 and 2147483647 keep rows of
    // their own so the test can show they are untouched.
    std::vector<std::string> rows = {
        "INSERT INTO SCA_SENHA VALUES (1, 'ADMIN')",
        "INSERT INTO SCA_SENHA VALUES (5, 'MARIA')",
        "INSERT INTO SCA_SENHA VALUES (2147483647, 'ULTIMO')",
        "INSERT INTO SCA_CLIENTE VALUES (10, 5)",
        "INSERT INTO SCA_CLIENTE VALUES (11, 5)",
        "INSERT INTO SCA_CLIENTE VALUES (12, 1)",
        "INSERT INTO SCA_CLIENTE VALUES (13, 2147483647)",
        "INSERT INTO SCA_SENHASISTEMA VALUES (5)",
        "INSERT INTO SCA_SENHASISTEMA VALUES (1)",
        "INSERT INTO SCA_SENHAESTABELECIMENTO VALUES (5)",
        "INSERT INTO SCA_SENHAEMPRESA VALUES (5)",
        "INSERT INTO SCA_MAPASENHA VALUES (5)",
        "INSERT INTO SCA_CONTABANCARIAPORUSUARIO VALUES (5)",
        "INSERT INTO SCA_CONTABANCARIAPORUSUARIO VALUES (1)",
    };
    // The generic user, code 2, is inserted before every other row when requested.
    if (withGeneric) rows.insert(rows.begin(), "INSERT INTO SCA_SENHA VALUES (2, 'GENERICO')");
    // The rows are placed in a schema whose tables carry foreign keys to the users.
    return test::userRemovalSchema(rows, test::UserLinks::ForeignKeys);
}

// Removing user 5 runs the statements for user 5 with generic user 2, all of them successfully.
// Clients 10 and 11 move to user 2 and every row naming 5 is deleted.
TEST_F(RemovalTest, UserClientsGoToTheGenericUser) {
    test::createDatabase(path, UserSchema(true));
    RemoveUser(session, 5);

    EXPECT_EQ(Executed(host), UserStatements(5, 2));
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.lastStatus(), kEndOfRun);

    test::Probe probe(path);
    EXPECT_EQ(probe.column("SELECT SEN_CODIGO FROM SCA_SENHA ORDER BY 1"),
              (std::vector<std::string>{"1", "2", "2147483647"}));
    // Clients follow CLI_CODIGO order 10, 11, 12 and 13. Only the first two belonged to user 5.
    EXPECT_EQ(probe.column("SELECT CLI_CODIGO_USUARIO FROM SCA_CLIENTE ORDER BY CLI_CODIGO"),
              (std::vector<std::string>{"2", "2", "1", "2147483647"}));
    for (const char* sql : {"SELECT COUNT(*) FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 5",
                            "SELECT COUNT(*) FROM SCA_SENHAESTABELECIMENTO",
                            "SELECT COUNT(*) FROM SCA_SENHAEMPRESA", "SELECT COUNT(*) FROM SCA_MAPASENHA",
                            "SELECT COUNT(*) FROM SCA_CONTABANCARIAPORUSUARIO WHERE CBU_CODIGOUSUARIO = 5"})
        EXPECT_EQ(probe.scalar(sql), 0) << sql;
    // The rows belonging to user 1 remain in each of these link tables.
    EXPECT_EQ(probe.count("SCA_SENHASISTEMA"), 1);
    EXPECT_EQ(probe.count("SCA_CONTABANCARIAPORUSUARIO"), 1);
}

// The largest int32 code has to appear in the SQL as its full decimal value, both where the
// clients are reassigned and where the user is deleted.
TEST_F(RemovalTest, UserLargestCodeIsWrittenWithAllTenDigits) {
    test::createDatabase(path, UserSchema(true));
    RemoveUser(session, 2147483647);

    const std::vector<std::string> executed = Executed(host);
    // The statement list has seven statements. The fifth reassigns clients to 2 and the seventh,
    // the last, deletes the user, after the rows that name it.
    ASSERT_EQ(executed.size(), 7u);
    EXPECT_EQ(executed[4],
              "UPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = 2 WHERE CLI_CODIGO_USUARIO = 2147483647");
    EXPECT_EQ(executed[6], "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 2147483647");
    EXPECT_TRUE(host.log.empty());
    test::Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 2147483647"), 0);
    // Client 13 now belongs to the generic user.
    EXPECT_EQ(probe.scalar("SELECT CLI_CODIGO_USUARIO FROM SCA_CLIENTE WHERE CLI_CODIGO = 13"), 2);
}

// Without a generic user, the run refuses before any statement. User 5 and both of its clients are
// left in place.
TEST_F(RemovalTest, UserWithoutGenericUserRunsNoStatement) {
    test::createDatabase(path, UserSchema(false));
    EXPECT_EQ(OperationErrorOf([&] { RemoveUser(session, 5); }),
              "Usuário genérico não encontrado no banco de dados.");
    EXPECT_TRUE(Executed(host).empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.lastStatus(), kEndOfRun);
    EXPECT_TRUE(AllFrameControlsEnabled(host));
    test::Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 1);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CLIENTE WHERE CLI_CODIGO_USUARIO = 5"), 2);
}

// Codes below one are rejected before the frame is touched: no control, cursor, log or status
// change.
TEST_F(RemovalTest, UserCodeBelowOneIsRefusedBeforeTheFrame) {
    // A wrong path: any connection attempt would leave its entry in the log.
    host.path = dir.file("NAO_EXISTE.FDB");
    // A prior entry that must survive shows the log was neither cleared nor appended to.
    host.log = {"entrada anterior"};
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int. The
    // form -2147483648 would therefore not be an int expression.
    for (const std::int32_t code : {0, -3, -2147483647 - 1}) {
        EXPECT_EQ(OperationErrorOf([&] { RemoveUser(session, code); }),
                  "O código do usuário deve ser informado")
            << code;
    }
    EXPECT_TRUE(host.controlChanges.empty());
    EXPECT_TRUE(host.cursorChanges.empty());
    EXPECT_EQ(host.clearLogCount, 0);
    EXPECT_EQ(host.log, std::vector<std::string>{"entrada anterior"});
    EXPECT_TRUE(host.statusTexts.empty());
}

// The answers the user button refuses or stops at are tried through the
// real window (WindowFaultsTest::userAnswers); here an accepted one removes.
TEST_F(RemovalTest, UserButtonRemovesTheConvertedCode) {
    test::createDatabase(path, UserSchema(true));
    // Surrounding blanks and leading zeros are accepted, and the confirmation text shows the
    // converted 5.
    host.inputAnswers = {" 0005 "};
    host.confirmAnswers = {true};
    test::runRow("remove-user", session);
    EXPECT_EQ(host.inputPrompts,
              std::vector<std::string>{
                  "Exclusão de dados|Informe o código do usuário a ser excluído do banco de dados"});
    EXPECT_EQ(host.confirmTexts,
              std::vector<std::string>{"Confirma a exclusão do usuário 5 do banco de dados ?"});
    EXPECT_EQ(Executed(host), UserStatements(5, 2));
    test::Probe probe(path);
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
}

}  // namespace
}  // namespace quelvora
