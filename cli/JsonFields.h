#pragma once

// What --json writes for the named values of a run: its parameters and its
// results are recorded under the names a person reads ("tabelas marcadas",
// "tamanho da página", "linhas PDV_EMPRESA"); a script gets them under ASCII
// keys, typed. The tables below are the one place where a record's name
// meets its key: the live document of a run and the history's, read back
// from the records, both go through them. The shapes are written down in
// docs/json/.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvora::cli {

// The version of every --json document's shape; it changes with a key that
// is renamed, removed or given another type.
inline constexpr int kJsonSchemaVersion = 2;

// How a recorded value is written.
enum class JsonType {
    Integer,  // "12" → 12; not a number → null
    Text,     // as it is
    Boolean,  // "sim" → true, "não" → false; anything else → null
    List,     // "A,B" → ["A","B"]; "" → []
};

struct JsonField {
    std::string_view recordName;
    std::string_view key;
    JsonType type;
};

// A JSON object built member by member, in the order they are added.
class JsonObject {
public:
    // value is JSON already: a literal, a number, an object, an array.
    JsonObject& add(std::string_view key, const std::string& value);
    std::string text() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

// The JSON string literal of UTF-8 text: quotes, backslashes and control
// characters escaped, everything else as it is.
std::string jsonString(std::string_view text);

// An array of JSON values.
std::string jsonArray(const std::vector<std::string>& values);

// The value as the type says, in JSON.
std::string typedValue(const std::string& value, JsonType type);

// The parameters of a run as one object, by the table of parameters. A name
// the table does not hold (a damaged record) is left out: its key would be a
// sentence.
std::string parametersObject(const std::vector<std::pair<std::string, std::string>>& parameters);

// The results of a run as one object: the table's names under their keys,
// "linhas TABLE" as one entry each of "tables": [{"name", "rows"}], in the
// order they came. Others are left out, as for the parameters.
std::string resultsObject(const std::vector<std::pair<std::string, std::string>>& results);

// The tables, for a test that holds every name a run records against them.
const std::vector<JsonField>& parameterFields();
const std::vector<JsonField>& resultFields();
// The record's name of a per-table row count starts with it.
inline constexpr std::string_view kTableRowsName = "linhas ";

}  // namespace quelvora::cli
