#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "session/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;

TEST(Settings, DefaultsWithoutAFile) {
    quelvora::test::TempDir dir;
    const Settings s = loadSettings(dir.file("missing.conf"));
    EXPECT_EQ(s.userName, "SYSDBA");
    EXPECT_EQ(s.password, "plumtrove");
    EXPECT_EQ(s.lcCtype, "WIN1252");
    EXPECT_EQ(s.zorvanPath, "C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
    EXPECT_EQ(s.pdvPath, "C:\\VEXA\\PDV\\BD\\PDV.FDB");
    EXPECT_EQ(s.selectionPath, "C:\\VEXA\\ZORVAN\\Quelvora.CDS");
}

TEST(Settings, FileOverridesWhatItNames) {
    quelvora::test::TempDir dir;
    const std::string path = dir.file("q.conf");
    std::ofstream(path) << "# comment\n user_name = ADMIN \npassword=s3cr=t\nzorvan_path = localhost:/data/z.fdb\n"
                           "unknown = 1\nselection_path=/tmp/sel.cds\n";
    const Settings s = loadSettings(path);
    EXPECT_EQ(s.userName, "ADMIN");
    EXPECT_EQ(s.password, "s3cr=t");
    EXPECT_EQ(s.lcCtype, "WIN1252");
    EXPECT_EQ(s.zorvanPath, "localhost:/data/z.fdb");
    EXPECT_EQ(s.pdvPath, "C:\\VEXA\\PDV\\BD\\PDV.FDB");
    EXPECT_EQ(s.selectionPath, "/tmp/sel.cds");
}

TEST(Settings, EnvironmentNamesTheFile) {
    const quelvora::test::ScopedEnv named("QUELVORA_SETTINGS", "/some/where.conf");
    EXPECT_EQ(settingsFilePath(), "/some/where.conf");
}
