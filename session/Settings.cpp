#include "session/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Paths.h"

namespace quelvora {

namespace {
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

std::string settingsFilePath() {
    if (std::string named = platform::environmentValue("QUELVORA_SETTINGS"); !named.empty()) return named;
    // Never a file in the current folder: with no per-user folder at all there
    // is no settings file, and the defaults apply.
    const std::filesystem::path folder = platform::userConfigFolder();
    return folder.empty() ? std::string() : platform::utf8FromPath(folder / "quelvora.conf");
}

Settings loadSettings(const std::string& path) {
    Settings s;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(t.substr(0, eq));
        const std::string value = trim(t.substr(eq + 1));
        if (key == "user_name") s.userName = value;
        else if (key == "password") s.password = value;
        else if (key == "lc_ctype") s.lcCtype = value;
        else if (key == "zorvan_path") s.zorvanPath = value;
        else if (key == "pdv_path") s.pdvPath = value;
        else if (key == "selection_path") s.selectionPath = value;
    }
    return s;
}

Settings loadSettings() { return loadSettings(settingsFilePath()); }

std::string selectionFileLocation(const Settings& settings) {
    return platform::localUserFile(settings.selectionPath);
}

}  // namespace quelvora
