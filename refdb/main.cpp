// quelvora-refdb zorvan|pdv <path> [--rows N] [--seed S]
// Builds a reference database file with sample data.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "refdb/ReferenceDatabase.h"

namespace {

template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

int usage() {
    std::fputs("uso: quelvora-refdb zorvan|pdv <arquivo> [--rows N] [--seed S]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string_view kindName = argv[1];
    quelvora::DatabaseKind kind;
    if (kindName == "zorvan") {
        kind = quelvora::DatabaseKind::Zorvan;
    } else if (kindName == "pdv") {
        kind = quelvora::DatabaseKind::Pdv;
    } else {
        return usage();
    }
    quelvora::refdb::GeneratorOptions options;
    for (int i = 3; i < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string_view value = argv[i + 1];
        if (flag == "--rows" && parseNumber(value, options.rows) && options.rows > 0) continue;
        if (flag == "--seed" && parseNumber(value, options.seed)) continue;
        return usage();
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        quelvora::refdb::buildReferenceDatabase(argv[2], kind, options);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%s criado em %.1f s\n", argv[2], elapsed.count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
