// The data-access layer refuses what it cannot do faithfully: a parameter
// never set, a column type it cannot read, a character the connection cannot
// carry, a text or parameter too long for the client; and a failed prepare
// leaves no statement behind.
#include <gtest/gtest.h>

#include <functional>

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::Probe;
using quelvora::test::TempDir;

namespace {

class DbGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("guard.fdb");
        test::createDatabase(path, {
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER)",
            "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, MEMO BLOB SUB_TYPE TEXT, "
            "RAW BLOB SUB_TYPE BINARY, LIST INTEGER[3], BIG VARCHAR(32765))",
            "INSERT INTO T VALUES (1, 'um', 10)",
            "INSERT INTO T VALUES (2, 'dois', 20)",
            "INSERT INTO T VALUES (3, 'três', 30)",
            "INSERT INTO B (ID, MEMO, RAW) VALUES (1, 'texto', 'bytes')",
            "INSERT INTO B (ID) VALUES (2)",
        });
        database.setDatabaseName(path);
        database.setPassword("x");
        database.setDefaultTransaction(&tr);
        database.open();
    }

    // The message of the DbError the call raises; fails the test when none.
    static std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const db::DbError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no DbError";
        return {};
    }

    std::vector<std::string> names() {
        tr.commit();
        Probe probe(path);
        return probe.column("SELECT ID || '=' || COALESCE(NAME, 'NULL') FROM T ORDER BY ID");
    }

    TempDir dir;
    std::string path;
    db::Database database;
    db::Transaction tr{database};
};

// Before: the missing value went as NULL, and the update below emptied the
// name of row 1.
TEST_F(DbGuardTest, ParameterNeverSetIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        std::function<void(db::Statement&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"one of two set",
         [](db::Statement& q) {
             q.setSql("UPDATE T SET NAME = :NOVO_NOME WHERE ID = :ID");
             q.setParamInteger("ID", 1);
             q.execSql();
         },
         "O parâmetro :NOVO_NOME não recebeu valor"},
        {"values of the previous text are gone with it",
         [](db::Statement& q) {
             q.setSql("SELECT ID FROM T WHERE ID = :ID");
             q.setParamInteger("ID", 1);
             q.open();
             q.setSql("UPDATE T SET NAME = 'x' WHERE ID = :ID");
             q.execSql();
         },
         "O parâmetro :ID não recebeu valor"},
        {"none set in a query",
         [](db::Statement& q) {
             q.setSql("SELECT ID FROM T WHERE NAME = :Nome");
             q.open();
         },
         "O parâmetro :NOME não recebeu valor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Statement q(database, tr);
        EXPECT_EQ(errorOf([&] { c.run(q); }), c.message);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"1=um", "2=dois", "3=três"}));

    // NULL stays available when asked for.
    db::Statement q(database, tr);
    q.setSql("UPDATE T SET NAME = :NOVO_NOME WHERE ID = :ID");
    q.setParamInteger("ID", 2);
    q.setParamNull("NOVO_NOME");
    q.execSql();
    EXPECT_EQ(names(), (std::vector<std::string>{"1=um", "2=NULL", "3=três"}));
}

// Before: every read below gave "" or 0 without a word.
TEST_F(DbGuardTest, ColumnOfAnUnreadableTypeIsAnErrorNamingColumnAndType) {
    struct Case {
        const char* column;
        int id;
        const char* message;
    };
    const Case cases[] = {
        {"MEMO", 1, "O campo MEMO é do tipo BLOB, que este programa não lê"},
        {"RAW", 1, "O campo RAW é do tipo BLOB, que este programa não lê"},
        {"LIST", 1, "O campo LIST é do tipo ARRAY, que este programa não lê"},
        {"MEMO", 2, "O campo MEMO é do tipo BLOB, que este programa não lê"},  // NULL too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " of row " + std::to_string(c.id));
        db::Statement q(database, tr);
        q.setSql("SELECT ID, " + std::string(c.column) + " FROM B WHERE ID = " + std::to_string(c.id));
        q.open();
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(errorOf([&] { q.fieldAsString(c.column); }), c.message);
        EXPECT_EQ(errorOf([&] { q.fieldAsInteger(c.column); }), c.message);
        EXPECT_EQ(errorOf([&] { q.fieldAsDateTime(c.column); }), c.message);
        EXPECT_EQ(q.fieldIsNull(c.column), c.id == 2 || std::string(c.column) == "LIST");
        EXPECT_EQ(q.fieldAsInteger("ID"), c.id);  // the other columns read as before
    }
}

