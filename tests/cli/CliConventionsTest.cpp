// quelvora-cli as the Firebird tools' users expect it: exit statuses a script
// can tell apart, "--" and the one-letter flags, a summary at the end of every
// run, --json for programs, and a confirmation that says what it applies to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "cli/Cli.h"
#include "operations/Operations.h"

namespace quelvora::test {
namespace {

using nlohmann::json;

// The summary line as one whole-line pattern: each count is an unsigned integer, the total time
// has exactly three decimals, and ", sem conexão" may follow the interrupted flag. matchingLines
// uses regex_match, so a line with any extra text before or after the summary does not count.
const std::regex kSummary(
    "resumo: comandos enviados [0-9]+, falhas [0-9]+, linhas afetadas [0-9]+, tempo total [0-9]+\\.[0-9]{3} s, "
    "interrompido: (sim|não)(, sem conexão)?");

// The lines of the text that the pattern matches whole.
std::vector<std::string> matchingLines(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits on '\n', so a last line without a newline is still tested; an empty text
    // gives an empty vector, and matches keep the order they had in the text.
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, pattern)) lines.push_back(line);
    return lines;
}

TEST_F(CliTest, ExitStatusesTellTheKindOfOutcome) {
    // The cases run in order against this one copy, so each later case sees the database as the
    // earlier ones left it.
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    // The folder "nowhere" is never created, so the connection cannot be made and the run ends
    // with status 3.
    const std::string missing = dir.file("nowhere/NADA.FDB");
    const std::string file = dir.file("arquivo");
    std::ofstream(file) << "não é uma pasta\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {"done", {"remove-user", "5", "--database", zorvan, "--yes"}, 0},
        {"failure entries", {"clear", "--kind", "zorvan", "--marks", "SCA_ITEM", "--database", zorvan, "--yes"}, 1},
        {"operation check", {"remove-establishment", "999", "--database", zorvan, "--yes"}, 1},
        {"usage", {"remove-user", "--database", zorvan, "--yes"}, 2},
        {"unknown option", {"remove-user", "5", "-x", "--database", zorvan, "--yes"}, 2},
        {"no confirmation", {"remove-user", "5", "--database", zorvan}, 2},
        {"connection", {"remove-user", "5", "--database", missing, "--yes"}, 3},
        {"backup", {"remove-user", "5", "--database", zorvan, "--yes", "--backup=" + file + "/copias"}, 3},
    };
    for (const auto& c : cases) {
        // The arguments alone do not say which outcome a case stands for, so the case name is
        // attached to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
    }
}

// "--" ends the options; -y, -q and -n are --yes, --quiet and --dry-run, and
// may share one dash; --backup takes its folder only after "=".
TEST_F(CliTest, GnuConventions) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const CliResult longForms = cli({"remove-user", "5", "--database", zorvan, "--yes", "--quiet", "--dry-run"});
    // "-yqn" joins the three letters after one dash; its output must equal the long forms' output
    // byte for byte.
    const CliResult shortForms = cli({"remove-user", "5", "--database", zorvan, "-yqn"});
    // Flags placed before the command name and between its arguments must be read the same way.
    const CliResult apart = cli({"-y", "remove-user", "-q", "5", "--database", zorvan, "-n"});
    EXPECT_EQ(longForms.status, 0) << longForms.err;
    EXPECT_EQ(shortForms.status, 0) << shortForms.err;
    // The dry run's marker shows that --dry-run took effect; comparing the outputs below carries
    // that over to the short and scattered forms.
    EXPECT_NE(longForms.out.find("Ensaio: transação desfeita"), std::string::npos) << longForms.out;
    EXPECT_EQ(shortForms.out, longForms.out);
    EXPECT_EQ(apart.out, longForms.out);

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        // After "--" a negative code is the code, and reaches the user removal's own
        // check, after its confirmation as in the window.
        {"code after --", {"remove-user", "--database", zorvan, "--yes", "--", "-5"},
         "Confirma a exclusão do usuário -5 do banco de dados ? s (--yes)\n"
         "O código do usuário deve ser informado.\n"},
        {"option after --", {"remove-user", "--database", zorvan, "--", "5", "--yes"},
         "quelvora-cli: argumento a mais: --yes\n(quelvora-cli --help mostra o uso)\n"},
        {"backup folder apart", {"remove-user", "5", "--database", zorvan, "--yes", "--backup", dir.file("copias")},
         "quelvora-cli: argumento a mais: " + dir.file("copias") + "\n(quelvora-cli --help mostra o uso)\n"},
        {"unknown letter", {"remove-user", "5", "-yz"},
         "quelvora-cli: opção desconhecida: -z\n(quelvora-cli --help mostra o uso)\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The settings file by the environment: an option after "--" would be an argument.
        const CliResult result = runCli({c.args, {"QUELVORA_SETTINGS=" + settingsFile}, false, {}, {}});
        // stderr is compared whole and stdout must stay empty, so an extra line such as a summary
        // makes the case fail.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    // The "backup folder apart" case was refused before any backup step, so the folder it named
    // must not exist.
    EXPECT_FALSE(fs::exists(dir.file("copias")));
}

