// What quelvora-cli tells: its exit statuses, its output lost or on a
// terminal, the listing, the run record and the help; and a run through a
// Firebird server.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "cli/Cli.h"
#include "faults/FaultSupport.h"

namespace quelvora::test {
namespace {

// --- lost output ----------------------------------------------------------

struct LostOutputCase {
    const char* name;
    // The listing and help cases get neither option; only a clear run does.
    std::vector<std::string> args;  // a run gets --database and --log
    // How the child process's stdout is connected: captured, closed after one line, or full.
    Sink out;
    Sink err;
};

class CliLostOutputTest : public CliTest, public ::testing::WithParamInterface<LostOutputCase> {};

// A closed pipe or a full disk never stops the run: it goes to its end, its
// record is complete, and the status says the output was lost.
TEST_P(CliLostOutputTest, RunGoesToItsEndAndTheStatusSaysSo) {
    // Only the clear cases touch the database and write a record; list and help are checked by
    // their status alone.
    const LostOutputCase& c = GetParam();
    const bool run = c.args[0] == "clear";
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--settings", settingsFile});
    if (run) args.insert(args.end(), {"--database", path, "--yes", "--log", dir.file("run.log")});
    const CliResult result = runCli({args, {}, false, {}, {}, c.out, c.err, 120});
    // Losing the output must not end the process by a signal, such as the one a write to a closed
    // pipe can raise.
    EXPECT_EQ(result.signal, 0);
    // Status 74 is the one the help text describes as reaching the end with the output lost.
    EXPECT_EQ(result.status, 74) << result.err;
    if (!run) return;
    const std::string record = readAll(dir.file("run.log"));
    // The record must say the run was not interrupted and hold its summary, which shows it
    // finished despite the broken output.
    EXPECT_NE(record.find("interrompido: não\n"), std::string::npos) << record;
    EXPECT_NE(record.find("resumo: comandos enviados "), std::string::npos) << record;
    Probe probe(path);
    // The marked tables are empty, so the clear itself completed while its output was lost.
    EXPECT_EQ(probe.count("SCA_ITEM"), 0);
    EXPECT_EQ(probe.count("SCA_NOTAFISCALSAIDA"), 0);
}

// Each case is named after its name field, so a failure shows, for example, "run_stdout_full".
INSTANTIATE_TEST_SUITE_P(
    Sinks, CliLostOutputTest,
    ::testing::Values(
        LostOutputCase{"run_stdout_closed", {"clear", "--kind", "zorvan", "--marks", "all"}, Sink::ClosedAfterFirstLine,
                       Sink::Captured},
        LostOutputCase{"run_stdout_full", {"clear", "--kind", "zorvan", "--marks", "all"}, Sink::Full, Sink::Captured},
        LostOutputCase{"run_stderr_closed", {"clear", "--kind", "zorvan", "--marks", "all"}, Sink::Captured,
                       Sink::ClosedAfterFirstLine},
        LostOutputCase{"list_full", {"list", "--kind", "zorvan"}, Sink::Full, Sink::Captured},
        LostOutputCase{"help_full", {"--help"}, Sink::Full, Sink::Captured}),
    [](const auto& info) { return std::string(info.param.name); });


TEST_F(CliTest, UnexpectedExceptionIsToldAndGivesStatusOne) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::ostringstream out, err;
    // The last member of the terminal is a callback that throws. The expected message shows the
    // run reaches it, since remove-local99 is given no --yes.
    cli::Terminal terminal{out, err, true, false, 80, [] () -> std::optional<std::string> {
                               throw std::logic_error("terminal perdido");
                           }};
    int status = -1;
    // run() must turn the exception into status 1 and a line on err, and never let it escape to
    // the caller.
    EXPECT_NO_THROW(status = cli::run({"remove-local99", "--database", path, "--settings", settingsFile}, terminal));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.str().ends_with("quelvora-cli: erro inesperado: terminal perdido\n")) << err.str();
}

// stdout and stderr on one terminal: every line of stdout starts a line of
// its own, never inside the progress line.
TEST_F(CliTest, DryRunLinesNeverLandInsideTheProgressLine) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::ostringstream screen;
    // stdout and stderr write to one stream, so their interleaving shows as it would on a shared
    // terminal.
    cli::Terminal terminal{screen, screen, false, true, 200, {}};
    const int status =
        cli::run({"remove-user", "5", "--database", path, "--yes", "--dry-run", "--settings", settingsFile}, terminal);
    EXPECT_EQ(status, 0) << screen.str();
    std::istringstream lines(screen.str());
    int reportLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // A dry-run line that is appended to a progress line would show "Ensaio: " after column 0.
        const std::size_t at = line.find("Ensaio: ");
        if (at == std::string::npos) continue;
        ++reportLines;
        EXPECT_EQ(at, 0u) << line;
    }
    // More than five such lines are required, so the check above cannot pass on output that has
    // none.
    EXPECT_GT(reportLines, 5);
}

