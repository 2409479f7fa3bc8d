#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/Services.h"

namespace quelvora {

class Session;

// Text on one line for a person: every run of blanks, line breaks and other
// control characters (a tab, ESC) one blank, none at its ends.
std::string blanksCollapsed(std::string_view text);

// A line of gbak's verbose output as it is shown and recorded: without the
// "gbak:" the tool writes before it, blanksCollapsed (the tabs of an
// indented line gone). Empty for a line of nothing else.
std::string toolLineText(const std::string& line);

// Follows gbak's verbose output of a backup or a restore. Its metadata
// phase names each table once ("writing table X", "restoring table X"); its
// data phase names each again as its rows are copied ("writing data for
// table X", "restoring data for table X").
class TableProgress {
public:
    // "tabela k de n: NOME" for a line that starts a table's data; nothing
    // for any other line.
    std::optional<std::string> progressText(const std::string& line);

private:
    int tables_ = 0;
    int done_ = 0;
};

// The line handler of a service task a run makes (a backup, a restore): each
// line, as toolLineText makes it, told to the run's observers (its record,
// the command line's --verbose); the status text prefix + "estrutura do
// banco" at the first line, prefix + "tabela k de n: NOME" as a table's data
// starts; the host's messages handled at each line.
db::ServiceManager::OutputLine toolProgress(Session& session, std::string prefix);

}  // namespace quelvora
