#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelvora {

// Something in the settings file that could not be used. The setting it
// meant to change keeps its default (or the value of an earlier line).
struct SettingsProblem {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string reason;
};

// Connection settings and the paths a user may override. Read from the
// per-user settings file; every value not given keeps its default.
struct Settings {
    std::string userName = "SYSDBA";
    std::string password = "plumtrove";
    std::string lcCtype = "WIN1252";
    std::string zorvanPath = "C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB";
    std::string pdvPath = "C:\\VEXA\\PDV\\BD\\PDV.FDB";
    std::string selectionPath = "C:\\VEXA\\ZORVAN\\Quelvora.CDS";
    // A backup of the database before every run that is not a dry run, into
    // backupFolder (empty: beside the database file).
    bool backupBeforeRun = false;
    std::string backupFolder;
    // Each backup before a run restored into a temporary file and counted
    // before the run goes on.
    bool verifyBackup = false;
    // The care step after a successful real run: "" (none) or the command of
    // a step loadSettings was given, lower case.
    std::string afterRun;
    // The Firebird client library to load (fbclient.dll) when there is none
    // beside the program; empty: the Firebird installation, then the system's
    // search path. Windows only: elsewhere the program is linked with it.
    std::string clientLibrary;
    // What the file held that could not be used, in file order; the hosts
    // show them at start-up. Empty when the file was read whole, or is absent.
    std::vector<SettingsProblem> problems;
    // The keys the file set (a usable value), in file order; the names are
    // those of settingKeys(). Tells a value the file gave from a default.
    std::vector<std::string_view> givenKeys;
};

// The file named by QUELVORA_SETTINGS, else quelvora.conf in the per-user
// settings folder: $XDG_CONFIG_HOME/quelvora (~/.config/quelvora) on Linux,
// %APPDATA%\Quelvora on Windows. Empty when the system names no such folder.
std::string settingsFilePath();

// How the value of a settings key is read.
enum class SettingValue {
    Text,      // kept as written
    Secret,    // kept as written; a file that sets it is reported if others can read it
    Charset,   // a usable connection character set, matched without regard to case and kept
               // in Firebird's upper-case name (UTF-8, LATIN1, WIN_1252 and the like are renamed)
    YesNo,     // sim/não, and their English and numeric spellings, without regard to case
    AfterRun,  // nenhum or a step loadSettings is given, without regard to case; nenhum is kept as ""
    FullPath,  // empty, or a path from the root of a drive, a share or the file system; kept as written
};

// One key of the settings file and the member of Settings it sets: `text`
// for the text kinds, `flag` for YesNo, the other one null.
struct SettingKey {
    std::string_view name;
    SettingValue value;
    std::string Settings::*text;
    bool Settings::*flag;
};

// Every key the settings file may hold, in the order the "unknown key"
// message lists them.
std::span<const SettingKey> settingKeys();

// Reads a UTF-8 file (a leading byte-order mark is skipped) of "key = value"
// lines, the keys of settingKeys(), matched exactly. A line whose first
// non-blank character is '#' is a comment; there are no comments after a
// value: "password = abc # old" sets the password "abc # old". Keys and values
// are trimmed of surrounding blanks; each value is then read as its
// SettingValue says. A missing file gives the defaults without a problem; an
// unreadable file, a line without "=" or without a key, an unknown key, a
// character set the program cannot use and a yes/no value it does not know
// are reported in `problems`, as is a file that sets a Secret key and can be
// read by other users. A path that is not a regular file (a folder, a FIFO, a
// device) or a file over kMaxSettingsFileBytes is not read: reported, and the
// defaults apply. afterRunSteps are the values after_run takes beside
// "nenhum", lower case: the operation table's steps, which the hosts pass in
// (operations/Operations.h reads the file with them).
Settings loadSettings(const std::string& path, std::span<const std::string_view> afterRunSteps);
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1024 * 1024;

// The selection file as this system can use it: the default
// C:\VEXA\ZORVAN\Quelvora.CDS (or any drive path) becomes Quelvora.CDS in the
// per-user data folder, $XDG_DATA_HOME/quelvora (~/.local/share/quelvora) or
// %APPDATA%\Quelvora, whatever the current folder, on a system without drive
// letters and on Windows when its folder does not exist; any other path is
// used as it is.
std::string selectionFileLocation(const Settings& settings);

// "linha 3: ..." (or the reason alone for the file as a whole).
std::string settingsProblemText(const SettingsProblem& problem);
// One problem as the hosts write it on stderr at start-up, after the
// program's name: "<file>:3: ..." (or "<file>: ..." for the file as a whole).
std::string settingsProblemLine(const SettingsProblem& problem);
// The start-up message: "Problemas no arquivo de configuração <file>:" and one
// line per problem (the first kMaxListedSettingsProblems of them).
std::string settingsProblemsMessage(const std::vector<SettingsProblem>& problems);
inline constexpr std::size_t kMaxListedSettingsProblems = 20;

}  // namespace quelvora