TEST_F(CliTest, ListShowsTheWindowsMarksAfterStartUp) {
    const CliResult zorvan = cli({"list", "--kind", "zorvan", "--no-header"});
    EXPECT_EQ(zorvan.status, 0);
    // With --no-header each line is one entry, so 117 newlines means 117 entries.
    EXPECT_EQ(std::count(zorvan.out.begin(), zorvan.out.end(), '\n'), 117);
    std::size_t marked = 0;
    // Counts lines ending in a tab and "S", the marked entries. Each search resumes one character
    // past the last match.
    for (std::size_t at = zorvan.out.find("\tS\n"); at != std::string::npos; at = zorvan.out.find("\tS\n", at + 1))
        ++marked;
    EXPECT_EQ(marked, 51u);
    // Entry 51 is SCA_OCORRENCIAS; the match must start a line's number field.
    EXPECT_NE(zorvan.out.find("51\tSCA_OCORRENCIAS\t"), std::string::npos);
    EXPECT_NE(zorvan.out.find("\tSCA_SENHA\t"), std::string::npos);
}

// A heading, then number, name, description, group and mark; the group is
// the check box an entry follows, both for the shared units, none for PDV.
TEST_F(CliTest, ListShowsTheGroupColumnUnderAHeading) {
    const std::string heading = "NÚMERO\tNOME\tDESCRIÇÃO\tGRUPO\tMARCA\n";
    const CliResult zorvan = cli({"list", "--kind", "zorvan"});
    EXPECT_EQ(zorvan.status, 0) << zorvan.err;
    // The first entry has an empty group field, so its description is followed by two tabs.
    EXPECT_TRUE(zorvan.out.starts_with(heading + "1\tSCG_LANCAMENTOCONTABIL\tLançamento Contábil\t\tS\n"
                                                 "2\tSCG_LANCAMENTOPADRAO\tLançamento Padrão\tTabelas\tN\n"))
        << zorvan.out;
    // Each expected line begins with "\n" so that it matches a whole line, not the end of a longer
    // one.
    for (const char* line : {"\n107\tSCA_UNIDADE\tUnidade\tProdutos,Tabelas\tN\n",
                             "\n63\tSCA_TABELAPRECOITEMEMPRESA\tPreços de Venda\tProdutos\tN\n",
                             "\n41\tSCA_CLIENTE\tClientes\tTabelas\tN\n"})
        EXPECT_NE(zorvan.out.find(line), std::string::npos) << line;
    std::map<std::string, int> groups;
    std::istringstream lines(zorvan.out.substr(heading.size()));
    for (std::string line; std::getline(lines, line);) {
        // The group is the field between the last two tabs. In
        // "107\tSCA_UNIDADE\tUnidade\tProdutos,Tabelas\tN" the mark tab comes before "N", the one
        // before it precedes "Produtos,Tabelas", and that field is what gets counted.
        const std::size_t mark = line.rfind('\t');
        const std::size_t group = line.rfind('\t', mark - 1);
        ++groups[line.substr(group + 1, mark - group - 1)];
    }
    // 58 + 32 + 25 + 2 = 117, so every Zorvan entry falls into exactly one of these groups.
    EXPECT_EQ(groups, (std::map<std::string, int>{{"", 58}, {"Produtos", 32}, {"Tabelas", 25}, {"Produtos,Tabelas", 2}}));

    const CliResult pdv = cli({"list", "--kind", "pdv", "--marks", "all"});
    EXPECT_EQ(pdv.status, 0) << pdv.err;
    EXPECT_TRUE(pdv.out.starts_with(heading + "1\tPDV_EMPRESA\tEmpresa\t\tS\n")) << pdv.out;
    // 40 newlines is the heading plus 39 PDV entries.
    EXPECT_EQ(std::count(pdv.out.begin(), pdv.out.end(), '\n'), 40);
    const CliResult bare = cli({"list", "--kind", "pdv", "--marks", "all", "--no-header"});
    // --no-header only drops the heading line; every entry line is unchanged.
    EXPECT_EQ(bare.out, pdv.out.substr(heading.size()));
}

