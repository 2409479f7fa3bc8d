/*
 * Turns a folder's recorded runs into the history viewer's text. RunList reads the history and
 * builds its notice once, in its constructor. row() formats a run through cells(), record() reads
 * a run's text only when asked, and undoable() looks for a backup.
 */
#include "window/HistoryViewerDesign.h"

#include <optional>

#include "operations/Operations.h"
#include "platform/Text.h"

namespace quelvora::design::history {

namespace {

// Each number cell shows its value in decimal, or "-" when it is empty: a failure count of 3 shows
// "3", and no count shows "-".
template <typename T>
std::string column(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "-";
}

}  // namespace

std::string operationName(const std::string& command) {
    const operations::Operation* row = operations::findCommand(operations::table(), command);
    return row != nullptr ? std::string(row->name) : command;
}

std::array<std::string, kColumnCount> cells(const RecordedRun& run, int number) {
    const auto shown = [](const std::string& value) {
        return platform::printableText(value, platform::Tab::Escaped);
    };
    // `number` is the 1-based position that row() passes, so index 0 shows "1".
    return {std::to_string(number), shown(run.startTime),        shown(operationName(run.operation)),
            shown(run.database),    runOutcomeText(run.outcome), column(shownRows(run)),
            column(run.failures),   run.dryRun ? "sim" : "não"};
}

std::string notice(const RunHistory& history, const std::string& folder) {
    std::string text;
    // Problems are joined one to a line with no trailing newline. The "nothing recorded" text is
    // used only when there are no runs and no problems.
    for (const std::string& problem : history.problems) text += (text.empty() ? "" : "\n") + problem;
    if (history.runs.empty() && history.problems.empty())
        text = folder.empty() ? "Nenhuma execução registrada (sem pasta de estado)."
                              : "Nenhuma execução registrada em " + folder + ".";
    return text;
}

std::string recordText(const RunText& text) {
    std::string shown = platform::printableText(text.problem.empty() ? text.text : text.problem);
    if (text.cut) shown += "\n[registro longo demais: o restante não é mostrado]\n";
    return shown;
}

RunList::RunList(const std::string& folder)
    : history_(readRunHistory(folder)), notice_(history::notice(history_, folder)) {}

std::array<std::string, kColumnCount> RunList::row(int index) const {
    // at() throws for an index outside the list, while record() and undoable() return empty or
    // false instead.
    return cells(history_.runs.at(static_cast<std::size_t>(index)), index + 1);
}

std::string RunList::record(int index) const {
    if (index < 0 || index >= size()) return {};
    // readRunText runs on every call, and its result is not kept in the list.
    return recordText(readRunText(history_.runs[static_cast<std::size_t>(index)]));
}

bool RunList::undoable(int index) const {
    return index >= 0 && index < size() && !history_.runs[static_cast<std::size_t>(index)].backup.empty();
}

}  // namespace quelvora::design::history
