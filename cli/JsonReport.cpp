#include "cli/JsonReport.h"

#include <cstdio>

namespace quelvora::cli {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {
const char* boolean(bool value) { return value ? "true" : "false"; }
}  // namespace

void JsonReport::runStarted(const RunInfo& info) {
    info_ = info;
    parameters_ = info.parameters;
    statements_.clear();
    results_.clear();
    finished_ = false;
}

void JsonReport::statementDone(const StatementRecord& record) {
    if (info_.dryRun && !record.query) statements_.push_back(record);
}

void JsonReport::parameterKnown(const std::string& name, const std::string& value) {
    parameters_.emplace_back(name, value);
}

void JsonReport::resultKnown(const RunResult& result) { results_.push_back(result); }

void JsonReport::runFinished(const RunSummary& summary) {
    summary_ = summary;
    finished_ = true;
}

std::string JsonReport::document(int exitStatus, std::optional<bool> codeMatched) const {
    std::string json = "{\"operation\":" + jsonString(info_.operation) + ",\"kind\":" + jsonString(info_.kind) +
                       ",\"database\":" + jsonString(info_.databasePath) + ",\"parameters\":{";
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        json += (i == 0 ? "" : ",") + jsonString(parameters_[i].first) + ":" + jsonString(parameters_[i].second);
    char numbers[192];
    std::snprintf(numbers, sizeof numbers,
                  "},\"dryRun\":%s,\"connected\":%s,\"interrupted\":%s,\"statements\":%d,\"failures\":%d,"
                  "\"rowsAffected\":%lld,\"seconds\":%.3f,\"rowsPerTable\":[",
                  boolean(info_.dryRun), boolean(summary_.connected), boolean(summary_.interrupted),
                  summary_.statements, summary_.failures, static_cast<long long>(summary_.rowsAffected),
                  summary_.totalSeconds);
    json += numbers;
    for (std::size_t i = 0; i < summary_.rowsPerTable.size(); ++i)
        json += std::string(i == 0 ? "" : ",") + "{\"table\":" + jsonString(summary_.rowsPerTable[i].first) +
                ",\"rows\":" + std::to_string(summary_.rowsPerTable[i].second) + "}";
    json += "]";
    if (info_.dryRun) {
        json += ",\"dryRunStatements\":[";
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            const StatementRecord& s = statements_[i];
            json += std::string(i == 0 ? "" : ",") + "{\"sql\":" + jsonString(s.sql) + ",\"rows\":" +
                    (s.rowsAffected >= 0 ? std::to_string(s.rowsAffected) : std::string("null")) +
                    ",\"failed\":" + boolean(s.failed) + ",\"sent\":" + boolean(!s.skipped) + "}";
        }
        json += "]";
    }
    if (!results_.empty()) {
        json += ",\"results\":{";
        for (std::size_t i = 0; i < results_.size(); ++i)
            json += (i == 0 ? "" : ",") + jsonString(results_[i].name) + ":" +
                    (results_[i].number ? results_[i].value : jsonString(results_[i].value));
        json += "}";
    }
    if (codeMatched) json += std::string(",\"codeMatched\":") + boolean(*codeMatched);
    json += ",\"exitStatus\":" + std::to_string(exitStatus) + "}";
    return json;
}

}  // namespace quelvora::cli
