// The connection character set, end to end: what the engine stores for text
// sent through a WIN1252 connection, what a UTF8 connection reads back, and
// the bytes of the connection parameter block that asks for the character set.
#include <gtest/gtest.h>
#include <ibase.h>

#include "db/Database.h"
#include "db/FbStatus.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::TempDir;

namespace {

// One connection with its own character set.
struct Connection {
    explicit Connection(const std::string& path, const std::string& lcCtype) {
        database.setDatabaseName(path);
        database.setPassword("x");
        database.setLcCtype(lcCtype);
        database.setDefaultTransaction(&tr);
        database.open();
    }
    db::Database database;
    db::Transaction tr{database};
};

struct CharCase {
    const char* text;        // UTF-8, as the program holds it
    int win1252Byte;         // the one byte a WIN1252 column must hold
    int utf8Octets;          // the octets a UTF8 column must hold
};

// Every character lies above ASCII, so a converter that passes bytes through
// or a connection without lc_ctype stores something else.
constexpr CharCase kCases[] = {
    {"ç", 0xE7, 2}, {"ã", 0xE3, 2}, {"é", 0xE9, 2}, {"€", 0x80, 3}, {"—", 0x97, 3}, {"º", 0xBA, 2},
};

TEST(Charset, StoredBytesAndReadBackThroughAnotherCharacterSet) {
    TempDir dir;
    const std::string path = dir.file("charset.fdb");
    test::createDatabase(path, {"CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, "
                                "W VARCHAR(10) CHARACTER SET WIN1252, U VARCHAR(10) CHARACTER SET UTF8)"});
    Connection win(path, "WIN1252");
    int id = 0;
    for (const CharCase& c : kCases) {
        SCOPED_TRACE(c.text);
        ++id;
        // W through a parameter, U through the statement text: both
        // conversions are on the way.
        db::Statement insert(win.database, win.tr);
        insert.setSql("INSERT INTO C (ID, W, U) VALUES (:ID, :W, '" + std::string(c.text) + "')");
        insert.setParamInteger("ID", id);
        insert.setParamString("W", c.text);
        insert.execSql();
        win.tr.commit();

        db::Statement stored(win.database, win.tr);
        stored.setSql("SELECT OCTET_LENGTH(W) AS WO, CHAR_LENGTH(W) AS WC, ASCII_VAL(W) AS WB, "
                      "OCTET_LENGTH(U) AS UO, CHAR_LENGTH(U) AS UC, W, U FROM C WHERE ID = " +
                      std::to_string(id));
        stored.open();
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored.fieldAsInteger("WO"), 1);
        EXPECT_EQ(stored.fieldAsInteger("WC"), 1);
        EXPECT_EQ(stored.fieldAsInteger("WB"), c.win1252Byte);
        EXPECT_EQ(stored.fieldAsInteger("UO"), c.utf8Octets);
        EXPECT_EQ(stored.fieldAsInteger("UC"), 1);
        EXPECT_EQ(stored.fieldAsString("W"), c.text);
        EXPECT_EQ(stored.fieldAsString("U"), c.text);
        stored.close();
        win.tr.commit();

        // A UTF8 connection gets both columns converted by the engine.
        Connection utf8(path, "UTF8");
        db::Statement read(utf8.database, utf8.tr);
        read.setSql("SELECT W, U FROM C WHERE ID = " + std::to_string(id));
        read.open();
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.fieldAsString("W"), c.text);
        EXPECT_EQ(read.fieldAsString("U"), c.text);
    }

    // A character WIN1252 has no byte for is an error naming it and the
    // statement, and nothing is stored.
    const std::string statement = "INSERT INTO C (ID, W) VALUES (99, 'Győr')";
    db::Statement insert(win.database, win.tr);
    insert.setSql(statement);
    try {
        insert.execSql();
        FAIL() << "no error for a character WIN1252 cannot hold";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O caractere U+0151 (ő) não existe no conjunto de caracteres WIN1252 da conexão.\r\n"
                  "Comando: INSERT INTO C (ID, W) VALUES (99, 'Győr')");
    }
    win.tr.commit();
    db::Statement count(win.database, win.tr);
    count.setSql("SELECT COUNT(*) AS N FROM C");
    count.open();
    EXPECT_EQ(count.fieldAsInteger("N"), static_cast<std::int64_t>(std::size(kCases)));
}

