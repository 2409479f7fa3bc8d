// quelvora-cli's runs on generated reference databases: every operation
// through the built program, the same run through the window's host and the
// command line's host recorded statement by statement, the dry run and the
// interruption by a signal.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CliTestFixture.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "cli/Cli.h"
#include "clearing/ClearingRun.h"
#include "db/Statement.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"

namespace quelvora::test {
namespace {

// Every statement executed or opened and every commit, while alive.
class Recording {
public:
    // Installs a process-wide trace hook that appends one entry per traced step, tagged "COMMIT",
    // "OPEN " or "EXEC " before the SQL, so two runs can be compared as plain vectors of strings.
    // The lambda captures this, so the object must outlive every statement it should see; the
    // tests keep each Recording inside a block around exactly one run.
    Recording() {
        db::setTraceHook([this](db::TraceKind kind, const std::string& sql) {
            steps.push_back((kind == db::TraceKind::Commit ? "COMMIT" : kind == db::TraceKind::Open ? "OPEN " : "EXEC ") + sql);
        });
    }
    // Clearing the hook on destruction stops later statements, such as the built program's checks
    // or Probe queries, from being pushed into a vector that no longer exists.
    ~Recording() { db::setTraceHook({}); }
    std::vector<std::string> steps;
};

// Rebuilds what the command line writes on stdout from the host's log entries: CRLF pairs become
// LF and each entry gets one trailing LF. For example {"a\r\nb", "c"} gives "a\nb\nc\n"; an empty
// log gives an empty string.
std::string withLineFeeds(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& entry : log) out += std::regex_replace(entry, std::regex("\r\n"), "\n") + "\n";
    return out;
}

// --- each operation: the window's host and the command line's host --------

struct OperationCase {
    const char* name;
    DatabaseKind kind;
    std::vector<std::string> args;  // the command line, without --database
    // As the window runs it: the button's handler with its dialogs answered.
    std::function<void(Session&, ScriptedHost&, CatalogTable&)> window;
    int status;
};

// Puts the catalog in the state the window shows after start-up, with both Zorvan groups unmarked;
// the zorvan_default case expects "--marks default" to select the same tables.
void windowAfterStartUp(CatalogTable& catalog, DatabaseKind kind) {
    CatalogBuilder(catalog).BuildCatalog(kind);
    if (kind == DatabaseKind::Zorvan) {
        ApplyGroupMark(catalog, produtosGroup(), false);
        ApplyGroupMark(catalog, tabelasGroup(), false);
    }
}

// Queues a yes before asking, so the scripted confirm returns true and the clearing runs on
// whatever marks the caller set, going through the host's dialog as the window's button does.
void btnIniciarClick(Session& session, ScriptedHost& host, CatalogTable& catalog) {
    host.confirmAnswers.push_back(true);
    if (host.confirm(kClearingConfirm)) ClearSelectedTables(session, catalog);
}

// Built once as a function-local static and handed to ValuesIn. Each case pairs a command line
// with the window's way of doing the same work; status is the exit code both must produce, and 1
// marks a run that recorded failures.
const std::vector<OperationCase>& operationCases() {
    static const std::vector<OperationCase> cases{
        {"pdv_default", DatabaseKind::Pdv, {"clear", "--kind", "pdv"},
         [](Session& s, ScriptedHost& h, CatalogTable& c) {
             windowAfterStartUp(c, DatabaseKind::Pdv);
             btnIniciarClick(s, h, c);
         },
         0},
        {"zorvan_default", DatabaseKind::Zorvan, {"clear", "--kind", "zorvan", "--marks", "default"},
         [](Session& s, ScriptedHost& h, CatalogTable& c) {
             windowAfterStartUp(c, DatabaseKind::Zorvan);
             btnIniciarClick(s, h, c);
         },
         0},
        {"zorvan_all", DatabaseKind::Zorvan, {"clear", "--kind", "zorvan", "--marks", "all"},
         [](Session& s, ScriptedHost& h, CatalogTable& c) {
             windowAfterStartUp(c, DatabaseKind::Zorvan);
             // Walks a copy of the records, because SetTableMark changes the catalog being
             // iterated.
             for (const CatalogRecord& r : std::vector<CatalogRecord>(c.records())) SetTableMark(c, r.TABELA_NOME, "S");
             btnIniciarClick(s, h, c);
         },
         0},
        {"zorvan_named", DatabaseKind::Zorvan,
         {"clear", "--kind", "zorvan", "--marks", "sca_notafiscalsaida,SCA_ITEM,SCA_CLIENTE"},
         [](Session& s, ScriptedHost& h, CatalogTable& c) {
             windowAfterStartUp(c, DatabaseKind::Zorvan);
             // Everything is unmarked first so only the three named tables stay marked; the
             // command line spells one of them in lower case, so equal statements also show that
             // --marks matches names regardless of case.
             for (const CatalogRecord& r : std::vector<CatalogRecord>(c.records())) SetTableMark(c, r.TABELA_NOME, "N");
             for (const char* name : {"SCA_NOTAFISCALSAIDA", "SCA_ITEM", "SCA_CLIENTE"}) SetTableMark(c, name, "S");
             btnIniciarClick(s, h, c);
         },
         // Items and clients still referenced by tables left unmarked.
         1},
        // The check boxes ticked on a grid cleared by hand, then one entry
        // double-clicked.
        {"zorvan_groups", DatabaseKind::Zorvan,
         {"clear", "--kind", "zorvan", "--marks", "Tabelas,SCG_LANCAMENTOCONTABIL,produtos"},
         [](Session& s, ScriptedHost& h, CatalogTable& c) {
             windowAfterStartUp(c, DatabaseKind::Zorvan);
             for (const CatalogRecord& r : std::vector<CatalogRecord>(c.records())) SetTableMark(c, r.TABELA_NOME, "N");
             // The command line names two groups and one table in a single list; here the same
             // marks come from ApplyGroupMark and one SetTableMark over an all-unmarked grid.
             ApplyGroupMark(c, tabelasGroup(), true);
             SetTableMark(c, "SCG_LANCAMENTOCONTABIL", "S");
             ApplyGroupMark(c, produtosGroup(), true);
             btnIniciarClick(s, h, c);
         },
         1},
        {"establishment", DatabaseKind::Zorvan, {"remove-establishment", "02"},
         [](Session& s, ScriptedHost& h, CatalogTable&) {
             // Answers are queued in the order the operation asks: the code typed in, then the
             // confirmation; "02" is the same text the command line passes.
             h.inputAnswers.push_back("02");
             h.confirmAnswers.push_back(true);
             runRow("remove-establishment", s);
         },
         0},
        {"local99", DatabaseKind::Zorvan, {"remove-local99"},
         [](Session& s, ScriptedHost& h, CatalogTable&) {
             h.confirmAnswers.push_back(true);
             if (h.confirm(removal_texts::kLocal99Confirm)) RemoveLocal99(s);
         },
         0},
        {"user", DatabaseKind::Zorvan, {"remove-user", "5"},
         [](Session& s, ScriptedHost& h, CatalogTable&) {
             h.inputAnswers.push_back("5");
             h.confirmAnswers.push_back(true);
             runRow("remove-user", s);
         },
         0},
    };
    return cases;
}

class CliOperationTest : public CliTest, public ::testing::WithParamInterface<OperationCase> {};

// Three copies of one template, for the window's path, cli::run in this process and the built
// program, so each starts from identical data and their end states can be compared.
TEST_P(CliOperationTest, SameStatementsAsTheWindowAndTheProgramEndsTheSame) {
    const OperationCase& c = GetParam();
    const std::string windowCopy = copyOf(c.kind, "WINDOW.FDB");
    const std::string cliCopy = copyOf(c.kind, "CLI.FDB");
    const std::string processCopy = copyOf(c.kind, "PROCESS.FDB");

    ScriptedHost host;
    host.path = windowCopy;
    host.kind = c.kind;
    std::vector<std::string> windowSteps;
    {
        // The Session, catalog and Recording live only inside this block, so the hook is cleared
        // before the command line's run is recorded.
        Session session(host, Settings{});
        CatalogTable catalog;
        Recording recording;
        c.window(session, host, catalog);
        windowSteps = recording.steps;
    }

    std::ostringstream out, err;
    cli::Terminal terminal{out, err, false, false, 80, {}};
    std::vector<std::string> args = c.args;
    // --yes stands in for the confirmation the window's lambda answers.
    args.insert(args.end(), {"--database", cliCopy, "--yes", "--settings", settingsFile});
    std::vector<std::string> cliSteps;
    int inProcessStatus = -1;
    {
        Recording recording;
        // Run in this process so the trace hook sees its statements; the built program below runs
        // in a child the hook cannot reach.
        inProcessStatus = cli::run(args, terminal);
        cliSteps = recording.steps;
    }
    EXPECT_EQ(inProcessStatus, c.status) << err.str();
    // Without this, two empty step lists would compare equal and the test would pass with nothing
    // traced.
    ASSERT_FALSE(windowSteps.empty());
    EXPECT_EQ(cliSteps, windowSteps);
    EXPECT_EQ(out.str(), withLineFeeds(host.log));

    std::vector<std::string> processArgs = c.args;
    processArgs.insert(processArgs.end(), {"--database", processCopy, "--yes"});
    const CliResult process = cli(processArgs);
    EXPECT_EQ(process.status, c.status) << process.err;
    EXPECT_EQ(process.out, out.str());
    // The built program must end where the window ended, and that state must differ from the
    // untouched template, which shows the run changed something.
    EXPECT_EQ(endState(processCopy), endState(windowCopy));
    EXPECT_NE(endState(processCopy), endState(templates_->file(c.kind == DatabaseKind::Pdv ? "PDV.FDB" : "ZORVAN.FDB")));
    // The last status text, then the run's summary.
    const std::size_t end = process.err.rfind("Fim de Processamento...\nresumo: comandos enviados ");
    EXPECT_NE(end, std::string::npos) << process.err;
    // The first newline after "resumo: " must be stderr's last character, so the summary is one
    // line and nothing is written after it.
    EXPECT_EQ(process.err.find('\n', process.err.find("resumo: ", end)), process.err.size() - 1) << process.err;
}

INSTANTIATE_TEST_SUITE_P(Operations, CliOperationTest, ::testing::ValuesIn(operationCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- dry run --------------------------------------------------------------

// (statement, rows) of every statement line of a run record; generator
// restarts apart.
struct RecordedRows {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<std::string> restarts;
};

RecordedRows recordedRows(const std::string& record) {
    static const std::regex sent("^comando [0-9.]+ ms(?:, ([0-9]+) linha\\(s\\))?: (.*)$");
    static const std::regex listed("^comando não enviado \\(reinício de generator no ensaio\\): (.*)$");
    RecordedRows out;
    std::istringstream in(record);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, listed)) {
            out.restarts.push_back(m[1]);
        } else if (std::regex_match(line, m, sent)) {
            if (std::string(m[2]).starts_with("ALTER SEQUENCE")) out.restarts.push_back(m[2]);
            else out.rows.emplace_back(m[2], m[1]);
        }
    }
    return out;
}