// --commands gives the bash completion its commands: the operation table's
// rows of the command line with their summaries, then list and history.
TEST(CliCompletion, CommandsComeFromTheOperationTable) {
    std::ostringstream out, err;
    cli::Terminal terminal{out, err, false, false, 80, {}};
    // --commands needs no database or settings and writes nothing to err.
    EXPECT_EQ(cli::run({"--commands"}, terminal), cli::kExitOk);
    EXPECT_EQ(err.str(), "");
    // The commands come in table order, with list and history last, each followed by a tab and its
    // summary.
    EXPECT_EQ(out.str(),
              "clear\tlimpa as tabelas marcadas do catálogo\n"
              "remove-establishment\tremove um estabelecimento e tudo o que está ligado a ele (ZORVAN)\n"
              "remove-local99\tremove o local '99' de todos os estabelecimentos e o movimento ligado a ele "
              "(ZORVAN)\n"
              "remove-user\tremove um usuário e passa os clientes dele ao usuário genérico (ZORVAN)\n"
              "sweep\tlimpa as versões antigas dos registros (sweep)\n"
              "compact\tcompacta o banco num arquivo novo, conferido antes de tomar o lugar do original\n"
              "restore\trestaura uma cópia de segurança num banco novo ou sobre o banco\n"
              "verify\tconfere se uma cópia de segurança restaura\n"
              "stats\tmostra os números do banco e as linhas das entradas do catálogo\n"
              "undo\tdesfaz a execução N do histórico, restaurando sobre o banco a cópia feita antes dela\n"
              "list\tmostra o catálogo do tipo de banco, uma linha por entrada\n"
              "history\tlista as execuções gravadas nos registros, ou mostra uma delas\n");
    // The script asks the program and spells no list of its own.
    const std::string script = readAll(QUELVORA_COMPLETION);
    // The completion script asks the program for its commands and spells out no list of its own,
    // so a new row shows up there without editing it.
    EXPECT_NE(script.find("\"$program\" --commands"), std::string::npos);
    EXPECT_EQ(script.find("clear remove-establishment"), std::string::npos);
}

// A row the table keeps off the command line is no command there: not in
// --commands nor in --help, and refused.
TEST(CliCompletion, RowOffTheCommandLineIsNoCommand) {
    // A copy of the operation table with verify kept off the command line, passed to run() in
    // place of the real one.
    std::vector<operations::Operation> rows(operations::table().begin(), operations::table().end());
    for (operations::Operation& row : rows)
        if (row.command == "verify") row.appears.commandLine = false;
    auto run = [&](std::vector<std::string> args) {
        std::ostringstream out, err;
        cli::Terminal terminal{out, err, false, false, 80, {}};
        const int status = cli::run(args, terminal, {}, rows);
        // out and err are joined so each check can search one text.
        return std::make_pair(status, out.str() + err.str());
    };
    const auto [commandsStatus, commands] = run({"--commands"});
    EXPECT_EQ(commandsStatus, cli::kExitOk);
    EXPECT_EQ(commands.find("verify"), std::string::npos) << commands;
    // Other rows still appear: stats is a full line in --commands and still has its usage line in
    // --help.
    EXPECT_NE(commands.find("\nstats\t"), std::string::npos) << commands;
    const auto [helpStatus, help] = run({"--help"});
    EXPECT_EQ(helpStatus, cli::kExitOk);
    EXPECT_EQ(help.find("quelvora-cli verify"), std::string::npos);
    EXPECT_NE(help.find("  quelvora-cli stats [--kind zorvan|pdv] [--marks ...] [opções]\n"),
              std::string::npos);
    const auto [status, told] = run({"verify", "copia.fbk", "--kind", "zorvan"});
    // Calling the hidden row is refused as an unknown command, not run.
    EXPECT_EQ(status, cli::kExitRefused);
    EXPECT_TRUE(told.starts_with("quelvora-cli: comando desconhecido: verify\n")) << told;
}

