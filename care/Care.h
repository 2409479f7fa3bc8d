#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the database-care operations (sweep, compaction, restore, backup
// verification, statistics) share.
namespace quelvora::care {

// The size of a database or backup file this machine can see: nothing for a
// server path (host:path), a missing file or one that cannot be read.
std::optional<std::uintmax_t> localFileSize(const std::string& path);

// A size as people read it, in decimal units with a comma: "18,3 MB",
// "512 bytes".
std::string sizeText(std::uintmax_t bytes);

}  // namespace quelvora::care