class CliDryRunTest : public CliTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

// The dry run must leave endState unchanged, which includes every generator value; the real run on
// the same copy must then change it.
TEST_P(CliDryRunTest, ChangesNothingAndReportsTheRowsTheRealRunThenChanges) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    std::vector<std::string> args = GetParam();
    args.insert(args.end(), {"--database", path, "--yes", "--quiet"});

    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.end(), {"--dry-run", "--log", dir.file("dry.log")});
    const CliResult dry = cli(dryArgs);
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(endState(path), before);

    std::vector<std::string> realArgs = args;
    realArgs.insert(realArgs.end(), {"--log", dir.file("real.log")});
    const CliResult real = cli(realArgs);
    EXPECT_EQ(real.status, 0) << real.err;
    EXPECT_NE(endState(path), before);

    const RecordedRows dryRows = recordedRows(readAll(dir.file("dry.log")));
    const RecordedRows realRows = recordedRows(readAll(dir.file("real.log")));
    // More than ten statements keeps the equality from holding on a near-empty record.
    ASSERT_GT(dryRows.rows.size(), 10u);
    EXPECT_EQ(dryRows.rows, realRows.rows);
    EXPECT_EQ(dryRows.restarts, realRows.restarts);
    // The same log, and the rows of the dry run's report.
    std::string dryLog;
    std::istringstream lines(dry.out);
    // Lines starting "Ensaio: " and indented lines make up the dry run's report; removing them
    // must leave exactly the real run's stdout.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("Ensaio: ") && !line.starts_with("  ")) dryLog += line + "\n";
    EXPECT_EQ(dryLog, real.out);
    long long total = 0;
    // std::stoll throws on an empty count, so every statement row of the real record must carry a
    // row count; their sum must appear in the dry run's total line.
    for (const auto& [sql, rows] : realRows.rows) total += std::stoll(rows);
    EXPECT_NE(dry.out.find("Ensaio: total de linhas afetadas: " + std::to_string(total) + "\n"), std::string::npos)
        << dry.out;
    EXPECT_TRUE(dry.out.ends_with(
        "Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas.\n"
        "Ensaio: não são desfeitos os generators incrementados pelos comandos ou por triggers nem o que triggers "
        "gravaram em transações autônomas.\n"))
        << dry.out;
}

