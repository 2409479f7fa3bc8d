// File names and per-user folders on the system the tests run on: Linux, and
// Windows through the cross build under wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/Paths.h"
#include "session/Settings.h"
#include "support/Environment.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

namespace fs = std::filesystem;
using platform::pathFromUtf8;
using platform::utf8FromPath;
using test::ScopedEnvironment;
using test::TempDir;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(Paths, DriveLetters) {
    struct Case {
        const char* path;
        bool drive;
    };
    const Case cases[] = {
        {"C:\\VEXA\\ZORVAN\\Quelvora.CDS", true},
        {"c:/vexa/q.cds", true},
        {"D:Quelvora.CDS", true},
        {"Z:", true},
        {"/home/ana/Quelvora.CDS", false},
        {"Quelvora.CDS", false},
        {"\\\\servidor\\pasta\\Quelvora.CDS", false},
        {"1:\\Quelvora.CDS", false},
        {"localhost:/dados/z.fdb", false},
        {"C", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isWindowsDrivePath(c.path), c.drive) << c.path;
    EXPECT_EQ(platform::hasDriveLetters(), kWindows);
}

// A full path starts at the root of a drive, a share or (without drive
// letters) the file system; "C:x" and "\\x" hang on the current folder of a
// drive.
TEST(Paths, FullPaths) {
    struct Case {
        const char* path;
        bool full;
    };
    const Case cases[] = {
        {"C:\\Firebird\\fbclient.dll", true},
        {"c:/firebird/fbclient.dll", true},
        {"\\\\servidor\\firebird\\fbclient.dll", true},
        {"//servidor/firebird/fbclient.dll", true},
        {"/opt/firebird/lib", !kWindows},
        {"\\firebird\\fbclient.dll", false},
        {"C:fbclient.dll", false},
        {"C:", false},
        {"fbclient.dll", false},
        {"..\\fbclient.dll", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isFullPath(c.path), c.full) << c.path;
}

// An accented name written through the UTF-8 conversion is the same name when
// the folder is listed, and opens again by that name. On Windows a path made
// from the narrow string reads it in the ANSI code page and names another file.
TEST(Paths, AccentedNamesRoundTrip) {
    TempDir dir;
    const std::string name = "Seleção de Ações.CDS";
    const std::string path = dir.file(name);
    std::ofstream(pathFromUtf8(path), std::ios::binary) << "conteúdo";

    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(utf8FromPath(entry.path().filename()), name);
    }
    EXPECT_EQ(entries, 1);
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "conteúdo");
}

#ifdef _WIN32

// Windows: %APPDATA% and %LOCALAPPDATA%, read as the system keeps them; a
// user name with accents is common on Portuguese installations.
TEST(Paths, WindowsFoldersFollowTheProfile) {
    ScopedEnvironment roaming("APPDATA", "C:\\Users\\João\\AppData\\Roaming");
    ScopedEnvironment local("LOCALAPPDATA", "C:\\Users\\João\\AppData\\Local");
    EXPECT_EQ(utf8FromPath(platform::userConfigFolder()), "C:\\Users\\João\\AppData\\Roaming\\Quelvora");
    EXPECT_EQ(utf8FromPath(platform::userDataFolder()), "C:\\Users\\João\\AppData\\Roaming\\Quelvora");
    EXPECT_EQ(utf8FromPath(platform::userStateFolder()), "C:\\Users\\João\\AppData\\Local\\Quelvora");
    EXPECT_EQ(settingsFilePath(), "C:\\Users\\João\\AppData\\Roaming\\Quelvora\\quelvora.conf");
}

TEST(Paths, WindowsFoldersWithoutTheVariablesAskTheShell) {
    ScopedEnvironment roaming("APPDATA", std::nullopt);
    ScopedEnvironment local("LOCALAPPDATA", std::nullopt);
    for (const fs::path& folder :
         {platform::userConfigFolder(), platform::userStateFolder(), platform::userDataFolder()}) {
        EXPECT_TRUE(folder.is_absolute()) << utf8FromPath(folder);
        EXPECT_EQ(utf8FromPath(folder.filename()), "Quelvora");
    }
}

// A drive path is used where its folder is there; where it is not (the
// default's C:\VEXA\ZORVAN on a machine without the ERP) it means the file of
// that name in the per-user data folder, as on Linux. Other paths stay.
TEST(Paths, WindowsUsesADrivePathWhoseFolderIsThereElseThePerUserDataFolder) {
    TempDir dir;
    ScopedEnvironment data("APPDATA", utf8FromPath(dir.path() / "Roaming"));
    fs::create_directories(dir.path() / "Roaming");
    fs::create_directories(dir.path() / L"Seleções");
    const std::string here = utf8FromPath(dir.path() / L"Seleções");
    ASSERT_TRUE(platform::isWindowsDrivePath(here)) << here;
    const std::string folder = utf8FromPath(dir.path() / "Roaming" / "Quelvora");
    struct Case {
        std::string configured;
        std::string expected;
    };
    const Case cases[] = {
        {here + "\\Minha Seleção.cds", here + "\\Minha Seleção.cds"},
        {here + "/q.cds", here + "/q.cds"},
        {"C:\\Quelvora.CDS", "C:\\Quelvora.CDS"},
        {"C:\\VEXA\\ZORVAN\\Quelvora.CDS", folder + "\\Quelvora.CDS"},
        {here + "\\Não Há\\Minha Seleção.cds", folder + "\\Minha Seleção.cds"},
        {"E:Quelvora.CDS", folder + "\\Quelvora.CDS"},
        {"\\\\servidor\\pasta\\q.cds", "\\\\servidor\\pasta\\q.cds"},
        {"q.cds", "q.cds"},
    };
    ASSERT_FALSE(fs::exists("C:\\VEXA\\ZORVAN"));
    for (const Case& c : cases) EXPECT_EQ(platform::localUserFile(c.configured), c.expected) << c.configured;
    // Made on first use, as the state folder is.
    EXPECT_TRUE(fs::is_directory(pathFromUtf8(folder)));
    EXPECT_EQ(selectionFileLocation(Settings{}), folder + "\\Quelvora.CDS");
}

