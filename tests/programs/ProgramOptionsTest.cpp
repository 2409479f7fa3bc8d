// The three programs' own options, run as the built programs: --version and
// --help (the window's without a display), the window's unknown options
// beside Qt's own, and quelvora-refdb's message for each mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "support/TempDir.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

// No display of any kind: what works without one must not look for it.
const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

// Runs a built program with these arguments and extra environment entries. Each run is bounded by
// a 60-second timeout, so a program that waits cannot hold the suite.
CliResult runWith(const char* program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {}) {
    CliRun run;
    run.args = args;
    run.environment = environment;
    run.timeoutSeconds = 60;
    return runProgram(program, run);
}

// One run of a program. name labels the gtest case, program is the path of the built executable,
// such as QUELVORA_CLI, and args is its command line.
struct ProgramCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
};

// --- --version ------------------------------------------------------------

// A failure names the case, not its bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Parameterised over versionCases(), so each case becomes a test of its own, named by its name
// field.
class VersionTest : public ::testing::TestWithParam<ProgramCase> {};

// One line: the program, the project's version and the version of the
// Firebird client the program loaded.
TEST_P(VersionTest, OneLineWithTheProgramAndBothVersions) {
    const ProgramCase& c = GetParam();
    // Run with kNoDisplay: --version has to work with no display set.
    const CliResult result = runWith(c.program, c.args, kNoDisplay);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The line starts with the executable's file name, not its full path. QUELVORA_PROJECT_VERSION
    // is a string literal, joined to its neighbours at compile time.
    const std::string program = fs::path(c.program).filename().string();
    const std::string start = program + " " QUELVORA_PROJECT_VERSION " (cliente Firebird ";
    ASSERT_TRUE(result.out.starts_with(start)) << result.out;
    // regex_match must match the whole rest of the output. Only the client's version may follow:
    // three dot-separated numbers, a closing parenthesis and one newline. A second line of output
    // fails the test.
    EXPECT_TRUE(
        std::regex_match(result.out.substr(start.size()), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\)\n")))
        << result.out;
}

// refdb_after_kind shows that -V is still taken after a positional argument. The window's cases
// are added only where QUELVORA_WINDOW is defined.
std::vector<ProgramCase> versionCases() {
    std::vector<ProgramCase> cases{ProgramCase{"cli_long", QUELVORA_CLI, {"--version"}},
                                   ProgramCase{"cli_short", QUELVORA_CLI, {"-V"}},
                                   ProgramCase{"refdb_long", QUELVORA_REFDB, {"--version"}},
                                   ProgramCase{"refdb_short", QUELVORA_REFDB, {"-V"}},
                                   ProgramCase{"refdb_after_kind", QUELVORA_REFDB, {"pdv", "-V"}}};
#ifdef QUELVORA_WINDOW
    cases.push_back(ProgramCase{"window_long", QUELVORA_WINDOW, {"--version"}});
    cases.push_back(ProgramCase{"window_short", QUELVORA_WINDOW, {"-V"}});
#endif
    return cases;
}

// The lambda names each test after its case. Names must therefore be unique and made of characters
// gtest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Programs, VersionTest, ::testing::ValuesIn(versionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file named but missing, or a folder, is the runs' concern:
// --version still says which client it loaded (the package's test names one
// that does not exist).
TEST(CliVersion, NamedSettingsFileThatIsNoFileDoesNotStopIt) {
    TempDir dir;
    // Two named settings: a file that was never created in the folder, and the folder itself.
    for (const std::string& named : {dir.file("quelvora.conf"), dir.path().string()}) {
        std::vector<std::string> environment = kNoDisplay;
        // Appended after kNoDisplay, so the run still has no display while QUELVORA_SETTINGS names
        // the path.
        environment.push_back("QUELVORA_SETTINGS=" + named);
        const CliResult result = runWith(QUELVORA_CLI, {"--version"}, environment);
        EXPECT_EQ(result.status, 0) << named << ": " << result.err;
        EXPECT_TRUE(result.out.starts_with("quelvora-cli " QUELVORA_PROJECT_VERSION " (cliente Firebird "))
            << result.out;
    }
}

// --- --help ---------------------------------------------------------------

struct HelpCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // each found whole in the help
};

