/*
 * Turns gbak's verbose lines into shown text and a table count. toolLineText strips leading blanks
 * and the tool's name, then collapses blanks. TableProgress counts tables in the metadata phase
 * and numbers each table whose data starts. toolProgress builds the line handler, which passes
 * each line to the session's control, sets the host's status text, and lets the host handle its
 * messages.
 */
#include "session/ToolProgress.h"

#include <array>
#include <string_view>
#include <utility>

#include "session/Session.h"

namespace quelvora {

namespace {

enum class Phase { Metadata, Data };

struct ToolPhrase {
    std::string_view words;  // what the line starts with, before the table's name
    Phase phase;
};

// gbak's words for a table, backup and restore.
constexpr std::array kTablePhrases{
    ToolPhrase{"writing table ", Phase::Metadata},
    ToolPhrase{"restoring table ", Phase::Metadata},
    ToolPhrase{"writing data for table ", Phase::Data},
    ToolPhrase{"restoring data for table ", Phase::Data},
};

constexpr std::string_view kToolName = "gbak:";
// Until the first table's data: the tool reads or writes the metadata.
constexpr const char* kToolStarting = "estrutura do banco";

// Every byte up to space (tab, line break, ESC) and DEL counts as blank. UTF-8 continuation and
// lead bytes are above 0x7f and are kept.
bool isBlankOrControl(unsigned char c) { return c <= ' ' || c == 0x7f; }

}  // namespace

std::string toolLineText(const std::string& line) {
    std::string_view text(line);
    while (!text.empty() && isBlankOrControl(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    // Leading blanks are removed first, so an indented "gbak:" still loses its prefix. The blank
    // after the prefix goes in blanksCollapsed.
    if (text.starts_with(kToolName)) text.remove_prefix(kToolName.size());
    return blanksCollapsed(text);
}

std::string blanksCollapsed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (const char c : text) {
        if (isBlankOrControl(static_cast<unsigned char>(c))) {
            // Blanks before the first kept character leave the flag false, and trailing ones only
            // set it, so "\t a \n b\n" gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::optional<std::string> TableProgress::progressText(const std::string& line) {
    const std::string text = toolLineText(line);
    for (const ToolPhrase& phrase : kTablePhrases) {
        // A line with the phrase alone names no table and is skipped. No metadata phrase is a
        // prefix of a data phrase, so the array's order does not change which phrase matches.
        if (!text.starts_with(phrase.words) || text.size() == phrase.words.size()) continue;
        const std::string table = text.substr(phrase.words.size());
        if (phrase.phase == Phase::Metadata) {
            ++tables_;
            return std::nullopt;
        }
        ++done_;
        // A backup of a table gbak did not list first still counts.
        if (done_ > tables_) tables_ = done_;
        return "tabela " + std::to_string(done_) + " de " + std::to_string(tables_) + ": " + table;
    }
    return std::nullopt;
}

db::ServiceManager::OutputLine toolProgress(Session& session, std::string prefix) {
    // The counter and the flag are held by shared_ptr, so every copy of the returned function
    // shares them. session is captured by reference and must outlive the handler.
    auto progress = std::make_shared<TableProgress>();
    auto first = std::make_shared<bool>(true);
    return [&session, prefix = std::move(prefix), progress, first](const std::string& line) {
        const std::string text = toolLineText(line);
        if (!text.empty()) session.control().toolOutput(text);
        // exchange reads and clears the flag in one step. Only the first line, even an empty one,
        // may show the starting text, and a data line's status takes its place.
        const bool starting = std::exchange(*first, false);
        if (const std::optional<std::string> status = progress->progressText(text))
            session.host().setStatusText(prefix + *status);
        else if (starting)
            session.host().setStatusText(prefix + kToolStarting);
        session.host().processMessages();
    };
}

}  // namespace quelvora
