// quelvora-cli --backup: the copy made before the first statement restores to
// the rows the run then deleted; a copy that cannot be written stops the run
// before anything is sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "db/Services.h"
#include "refdb/ReferenceDatabase.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> rowCounts(const std::string& path) {
    Probe probe(path);
    std::vector<std::string> lines;
    for (const std::string& table : probe.column(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
             "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    return lines;
}

class CliBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(settingsFile) << "# defaults\n";
        refdb::buildReferenceDatabase(database, DatabaseKind::Pdv, {5, 400});
    }
    CliResult cli(std::vector<std::string> args) {
        args.insert(args.end(), {"--settings", settingsFile});
        return runCli({args, {}, false, {}, {}});
    }
    TempDir dir;
    std::string settingsFile = dir.file("quelvora.conf");
    std::string database = dir.file("PDV.FDB");
};

TEST_F(CliBackupTest, CopyBeforeTheRunRestoresWhatItDeleted) {
    const std::vector<std::string> before = rowCounts(database);
    const std::string folder = dir.file("copias");
    const CliResult r = cli(
        {"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes", "--backup", folder});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Cópia de segurança: "), std::string::npos) << r.err;  // the service's progress
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder)) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(r.out.rfind("Cópia de segurança gravada em " + copies[0].string() + "\n", 0), 0u) << r.out;
    EXPECT_NE(rowCounts(database), before);

    const std::string restored = dir.file("RESTAURADO.FDB");
    db::ServiceManager("service_mgr", "SYSDBA", "x").restore(copies[0].string(), restored);
    EXPECT_EQ(rowCounts(restored), before);
}

TEST_F(CliBackupTest, CopyThatCannotBeWrittenSendsNothing) {
    std::ofstream(dir.file("arquivo")) << "x";
    const std::vector<std::string> before = rowCounts(database);
    const CliResult r = cli({"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes",
                             "--backup=" + dir.file("arquivo/copias")});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(
        r.out.rfind("Falha na cópia de segurança do banco de dados em " + dir.file("arquivo/copias/PDV-"), 0),
        0u)
        << r.out;
    EXPECT_NE(r.err.find("A operação não foi iniciada; nada foi enviado ao banco de dados."),
              std::string::npos);
    EXPECT_EQ(rowCounts(database), before);
}

// A dry run changes nothing, so it makes no copy.
TEST_F(CliBackupTest, DryRunMakesNoCopy) {
    const std::string folder = dir.file("copias");
    const CliResult r = cli({"clear", "--kind", "pdv", "--marks", "all", "--database", database, "--yes",
                             "--dry-run", "--backup", folder});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace quelvora::test
