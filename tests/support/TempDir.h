#pragma once

#include <filesystem>
#include <string>

namespace quelvora::test {

// A folder under the system temp dir, removed with everything in it when the
// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 name of a file in the folder, as the program's own names are.
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace quelvora::test
