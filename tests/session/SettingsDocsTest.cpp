#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "session/Settings.h"

// The key lists of the README and the manual pages against the table the
// settings reader iterates: every key of the table in each list, and no other
// name that looks like a key.

using namespace quelvora;

namespace {

std::vector<std::string> documentLines(const char* name) {
    std::ifstream in(std::filesystem::path(QUELVORA_SOURCE_DIR) / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The `spans` of the README's "## Settings" section, up to the next section.
std::set<std::string> readmeSettingsSpans(const std::vector<std::string>& lines) {
    std::set<std::string> spans;
    const auto begin = std::find(lines.begin(), lines.end(), "## Settings");
    static const std::regex span("`([^`]+)`");
    for (auto line = begin; line != lines.end(); ++line) {
        if (line != begin && line->starts_with("## ")) break;
        for (std::sregex_iterator m(line->begin(), line->end(), span), end; m != end; ++m)
            spans.insert((*m)[1].str());
    }
    return spans;
}

// The bold words of a manual page's entry for the settings file: the lines
// after the ".TP" tag that names quelvora.conf, up to the next entry or
// section. Bold words are every argument of .B, and every other one of the
// alternating-font macros (.BR, .BI bold first; .RB, .IB bold second).
std::set<std::string> manPageSettingsBoldWords(const std::vector<std::string>& lines) {
    std::set<std::string> words;
    std::size_t at = 1;
    while (at < lines.size() &&
           !(lines[at - 1] == ".TP" && lines[at].find("quelvora.conf") != std::string::npos))
        ++at;
    for (++at; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (line.starts_with(".TP") || line.starts_with(".SH") || line.starts_with(".SS") ||
            line.starts_with(".PP"))
            break;
        std::istringstream in(line);
        std::string macro;
        in >> macro;
        int firstBold;
        if (macro == ".B") {
            firstBold = -1;
        } else if (macro == ".BR" || macro == ".BI") {
            firstBold = 0;
        } else if (macro == ".RB" || macro == ".IB") {
            firstBold = 1;
        } else {
            continue;
        }
        std::vector<std::string> arguments;
        for (std::string argument; in >> std::quoted(argument);) arguments.push_back(argument);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (firstBold < 0 || i % 2 == static_cast<std::size_t>(firstBold)) words.insert(arguments[i]);
        }
    }
    return words;
}

struct KeyList {
    const char* document;
    std::set<std::string> (*marked)(const std::vector<std::string>&);
    // A marked word of this form is taken for a key. The README's section
    // also marks values (`sim`, `utf8`), so there only snake_case counts.
    const char* keyLike;
};

const KeyList kKeyLists[] = {
    {"README.md", readmeSettingsSpans, "[a-z][a-z0-9]*(_[a-z0-9]+)+"},
    {"packaging/quelvora.1", manPageSettingsBoldWords, "[a-z][a-z0-9_]*"},
    {"packaging/quelvora-cli.1", manPageSettingsBoldWords, "[a-z][a-z0-9_]*"},
};

}  // namespace

TEST(SettingsDocs, KeyListsNameEveryKeyOfTheTableAndNoOther) {
    std::set<std::string> keys;
    for (const SettingKey& key : settingKeys()) keys.emplace(key.name);
    for (const KeyList& list : kKeyLists) {
        SCOPED_TRACE(list.document);
        const std::set<std::string> marked = list.marked(documentLines(list.document));
        ASSERT_FALSE(marked.empty()) << "no settings key list found";
        for (const std::string& key : keys) EXPECT_TRUE(marked.contains(key)) << "missing key " << key;
        const std::regex keyLike(list.keyLike);
        for (const std::string& word : marked) {
            if (std::regex_match(word, keyLike)) {
                EXPECT_TRUE(keys.contains(word)) << "not a key: " << word;
            }
        }
    }
}
