// quelvora-refdb zorvan|pdv <path> [--rows N] [--seed S]
// Builds a reference database file with sample data (see --help).
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "db/Version.h"
#include "refdb/ReferenceDatabase.h"

namespace {

// Usage text printed by --help. The ranges it states match the lowest values passed to number and
// the limits of long long and std::uint64_t.
constexpr const char* kHelpText = R"(Uso:
  quelvora-refdb zorvan|pdv ARQUIVO [--rows N] [--seed S]

Cria ARQUIVO pelo motor embutido do Firebird: um banco de dados de referência
do ZORVAN (zorvan) ou do PDV (pdv) com o esquema completo que as operações
usam, chaves estrangeiras que recusam uma exclusão fora de ordem e dados de
exemplo. A mesma semente gera sempre o mesmo banco. Um ARQUIVO que já existe
não é alterado.

Opções:
  --rows N       quantas linhas gerar, aproximadamente, somando todas as
                 tabelas (padrão 500; de 1 a 9223372036854775807)
  --seed S       a semente dos dados de exemplo (padrão 1; de 0 a
                 18446744073709551615)
  --version, -V  a versão do programa e a do cliente Firebird carregado
  --help, -h     este texto

Status de saída:
  0    o banco foi criado
  1    o banco não pôde ser criado (a mensagem do Firebird sai no stderr)
  2    erro de uso; nada foi criado
)";

// A mistake in the arguments: what() is the message for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parsed command line; options starts with the GeneratorOptions defaults, rows 500 and seed 1.
struct Arguments {
    bool help = false;
    bool version = false;
    quelvora::DatabaseKind kind = quelvora::DatabaseKind::Zorvan;
    std::string path;
    quelvora::refdb::GeneratorOptions options;
};

// Parses the whole of text as a T no lower than lowest, and tells range errors apart from
// malformed text. '--rows 0' and a 25-digit number give the range message, while '12x', or '-1'
// for the unsigned seed, give the invalid-number message.
template <typename T>
T number(const std::string& option, const std::string& text, T lowest) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters leave end short of the end of the text.
    const bool whole = end == text.data() + text.size();
    if (error == std::errc::result_out_of_range || (error == std::errc() && whole && value < lowest))
        throw UsageError(option + ": '" + text + "' está fora do intervalo (" + std::to_string(lowest) +
                         " a " + std::to_string(std::numeric_limits<T>::max()) + ")");
    if (error != std::errc() || !whole)
        throw UsageError(option + ": '" + text + "' não é um número inteiro válido");
    return value;
}

// Options and positionals may come in any order: the first positional is the kind and the second
// the path. Help and version end the checks early, so '--help foo bar baz' still prints the help.
Arguments parse(int argc, char** argv) {
    Arguments a;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Only long options accept the form '--rows=50'; the part after '=' becomes the value.
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.erase(eq);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            // A value option given as the last argument has nothing to take.
            if (i + 1 >= argc) throw UsageError("a opção " + arg + " precisa de um valor");
            // Consumes the next argument, so the loop skips it.
            return argv[++i];
        };
        auto flag = [&](bool& target) {
            // A form such as '--help=x' is refused because a flag takes no value.
            if (inlineValue) throw UsageError("a opção " + arg + " não leva valor");
            target = true;
        };
        if (arg == "--help" || arg == "-h")
            flag(a.help);
        else if (arg == "--version" || arg == "-V")
            flag(a.version);
        else if (arg == "--rows")
            a.options.rows = number<long long>(arg, value(), 1);
        else if (arg == "--seed")
            a.options.seed = number<std::uint64_t>(arg, value(), 0);
        else if (arg.starts_with("-") && arg != "-")
            throw UsageError("opção desconhecida: " + arg);
        else
            positional.push_back(argv[i]);
    }
    if (a.help || a.version) return a;
    if (positional.empty()) throw UsageError("faltam o tipo do banco (zorvan ou pdv) e o arquivo");
    if (positional[0] == "zorvan")
        a.kind = quelvora::DatabaseKind::Zorvan;
    else if (positional[0] == "pdv")
        a.kind = quelvora::DatabaseKind::Pdv;
    else
        throw UsageError("tipo de banco desconhecido: '" + positional[0] + "' (use zorvan ou pdv)");
    if (positional.size() < 2) throw UsageError("falta o arquivo do banco");
    if (positional.size() > 2) throw UsageError("argumento a mais: " + positional[2]);
    a.path = positional[1];
    // Checked again when the file is made; here only to say it as a usage
    // mistake, before the engine starts.
    std::error_code unreadable;
    // The error_code overload does not throw. When the check itself fails, exists gives false and
    // the build goes on to its own check.
    if (std::filesystem::exists(a.path, unreadable))
        throw UsageError("o arquivo já existe: " + a.path + " (nada foi alterado)");
    return a;
}

}  // namespace

// Exit codes match the help text: 2 for a usage error, 1 when the build fails, 0 otherwise.
int main(int argc, char** argv) {
    Arguments arguments;
    try {
        arguments = parse(argc, argv);
    } catch (const UsageError& error) {
        // A usage error stops before any file is touched.
        std::fprintf(stderr, "quelvora-refdb: %s\n(quelvora-refdb --help mostra o uso)\n", error.what());
        return 2;
    }
    if (arguments.help) {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    if (arguments.version) {
        std::printf("%s\n", quelvora::db::versionLine("quelvora-refdb").c_str());
        return 0;
    }
    // Any exception from the build, database errors included, prints its message and gives status
    // 1; the timing line is printed only on success.
    try {
        const auto start = std::chrono::steady_clock::now();
        quelvora::refdb::buildReferenceDatabase(arguments.path, arguments.kind, arguments.options);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%s criado em %.1f s\n", arguments.path.c_str(), elapsed.count());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