// A failure names the case, not its bytes.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

// The help must go to stdout with status 0 and an empty stderr, all with no display.
TEST_P(HelpTest, PrintedOnStdoutWithoutADisplay) {
    const HelpCase& c = GetParam();
    const CliResult result = runWith(c.program, c.args, kNoDisplay);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Searching for "\n" + line + "\n" in the output with a "\n" put in front demands the line
    // whole. It must start a line of the output and be followed by a newline, so a line found only
    // inside a longer one does not count.
    for (const std::string& line : c.lines)
        EXPECT_NE(("\n" + result.out).find("\n" + line + "\n"), std::string::npos) << line << "\n"
                                                                                   << result.out;
}

// refdb_short_among_mistakes shows that -h after an unknown kind still prints the help with status
// 0, instead of the message for the kind.
std::vector<HelpCase> helpCases() {
    std::vector<HelpCase> cases{
        HelpCase{"cli",
                 QUELVORA_CLI,
                 {"--help"},
                 {"  -V, --version       a versão do programa e a do cliente Firebird carregado"}},
        HelpCase{"refdb",
                 QUELVORA_REFDB,
                 {"--help"},
                 {"  quelvora-refdb zorvan|pdv ARQUIVO [--rows N] [--seed S]",
                  "do ZORVAN (zorvan) ou do PDV (pdv) com o esquema completo que as operações",
                  "  --rows N       quantas linhas gerar, aproximadamente, somando todas as",
                  "  --seed S       a semente dos dados de exemplo (padrão 1; de 0 a",
                  "  --version, -V  a versão do programa e a do cliente Firebird carregado",
                  "  2    erro de uso; nada foi criado"}},
        HelpCase{"refdb_short_among_mistakes", QUELVORA_REFDB, {"oracle", "-h"}, {"Opções:"}}};
#ifdef QUELVORA_WINDOW
    // Checked only where the window program is built. The last line shows that the help also
    // points to Qt's own options.
    cases.push_back(
        HelpCase{"window",
                 QUELVORA_WINDOW,
                 {"--help"},
                 {"Uso: quelvora [opções]",
                  "  --smoke-test   mostra a janela e fecha assim que ela começa a tratar eventos",
                  "  --version, -V  a versão do programa e a do cliente Firebird carregado",
                  "As opções do próprio Qt também valem, por exemplo -platform offscreen,"}});
    // The short -h prints the same help as --help.
    cases.push_back(HelpCase{"window_short", QUELVORA_WINDOW, {"-h"}, {"Uso: quelvora [opções]"}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpTest, ::testing::ValuesIn(helpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- quelvora-refdb's mistakes ----------------------------------------------

struct RefdbMistake {
    const char* name;
    std::vector<std::string> args;  // "DB" stands for a file in the test's folder
    std::string message;            // after "quelvora-refdb: "
};

// A failure names the case, not its bytes.
void PrintTo(const RefdbMistake& c, std::ostream* os) { *os << c.name; }

class RefdbMistakeTest : public ::testing::TestWithParam<RefdbMistake> {};

// One message and the hint on stderr, status 2, and no database made.
TEST_P(RefdbMistakeTest, OneMessageAndNoDatabase) {
    // Each "DB" argument becomes a path in a fresh folder. The file never exists before the run,
    // and the last check shows that no mistake creates it.
    const RefdbMistake& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("DB.FDB");
    std::vector<std::string> args = c.args;
    for (std::string& arg : args)
        if (arg == "DB") arg = path;
    // No environment is given: each mistake has to be reported before anything would need a
    // display or a database.
    const CliResult result = runWith(QUELVORA_REFDB, args);
    EXPECT_EQ(result.status, 2);
    // The whole of stderr is compared. It holds the message after the program's name and then
    // exactly one hint line.
    EXPECT_EQ(result.err, "quelvora-refdb: " + c.message + "\n(quelvora-refdb --help mostra o uso)\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(path));
}

// The rows bound 9223372036854775807 and the seed bound 18446744073709551615 are the largest
// signed and unsigned 64-bit values, and each too_large case is one past its bound. A negative
// seed is not a number at all, while a negative row count is one, out of range. kind_in_capitals
// shows that the kind is compared with case.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefdbMistakeTest,
    ::testing::Values(
        RefdbMistake{"nothing", {}, "faltam o tipo do banco (zorvan ou pdv) e o arquivo"},
        RefdbMistake{"no_file", {"zorvan"}, "falta o arquivo do banco"},
        RefdbMistake{
            "unknown_kind", {"oracle", "DB"}, "tipo de banco desconhecido: 'oracle' (use zorvan ou pdv)"},
        RefdbMistake{
            "kind_in_capitals", {"PDV", "DB"}, "tipo de banco desconhecido: 'PDV' (use zorvan ou pdv)"},
        RefdbMistake{"extra_argument", {"pdv", "DB", "more"}, "argumento a mais: more"},
        RefdbMistake{"unknown_option", {"pdv", "DB", "--lines", "5"}, "opção desconhecida: --lines"},
        RefdbMistake{"unknown_short_option", {"pdv", "DB", "-r"}, "opção desconhecida: -r"},
        RefdbMistake{"rows_without_value", {"pdv", "DB", "--rows"}, "a opção --rows precisa de um valor"},
        RefdbMistake{"seed_without_value", {"pdv", "DB", "--seed"}, "a opção --seed precisa de um valor"},
        RefdbMistake{"rows_not_a_number",
                     {"pdv", "DB", "--rows", "mil"},
                     "--rows: 'mil' não é um número inteiro válido"},
        RefdbMistake{"rows_trailing_text",
                     {"pdv", "DB", "--rows", "10k"},
                     "--rows: '10k' não é um número inteiro válido"},
        RefdbMistake{
            "rows_empty_inline", {"pdv", "DB", "--rows="}, "--rows: '' não é um número inteiro válido"},
        RefdbMistake{"rows_zero",
                     {"pdv", "DB", "--rows", "0"},
                     "--rows: '0' está fora do intervalo (1 a 9223372036854775807)"},
        RefdbMistake{"rows_negative",
                     {"pdv", "DB", "--rows=-5"},
                     "--rows: '-5' está fora do intervalo (1 a 9223372036854775807)"},
        RefdbMistake{"rows_too_large",
                     {"pdv", "DB", "--rows", "9223372036854775808"},
                     "--rows: '9223372036854775808' está fora do intervalo (1 a 9223372036854775807)"},
        RefdbMistake{
            "seed_negative", {"pdv", "DB", "--seed", "-1"}, "--seed: '-1' não é um número inteiro válido"},
        RefdbMistake{"seed_too_large",
                     {"zorvan", "DB", "--seed", "18446744073709551616"},
                     "--seed: '18446744073709551616' está fora do intervalo (0 a 18446744073709551615)"},
        RefdbMistake{"help_with_value", {"--help=yes"}, "a opção --help não leva valor"}),
    [](const auto& info) { return std::string(info.param.name); });

// An existing file is never touched, and says so as a usage mistake.
TEST(RefdbExistingFileTest, LeftAsItIs) {
    TempDir dir;
    const std::string path = dir.file("PDV.FDB");
    std::ofstream(path) << "não é um banco";
    // The file holds text that is no database. Its presence alone must stop the run with status 2.
    const CliResult result = runWith(QUELVORA_REFDB, {"pdv", path, "--rows", "10"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "quelvora-refdb: o arquivo já existe: " + path +
                              " (nada foi alterado)\n(quelvora-refdb --help mostra o uso)\n");
    std::ifstream file(path);
    // Reads the file back whole: {} is the end-of-stream iterator. The contents must be unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "não é um banco");
}

// Options anywhere, "=" or a separate value: a small database is made.
TEST(RefdbArgumentsTest, OptionsBeforeAndAfterThePositionalOnes) {
    // One option is given before the positional arguments and one after. They use both forms,
    // "--seed=7" with "=" and "--rows 20" with a separate value.
    TempDir dir;
    const std::string path = dir.file("ZORVAN.FDB");
    const CliResult result = runWith(QUELVORA_REFDB, {"--seed=7", "zorvan", path, "--rows", "20"});
    EXPECT_EQ(result.status, 0) << result.err;
    // On success stdout starts with the path of the new file.
    EXPECT_TRUE(result.out.starts_with(path + " criado em ")) << result.out;
    EXPECT_TRUE(fs::exists(path));
}

// --- the window's options beside Qt's ----------------------------------------

#ifdef QUELVORA_WINDOW

struct WindowCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;  // after kNoDisplay
    int status;
    std::string err;  // found in stderr (Qt may add its own lines); empty: none of ours
};

// A failure names the case, not its bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowOptionsTest : public ::testing::TestWithParam<WindowCase> {};

// Each run gets a fresh home under the test's folder, with its own config, state and runtime
// folders and its own settings path.
TEST_P(WindowOptionsTest, QtTakesItsOwnAndTheRestIsChecked) {
    const WindowCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / "run");
    // The runtime folder is made usable by its owner alone, as the XDG base-directory rules ask of
    // XDG_RUNTIME_DIR.
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    // A home of its own: no person's settings read, no run record written
    // outside the test's folder.
    std::vector<std::string> environment = kNoDisplay;
    environment.insert(environment.end(),
                       {"HOME=" + dir.path().string(), "XDG_CONFIG_HOME=" + dir.file("config"),
                        "XDG_STATE_HOME=" + dir.file("state"), "XDG_RUNTIME_DIR=" + dir.file("run"),
                        "QUELVORA_SETTINGS=" + dir.file("quelvora.conf")});
    // The case's own entries go last, after kNoDisplay and the folders, as the field's comment
    // says.
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    const CliResult result = runWith(QUELVORA_WINDOW, c.args, environment);
    // A timed-out run fails here first, before its status is checked.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, "");
    // With no expected text, stderr may hold Qt's own lines but none of the program's, under
    // either prefix "quelvora: " or "Quelvora: ".
    if (c.err.empty()) {
        EXPECT_EQ(result.err.find("quelvora: "), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Quelvora: "), std::string::npos) << result.err;
    } else {
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

// The hint line that ends every unknown-option message.
const std::string kUnknown = "(quelvora --help mostra as opções)\n";

// Qt's options with their values, such as -platform offscreen or -style Fusion, are taken and do
// not count as unknown. -style with no value after it is reported as the program's unknown option.
// A value given to --smoke-test makes the whole argument unknown. With no display and no platform
// given, the run ends with status 2.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WindowOptionsTest,
    ::testing::Values(
        WindowCase{"smoke_test_offscreen_by_option", {"-platform", "offscreen", "--smoke-test"}, {}, 0, ""},
        WindowCase{"qt_options_with_values",
                   {"-platform", "offscreen", "-style", "Fusion", "--smoke-test"},
                   {},
                   0,
                   ""},
        WindowCase{
            "smoke_test_offscreen_by_environment", {"--smoke-test"}, {"QT_QPA_PLATFORM=offscreen"}, 0, ""},
        WindowCase{"no_display", {"--smoke-test"}, {}, 2, "Quelvora: nenhuma tela gráfica disponível"},
        WindowCase{"unknown_long",
                   {"-platform", "offscreen", "--smoke"},
                   {},
                   2,
                   "quelvora: opção desconhecida: --smoke\n" + kUnknown},
        WindowCase{"unknown_short",
                   {"-x", "--smoke-test"},
                   {"QT_QPA_PLATFORM=offscreen"},
                   2,
                   "quelvora: opção desconhecida: -x\n" + kUnknown},
        WindowCase{"qt_option_without_its_value",
                   {"-platform", "offscreen", "-style"},
                   {},
                   2,
                   "quelvora: opção desconhecida: -style\n" + kUnknown},
        WindowCase{"smoke_test_with_value",
                   {"-platform", "offscreen", "--smoke-test=1"},
                   {},
                   2,
                   "quelvora: opção desconhecida: --smoke-test=1\n" + kUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace quelvora::test