TEST_F(CliTest, MissingDatabaseIsAConnectionFailure) {
    const std::string missing = dir.file("nowhere/NADA.FDB");
    const struct {
        std::vector<std::string> args;
        std::string entry;
    } cases[] = {
        {{"remove-user", "5"},
         "Falha durante Tentativa de Conexão com o Banco de Dados.\nVerifique se o Caminho está Correto.\n"},
        {{"clear", "--kind", "pdv"},
         "Falha durante tentativa de Conexão com o Banco de Dados.\nVerifique se o Caminho está correto.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --quiet still leaves the failure entry at the very start of stdout, where it is checked.
        args.insert(args.end(), {"--database", missing, "--yes", "--quiet"});
        const CliResult result = cli(args);
        // Status 3 marks a failed connection, as opposed to 1 for failed statements.
        EXPECT_EQ(result.status, 3);
        EXPECT_TRUE(result.out.starts_with(c.entry)) << result.out;
        EXPECT_NE(result.out.find("NADA.FDB"), std::string::npos);
    }
    // The attempt must not create the missing database or its folder.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CliTest, RunRecordIsAppendedAndNeverHoldsThePassword) {
    // The password lives only in the settings file; the runs must not copy it into the record or
    // onto the screen.
    std::ofstream(settingsFile) << "password = Segredo-9f3k\n";
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string log = dir.file("runs.log");
    // An existing line in the log shows that records are appended, never written over.
    std::ofstream(log) << "linha de antes\n";
    const CliResult first = cli({"remove-user", "5", "--database", path, "--yes", "--log", log});
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string afterFirst = readAll(log);
    const CliResult second = cli({"remove-user", "6", "--database", path, "--yes", "--log", log});
    EXPECT_EQ(second.status, 0) << second.err;
    const std::string record = readAll(log);

    EXPECT_TRUE(afterFirst.starts_with("linha de antes\n=== Quelvora: registro de execução ===\n"));
    EXPECT_TRUE(record.starts_with(afterFirst));
    EXPECT_EQ(record.find("Segredo-9f3k"), std::string::npos);
    // npos is the largest size_t, so two misses add up to the same wrapped value as 2 * npos. If
    // one text held the password at position 10, the sum would be 9 and the check would fail.
    EXPECT_EQ(first.out.find("Segredo-9f3k") + first.err.find("Segredo-9f3k"), 2 * std::string::npos);
    // Only the second run's record is checked, so its values must be user 6's, not user 5's.
    const std::string block = record.substr(afterFirst.size());
    for (const std::string& expected :
         {std::string("tipo: ZORVAN\n"), "banco de dados: " + path + "\n", std::string("operação: remove-user\n"),
          std::string("parâmetro CODE: 6\n"), std::string("ensaio (nada gravado): não\n"),
          std::string(" linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 6\n"),
          std::string("consulta "), std::string("usuário: "), std::string("início: "),
          std::string("resumo: comandos enviados 8, falhas 0, linhas afetadas ")})
        EXPECT_NE(block.find(expected), std::string::npos) << expected << "\n" << block;
    EXPECT_NE(block.find("interrompido: não\n"), std::string::npos);
}

TEST_F(CliTest, FailureEntriesGiveStatusOne) {
    // A database without the user tables: every statement fails and is logged.
    const std::string path = dir.file("SHORT.FDB");
    // The database holds only SCA_SENHA. The first statement of remove-user targets
    // SCA_SENHASISTEMA, which it lacks, so that statement fails and its entry starts stdout.
    createDatabase(path, {"CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER, SEN_NOME VARCHAR(40))",
                          "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')"});
    const CliResult result = cli({"remove-user", "5", "--database", path, "--yes", "--quiet"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.starts_with(
        "Falha na execução do Comando:\nDELETE FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 5\n"))
        << result.out;
}

TEST_F(CliTest, HelpDocumentsTheExitStatuses) {
    const CliResult help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // These lines check entries in the help's table of exit statuses and one command's usage line.
    for (const char* text : {"  0    a execução não registrou nenhuma falha", "  2    erro de uso", "  130  interrompida",
                             "quelvora-cli remove-establishment CÓDIGO"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    for (const char* text : {"  74   foi até o fim, mas a saída", "  129  interrompida pelo fim do terminal (SIGHUP)"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// --- server ---------------------------------------------------------------

TEST(CliServerTest, RemovalAndDryRunThroughTheServer) {
    const auto server = serverSettingsFromEnv();
    // The test needs a running server and skips rather than fails when the environment names none.
    if (!server)
        GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                        "QUELVORA_SERVER_SETTINGS to the settings file it prints";
    ServerDir dir;
    const std::string local = dir.file("ZORVAN.FDB");
    refdb::buildReferenceDatabase(local, DatabaseKind::Zorvan, {3, 400});
    // The file is made readable and writable by owner, group and others.
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const std::string remote = server->remote(local);
    // The state before any run, so the dry run can be shown to change nothing.
    const std::vector<std::string> before = endState(remote, server->settings);

    const CliResult dry = runCli({{"remove-user", "5", "--database", remote, "--settings", server->file, "--yes",
                                   "--dry-run", "--log", dir.file("run.log")},
                                  {}, false, {}, {}});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // A dry run through the server must leave the database exactly as it was.
    EXPECT_EQ(endState(remote, server->settings), before);
    const CliResult real = runCli(
        {{"remove-user", "5", "--database", remote, "--settings", server->file, "--yes", "--log", dir.file("run.log")},
         {}, false, {}, {}});
    EXPECT_EQ(real.status, 0) << real.err;
    Probe after(remote, server->settings);
    EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
    const std::string record = readAll(dir.file("run.log"));
    // The server password from the settings must not reach the run record.
    EXPECT_EQ(record.find(server->settings.password), std::string::npos);
    // The record names the database by the remote path it was given.
    EXPECT_NE(record.find("banco de dados: " + remote + "\n"), std::string::npos);
}

}  // namespace
}  // namespace quelvora::test
