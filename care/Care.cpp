#include "care/Care.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/Services.h"
#include "platform/Paths.h"

namespace quelvora::care {

std::optional<std::uintmax_t> localFileSize(const std::string& path) {
    if (db::serviceTargetFor(path).remote) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(platform::pathFromUtf8(path), ec);
    if (ec) return std::nullopt;
    return size;
}

std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (value >= 999.95 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
    return out;
}

}  // namespace quelvora::care
