/*
 * Checks --json documents against schema files in docs/json and checks that their keys are
 * identifiers. schemaFile parses each schema once and caches it. Checker walks the value and the
 * schema together, recursing through $ref, object members and array items, and appends one line
 * per problem with a path such as "$.runs[0].kind". Problems are collected rather than thrown.
 * Only a missing schema file, an unknown type name or a bad $ref pointer throws.
 */
#include "JsonSchemaCheck.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

namespace quelvora::test {

namespace {

using nlohmann::json;

const std::string kFolder = std::string(QUELVORA_SOURCE_DIR) + "/docs/json/";

const json& schemaFile(const std::string& name) {
    // The cache lives for the whole test process. std::map nodes never move on insert, so the
    // returned references stay valid.
    static std::map<std::string, json> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        std::ifstream in(kFolder + name);
        if (!in) throw std::runtime_error("no schema file " + kFolder + name);
        found = loaded.emplace(name, json::parse(in)).first;
    }
    return found->second;
}

bool hasType(const json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    if (type == "boolean") return value.is_boolean();
    if (type == "null") return value.is_null();
    throw std::runtime_error("unknown type in a schema: " + type);
}

class Checker {
public:
    std::vector<std::string> problems;

    void check(const json& value, const json& schema, const std::string& file, const std::string& where) {
        // A keyword outside this set is reported rather than ignored: a "minimum" yields "file:
        // keyword not checked: minimum".
        static const std::set<std::string> kKnown = {
            "$schema",    "title",    "description",          "$defs", "$ref", "type", "const", "enum",
            "properties", "required", "additionalProperties", "items"};
        for (const auto& [keyword, _] : schema.items())
            if (!kKnown.contains(keyword)) problems.push_back(file + ": keyword not checked: " + keyword);
        // Keywords beside $ref are still checked below. "#/$defs/run" stays in the current file
        // with pointer "/$defs/run"; "other.json#/$defs/x" loads other.json, and later refs inside
        // it resolve against that file.
        if (schema.contains("$ref")) {
            const std::string ref = schema["$ref"];
            const std::size_t hash = ref.find('#');
            const std::string target = hash == 0 ? file : ref.substr(0, hash);
            const json::json_pointer pointer(ref.substr(hash + 1));
            check(value, schemaFile(target).at(pointer), target, where);
        }
        if (schema.contains("type")) {
            const json& types = schema["type"];
            bool matched = false;
            // A single type is wrapped in an array. The || stops calling hasType after the first
            // match, so a later unknown name does not throw.
            for (const json& type : types.is_array() ? types : json::array({types}))
                matched = matched || hasType(value, type.get<std::string>());
            if (!matched) problems.push_back(where + ": " + value.dump() + " is not of type " + types.dump());
        }
        if (schema.contains("const") && value != schema["const"])
            problems.push_back(where + ": " + value.dump() + " is not " + schema["const"].dump());
        if (schema.contains("enum")) {
            bool listed = false;
            for (const json& item : schema["enum"]) listed = listed || value == item;
            if (!listed)
                problems.push_back(where + ": " + value.dump() + " is none of " + schema["enum"].dump());
        }
        // Object members are checked whenever the value is an object, even after a type mismatch
        // has been reported.
        if (value.is_object()) checkObject(value, schema, file, where);
        // One items schema applies to every element, and the index is added to the path.
        if (value.is_array() && schema.contains("items"))
            for (std::size_t i = 0; i < value.size(); ++i)
                check(value[i], schema["items"], file, where + "[" + std::to_string(i) + "]");
    }

private:
    void checkObject(const json& value, const json& schema, const std::string& file,
                     const std::string& where) {
        for (const json& name : schema.value("required", json::array()))
            if (!value.contains(name.get<std::string>()))
                problems.push_back(where + ": no member " + name.get<std::string>());
        const json properties = schema.value("properties", json::object());
        // A member not in properties is unchecked unless additionalProperties is present. A value
        // of false rejects the member; any other value is used as the member's schema.
        for (const auto& [key, member] : value.items()) {
            if (properties.contains(key)) {
                check(member, properties[key], file, where + "." + key);
            } else if (schema.contains("additionalProperties")) {
                const json& other = schema["additionalProperties"];
                if (other == false)
                    problems.push_back(where + ": member not in the shape: " + key);
                else
                    check(member, other, file, where + "." + key);
            }
        }
    }
};

void collectKeys(const json& value, const std::string& where, std::vector<std::string>& bad) {
    // Keys must start with a lowercase letter followed only by ASCII letters and digits:
    // "pageSize" passes, while "PageSize", "page_size" and "página" fail.
    static const std::regex kIdentifier("[a-z][A-Za-z0-9]*");
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            // A rejected key is still descended into, so bad keys nested under it are reported
            // too.
            if (!std::regex_match(key, kIdentifier)) bad.push_back(where + "." + key);
            collectKeys(member, where + "." + key, bad);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectKeys(value[i], where + "[" + std::to_string(i) + "]", bad);
    }
}

}  // namespace

std::vector<std::string> schemaProblems(const json& document, const std::string& file) {
    Checker checker;
    // The walk starts at "$". The file name labels keyword problems and resolves same-file refs.
    checker.check(document, schemaFile(file), file, "$");
    return checker.problems;
}

std::vector<std::string> keysThatAreNoIdentifier(const json& document) {
    std::vector<std::string> bad;
    collectKeys(document, "$", bad);
    return bad;
}

}  // namespace quelvora::test