// Test names come from the index: 0 is the clearing with all marks, 1 the establishment removal.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliDryRunTest,
    ::testing::Values(std::vector<std::string>{"clear", "--kind", "zorvan", "--marks", "all"},
                      std::vector<std::string>{"remove-establishment", "2"}),
    [](const auto& info) { return info.index == 0 ? std::string("zorvan_all") : std::string("establishment"); });

// --- interruption ---------------------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

class CliSignalTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CliSignalTest, StopsAfterTheStatementInProgressAndCommitsWhatWasDone) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    int commandsSeen = 0;
    bool signalled = false;
    // --verbose makes the "Executando Comando" lines reach the callback, which gets each line the
    // child prints together with the child's pid.
    CliRun run{{"clear", "--kind", "zorvan", "--marks", "all", "--database", path, "--yes", "--log",
                dir.file("run.log"), "--settings", settingsFile, "--verbose"},
               {},
               false,
               {},
               [&](const std::string& line, int pid) {
                   // The third release statement shown: the signal, once.
                   if (signalled || line.find("] Executando Comando : UPDATE") == std::string::npos) return;
                   // The first two UPDATE lines only count; the third sends the signal, and
                   // signalled keeps later lines from sending another.
                   if (++commandsSeen < 3) return;
                   signalled = true;
                   kill(pid, GetParam().signal);
               }};
    const CliResult result = runCli(run);
    ASSERT_TRUE(signalled);
    // A signal of 0 means the child exited by itself after handling the signal instead of being
    // ended by it.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, GetParam().status) << result.err.substr(result.err.size() > 1500 ? result.err.size() - 1500 : 0) << "\n---\n" << result.out.substr(result.out.size() > 1500 ? result.out.size() - 1500 : 0);

    const std::string header = "Processamento interrompido pelo usuário após o comando:\n";
    const std::size_t at = result.out.rfind(header);
    ASSERT_NE(at, std::string::npos) << result.out;
    // The statement named after the header, without stdout's final newline; it may span several
    // lines.
    const std::string last = result.out.substr(at + header.size(), result.out.size() - at - header.size() - 1);

    // The run record: the statement named is the last one sent, and the run
    // is marked interrupted.
    const std::string record = readAll(dir.file("run.log"));
    std::string lastSent;
    std::vector<std::string> sent;
    // Each form of statement line in the record, with a row count, without one, a query or a
    // failure; group 2 is the SQL.
    static const std::regex statement(
        "^(comando [0-9.]+ ms, [0-9]+ linha\\(s\\)|comando [0-9.]+ ms|consulta [0-9.]+ ms|comando [0-9.]+ ms, falhou): (.*)$");
    std::istringstream in(record);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, statement)) sent.push_back(m[2]);
    ASSERT_FALSE(sent.empty());
    // The record writes a newline inside a statement as a backslash and an n, so stdout's text is
    // escaped the same way before comparing.
    EXPECT_EQ(sent.back(), std::regex_replace(last, std::regex("\n"), "\\n"));
    EXPECT_NE(record.find("interrompido: sim"), std::string::npos);

    // The closing commit: every release and every delete sent is in force
    // for another connection.
    Probe probe(path);
    static const std::regex release("^UPDATE (\\S+) SET (\\S+) = NULL WHERE (\\S+) IS NOT NULL;?$");
    static const std::regex deleteAll("^DELETE FROM (\\S+)$");
    int checked = 0;
    for (const std::string& sql : sent) {
        if (std::regex_match(sql, m, release)) {
            EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM " + std::string(m[1]) + " WHERE " + std::string(m[2]) +
                                   " IS NOT NULL"),
                      0)
                << sql;
            ++checked;
        } else if (std::regex_match(sql, m, deleteAll)) {
            EXPECT_EQ(probe.count(m[1]), 0) << sql;
            ++checked;
        }
    }
    EXPECT_GE(checked, 3);
    // Far from the end of the run.
    EXPECT_GT(probe.count("SCA_ITEM"), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(SignalCase{"sigint", SIGINT, 130}, SignalCase{"sigterm", SIGTERM, 130},
                                           SignalCase{"sighup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that takes the connection and never answers: the client would
// wait minutes for it. Nothing has been sent, so the process ends at once.
class SilentServer {
public:
    // Binds a TCP socket to loopback port 0 so the system picks a free port, listens with a
    // backlog of 4 and reads the port back with getsockname. It never accepts, so a client's
    // connect completes in the backlog and then waits for an answer that never comes.
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback socket");
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    std::string remote(const std::string& path) const { return "127.0.0.1/" + std::to_string(port_) + ":" + path; }

private:
    int socket_ = -1;
    int port_ = 0;
};

class CliSignalBeforeSendingTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CliSignalBeforeSendingTest, EndsAtOnceWhileConnecting) {
    const SilentServer server;
    bool signalled = false;
    const CliResult result = runCli({{"remove-user", "5", "--database", server.remote("/nada/ZORVAN.FDB"), "--yes",
                                      "--settings", settingsFile},
                                     {},
                                     false,
                                     {},
                                     [&](const std::string& line, int pid) {
                                         // Answered by --yes: the connect comes next.
                                         if (!line.ends_with(" s (--yes)")) return;
                                         // Waits after the echoed --yes answer so the signal
                                         // arrives while the connect is pending.
                                         usleep(800 * 1000);
                                         signalled = true;
                                         kill(pid, GetParam().signal);
                                     },
                                     Sink::Captured,
                                     Sink::Captured,
                                     30});
    ASSERT_TRUE(signalled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    // Well under the time the client would wait on the silent server; stdout stays empty because
    // nothing ran.
    EXPECT_LT(result.seconds, 10.0);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalBeforeSendingTest,
                         ::testing::Values(SignalCase{"sigint", SIGINT, 130}, SignalCase{"sighup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, SecondInterruptionEndsTheProcessDuringAStatement) {
    // The first statement of the user removal runs a trigger that takes far
    // longer than the test waits.
    const std::string path = dir.file("SLOW.FDB");
    // The trigger counts to two billion before each delete, so the first statement outlasts the
    // test. The first SIGINT, 300 ms after it is shown, asks the run to stop after the statement;
    // the second must end the process at once with 130.
    createDatabase(path, {"CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER, SEN_NOME VARCHAR(40))",
                          "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
                          "CREATE TABLE SCA_SENHASISTEMA (SEN_CODIGO_SENHA INTEGER)",
                          "INSERT INTO SCA_SENHASISTEMA VALUES (5)",
                          "CREATE TRIGGER SLOW FOR SCA_SENHASISTEMA BEFORE DELETE AS DECLARE I BIGINT = 0; BEGIN "
                          "WHILE (I < 2000000000) DO I = I + 1; END"});
    bool signalled = false;
    const CliResult result = runCli(
        {{"remove-user", "5", "--database", path, "--yes", "--settings", settingsFile, "--verbose"},
         {},
         false,
         {},
         [&](const std::string& line, int pid) {
             if (signalled || !line.ends_with("Executando Comando : DELETE FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 5"))
                 return;
             signalled = true;
             usleep(300 * 1000);
             kill(pid, SIGINT);
             usleep(300 * 1000);
             kill(pid, SIGINT);
         },
         Sink::Captured,
         Sink::Captured,
         60});
    ASSERT_TRUE(signalled) << result.err;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 130);
    EXPECT_LT(result.seconds, 15.0);
    EXPECT_TRUE(result.err.ends_with(
        "Interrompido novamente: o programa termina agora, sem esperar o comando em andamento, que pode ter sido "
        "confirmado (commit) ou não no banco de dados.\n"))
        << result.err;
}

}  // namespace
}  // namespace quelvora::test
