/*
 * Collects a run for the --json document as the run's observer calls arrive. runStarted must come
 * first: it takes the run's info and clears whatever an earlier run left. The other calls append
 * to or set that state, and document() turns it into one JSON object through JsonFields' helpers,
 * the parameters and results going through their key tables.
 */
#include "cli/JsonReport.h"

#include <cstdio>

namespace quelvora::cli {

namespace {
const char* boolean(bool value) { return value ? "true" : "false"; }
}  // namespace

void JsonReport::runStarted(const RunInfo& info) {
    info_ = info;
    // The run's own parameters come first; parameterKnown appends any that become known later, in
    // arrival order.
    parameters_ = info.parameters;
    statements_.clear();
    results_.clear();
    finished_ = false;
}

void JsonReport::statementDone(const StatementRecord& record) {
    // Only a dry run keeps statements, and only those whose record is not a query.
    if (info_.dryRun && !record.query) statements_.push_back(record);
}

void JsonReport::parameterKnown(const std::string& name, const std::string& value) {
    parameters_.emplace_back(name, value);
}

void JsonReport::resultKnown(const RunResult& result) { results_.emplace_back(result.name, result.value); }

void JsonReport::runFinished(const RunSummary& summary) {
    summary_ = summary;
    finished_ = true;
}

std::string JsonReport::document(int exitStatus, std::optional<bool> codeMatched) const {
    char seconds[32];
    // Three decimals, so 1.23456 seconds is written as 1.235.
    std::snprintf(seconds, sizeof seconds, "%.3f", summary_.totalSeconds);
    std::vector<std::string> perTable;
    for (const auto& [table, rows] : summary_.rowsPerTable)
        perTable.push_back(JsonObject().add("table", jsonString(table)).add("rows", std::to_string(rows)).text());
    JsonObject json;
    json.add("schemaVersion", std::to_string(kJsonSchemaVersion))
        .add("operation", jsonString(info_.operation))
        .add("kind", jsonString(info_.kind))
        .add("database", jsonString(info_.databasePath))
        .add("parameters", parametersObject(parameters_))
        .add("dryRun", boolean(info_.dryRun))
        .add("connected", boolean(summary_.connected))
        .add("interrupted", boolean(summary_.interrupted))
        .add("statements", std::to_string(summary_.statements))
        .add("failures", std::to_string(summary_.failures))
        .add("rowsAffected", std::to_string(summary_.rowsAffected))
        .add("seconds", seconds)
        .add("rowsPerTable", jsonArray(perTable));
    // The "dryRunStatements" key exists only in a dry run.
    if (info_.dryRun) {
        std::vector<std::string> statements;
        for (const StatementRecord& s : statements_)
            statements.push_back(
                JsonObject()
                    .add("sql", jsonString(s.sql))
                    .add("rows", s.rowsAffected >= 0 ? std::to_string(s.rowsAffected) : std::string("null"))
                    .add("failed", boolean(s.failed))
                    .add("sent", boolean(!s.skipped))
                    .text());
        json.add("dryRunStatements", jsonArray(statements));
    }
    json.add("results", resultsObject(results_));
    // Without a value, "codeMatched" is left out entirely rather than written as null.
    if (codeMatched) json.add("codeMatched", boolean(*codeMatched));
    json.add("exitStatus", std::to_string(exitStatus));
    return json.text();
}

}  // namespace quelvora::cli
