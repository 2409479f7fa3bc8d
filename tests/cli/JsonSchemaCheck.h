#pragma once

// The shapes of quelvora-cli's --json documents (docs/json/*.schema.json),
// checked by the part of JSON Schema those files use: type, const, enum,
// properties, required, additionalProperties, items and $ref to a "$defs"
// entry of the same or another file of the folder. A keyword outside that
// part is itself a problem, so a schema never says more than is checked.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quelvora::test {

// The problems of document against the schema file (a name in docs/json/),
// one line each with where in the document; none when it has the shape.
std::vector<std::string> schemaProblems(const nlohmann::json& document, const std::string& schemaFile);

// Every key of the document, at any depth, that is not an ASCII identifier
// in camelCase ("pageSize"): a key with a space, an accent or a table name.
std::vector<std::string> keysThatAreNoIdentifier(const nlohmann::json& document);

}  // namespace quelvora::test