// ISO8859_1 puts the C1 controls at 0x80..0x9F, where WIN1252 has printable
// characters: through an ISO8859_1 connection each such byte is its own code
// point, as the engine itself converts it for a UTF8 connection.
TEST(Charset, Iso8859_1ConnectionKeepsTheC1Controls) {
    TempDir dir;
    const std::string path = dir.file("latin1.fdb");
    test::createDatabase(path, {"CREATE TABLE L (ID INTEGER NOT NULL PRIMARY KEY, "
                                "T VARCHAR(10) CHARACTER SET ISO8859_1)"});
    Connection latin1(path, "ISO8859_1");
    struct Case {
        int byte;
        const char* text;  // UTF-8
    };
    const Case cases[] = {{0x80, "\xC2\x80"}, {0x85, "\xC2\x85"}, {0x9F, "\xC2\x9F"}, {0xE7, "ç"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        ++id;
        db::Statement insert(latin1.database, latin1.tr);
        insert.setSql("INSERT INTO L (ID, T) VALUES (:ID, :T)");
        insert.setParamInteger("ID", id);
        insert.setParamString("T", c.text);
        insert.execSql();
        latin1.tr.commit();

        db::Statement stored(latin1.database, latin1.tr);
        stored.setSql("SELECT OCTET_LENGTH(T) AS O, ASCII_VAL(T) AS B, T FROM L WHERE ID = " + std::to_string(id));
        stored.open();
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored.fieldAsInteger("O"), 1);
        EXPECT_EQ(stored.fieldAsInteger("B"), c.byte);
        EXPECT_EQ(stored.fieldAsString("T"), c.text);
        stored.close();
        latin1.tr.commit();

        Connection utf8(path, "UTF8");
        db::Statement read(utf8.database, utf8.tr);
        read.setSql("SELECT T FROM L WHERE ID = " + std::to_string(id));
        read.open();
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.fieldAsString("T"), c.text);
    }

    // The WIN1252 characters of that range have no byte in ISO8859_1.
    db::Statement insert(latin1.database, latin1.tr);
    insert.setSql("INSERT INTO L (ID, T) VALUES (99, '€')");
    try {
        insert.execSql();
        FAIL() << "no error for a character ISO8859_1 cannot hold";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O caractere U+20AC (€) não existe no conjunto de caracteres ISO8859_1 da conexão.\r\n"
                  "Comando: INSERT INTO L (ID, T) VALUES (99, '€')");
    }
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(Dpb, HoldsCredentialsRoleCharacterSetAndUtf8FileName) {
    struct Case {
        const char* name;
        db::ConnectionParams params;
        std::string expected;
    };
    const Case cases[] = {
        {"open", {"SYSDBA", "plumtrove", "WIN1252", false, 8192},
         bytes({isc_dpb_version1, isc_dpb_user_name, 6}) + "SYSDBA" + bytes({isc_dpb_password, 9}) + "plumtrove" +
             bytes({isc_dpb_lc_ctype, 7}) + "WIN1252" + bytes({isc_dpb_utf8_filename, 0})},
        {"no character set", {"SYSDBA", "", "", false, 8192},
         bytes({isc_dpb_version1, isc_dpb_user_name, 6}) + "SYSDBA" + bytes({isc_dpb_password, 0}) +
             bytes({isc_dpb_utf8_filename, 0})},
        {"role", {"SYSDBA", "x", "WIN1252", false, 8192, "GERENTE"},
         bytes({isc_dpb_version1, isc_dpb_user_name, 6}) + "SYSDBA" + bytes({isc_dpb_password, 1}) + "x" +
             bytes({isc_dpb_lc_ctype, 7}) + "WIN1252" + bytes({isc_dpb_sql_role_name, 7}) + "GERENTE" +
             bytes({isc_dpb_utf8_filename, 0})},
        {"create", {"SYSDBA", "x", "UTF8", true, 8192},
         bytes({isc_dpb_version1, isc_dpb_user_name, 6}) + "SYSDBA" + bytes({isc_dpb_password, 1}) + "x" +
             bytes({isc_dpb_lc_ctype, 4}) + "UTF8" + bytes({isc_dpb_utf8_filename, 0}) +
             bytes({isc_dpb_page_size, 4, 0x00, 0x20, 0, 0}) + bytes({isc_dpb_sql_dialect, 4, 3, 0, 0, 0}) +
             bytes({isc_dpb_force_write, 4, 0, 0, 0, 0}) + bytes({isc_dpb_set_db_charset, 4}) + "UTF8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::buildDpb(c.params), c.expected);
    }
}

}  // namespace

// The client's message text goes to the log: kept when it is UTF-8, read as
// WIN1252 otherwise, so that the log stays UTF-8 either way.
TEST(StatusText, IsUtf8WhateverTheClientSent) {
    struct Case {
        const char* what;
        const char* argument;  // the text the status vector carries
        std::string logged;
    };
    const Case cases[] = {
        {"UTF-8 file name", "/dados/Exclus\xC3\xA3o.fdb", "/dados/Exclus\xC3\xA3o.fdb"},
        {"WIN1252 text", "Exclus\xE3o", "Exclus\xC3\xA3o"},
        // Shaped like UTF-8 but not UTF-8: each byte read as WIN1252.
        {"overlong form", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        // isc_random's message is its one argument.
        const ISC_STATUS status[] = {isc_arg_gds, isc_random, isc_arg_string,
                                     reinterpret_cast<ISC_STATUS>(c.argument), isc_arg_end};
        EXPECT_EQ(db::detail::statusText(status), c.logged) << c.what;
    }
}