// Every run ends with the summary its record ends with, on stderr, with or
// without a record; a code that matched nothing says so.
TEST_F(CliTest, SummaryAtTheEndOfEveryRun) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string log = dir.file("registro.log");
    // --log writes a record to a file, so the summary on stderr can be checked against the one in
    // the record.
    const CliResult removal = cli({"remove-user", "5", "--database", zorvan, "--yes", "--quiet", "--log", log});
    ASSERT_EQ(removal.status, 0) << removal.err;
    const std::vector<std::string> told = matchingLines(removal.err, kSummary);
    ASSERT_EQ(told.size(), 1u) << removal.err;
    // The summary is the last line on stderr, and it is the same line the record holds.
    EXPECT_TRUE(removal.err.ends_with(told[0] + "\n")) << removal.err;
    EXPECT_EQ(matchingLines(readAll(log), kSummary), told);
    // The removal sends 8 statements, and the affected-row count must not be zero; the find below
    // rejects a summary that reads "linhas afetadas 0,".
    EXPECT_TRUE(told[0].starts_with("resumo: comandos enviados 8, falhas 0, linhas afetadas ")) << told[0];
    EXPECT_EQ(told[0].find("linhas afetadas 0,"), std::string::npos);

    // Code 999 matches no user, yet the status is 0, and exactly one summary line is printed. A
    // second "resumo:" line naming the code follows it, and ends_with checks that both come last
    // and in this order.
    const CliResult nobody = cli({"remove-user", "999", "--database", zorvan, "--yes", "--quiet"});
    EXPECT_EQ(nobody.status, 0) << nobody.err;
    EXPECT_EQ(matchingLines(nobody.err, kSummary).size(), 1u) << nobody.err;
    EXPECT_TRUE(nobody.err.ends_with(", interrompido: não\n"
                                     "resumo: o código 999 não corresponde a nenhuma linha; nada foi alterado\n"))
        << nobody.err;

    // Nothing was run: no summary.
    const CliResult refused = cli({"remove-user", "5", "--database", zorvan});
    // Without --yes and without a terminal, nothing is run, so no summary line appears.
    EXPECT_TRUE(matchingLines(refused.err, kSummary).empty()) << refused.err;
}

