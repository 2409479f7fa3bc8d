/*
 * Tests the service-manager helpers. One maps a database path to the service name and the path the
 * service sees. Another builds the service parameter block. The rest run backup and restore
 * through files, and a copy through memory in which one `ServiceManager` backs up while another
 * restores, reporting progress bytes, output lines and the end of the backup through callbacks.
 * Each test builds its databases in a `TempDir` and checks the result through `Probe`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/Services.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

// Holds a path as given and the service name, path and remote flag expected from
// `serviceTargetFor`.
struct TargetCase {
    const char* name;
    const char* path;
    const char* service;
    const char* databasePath;
    bool remote;
};

class ServiceTargetCases : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ServiceTargetCases, ServiceAndPathAsTheServiceSeesIt) {
    const TargetCase& c = GetParam();
    const db::ServiceTarget target = db::serviceTargetFor(c.path);
    EXPECT_EQ(target.serviceName, c.service);
    EXPECT_EQ(target.databasePath, c.databasePath);
    EXPECT_EQ(target.remote, c.remote);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServiceTargetCases,
    ::testing::Values(
        TargetCase{"local", "/srv/zorvan.fdb", "service_mgr", "/srv/zorvan.fdb", false},
        TargetCase{"relative", "dados/zorvan.fdb", "service_mgr", "dados/zorvan.fdb", false},
        TargetCase{"colon_in_file_name", "/srv/a:b.fdb", "service_mgr", "/srv/a:b.fdb", false},
        TargetCase{"drive_letter", "C:\\VEXA\\ZORVAN.FDB", "service_mgr", "C:\\VEXA\\ZORVAN.FDB", false},
        TargetCase{"host", "servidor:/srv/zorvan.fdb", "servidor:service_mgr", "/srv/zorvan.fdb", true},
        TargetCase{"host_and_port", "127.0.0.1/3051:/srv/z.fdb", "127.0.0.1/3051:service_mgr", "/srv/z.fdb",
                   true},
        TargetCase{"host_windows_path", "srv:C:\\BD\\Z.FDB", "srv:service_mgr", "C:\\BD\\Z.FDB", true},
        TargetCase{"url", "inet://srv:3051//srv/z.fdb", "inet://srv:3051/service_mgr", "/srv/z.fdb", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected blocks contain NUL bytes, so their lengths (16 and 25) are given explicitly. A
// 256-byte password is over the limit and throws.
TEST(ServiceSpb, UserPasswordAndRoleBytes) {
    EXPECT_EQ(db::buildServiceSpb("SYSDBA", "pw"), std::string("\x02\x02\x1c\x06SYSDBA\x1d\x02pw\x76\x00", 16));
    // isc_spb_sql_role_name is 60 (0x3c).
    EXPECT_EQ(db::buildServiceSpb("SYSDBA", "pw", "GERENTE"),
              std::string("\x02\x02\x1c\x06SYSDBA\x1d\x02pw\x3c\x07GERENTE\x76\x00", 25));
    EXPECT_THROW(db::buildServiceSpb("SYSDBA", std::string(256, 'x')), db::DbError);
}

// A backup through the embedded service manager restores, through the same
// API, to a database with the same rows.
TEST(ServiceManager, BackupRestoresToTheSameRows) {
    test::TempDir dir;
    const std::string source = dir.file("origem.fdb");
    test::createDatabase(source, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
                                  "INSERT INTO T VALUES (1, 'um')", "INSERT INTO T VALUES (2, 'dois')"});
    const std::string backup = dir.file("origem.fbk");
    std::vector<std::string> lines;
    {
        db::ServiceManager service("service_mgr", "SYSDBA", "x");
        // The callback gathers each output line, and the test expects at least one.
        service.backup(source, backup, [&](const std::string& line) { lines.push_back(line); });
    }
    EXPECT_FALSE(lines.empty());
    ASSERT_TRUE(std::filesystem::is_regular_file(backup));
    const std::string restored = dir.file("restaurado.fdb");
    db::ServiceManager("service_mgr", "SYSDBA", "x").restore(backup, restored);
    test::Probe probe(restored);
    EXPECT_EQ(probe.column("SELECT ID || ':' || NOME FROM T ORDER BY ID"),
              (std::vector<std::string>{"1:um", "2:dois"}));
}

// The service reports no error for a backup cut short: it restores what
// came before the cut. The restore must not pass that for a whole one.
TEST(ServiceManager, BackupCutShortDoesNotRestore) {
    test::TempDir dir;
    const std::string source = dir.file("origem.fdb");
    std::vector<std::string> statements{"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(200))"};
    for (int i = 0; i < 200; ++i)
        statements.push_back("INSERT INTO T VALUES (" + std::to_string(i) + ", '" + std::string(150, 'x') + "')");
    test::createDatabase(source, statements);
    const std::string backup = dir.file("origem.fbk");
    db::ServiceManager("service_mgr", "SYSDBA", "x").backup(source, backup);
    // The backup file is cut to half its size. The service reports no error for this, so the error
    // has to come from `restore` itself.
    std::filesystem::resize_file(backup, std::filesystem::file_size(backup) / 2);
    EXPECT_THROW(db::ServiceManager("service_mgr", "SYSDBA", "x").restore(backup, dir.file("metade.fdb")),
                 db::DbError);
}

TEST(ServiceManager, BackupThatCannotBeWrittenIsAnError) {
    test::TempDir dir;
    const std::string source = dir.file("origem.fdb");
    test::createDatabase(source, {"CREATE TABLE T (ID INTEGER)"});
    // "arquivo" is a regular file, so "arquivo/sub/…" cannot be created. The second call fails
    // because its source does not exist.
    std::ofstream(dir.file("arquivo")) << "x";
    db::ServiceManager service("service_mgr", "SYSDBA", "x");
    EXPECT_THROW(service.backup(source, dir.file("arquivo/sub/origem.fbk")), db::DbError);
    EXPECT_THROW(service.backup(dir.file("nao-existe.fdb"), dir.file("b.fbk")), db::DbError);
}

// Rows of characters the backup cannot squeeze, more of them than the
// copy through memory holds at once (8 MB): the backup waits for the restore.
std::string largeDatabase(test::TempDir& dir) {
    // D holds 0 to 9. Five copies of D joined together, with F.N < 6, give 10·10·10·10·6 = 60000
    // distinct IDs. Each name is five 36-character UUID strings, 180 characters, about 10.8 MB in
    // all, above the 8 MB buffer.
    const std::string path = dir.file("grande.fdb");
    std::vector<std::string> statements{
        "CREATE TABLE D (N INTEGER)", "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(200))"};
    for (int n = 0; n < 10; ++n) statements.push_back("INSERT INTO D VALUES (" + std::to_string(n) + ")");
    statements.push_back(
        "INSERT INTO T SELECT A.N + 10 * B.N + 100 * C.N + 1000 * E.N + 10000 * F.N, "
        "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
        "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) FROM D A, D B, D C, D E, D F WHERE F.N < 6");
    test::createDatabase(path, statements);
    return path;
}

// Counts user attachments other than the probe's own. System attachments are left out through
// `MON$SYSTEM_FLAG`.
constexpr const char* kOthers =
    "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
    "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0";

// Through memory, with the restore's lines or without, the copy holds every
// row; the progress reaches the whole backup, the backup's end is told once,
// and no attachment of the backup's is left on the original.
TEST(ServiceManager, CopyThroughMemoryHoldsEveryRow) {
    test::TempDir dir;
    const std::string source = largeDatabase(dir);
    // The row count plus a sum of hashes compares the contents without bringing back 60000 rows.
    const std::string fingerprint = "SELECT COUNT(*) || ':' || SUM(MOD(HASH(NOME), 1000000)) FROM T";
    const std::vector<std::string> expected = test::Probe(source).column(fingerprint);
    for (const bool withLines : {true, false}) {
        SCOPED_TRACE(withLines ? "lines" : "no lines");
        const std::string copy = dir.file(withLines ? "linhas.fdb" : "sem-linhas.fdb");
        std::vector<std::string> lines;
        std::uint64_t taken = 0;
        int backupEnds = 0;
        {
            db::ServiceManager restoreSide("service_mgr", "SYSDBA", "x");
            db::ServiceManager backupSide("service_mgr", "SYSDBA", "x");
            db::ServiceManager::OutputLine onLine;
            if (withLines) onLine = [&](const std::string& line) { lines.push_back(line); };
            restoreSide.copyThroughMemory(
                backupSide, source, copy, 8192, onLine,
                [&](std::uint64_t bytes) {
                    EXPECT_GE(bytes, taken);
                    taken = bytes;
                },
                [&] { ++backupEnds; });
        }
        EXPECT_EQ(backupEnds, 1);
        EXPECT_GT(taken, 8u << 20);
        // The closing line appears only when `onLine` was given. With no callback, `lines` stays
        // empty.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [](const std::string& line) {
                                  return line.find("finishing, closing, and going home") != std::string::npos;
                              }),
                  withLines);
        EXPECT_EQ(test::Probe(copy).column(fingerprint), expected);
        test::Probe original(source);
        EXPECT_EQ(original.scalar(kOthers), 0);
    }
}

// A failure says which side it came from; either way both tasks have ended
// and the original is free.
TEST(ServiceManager, CopyThroughMemoryFailuresNameTheirSide) {
    test::TempDir dir;
    const std::string source = largeDatabase(dir);
    const std::string taken = dir.file("existe.fdb");
    std::ofstream(taken) << "um arquivo";
    const std::string text = dir.file("texto.fdb");
    std::ofstream(text) << "nada de banco";
    // `backupSide` says which side should fail. An existing target fails the restore, while a
    // missing or non-database source fails the backup.
    const struct {
        const char* name;
        std::string from, to;
        bool backupSide;
    } cases[] = {
        {"new_file_exists", source, taken, false},
        {"original_missing", dir.file("nao-existe.fdb"), dir.file("a.fdb"), true},
        {"original_no_database", text, dir.file("b.fdb"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ended = false;
        try {
            db::ServiceManager restoreSide("service_mgr", "SYSDBA", "x");
            db::ServiceManager backupSide("service_mgr", "SYSDBA", "x");
            restoreSide.copyThroughMemory(backupSide, c.from, c.to, 0, {}, {}, [&] { ended = true; });
            ADD_FAILURE() << "no error";
        } catch (const db::BackupSideError&) {
            EXPECT_TRUE(c.backupSide);
        } catch (const db::DbError&) {
            EXPECT_FALSE(c.backupSide);
        }
        // The end callback fires only when the backup side itself finished, which here is the case
        // where only the restore failed.
        EXPECT_EQ(ended, !c.backupSide);
    }
    // The existing file the restore refused keeps its contents, and no attachment is left on the
    // original.
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "um arquivo");
    EXPECT_EQ(test::Probe(source).scalar(kOthers), 0);
}

}  // namespace
