/*
 * Reads the key = value settings file into a Settings value and never fails: each problem found is
 * kept with its file and line, and the defaults stay in force. The file is read whole under a size
 * limit. Each line is trimmed, blanks and # comments are skipped, and the key is found in the
 * kSettingKeys table, whose row says how its value is parsed. A value that cannot be used leaves
 * its default and adds a problem; accepted keys are listed in givenKeys. When a password is set,
 * the file's POSIX permissions are checked. The other functions find the file and turn problems
 * into text.
 */
#include "session/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"

namespace quelvora {

namespace {

// Trims space, tab, CR and LF; removing CR also handles CRLF files, since getline drops only the
// LF. A line of blanks alone becomes empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The UTF-8 byte order mark, removed only from the start of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The connection character sets whose text the data-access layer converts
// correctly (UTF-8 as it is, the two Latin-1 sets through the WIN1252
// table), by the names and aliases Firebird accepts, upper case.
struct CharsetName {
    // The spelling accepted in the file, upper case.
    std::string_view name;
    // The name actually kept in Settings, so aliases collapse to one Firebird name.
    std::string_view firebirdName;
};
// The value is upper-cased before the lookup: "utf-8" gives UTF8 and "latin1" gives ISO8859_1.
constexpr CharsetName kUsableCharsets[] = {
    {"UTF8", "UTF8"},           {"UTF-8", "UTF8"},           {"UNICODE_FSS", "UNICODE_FSS"},
    {"UTF_FSS", "UNICODE_FSS"}, {"SQL_TEXT", "UNICODE_FSS"}, {"WIN1252", "WIN1252"},
    {"WIN_1252", "WIN1252"},    {"ISO8859_1", "ISO8859_1"},  {"ISO88591", "ISO8859_1"},
    {"LATIN1", "ISO8859_1"},
};

// Every other character set of Firebird 3: known, but the program would
// garble its text.
constexpr std::string_view kOtherFirebirdCharsets[] = {
    "ASCII",     "BIG_5",     "CP943C",    "CYRL",      "DOS437",    "DOS737",    "DOS775",    "DOS850",
    "DOS852",    "DOS857",    "DOS858",    "DOS860",    "DOS861",    "DOS862",    "DOS863",    "DOS864",
    "DOS865",    "DOS866",    "DOS869",    "EUCJ_0208", "GB18030",   "GBK",       "GB_2312",   "ISO8859_13",
    "ISO8859_2", "ISO8859_3", "ISO8859_4", "ISO8859_5", "ISO8859_6", "ISO8859_7", "ISO8859_8", "ISO8859_9",
    "KOI8R",     "KOI8U",     "KSC_5601",  "NEXT",      "NONE",      "OCTETS",    "SJIS_0208", "TIS620",
    "WIN1250",   "WIN1251",   "WIN1253",   "WIN1254",   "WIN1255",   "WIN1256",   "WIN1257",   "WIN1258",
};

// Only quoted in the refusal message.
constexpr const char* kUsableCharsetList = "UTF8, UNICODE_FSS, WIN1252 ou ISO8859_1";

// The keys of the settings file. The order is the one the "unknown key"
// message lists them in.
constexpr SettingKey kSettingKeys[] = {
    {"user_name", SettingValue::Text, &Settings::userName, nullptr},
    {"password", SettingValue::Secret, &Settings::password, nullptr},
    {"lc_ctype", SettingValue::Charset, &Settings::lcCtype, nullptr},
    {"zorvan_path", SettingValue::Text, &Settings::zorvanPath, nullptr},
    {"pdv_path", SettingValue::Text, &Settings::pdvPath, nullptr},
    {"selection_path", SettingValue::Text, &Settings::selectionPath, nullptr},
    {"backup_before_run", SettingValue::YesNo, nullptr, &Settings::backupBeforeRun},
    {"backup_folder", SettingValue::Text, &Settings::backupFolder, nullptr},
    {"verify_backup", SettingValue::YesNo, nullptr, &Settings::verifyBackup},
    {"after_run", SettingValue::AfterRun, &Settings::afterRun, nullptr},
    {"client_library", SettingValue::FullPath, &Settings::clientLibrary, nullptr},
};

// Each row names the one member its kind of value sets.
constexpr bool rowsSetTheirKindOfMember() {
    // A YesNo row must name a flag and no text member, and every other row the reverse. Checked at
    // compile time, so readSetting never follows a null member pointer for its kind.
    for (const SettingKey& key : kSettingKeys) {
        const bool yesNo = key.value == SettingValue::YesNo;
        if ((key.text != nullptr) == yesNo || (key.flag != nullptr) != yesNo) return false;
    }
    return true;
}
static_assert(rowsSetTheirKindOfMember());

// Each name must match exactly once, so the first match settingKeyNamed finds is the only one.
constexpr bool namesAreUnique() {
    for (const SettingKey& a : kSettingKeys) {
        if (std::count_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                          [&](const SettingKey& b) { return b.name == a.name; }) != 1)
            return false;
    }
    return true;
}
static_assert(namesAreUnique());

// Exact and case-sensitive: "User_Name" is an unknown key.
const SettingKey* settingKeyNamed(std::string_view name) {
    for (const SettingKey& key : kSettingKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// The names in table order, joined by ", ", for the unknown-key message.
std::string knownKeyList() {
    std::string known;
    for (const SettingKey& key : kSettingKeys) {
        if (!known.empty()) known += ", ";
        known += key.name;
    }
    return known;
}

// The spellings of a yes/no setting, compared without regard to case.
constexpr std::string_view kYes[] = {"sim", "s", "yes", "y", "true", "on", "1"};
// Both lists are compared after lower(), so they hold lower case only, "não" in UTF-8.
constexpr std::string_view kNo[] = {"não", "nao", "n", "no", "false", "off", "0"};

// asciiLower leaves non-ASCII bytes alone, so the UTF-8 capital Ã is replaced by ã to match "não".
// Each replacement removes one match and cannot form a new one, so the loop ends.
std::string lower(std::string s) {
    s = platform::asciiLower(std::move(s));
    // "NÃO": the one non-ASCII letter of the spellings.
    for (std::size_t at; (at = s.find("\xC3\x83")) != std::string::npos;) s.replace(at, 2, "\xC3\xA3");
    return s;
}

// The Firebird name of a usable character set, or the reason it is refused.
bool usableCharset(const std::string& key, const std::string& value, std::string& firebirdName,
                   std::string& reason) {
    // Both the message and the caller see the value as written; only the lookup uses the
    // upper-cased copy. known only picks between "not supported" and "unknown".
    const std::string name = platform::asciiUpper(value);
    for (const CharsetName& c : kUsableCharsets) {
        if (c.name == name) {
            firebirdName = std::string(c.firebirdName);
            return true;
        }
    }
    const bool known = std::find(std::begin(kOtherFirebirdCharsets), std::end(kOtherFirebirdCharsets),
                                 name) != std::end(kOtherFirebirdCharsets);
    reason =
        std::string(known ? "conjunto de caracteres não suportado" : "conjunto de caracteres desconhecido") +
        " em " + key + ": \"" + value + "\" (use " + kUsableCharsetList + "); linha ignorada";
    return false;
}

// "nenhum, sweep ou compact"
std::string afterRunChoices(std::span<const std::string_view> steps) {
    // Steps {"sweep", "compact"} give "nenhum, sweep ou compact"; no steps give "nenhum" alone.
    std::string text = "nenhum";
    for (std::size_t i = 0; i < steps.size(); ++i)
        text += (i + 1 == steps.size() ? " ou " : ", ") + std::string(steps[i]);
    return text;
}

// Sets the member of `key` from its value as written; on a value that cannot
// be used, leaves it alone and returns the reason.
std::string readSetting(Settings& s, const SettingKey& key, const std::string& value,
                        std::span<const std::string_view> afterRunSteps) {
    const std::string name(key.name);
    switch (key.value) {
        case SettingValue::Text:
        case SettingValue::Secret:
            // The value is already trimmed and may be empty; it is stored as it is.
            s.*key.text = value;
            return {};
        case SettingValue::Charset: {
            std::string firebirdName, reason;
            if (!usableCharset(name, value, firebirdName, reason)) return reason;
            s.*key.text = firebirdName;
            return {};
        }
        case SettingValue::YesNo: {
            // "SIM", "On" and "1" set true, and "NÃO" sets false; any other spelling leaves the
            // flag unchanged.
            const std::string answer = lower(value);
            if (std::find(std::begin(kYes), std::end(kYes), answer) != std::end(kYes)) {
                s.*key.flag = true;
            } else if (std::find(std::begin(kNo), std::end(kNo), answer) != std::end(kNo)) {
                s.*key.flag = false;
            } else {
                return "valor inválido em " + name + ": \"" + value + "\" (use sim ou não); linha ignorada";
            }
            return {};
        }
        case SettingValue::AfterRun: {
            // Compared and stored lower-cased. "nenhum" stores an empty text; anything else must
            // be one of the steps the caller passed.
            const std::string step = platform::asciiLower(value);
            if (step == "nenhum") {
                s.*key.text = std::string();
                return {};
            }
            if (std::find(afterRunSteps.begin(), afterRunSteps.end(), step) == afterRunSteps.end())
                return "valor inválido em " + name + ": \"" + value + "\" (use " +
                       afterRunChoices(afterRunSteps) + "); linha ignorada";
            s.*key.text = step;
            return {};
        }
        case SettingValue::FullPath:
            // A relative path would be looked up from whatever folder the
            // program was started in. Empty: none.
            if (!value.empty() && !platform::isFullPath(value))
                return "valor inválido em " + name + ": \"" + value +
                       "\" (use o caminho completo do arquivo, como C:\\Firebird\\fbclient.dll); linha "
                       "ignorada";
            s.*key.text = value;
            return {};
    }
    // Reached only for a kind outside the enum, which sets nothing.
    return {};
}

// A file that holds the password must be the owner's alone. Only POSIX
// permissions are looked at; elsewhere nothing is reported.
std::string permissionProblem(const std::string& path) {
#ifndef _WIN32
    struct stat info {};
    // A file that cannot be stat'ed reports nothing.
    if (::stat(path.c_str(), &info) != 0) return {};
    const unsigned mode = static_cast<unsigned>(info.st_mode) & 0777u;
    // Only the group and other read bits count: 0600 passes, and 0644 is reported as "0644" in the
    // message.
    if ((mode & (S_IRGRP | S_IROTH)) == 0) return {};
    char octal[8];
    // mode is at most 0777, so "%04o" writes four digits and a terminator into the eight bytes.
    std::snprintf(octal, sizeof octal, "%04o", mode);
    return std::string("o arquivo guarda a senha e pode ser lido por outros usuários (permissões ") + octal +
           "); restrinja-o ao dono: chmod 600 " + path;
#else
    (void)path;
    return {};
#endif
}

}  // namespace

std::string settingsFilePath() {
    // QUELVORA_SETTINGS, when set and not empty, names the file outright; otherwise the file is
    // quelvora.conf in the user's config folder. An empty result means there is no file.
    if (std::string named = platform::environmentValue("QUELVORA_SETTINGS"); !named.empty()) return named;
    // Never a file in the current folder: with no per-user folder at all there
    // is no settings file, and the defaults apply.
    const std::filesystem::path folder = platform::userConfigFolder();
    return folder.empty() ? std::string() : platform::utf8FromPath(folder / "quelvora.conf");
}

Settings loadSettings(const std::string& path, std::span<const std::string_view> afterRunSteps) {
    Settings s;
    const auto problem = [&](int line, std::string reason) {
        s.problems.push_back({path, line, std::move(reason)});
    };

    // Read whole before any line is looked at: never blocks on a FIFO, and a
    // huge file is refused before it is held in memory line by line.
    const platform::WholeFile file = platform::readWholeFile(path, kMaxSettingsFileBytes);
    using Outcome = platform::WholeFile::Outcome;
    switch (file.outcome) {
        case Outcome::NotFound:
            // A missing file is the normal case: defaults with no problem at all.
            return s;
        case Outcome::Folder:
            problem(0, "não foi possível ler o arquivo: é uma pasta; valem os valores padrão");
            return s;
        case Outcome::NotRegular:
            problem(0,
                    "não foi possível ler o arquivo: não é um arquivo comum (é um FIFO, um dispositivo ou um "
                    "soquete); valem os valores padrão");
            return s;
        case Outcome::TooLarge:
            problem(0, "não foi possível ler o arquivo: tem " + std::to_string(file.size) +
                           " bytes, mais que o limite de 1 MiB; valem os valores padrão");
            return s;
        case Outcome::OpenFailed:
            problem(0, "não foi possível ler o arquivo: " + file.error + "; valem os valores padrão");
            return s;
        case Outcome::Read:
        // A partial read is still parsed, and its error is added after the lines, at 869.
        case Outcome::ReadFailed:
            break;
    }
    std::istringstream in(file.data);

    bool setsSecret = false;
    std::string line;
    // Every line is counted, blank and comment lines included, so the numbers match the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        // With no '=', or nothing before it (as in "= x"), the key is empty and the line is
        // refused.
        const std::string key = eq == std::string::npos ? std::string() : trim(t.substr(0, eq));
        if (key.empty()) {
            // The line itself is never quoted: it may hold the password.
            problem(number, "linha fora do formato \"chave = valor\"; linha ignorada");
            continue;
        }
        const SettingKey* setting = settingKeyNamed(key);
        if (setting == nullptr) {
            problem(number, "chave desconhecida \"" + key + "\" (as chaves são " + knownKeyList() +
                                "); linha ignorada");
            continue;
        }
        // Everything after the first '=' is the value, so "password = a=b" gives "a=b". A repeated
        // key overwrites the earlier value, and its name is added to givenKeys again.
        const std::string value = trim(t.substr(eq + 1));
        if (std::string reason = readSetting(s, *setting, value, afterRunSteps); !reason.empty()) {
            problem(number, std::move(reason));
            continue;
        }
        s.givenKeys.push_back(setting->name);
        if (setting->value == SettingValue::Secret) setsSecret = true;
    }
    if (file.outcome == Outcome::ReadFailed) problem(0, "erro de leitura do arquivo: " + file.error);
    // Permissions are checked only when a password line was accepted.
    if (setsSecret) {
        if (std::string reason = permissionProblem(path); !reason.empty()) problem(0, std::move(reason));
    }
    return s;
}

std::span<const SettingKey> settingKeys() { return kSettingKeys; }

std::string selectionFileLocation(const Settings& settings) {
    return platform::localUserFile(settings.selectionPath);
}

std::string settingsProblemText(const SettingsProblem& problem) {
    if (problem.line == 0) return problem.reason;
    return "linha " + std::to_string(problem.line) + ": " + problem.reason;
}

std::string settingsProblemLine(const SettingsProblem& problem) {
    // Written as "file:3: reason", or "file: reason" for a problem of the whole file.
    const std::string where = problem.line > 0 ? ":" + std::to_string(problem.line) : std::string();
    return problem.file + where + ": " + problem.reason;
}

std::string settingsProblemsMessage(const std::vector<SettingsProblem>& problems) {
    if (problems.empty()) return {};
    // The heading names the first problem's file; all problems of one load share that file.
    std::string text = "Problemas no arquivo de configuração " + problems.front().file + ":";
    const std::size_t listed = std::min(problems.size(), kMaxListedSettingsProblems);
    for (std::size_t i = 0; i < listed; ++i) text += "\r\n" + settingsProblemText(problems[i]);
    // Problems beyond the listed limit are counted, not shown: two over the limit end the text
    // with "... e mais 2 problemas".
    if (problems.size() > listed)
        text += "\r\n... e mais " + std::to_string(problems.size() - listed) + " problemas";
    return text;
}

}  // namespace quelvora