// --json: one document on stdout at the end, the log entries on stderr.
TEST_F(CliTest, JsonDocumentOfARun) {
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    // "-yn" is --yes plus --dry-run, here on all of the PDV catalog's marks.
    const CliResult dry = cli({"clear", "--kind", "pdv", "--marks", "all", "--database", pdv, "-yn", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    const json doc = json::parse(dry.out);  // throws unless stdout is one document
    EXPECT_EQ(doc["operation"], "clear");
    EXPECT_EQ(doc["kind"], "PDV");
    EXPECT_EQ(doc["database"], pdv);
    EXPECT_EQ(doc["dryRun"], true);
    EXPECT_EQ(doc["connected"], true);
    EXPECT_EQ(doc["failures"], 0);
    EXPECT_EQ(doc["exitStatus"], 0);
    EXPECT_FALSE(doc["parameters"]["markedTables"].empty());
    // The first marked table in the parameters must be PDV_EMPRESA.
    EXPECT_EQ(doc["parameters"]["markedTables"][0], "PDV_EMPRESA");
    long long perTable = 0;
    for (const json& table : doc["rowsPerTable"]) perTable += table["rows"].get<long long>();
    EXPECT_GT(perTable, 0);
    // The per-table row counts must add up to rowsAffected, and the total must be positive.
    EXPECT_EQ(perTable, doc["rowsAffected"].get<long long>());
    long long perStatement = 0;
    bool restartListed = false;
    for (const json& statement : doc["dryRunStatements"]) {
        // Statements whose rows are null are left out of the sum; the test only asks that the
        // statement total be at least the per-table total.
        if (!statement["rows"].is_null()) perStatement += statement["rows"].get<long long>();
        // An ALTER SEQUENCE statement must be listed with sent false: statements not sent in the
        // dry run still appear in the document.
        restartListed = restartListed || (statement["sent"] == false &&
                                          statement["sql"].get<std::string>().starts_with("ALTER SEQUENCE"));
    }
    EXPECT_GE(perStatement, perTable);
    EXPECT_TRUE(restartListed);
    // The log and the dry run's lines went to stderr.
    EXPECT_NE(dry.err.find("Ensaio: transação desfeita"), std::string::npos) << dry.err;
    // stdout holds only the JSON document, so no dry-run line may reach it.
    EXPECT_EQ(dry.out.find("Ensaio:"), std::string::npos);

    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    // A real run whose code matches nothing still reports 8 statements and codeMatched false, and
    // has no dryRunStatements key.
    const CliResult real = cli({"remove-user", "999", "--database", zorvan, "--yes", "--json"});
    ASSERT_EQ(real.status, 0) << real.err;
    const json run = json::parse(real.out);
    EXPECT_EQ(run["parameters"]["code"], 999);
    EXPECT_EQ(run["dryRun"], false);
    EXPECT_EQ(run["codeMatched"], false);
    EXPECT_EQ(run["statements"], 8);
    EXPECT_FALSE(run.contains("dryRunStatements"));

    const CliResult offline =
        cli({"remove-user", "5", "--database", dir.file("nowhere/NADA.FDB"), "--yes", "--json"});
    EXPECT_EQ(offline.status, 3);
    // Even when the connection fails, stdout is one parseable document; its exitStatus repeats the
    // process status, 3.
    const json failed = json::parse(offline.out);
    EXPECT_EQ(failed["connected"], false);
    EXPECT_EQ(failed["exitStatus"], 3);
}

// list --json: the catalog's entries, with the marks --marks asked for.
TEST_F(CliTest, ListAsJson) {
    // The marks mix the group name "produtos", in lower case, and a table name; the checks below
    // expect both to mark entries, the group by its entries' "Produtos" group.
    const CliResult zorvan = cli({"list", "--kind", "zorvan", "--marks", "produtos,SCA_CLIENTE", "--json"});
    ASSERT_EQ(zorvan.status, 0) << zorvan.err;
    const json entries = json::parse(zorvan.out)["entries"];
    // The Zorvan catalog is expected to have 117 entries, numbered from 1.
    ASSERT_EQ(entries.size(), 117u);
    EXPECT_EQ(entries[0]["number"], 1);
    int marked = 0;
    // Each entry's group list, stored as a JSON array, goes into the set, so the set ends up
    // holding each distinct combination once.
    std::set<json> groups;
    for (const json& entry : entries) {
        ASSERT_TRUE(entry["name"].is_string() && entry["description"].is_string() && entry["marked"].is_boolean());
        groups.insert(entry["groups"]);
        if (entry["marked"] == true) ++marked;
        if (entry["name"] == "SCA_CLIENTE") {
            EXPECT_EQ(entry["marked"], true);
        }
        // An entry whose only group is "Produtos" must be marked, since the group was named in
        // --marks.
        if (entry["groups"] == json::array({"Produtos"})) {
            EXPECT_EQ(entry["marked"], true) << entry["name"];
        }
    }
    // Exactly these four combinations occur, one of them an entry with no group at all.
    EXPECT_EQ(groups, (std::set<json>{json::array(), json::array({"Produtos"}), json::array({"Tabelas"}),
                                      json::array({"Produtos", "Tabelas"})}));
    EXPECT_GT(marked, 1);
    // list writes nothing to stderr, not even a summary.
    EXPECT_EQ(zorvan.err, "");
}

// On a terminal the question says which database and what it applies to.
TEST_F(CliTest, ConfirmationNamesTheDatabaseAndWhatItAppliesTo) {
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const struct {
        std::vector<std::string> args;
        std::string asked;
    } cases[] = {
        {{"remove-user", "5", "--database", zorvan},
         "Banco de dados: " + zorvan + " (ZORVAN)\nOperação: remove-user, código 5\n"
         "Confirma a exclusão do usuário 5 do banco de dados ? (s/n) "},
        {{"clear", "--kind", "pdv", "--marks", "all", "--database", pdv},
         "Banco de dados: " + pdv + " (PDV)\nOperação: clear, 39 de 39 entradas do catálogo marcadas\n"
         "Confirma a Limpeza do Banco de Dados ? (s/n) "},
        {{"remove-local99", "--database", zorvan},
         "Banco de dados: " + zorvan + " (ZORVAN)\nOperação: remove-local99\n"
         "Confirma a exclusão do local \"99\" e toda movimentação vinculada ? (s/n) "},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // The reader always answers "n", so every case ends with cli::kExitRefused after asking.
        cli::Terminal terminal{out, err, true, false, 80, [] { return std::optional<std::string>("n"); }};
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--settings", settingsFile});
        EXPECT_EQ(cli::run(args, terminal), cli::kExitRefused);
        // stderr is compared whole: the database line, the operation line, and the question ending
        // in "(s/n) " with no newline, followed directly by the refusal line.
        EXPECT_EQ(err.str(), c.asked + "Confirmação recusada: nada foi enviado.\n");
    }
}

// The exit statuses as --help, the README and the manual page list them.
TEST(CliDocs, ExitStatusesAgree) {
    // Collects the first capture of every match on every line as an int. The set ignores order and
    // duplicates, so the three sources only have to name the same numbers.
    auto statuses = [](const std::string& text, const std::regex& entry) {
        std::set<int> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            for (std::sregex_iterator m(line.begin(), line.end(), entry), end; m != end; ++m)
                found.insert(std::stoi((*m)[1]));
        return found;
    };
    const std::string help = cli::helpText();
    const std::string helpPart = help.substr(help.find("Status de saída:"));
    // The entry pattern needs two spaces, a number, and then a lowercase word, possibly accented,
    // so other lines of the help text that follow the heading do not add numbers.
    const std::set<int> fromHelp = statuses(helpPart, std::regex("^  ([0-9]+) +[a-zà-ú]"));
    // The help section must list exactly these statuses; the README and the manual page are then
    // compared against it.
    EXPECT_EQ(fromHelp, (std::set<int>{0, 1, 2, 3, 74, 129, 130}));

    const std::string readme = readAll(std::string(QUELVORA_SOURCE_DIR) + "/README.md");
    const std::size_t start = readme.find("Exit statuses");
    ASSERT_NE(start, std::string::npos);
    // The README section runs from its heading to the first blank line, and its statuses are the
    // numbers written in backticks.
    const std::string readmePart = readme.substr(start, readme.find("\n\n", start) - start);
    EXPECT_EQ(statuses(readmePart, std::regex("`([0-9]+)`")), fromHelp) << readmePart;

    const std::string man = readAll(std::string(QUELVORA_SOURCE_DIR) + "/packaging/quelvora-cli.1");
    const std::size_t section = man.find(".SH ESTADO DE SAÍDA");
    ASSERT_NE(section, std::string::npos);
    // The manual section runs up to the next ".SH", and each status is a line holding only ".B"
    // and the number.
    const std::string manPart = man.substr(section, man.find("\n.SH", section + 1) - section);
    EXPECT_EQ(statuses(manPart, std::regex("^\\.B ([0-9]+)$")), fromHelp) << manPart;
}

// --help's usage lines: the table's rows, then list and history; and the
// steps --then takes.
TEST(CliDocs, HelpUsageFromTheTable) {
    const std::string help = cli::helpText();
    // The usage lines are compared as an exact prefix, so a change to the order or text of any row
    // shows up here.
    EXPECT_TRUE(help.starts_with(
        "Uso:\n"
        "  quelvora-cli clear [--kind zorvan|pdv] [--marks default|all|NOME,GRUPO,...|@ARQUIVO] [opções]\n"
        "  quelvora-cli remove-establishment CÓDIGO [opções]\n"
        "  quelvora-cli remove-local99 [opções]\n"
        "  quelvora-cli remove-user CÓDIGO [opções]\n"
        "  quelvora-cli sweep [--kind zorvan|pdv] [opções]\n"
        "  quelvora-cli compact [--kind zorvan|pdv] [--into CAMINHO] [--no-keep] [opções]\n"
        "  quelvora-cli restore CÓPIA [--kind zorvan|pdv] [--into CAMINHO | --replace [--no-keep]] [opções]\n"
        "  quelvora-cli verify CÓPIA [--kind zorvan|pdv] [opções]\n"
        "  quelvora-cli stats [--kind zorvan|pdv] [--marks ...] [opções]\n"
        "  quelvora-cli undo N [--no-keep] [opções]\n"
        "  quelvora-cli list --kind zorvan|pdv [--marks ...] [--settings ARQUIVO] [--json] [--no-header]\n"
        "  quelvora-cli history [--last N] [--json] [--no-header]\n"
        "  quelvora-cli history show N [--json]\n"
        "\n"
        "As mesmas operações da janela,"))
        << help;
    EXPECT_NE(help.find("\n  --then sweep|compact\n"), std::string::npos);
    EXPECT_NE(help.find("\n  --then-always sweep|compact\n"), std::string::npos);
}

// What a command takes by its row's fields: its arguments in order, and its
// options.
struct Takes {
    std::string command;
    std::vector<std::string> arguments;
    std::set<std::string> options;
    // The defaulted comparison needs the same command, the same arguments in the same order, and
    // the same set of options.
    bool operator==(const Takes&) const = default;
};

// gtest finds this through argument-dependent lookup and uses it to print a Takes in failure
// messages.
void PrintTo(const Takes& t, std::ostream* out) {
    *out << t.command << " |";
    for (const std::string& argument : t.arguments) *out << " " << argument;
    *out << " |";
    for (const std::string& option : t.options) *out << " " << option;
}

Takes takenBy(const operations::Operation& row) {
    Takes t{std::string(row.command), {}, {}};
    // A row with an input step takes its code's argument name, so codeInput is expected to be set
    // whenever input is not None.
    if (row.input != operations::InputStep::None) t.arguments.push_back(row.codeInput->argument);
    if (row.takesBackup) t.arguments.push_back("CÓPIA");
    // --kind is offered only when the row accepts more than one kind and the database is not
    // derived from the code.
    if (!row.kinds.single() && row.databaseOfCode == nullptr) t.options.insert("--kind");
    if (row.usesMarks) t.options.insert("--marks");
    if (row.options.into) t.options.insert("--into");
    if (row.options.replace) t.options.insert("--replace");
    if (row.options.noKeep) t.options.insert("--no-keep");
    return t;
}

void addOptions(const std::string& text, std::set<std::string>& options) {
    // Matches every "--word" in the text; for "--kind zorvan|pdv" only "--kind" is kept, and
    // repeated options collapse in the set.
    static const std::regex option("--[a-z][a-z-]*");
    for (std::sregex_iterator m(text.begin(), text.end(), option), end; m != end; ++m)
        options.insert(m->str());
}

// "restore CÓPIA --kind zorvan|pdv [--into CAMINHO | ...] [opções]": the
// arguments are the words before the first option.
Takes takenByUsage(std::string_view usage) {
    std::istringstream words{std::string(usage)};
    Takes t;
    // The first word is the command; every later word is either an argument or part of the option
    // text.
    words >> t.command;
    std::string rest;
    for (std::string word; words >> word;) {
        // Once rest holds a word, every later word goes to rest. For "restore CÓPIA [--kind
        // zorvan|pdv] [--into CAMINHO | ...]" this gives the argument CÓPIA, while CAMINHO is only
        // option text, and "[opções]" adds no option.
        if (rest.empty() && word[0] != '-' && word[0] != '[')
            t.arguments.push_back(word);
        else
            rest += word + " ";
    }
    addOptions(rest, t.options);
    return t;
}

// The SYNOPSIS of a manual page, one entry per ".SY" block: the command is
// the first ".B" line, the arguments the ".I" lines before any option.
std::vector<Takes> synopsisOf(const std::string& page) {
    const std::size_t start = page.find("\n.SH SINOPSE\n");
    const std::size_t end = page.find("\n.SH ", start + 1);
    std::istringstream lines(page.substr(start, end - start));
    std::vector<Takes> entries;
    for (std::string line; std::getline(lines, line);) {
        // groff writes a dash as "\-", so each one is turned back into "-" before the option
        // pattern runs on the line.
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        if (line.starts_with(".SY ")) {
            entries.emplace_back();
        } else if (entries.empty() || line == ".YS") {
            continue;
        } else if (Takes& entry = entries.back(); entry.command.empty()) {
            // A first line that is not ".B" is kept with a "?" prefix, so it fails the comparison
            // instead of being dropped.
            entry.command = line.starts_with(".B ") ? line.substr(3) : "?" + line;
        } else if (line.starts_with(".I ") && entry.options.empty()) {
            entry.arguments.push_back(line.substr(3));
        } else {
            addOptions(line, entry.options);
        }
    }
    return entries;
}

// Each row's usage line names its command, its arguments and the options
// its row takes, no more.
TEST(CliDocs, UsageLinesHoldTheirRows) {
    for (const operations::Operation& row : operations::table()) {
        SCOPED_TRACE(row.usage);
        // The usage string and the row's fields are read separately, so a mismatch names the row
        // through the trace.
        EXPECT_EQ(takenByUsage(row.usage), takenBy(row));
    }
}

// The manual page's SYNOPSIS: every command of the table in its order, each
// with the arguments and options its row takes, then the program's own list
// and history, and nothing else.
TEST(CliDocs, ManualSynopsisHoldsTheTable) {
    const std::vector<Takes> synopsis =
        synopsisOf(readAll(std::string(QUELVORA_SOURCE_DIR) + "/packaging/quelvora-cli.1"));
    std::vector<Takes> expected;
    for (const operations::Operation& row : operations::table())
        if (row.appears.commandLine) expected.push_back(takenBy(row));
    const std::vector<Takes> own = {
        {"list", {}, {"--kind", "--marks", "--no-header"}},
        {"history", {}, {"--last", "--json", "--no-header"}},
        {"history show", {"N"}, {"--json"}},
    };
    // The program's own commands come after the table's rows, in exactly this order.
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(synopsis, expected);
}

}  // namespace
}  // namespace quelvora::test
