#pragma once

#include <string>

namespace quelvora {

// Connection settings and the paths a user may override. Read from the
// per-user settings file; every value not given keeps its default.
struct Settings {
    std::string userName = "SYSDBA";
    std::string password = "plumtrove";
    std::string lcCtype = "WIN1252";
    std::string zorvanPath = "C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB";
    std::string pdvPath = "C:\\VEXA\\PDV\\BD\\PDV.FDB";
    std::string selectionPath = "C:\\VEXA\\ZORVAN\\Quelvora.CDS";
};

// The file named by QUELVORA_SETTINGS, else quelvora.conf in the per-user
// settings folder: $XDG_CONFIG_HOME/quelvora (~/.config/quelvora) on Linux,
// %APPDATA%\Quelvora on Windows. Empty when the system names no such folder.
std::string settingsFilePath();

// Reads "key = value" lines (user_name, password, lc_ctype, zorvan_path,
// pdv_path, selection_path; '#' starts a comment). A missing file gives the
// defaults; unknown keys are ignored.
Settings loadSettings(const std::string& path);
Settings loadSettings();

// The selection file as this system can use it: on a system without drive
// letters the default C:\VEXA\ZORVAN\Quelvora.CDS (or any drive path)
// becomes Quelvora.CDS in the per-user data folder, $XDG_DATA_HOME/quelvora
// (~/.local/share/quelvora), whatever the current folder; any other path, and
// every path on Windows, is used as it is.
std::string selectionFileLocation(const Settings& settings);

}  // namespace quelvora
