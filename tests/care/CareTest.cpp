/*
 * Checks the care helpers that turn values into Portuguese-style texts and choose files. Each test
 * feeds fixed inputs and compares the exact string, size or path returned, including the cases
 * that must give nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "care/Care.h"
#include "care/CareFiles.h"
#include "support/TempDir.h"

namespace quelvora::care {
namespace {

TEST(CareSizes, TextInDecimalUnitsWithAComma) {
    const struct {
        std::uintmax_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},          {1, "1 byte"},          {999, "999 bytes"},
        {1000, "1,0 kB"},        {18'300'000, "18,3 MB"}, {14'949'999, "14,9 MB"},
        {999'960, "1,0 MB"},     {2'500'000'000, "2,5 GB"},
    };
    // Units step by 1000, not 1024. 999'960 bytes is 999,96 kB, which rounds to 1000,0 kB and so
    // shows as 1,0 MB; 14'949'999 stays 14,9 MB because 14,949999 does not reach 14,95.
    for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

TEST(CareSizes, OnlyFilesThisMachineSees) {
    test::TempDir dir;
    const std::string file = dir.file("A.FDB");
    std::ofstream(file) << "12345";
    EXPECT_EQ(localFileSize(file), std::uintmax_t{5});
    EXPECT_EQ(localFileSize(dir.file("NADA.FDB")), std::nullopt);
    // The file behind the "servidor:" prefix exists, yet a path with that prefix gets no size.
    EXPECT_EQ(localFileSize("servidor:" + file), std::nullopt);
}

// The dialog that asks for a backup proposes the newest one made before a
// run beside the database; without one it opens the database's folder and
// proposes no name (never the folder's last part, "BD").
TEST(CareFiles, BackupToOpenIsTheNewestBackupBesideTheDatabase) {
    test::TempDir dir;
    for (const char* name :
         {"ZORVAN-20261216-220000.fbk", "ZORVAN-20261217-080000.fbk", "ZORVAN-20261215-100000.fbk",
          "ZORVAN-restaurado-20261218-090000.fdb", "PDV-20261219-000000.fbk", "ZORVAN-.fbk"})
        std::ofstream(dir.file(name)) << "cópia";
    std::filesystem::create_directory(dir.file("ZORVAN-20991231-000000.fbk"));
    std::filesystem::create_directory(dir.file("vazia"));
    // The newest backup is chosen by the date and time in the name. The restored .fdb, the undated
    // name, another database's backup and a later-named directory are all passed over.
    EXPECT_EQ(backupToOpen(dir.file("ZORVAN.FDB")), dir.file("ZORVAN-20261217-080000.fbk"));
    EXPECT_EQ(backupToOpen(dir.file("PDV.FDB")), dir.file("PDV-20261219-000000.fbk"));

    const struct {
        std::string database;
        std::string start;
    } folders[] = {
        {dir.file("vazia") + "/ZORVAN.FDB", dir.file("vazia") + "/"},
        {dir.file("BD") + "/ZORVAN.FDB", dir.file("BD") + "/"},
        {"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB", "C:\\VEXA\\ZORVAN\\BD\\"},
        {"servidor:/srv/dados/zorvan.fdb", "servidor:/srv/dados/"},
        {"ZORVAN.FDB", ""},
    };
    // Without a backup, the folder keeps its own separator and any "servidor:" prefix; a bare file
    // name gives an empty start.
    for (const auto& c : folders) EXPECT_EQ(backupToOpen(c.database), c.start) << c.database;
}

TEST(CareNumbers, ThousandsWithADotAndSecondsWithAComma) {
    const struct {
        std::int64_t value;
        const char* grouped;
    } numbers[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {37208064, "37.208.064"}, {-1234, "-1.234"}};
    for (const auto& c : numbers) EXPECT_EQ(groupedNumber(c.value), c.grouped) << c.value;
    EXPECT_EQ(secondsText(0), "0,0 s");
    // The argument is in milliseconds. 4849 shows as 4,8 s, and 61050 stays in seconds as 61,0 s.
    EXPECT_EQ(secondsText(4849), "4,8 s");
    EXPECT_EQ(secondsText(61050), "61,0 s");
}

}  // namespace
}  // namespace quelvora::care
