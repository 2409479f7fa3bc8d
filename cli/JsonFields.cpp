/*
 * Turns a run record's name and value pairs into JSON. Two fixed tables map each recorded name to
 * a JSON key and a type, and typedValue converts the recorded text according to that type.
 * parametersObject and resultsObject look each name up in the tables and drop pairs no table
 * names. resultsObject also gathers per-table row counts, named by the kTableRowsName prefix, into
 * a "tables" array. jsonString, JsonObject and jsonArray build the text directly, and add and
 * jsonArray insert values as given, so each value must already be JSON.
 */
#include "cli/JsonFields.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace quelvora::cli {

namespace {

using enum JsonType;

// The parameters a run's record names, as the operation table and its care
// input write them.
const std::vector<JsonField> kParameters = {
    {"tabelas marcadas", "markedTables", List},
    {"tabelas contadas", "countedTables", List},
    {"CODE", "code", Integer},
    {"cópia", "backupFile", Text},
    {"destino", "into", Text},
    {"substituir", "replace", Boolean},
    {"manter o original", "keepOriginal", Boolean},
};

// The results of the care operations: the statistics, the sweep (its
// figures before and after), the compaction, the restore and the check.
const std::vector<JsonField> kResults = {
    {"tamanho do arquivo", "fileSize", Integer},
    {"tamanho da página", "pageSize", Integer},
    {"páginas", "pages", Integer},
    {"ODS", "ods", Text},
    {"transação mais antiga", "oldestTransaction", Integer},
    {"transação ativa mais antiga", "oldestActive", Integer},
    {"snapshot mais antigo", "oldestSnapshot", Integer},
    {"próxima transação", "nextTransaction", Integer},
    {"conexões", "attachments", Integer},
    {"tabelas ausentes", "missingTables", List},
    {"transação mais antiga antes", "oldestTransactionBefore", Integer},
    {"transação ativa mais antiga antes", "oldestActiveBefore", Integer},
    {"snapshot mais antigo antes", "oldestSnapshotBefore", Integer},
    {"próxima transação antes", "nextTransactionBefore", Integer},
    {"transação mais antiga depois", "oldestTransactionAfter", Integer},
    {"transação ativa mais antiga depois", "oldestActiveAfter", Integer},
    {"snapshot mais antigo depois", "oldestSnapshotAfter", Integer},
    {"próxima transação depois", "nextTransactionAfter", Integer},
    {"milissegundos", "milliseconds", Integer},
    {"tamanho antes", "sizeBefore", Integer},
    {"tamanho depois", "sizeAfter", Integer},
    {"segundos", "seconds", Integer},
    {"original guardado", "keptOriginal", Text},
    {"banco novo", "newDatabase", Text},
    {"banco restaurado", "restoredDatabase", Text},
    {"tabelas", "tableCount", Integer},
    {"linhas", "rowsCounted", Integer},
    // "não foi possível": the check could not be made, which says nothing
    // of the backup (null).
    {"conferida", "verified", Boolean},
};

// Linear search that returns the first entry with the name, or nullptr when there is none.
const JsonField* find(const std::vector<JsonField>& fields, const std::string& name) {
    for (const JsonField& field : fields)
        if (field.recordName == name) return &field;
    return nullptr;
}

}  // namespace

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

JsonObject& JsonObject::add(std::string_view key, const std::string& value) {
    // Once text_ has more than one character, a member is already there, so a comma goes before
    // the next one.
    if (text_.size() > 1) text_ += ',';
    text_ += jsonString(key);
    text_ += ':';
    text_ += value;
    return *this;
}

std::string jsonArray(const std::vector<std::string>& values) {
    std::string out = "[";
    // The items are joined unchanged, and an empty vector gives "[]".
    for (std::size_t i = 0; i < values.size(); ++i) out += (i == 0 ? "" : ",") + values[i];
    return out + "]";
}

std::string typedValue(const std::string& value, JsonType type) {
    switch (type) {
        case Integer: {
            std::int64_t number = 0;
            // The whole text must parse as a 64-bit integer: "-3" gives -3, while "12a", "", " 7",
            // "+5" or a number out of range give null.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            return error == std::errc() && end == value.data() + value.size() && !value.empty()
                       ? std::to_string(number)
                       : std::string("null");
        }
        case Boolean:
            // Only exactly "sim" or "não" give a boolean; anything else gives null.
            return value == "sim" ? "true" : value == "não" ? "false" : "null";
        case List: {
            std::vector<std::string> items;
            // Splits at each comma without trimming: "a,b" gives ["a","b"], "a, b" gives ["a","
            // b"], ",a" gives ["","a"], "a," gives ["a"], and "" gives [].
            for (std::size_t start = 0; start < value.size();) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                items.push_back(jsonString(std::string_view(value).substr(start, comma - start)));
                start = comma + 1;
            }
            return jsonArray(items);
        }
        case Text:
            break;
    }
    // Text, and any type not handled above, becomes a plain JSON string.
    return jsonString(value);
}

std::string parametersObject(const std::vector<std::pair<std::string, std::string>>& parameters) {
    JsonObject object;
    for (const auto& [name, value] : parameters)
        if (const JsonField* field = find(kParameters, name))
            object.add(field->key, typedValue(value, field->type));
    return object.text();
}

std::string resultsObject(const std::vector<std::pair<std::string, std::string>>& results) {
    JsonObject object;
    std::vector<std::string> tables;
    for (const auto& [name, value] : results) {
        // The part of the name after the prefix is the table's name, and the value is its row
        // count.
        if (name.starts_with(kTableRowsName)) {
            tables.push_back(JsonObject()
                                 .add("name", jsonString(name.substr(kTableRowsName.size())))
                                 .add("rows", typedValue(value, Integer))
                                 .text());
        } else if (const JsonField* field = find(kResults, name)) {
            object.add(field->key, typedValue(value, field->type));
        }
    }
    // "tables" appears only when at least one count was found, and always after the other members.
    if (!tables.empty()) object.add("tables", jsonArray(tables));
    return object.text();
}

const std::vector<JsonField>& parameterFields() { return kParameters; }
const std::vector<JsonField>& resultFields() { return kResults; }

}  // namespace quelvora::cli
