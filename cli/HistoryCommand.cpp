/*
 * Lists the recorded runs or shows one run whole, as a tab-separated table or as JSON.
 * runHistoryCommand reads either one run by number or the newest runs, writes each reading problem
 * to err, then passes to showRun or listRuns. Record text is made valid UTF-8 before it goes into
 * JSON, and printable before it reaches the terminal. historyJson builds one run's object, used
 * both in the list's array and as the single-run document. The status is 1 when any problem was
 * read, and a non-zero status from showRun replaces it.
 */
#include "cli/HistoryCommand.h"

#include <cstdio>

#include "cli/Cli.h"
#include "cli/JsonReport.h"
#include "platform/Text.h"

namespace quelvora::cli {

namespace {

constexpr const char* kUsageHint = "(quelvora-cli --help mostra o uso)\n";

template <typename T>
std::string jsonNumber(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

// A record may hold any bytes: JSON and the list get valid UTF-8.
std::string jsonText(const std::string& text) { return jsonString(platform::withValidUtf8(text)); }

// Copies each pair with its value made valid UTF-8; names are kept as they are.
std::vector<std::pair<std::string, std::string>> validUtf8(
    const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : values) out.emplace_back(name, platform::withValidUtf8(value));
    return out;
}

template <typename T>
std::string column(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("-");
}

// A value of the list's columns: safe on a terminal, and no TAB of its own.
std::string cell(const std::string& value) { return platform::printableText(value, platform::Tab::Escaped); }

void listRuns(const RunHistory& history, const HistoryRequest& request, std::ostream& out) {
    if (request.json) {
        std::vector<std::string> runs;
        // Each run is numbered from 1 by its place in history.runs.
        for (std::size_t i = 0; i < history.runs.size(); ++i) runs.push_back(historyJson(history.runs[i], i + 1));
        out << JsonObject().add("schemaVersion", std::to_string(kJsonSchemaVersion)).add("runs", jsonArray(runs)).text()
            << "\n";
        return;
    }
    // request.header false leaves the list without its header line.
    if (request.header)
        out << "NÚMERO\tINÍCIO\tOPERAÇÃO\tBANCO DE DADOS\tRESULTADO\tLINHAS\tFALHAS\tENSAIO\n";
    for (std::size_t i = 0; i < history.runs.size(); ++i) {
        const RecordedRun& run = history.runs[i];
        out << i + 1 << "\t" << cell(run.startTime) << "\t" << cell(run.operation) << "\t"
            << cell(run.database) << "\t" << runOutcomeText(run.outcome) << "\t" << column(shownRows(run))
            << "\t" << column(run.failures) << "\t" << (run.dryRun ? "sim" : "não") << "\n";
    }
}

int showRun(const RunHistory& history, std::size_t number, bool json, std::ostream& out, std::ostream& err) {
    // No run came back: a number within the total means the run exists but could not be read, and
    // its problem was already written, giving status 1. Otherwise the number is out of range,
    // giving status 2: total 5 and N 7 says "(há 5)".
    if (history.runs.empty()) {
        // A run that is there but could not be read again has its problem told.
        if (number >= 1 && history.total >= number) return kExitFailures;
        err << "quelvora-cli: history show: não há execução número " << number
            << (history.total == 0 ? std::string(" (nenhuma execução registrada)")
                                   : " (há " + std::to_string(history.total) + ")")
            << "\n"
            << kUsageHint;
        return kExitRefused;
    }
    // The requested run is the one at the front of runs.
    const RecordedRun& run = history.runs.front();
    const RunText text = readRunText(run);
    // On a read problem nothing goes to out.
    if (!text.problem.empty()) {
        err << "quelvora-cli: " << text.problem << "\n";
        return kExitFailures;
    }
    if (json) {
        out << historyJson(run, number, &text.text) << "\n";
    } else {
        // The record as written, but a damaged one's bytes never reach the
        // terminal as they are.
        out << platform::printableText(text.text);
    }
    // A cut record is still shown; the notice goes to err and the status stays 0.
    if (text.cut)
        err << "quelvora-cli: o registro da execução " << number << " é longo demais e foi cortado\n";
    return kExitOk;
}

}  // namespace

// Seconds are written with three decimals, so 2.5 gives "2.500"; with no seconds the field is
// null.
std::string historyJson(const RecordedRun& run, std::size_t number, const std::string* text) {
    std::string seconds = "null";
    if (run.seconds) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", *run.seconds);
        seconds = buffer;
    }
    // One member a line: a new field of the run is one line here and one
    // in docs/json/history-run.schema.json.
    JsonObject json;
    // schemaVersion is added only for the standalone document, so runs inside the list's array
    // leave it to their enclosing object.
    if (text != nullptr) json.add("schemaVersion", std::to_string(kJsonSchemaVersion));
    json.add("number", std::to_string(number))
        .add("start", jsonText(run.startTime))
        .add("user", jsonText(run.user))
        .add("kind", jsonText(run.kind))
        .add("database", jsonText(run.database))
        .add("operation", jsonText(run.operation))
        .add("parameters", parametersObject(validUtf8(run.parameters)))
        .add("dryRun", run.dryRun ? "true" : "false")
        .add("outcome", jsonString(runOutcomeText(run.outcome)))
        .add("statements", jsonNumber(run.statements))
        .add("failures", jsonNumber(run.failures))
        .add("rowsAffected", jsonNumber(run.rowsAffected))
        .add("seconds", seconds)
        .add("results", resultsObject(validUtf8(run.results)))
        .add("backup", run.backup.empty() ? std::string("null") : jsonText(run.backup))
        .add("file", jsonText(run.file));
    if (text != nullptr) json.add("text", jsonText(*text));
    return json.text();
}

int runHistoryCommand(const HistoryRequest& request, const std::string& folder, std::ostream& out,
                      std::ostream& err) {
    const RunHistory history =
        request.show ? readRunNumber(folder, *request.show) : readRunHistory(folder, request.last);
    for (const std::string& problem : history.problems) err << "quelvora-cli: " << problem << "\n";
    // Only a listing with nothing recorded and no problems says so here; for show, showRun reports
    // the missing run.
    if (history.total == 0 && history.problems.empty() && !request.show)
        err << "quelvora-cli: nenhuma execução registrada"
            << (folder.empty() ? std::string(" (sem pasta de estado)") : " em " + folder) << "\n";
    int status = history.problems.empty() ? kExitOk : kExitFailures;
    if (request.show) {
        const int shown = showRun(history, *request.show, request.json, out, err);
        // showRun's 1 or 2 replaces the status, and its 0 keeps a 1 already set by problems.
        if (shown != kExitOk) status = shown;
    } else {
        listRuns(history, request, out);
    }
    out << std::flush;
    err << std::flush;
    return status;
}

}  // namespace quelvora::cli
