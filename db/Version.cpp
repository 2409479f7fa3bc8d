#include "db/Version.h"

#include <cctype>
#include <vector>

#include "db/Client.h"
#include "db/ClientLibrary.h"

namespace quelvora::db {

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The numbers of "6.3.11.33637"; empty unless the text is only numbers
// joined by dots.
std::vector<std::string_view> versionNumbers(std::string_view text) {
    std::vector<std::string_view> numbers;
    while (true) {
        std::size_t length = 0;
        while (length < text.size() && isDigit(text[length])) ++length;
        if (length == 0) return {};
        numbers.push_back(text.substr(0, length));
        if (length == text.size()) return numbers;
        if (text[length] != '.') return {};
        text.remove_prefix(length + 1);
    }
}

}  // namespace

std::string clientVersion() {
    // The client copies a short fixed text; ibase.h gives no size, so the
    // buffer is far larger than any the client has written.
    char text[256] = {};
    detail::client().isc_get_client_version(text);
    text[sizeof text - 1] = '\0';
    return clientVersionFromText(text);
}

std::string clientVersionFromText(std::string_view text) {
    // "<platform>-<kind><a.b.release.build> Firebird <major.minor>": a.b is
    // the InterBase-compatible 6.3 on the Firebird 3 client, not Firebird's
    // own version, which is the major.minor after the name and the release
    // from the first part.
    const std::string_view original = text;
    const std::size_t dash = text.find('-');
    const std::size_t space = text.find(' ');
    const std::string_view name = " Firebird ";
    const std::size_t namePosition = text.find(name);
    if (dash == std::string_view::npos || space == std::string_view::npos || namePosition != space ||
        dash + 2 > space)
        return std::string(original);
    const std::vector<std::string_view> build = versionNumbers(text.substr(dash + 2, space - dash - 2));
    const std::vector<std::string_view> release = versionNumbers(text.substr(space + name.size()));
    if (build.size() != 4 || release.size() != 2) return std::string(original);
    return std::string(release[0]) + "." + std::string(release[1]) + "." + std::string(build[2]);
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " QUELVORA_VERSION " (cliente Firebird " + clientVersion() + ")";
}

std::vector<std::string> versionLines(std::string_view program, const std::string& configuredLibrary) {
    const std::string origin = clientOriginLine(loadClient(configuredLibrary));
    std::vector<std::string> lines{versionLine(program)};
    if (!origin.empty()) lines.push_back(origin);
    return lines;
}

}  // namespace quelvora::db
