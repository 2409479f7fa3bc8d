#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/Services.h"
#include "support/TestDatabase.h"

using namespace quelvora;

namespace {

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
    std::filesystem::resize_file(backup, std::filesystem::file_size(backup) / 2);
    EXPECT_THROW(db::ServiceManager("service_mgr", "SYSDBA", "x").restore(backup, dir.file("metade.fdb")),
                 db::DbError);
}

TEST(ServiceManager, BackupThatCannotBeWrittenIsAnError) {
    test::TempDir dir;
    const std::string source = dir.file("origem.fdb");
    test::createDatabase(source, {"CREATE TABLE T (ID INTEGER)"});
    std::ofstream(dir.file("arquivo")) << "x";
    db::ServiceManager service("service_mgr", "SYSDBA", "x");
    EXPECT_THROW(service.backup(source, dir.file("arquivo/sub/origem.fbk")), db::DbError);
    EXPECT_THROW(service.backup(dir.file("nao-existe.fdb"), dir.file("b.fbk")), db::DbError);
}

}  // namespace