#else

enum class Expected { Variable, UnderHome, AccountHome };

struct FolderCase {
    const char* description;
    std::optional<std::string> home;  // "@" stands for the test's folder
    std::optional<std::string> xdg;
    Expected expected;
};

std::optional<std::string> under(const TempDir& dir, const std::optional<std::string>& value) {
    if (!value || !value->starts_with("@")) return value;
    return dir.path().string() + value->substr(1);
}

// XDG rules: an absolute variable wins; unset, empty or relative ones fall
// back to the folder under HOME, and HOME unset or relative to the account's
// home folder, never the current folder.
TEST(Paths, LinuxFoldersFollowTheXdgRules) {
    const FolderCase cases[] = {
        {"variable set", "@/casa", "@/xdg", Expected::Variable},
        {"variable unset", "@/casa", std::nullopt, Expected::UnderHome},
        {"variable empty", "@/casa", "", Expected::UnderHome},
        {"variable relative", "@/casa", "relativa/pasta", Expected::UnderHome},
        {"HOME relative", "relativa", std::nullopt, Expected::AccountHome},
        {"HOME unset", std::nullopt, std::nullopt, Expected::AccountHome},
    };
    struct Folder {
        const char* variable;
        const char* underHome;
        fs::path (*folder)();
    };
    const Folder folders[] = {
        {"XDG_CONFIG_HOME", "/.config/quelvora", platform::userConfigFolder},
        {"XDG_STATE_HOME", "/.local/state/quelvora", platform::userStateFolder},
        {"XDG_DATA_HOME", "/.local/share/quelvora", platform::userDataFolder},
    };
    for (const Folder& f : folders) {
        for (const FolderCase& c : cases) {
            TempDir dir;
            ScopedEnvironment home("HOME", under(dir, c.home));
            ScopedEnvironment xdg(f.variable, under(dir, c.xdg));
            SCOPED_TRACE(std::string(f.variable) + ", " + c.description);
            const std::string found = f.folder().string();
            switch (c.expected) {
                case Expected::Variable:
                    EXPECT_EQ(found, dir.path().string() + "/xdg/quelvora");
                    break;
                case Expected::UnderHome:
                    EXPECT_EQ(found, dir.path().string() + "/casa" + f.underHome);
                    break;
                case Expected::AccountHome:
                    EXPECT_TRUE(fs::path(found).is_absolute()) << found;
                    EXPECT_TRUE(found.ends_with(f.underHome)) << found;
                    EXPECT_NE(found, fs::current_path().string() + f.underHome);
                    break;
            }
        }
    }
}

// Linux: a drive path (the default) means the file of that name in the
// per-user data folder, made on first use; a path valid here stays.
TEST(Paths, LinuxMapsDrivePathsToThePerUserDataFolder) {
    TempDir dir;
    ScopedEnvironment data("XDG_DATA_HOME", dir.path().string() + "/dados");
    const std::string folder = dir.path().string() + "/dados/quelvora";
    struct Case {
        std::string configured;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\VEXA\\ZORVAN\\Quelvora.CDS", folder + "/Quelvora.CDS"},
        {"d:/Seleções/Minha Seleção.cds", folder + "/Minha Seleção.cds"},
        {"E:Quelvora.CDS", folder + "/Quelvora.CDS"},
        {"/srv/quelvora/selecao.cds", "/srv/quelvora/selecao.cds"},
        {"selecao.cds", "selecao.cds"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::localUserFile(c.configured), c.expected) << c.configured;
    EXPECT_TRUE(fs::is_directory(folder));

    EXPECT_EQ(selectionFileLocation(Settings{}), folder + "/Quelvora.CDS");
    Settings own;
    own.selectionPath = "/srv/quelvora/selecao.cds";
    EXPECT_EQ(selectionFileLocation(own), "/srv/quelvora/selecao.cds");
}

TEST(Paths, SettingsFileIsNeverInTheCurrentFolder) {
    TempDir dir;
    ScopedEnvironment named("QUELVORA_SETTINGS", std::nullopt);
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    {
        ScopedEnvironment home("HOME", dir.path().string());
        EXPECT_EQ(settingsFilePath(), dir.path().string() + "/.config/quelvora/quelvora.conf");
    }
    ScopedEnvironment home("HOME", std::nullopt);
    const std::string path = settingsFilePath();
    EXPECT_TRUE(fs::path(path).is_absolute()) << path;
    EXPECT_TRUE(path.ends_with("/.config/quelvora/quelvora.conf")) << path;
}

#endif

}  // namespace
}  // namespace quelvora