// Before: each of these characters went to the engine as '?'.
TEST_F(DbGuardTest, CharacterTheConnectionCannotCarryIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        std::string sql;
        std::string param;  // set as :NOME when not empty
        std::string message;
    };
    const Case cases[] = {
        {"in the statement text", "UPDATE T SET NAME = 'Łódź' WHERE ID = 1", "",
         "O caractere U+0141 (Ł) não existe no conjunto de caracteres WIN1252 da conexão.\r\n"
         "Comando: UPDATE T SET NAME = 'Łódź' WHERE ID = 1"},
        {"in a parameter", "UPDATE T SET NAME = :NOME WHERE ID = 1", "ok ✓",
         "O caractere U+2713 (✓) não existe no conjunto de caracteres WIN1252 da conexão.\r\n"
         "Comando: UPDATE T SET NAME = :NOME WHERE ID = 1"},
        {"beyond the basic plane", "UPDATE T SET NAME = :NOME WHERE ID = 1", "sorriso 😀",
         "O caractere U+1F600 (😀) não existe no conjunto de caracteres WIN1252 da conexão.\r\n"
         "Comando: UPDATE T SET NAME = :NOME WHERE ID = 1"},
        {"not UTF-8 at all", "UPDATE T SET NAME = :NOME WHERE ID = 1", "a\xFF" "b",
         "O texto contém o byte 0xFF, que não é UTF-8 válido.\r\n"
         "Comando: UPDATE T SET NAME = :NOME WHERE ID = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Statement q(database, tr);
        q.setSql(c.sql);
        if (!c.param.empty()) q.setParamString("NOME", c.param);
        EXPECT_EQ(errorOf([&] { q.execSql(); }), c.message);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"1=um", "2=dois", "3=três"}));
}

// Before: the statement was cut at 64 KiB, so the update below lost its
// WHERE and changed every row; a text parameter was cut at 32000 bytes.
TEST_F(DbGuardTest, TextsTooLongForTheClientAreErrorsNeverCutShort) {
    const std::string wholeTableUpdate = "UPDATE T SET NAME = 'todas' " + std::string(65520, ' ') + "WHERE ID = 1";
    struct Case {
        const char* name;
        std::function<void(db::Statement&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"statement of 65,560 bytes",
         [&](db::Statement& q) {
             q.setSql(wholeTableUpdate);
             q.execSql();
         },
         "O comando tem 65560 bytes; o limite é 65535"},
        {"text parameter of 32,768 bytes",
         [](db::Statement& q) {
             q.setSql("INSERT INTO B (ID, BIG) VALUES (3, :BIG)");
             q.setParamString("BIG", std::string(32768, 'x'));
             q.execSql();
         },
         "O valor do parâmetro :BIG tem 32768 bytes; o limite é 32767"},
        {"a character that takes one byte here and two in UTF-8 counts once",
         [](db::Statement& q) {
             q.setSql("INSERT INTO B (ID, BIG) VALUES (4, :BIG)");
             q.setParamString("BIG", std::string(32767, 'x') + "ç");
             q.execSql();
         },
         "O valor do parâmetro :BIG tem 32768 bytes; o limite é 32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Statement q(database, tr);
        EXPECT_EQ(errorOf([&] { c.run(q); }), c.message);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"1=um", "2=dois", "3=três"}));

    // Up to the limits, nothing is lost.
    db::Statement q(database, tr);
    q.setSql("UPDATE T SET NAME = 'longo' " + std::string(65535 - 40, ' ') + "WHERE ID = 1");
    ASSERT_EQ(q.sql().size(), 65535u);
    q.execSql();
    q.setSql("INSERT INTO B (ID, BIG) VALUES (5, :BIG)");
    q.setParamString("BIG", std::string(32764, 'y') + "ç");
    q.execSql();
    q.setSql("SELECT CHAR_LENGTH(BIG) AS N, RIGHT(BIG, 2) AS TAIL FROM B WHERE ID = 5");
    q.open();
    EXPECT_EQ(q.fieldAsInteger("N"), 32765);
    EXPECT_EQ(q.fieldAsString("TAIL"), "yç");
    EXPECT_EQ(names(), (std::vector<std::string>{"1=longo", "2=dois", "3=três"}));
}

// Before: a user name or password over 255 bytes was cut, and the server saw
// other credentials; the error never shows a password.
TEST(DbConnectParams, ValueOverTheBlockLimitIsAnError) {
    const std::string longPassword = "Senha-" + std::string(300, 'k');
    struct Case {
        const char* name;
        db::ConnectionParams params;
        const char* message;
    };
    const Case cases[] = {
        {"user name", {std::string(256, 'U'), "x", "WIN1252"}, "O parâmetro de conexão user_name tem 256 bytes; o limite é 255"},
        {"password", {"SYSDBA", longPassword, "WIN1252"}, "O parâmetro de conexão password tem 306 bytes; o limite é 255"},
        {"character set", {"SYSDBA", "x", std::string(256, 'C')}, "O parâmetro de conexão lc_ctype tem 256 bytes; o limite é 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            db::buildDpb(c.params);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Exactly 255 bytes still go whole.
    const std::string dpb = db::buildDpb({std::string(255, 'U'), "x", ""});
    EXPECT_NE(dpb.find(std::string(255, 'U')), std::string::npos);
}

// A statement whose text the engine prepares but the layer then refuses (a
// bare "?" is not one of its named parameters) must not stay allocated on
// the attachment: the server would hold one per attempt until disconnect.
TEST_F(DbGuardTest, FailedPrepareLeavesNoStatementBehind) {
    db::Statement q(database, tr);
    for (int i = 0; i < 25; ++i) {
        q.setSql("SELECT ID FROM T WHERE ID = ? AND " + std::to_string(i) + " = " + std::to_string(i));
        EXPECT_EQ(errorOf([&] { q.prepare(); }).rfind("Número de parâmetros não confere com o comando: ", 0), 0u);
    }
    db::Statement count(database, tr);
    count.setSql("SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    count.open();
    // The counting statement itself, and nothing left of the 25 attempts.
    EXPECT_EQ(count.fieldAsInteger("N"), 1);
}

}  // namespace
