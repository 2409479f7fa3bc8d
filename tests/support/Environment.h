#pragma once

#include <optional>
#include <string>

namespace quelvora::test {

// Sets one environment variable (UTF-8 value), or removes it with
// std::nullopt, for the life of the object; the previous state comes back
// after. On Windows an empty value removes the variable, as the system does.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace quelvora::test
