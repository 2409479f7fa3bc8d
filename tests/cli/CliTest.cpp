// quelvora-cli on generated reference databases: every operation through the
// built program, the same run through the window's host and the command
// line's host recorded statement by statement, the dry run, the interruption
// by a signal, confirmations, bad input and the run record.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliProcess.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "catalog/SelectionFile.h"
#include "cli/Cli.h"
#include "clearing/ClearingRun.h"
#include "db/Statement.h"
#include "faults/FaultSupport.h"
#include "refdb/ReferenceDatabase.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

// Every user table's row count and every user generator's value.
std::vector<std::string> endState(const std::string& path, const Settings& credentials = Settings{}) {
    // Lists each user table, leaving out views and system relations, as "NAME count", then each
    // user generator as "NAME = value", both ordered by name, so comparing two results shows any
    // change in row counts or generator values.
    Probe probe(path, credentials);
    std::vector<std::string> lines;
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                      "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    for (const std::string& generator : probe.column(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
        lines.push_back(generator + " = " + std::to_string(probe.generatorValue(generator)));
    return lines;
}

// Every statement executed or opened and every commit, while alive.
class Recording {
public:
    Recording() {
        db::setTraceHook([this](db::TraceKind kind, const std::string& sql) {
            steps.push_back((kind == db::TraceKind::Commit ? "COMMIT" : kind == db::TraceKind::Open ? "OPEN " : "EXEC ") + sql);
        });
    }
    ~Recording() { db::setTraceHook({}); }
    std::vector<std::string> steps;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string withLineFeeds(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& entry : log) out += std::regex_replace(entry, std::regex("\r\n"), "\n") + "\n";
    return out;
}

class CliTest : public ::testing::Test {
protected:
    // Builds the two reference databases once for the suite, with seed 11 and 1500 rows; each test
    // then copies a template instead of generating one.
    static void SetUpTestSuite() {
        templates_ = std::make_unique<TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 11;
        options.rows = 1500;
        refdb::buildReferenceDatabase(templates_->file("ZORVAN.FDB"), DatabaseKind::Zorvan, options);
        refdb::buildReferenceDatabase(templates_->file("PDV.FDB"), DatabaseKind::Pdv, options);
    }
    static void TearDownTestSuite() { templates_.reset(); }

    // Each test starts from a settings file holding only a comment, so the program runs on its
    // defaults; tests that need keys overwrite the file.
    void SetUp() override { std::ofstream(settingsFile) << "# empty: the defaults\n"; }

    // std::filesystem::copy_file throws when the target already exists, so each name can be copied
    // once per test.
    std::string copyOf(DatabaseKind kind, const std::string& name) {
        const std::string target = dir.file(name);
        fs::copy_file(templates_->file(kind == DatabaseKind::Pdv ? "PDV.FDB" : "ZORVAN.FDB"), target);
        return target;
    }

    // The built program with the test's settings file.
    CliResult cli(std::vector<std::string> args) {
        // Every run of the built program reads the test's settings file; the rest of the CliRun is
        // empty: no added environment, no terminal and no line callback.
        args.insert(args.end(), {"--settings", settingsFile});
        return runCli({args, {}, false, {}, {}});
    }

    // Shared by the whole suite and dropped in TearDownTestSuite, while dir belongs to one test.
    // settingsFile is declared after dir, so its initializer sees dir already built.
    static inline std::unique_ptr<TempDir> templates_;
    TempDir dir;
    std::string settingsFile = dir.file("quelvora.conf");
};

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
// whatever marks the caller set.
void btnIniciarClick(Session& session, ScriptedHost& host, CatalogTable& catalog) {
    host.confirmAnswers.push_back(true);
    if (host.confirm(kClearingConfirm)) ClearSelectedTables(session, catalog);
}

// Built once as a function-local static and handed to ValuesIn; status is the exit code both paths
// must produce, and 1 marks a run that recorded failures.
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
             // command line spells one in lower case, so equal statements show --marks matches
             // names regardless of case.
             for (const CatalogRecord& r : std::vector<CatalogRecord>(c.records())) SetTableMark(c, r.TABELA_NOME, "N");
             for (const char* name : {"SCA_NOTAFISCALSAIDA", "SCA_ITEM", "SCA_CLIENTE"}) SetTableMark(c, name, "S");
             btnIniciarClick(s, h, c);
         },
         // Items and clients still referenced by tables left unmarked.
         1},
        {"establishment", DatabaseKind::Zorvan, {"remove-establishment", "02"},
         [](Session& s, ScriptedHost& h, CatalogTable&) {
             // The code typed in, then the confirmation, in the order the removal reads them; "02"
             // is the same text the command line passes.
             h.inputAnswers.push_back("02");
             h.confirmAnswers.push_back(true);
             RemoveEstablishment(s);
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
             // AskAndRemoveUser reads this code from the host's input and then the queued
             // confirmation.
             h.inputAnswers.push_back("5");
             h.confirmAnswers.push_back(true);
             AskAndRemoveUser(s);
         },
         0},
    };
    return cases;
}

class CliOperationTest : public CliTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(CliOperationTest, SameStatementsAsTheWindowAndTheProgramEndsTheSame) {
    const OperationCase& c = GetParam();
    // One copy each for the window's path, cli::run in this process and the built program, all
    // from the same template.
    const std::string windowCopy = copyOf(c.kind, "WINDOW.FDB");
    const std::string cliCopy = copyOf(c.kind, "CLI.FDB");
    const std::string processCopy = copyOf(c.kind, "PROCESS.FDB");

    ScriptedHost host;
    host.path = windowCopy;
    host.kind = c.kind;
    std::vector<std::string> windowSteps;
    {
        // The session, catalog and Recording end with this block, so the hook is cleared before
        // the command line's run is recorded.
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
        // where the hook cannot reach.
        inProcessStatus = cli::run(args, terminal);
        cliSteps = recording.steps;
    }
    EXPECT_EQ(inProcessStatus, c.status) << err.str();
    // Two empty step lists would compare equal, so the window's run must have traced something.
    ASSERT_FALSE(windowSteps.empty());
    EXPECT_EQ(cliSteps, windowSteps);
    EXPECT_EQ(out.str(), withLineFeeds(host.log));

    std::vector<std::string> processArgs = c.args;
    // No --settings here: the fixture's cli adds it.
    processArgs.insert(processArgs.end(), {"--database", processCopy, "--yes"});
    const CliResult process = cli(processArgs);
    EXPECT_EQ(process.status, c.status) << process.err;
    EXPECT_EQ(process.out, out.str());
    EXPECT_EQ(endState(processCopy), endState(windowCopy));
    // The run must reach the window's end state and differ from the untouched template, which
    // shows something changed.
    EXPECT_NE(endState(processCopy), endState(templates_->file(c.kind == DatabaseKind::Pdv ? "PDV.FDB" : "ZORVAN.FDB")));
    // stderr must end with the final status text.
    EXPECT_TRUE(process.err.ends_with("Fim de Processamento...\n")) << process.err;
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
        // Lines matching neither pattern, such as the header and summary, are skipped.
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

// The dry run must leave endState, generator values included, unchanged; the real run on the same
// copy must then change it, and both records must list the same statements with the same row
// counts.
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
    // Dropping the report lines, those starting "Ensaio: " or indented, must leave exactly the
    // real run's stdout.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("Ensaio: ") && !line.starts_with("  ")) dryLog += line + "\n";
    EXPECT_EQ(dryLog, real.out);
    long long total = 0;
    // std::stoll throws on an empty count, so every statement row of the real record must carry
    // one; their sum must appear in the dry run's total line.
    for (const auto& [sql, rows] : realRows.rows) total += std::stoll(rows);
    EXPECT_NE(dry.out.find("Ensaio: total de linhas afetadas: " + std::to_string(total) + "\n"), std::string::npos)
        << dry.out;
    EXPECT_TRUE(dry.out.ends_with(
        "Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas.\n"
        "Ensaio: não são desfeitos os generators incrementados pelos comandos ou por triggers nem o que triggers "
        "gravaram em transações autônomas.\n"))
        << dry.out;
}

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

// The clearing is interrupted from inside the run after the third UPDATE it shows; it must stop
// after the statement in progress, commit what was done and name that statement on stdout.
TEST_P(CliSignalTest, StopsAfterTheStatementInProgressAndCommitsWhatWasDone) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    int commandsSeen = 0;
    bool signalled = false;
    CliRun run{{"clear", "--kind", "zorvan", "--marks", "all", "--database", path, "--yes", "--log",
                dir.file("run.log"), "--settings", settingsFile},
               {},
               false,
               {},
               [&](const std::string& line, int pid) {
                   // The third release statement shown: the signal, once.
                   if (signalled || line.find("] Executando Comando : UPDATE") == std::string::npos) return;
                   // The first two UPDATE lines only count; signalled keeps later lines from
                   // sending a second signal.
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
    static const std::regex statement(
        "^(comando [0-9.]+ ms, [0-9]+ linha\\(s\\)|comando [0-9.]+ ms|consulta [0-9.]+ ms|comando [0-9.]+ ms, falhou): (.*)$");
    std::istringstream in(record);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, statement)) sent.push_back(m[2]);
    ASSERT_FALSE(sent.empty());
    // The record writes a newline inside a statement as a backslash and an n, so stdout's text is
    // escaped the same way first.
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
    // Three UPDATE lines were seen before the signal, so at least three statements are expected to
    // match.
    EXPECT_GE(checked, 3);
    // Far from the end of the run.
    EXPECT_GT(probe.count("SCA_ITEM"), 0);
}

// SIGINT and SIGTERM end with 130, SIGHUP with 129, the statuses --help documents.
INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(SignalCase{"sigint", SIGINT, 130}, SignalCase{"sigterm", SIGTERM, 130},
                                           SignalCase{"sighup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that takes the connection and never answers: the client would
// wait minutes for it. Nothing has been sent, so the process ends at once.
class SilentServer {
public:
    // Binds a TCP socket to loopback port 0 so the system picks a free port, listens with a
    // backlog of 4 and reads the port back. It never accepts, so a connect completes in the
    // backlog and then waits for an answer that never comes.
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
                                         // Waits after the echoed --yes answer so the signal lands
                                         // while the connect is pending.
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
    // The trigger counts to two billion before each delete, so the first statement of the removal
    // outlasts the test.
    createDatabase(path, {"CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER, SEN_NOME VARCHAR(40))",
                          "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
                          "CREATE TABLE SCA_SENHASISTEMA (SEN_CODIGO_SENHA INTEGER)",
                          "INSERT INTO SCA_SENHASISTEMA VALUES (5)",
                          "CREATE TRIGGER SLOW FOR SCA_SENHASISTEMA BEFORE DELETE AS DECLARE I BIGINT = 0; BEGIN "
                          "WHILE (I < 2000000000) DO I = I + 1; END"});
    bool signalled = false;
    const CliResult result = runCli(
        {{"remove-user", "5", "--database", path, "--yes", "--settings", settingsFile},
         {},
         false,
         {},
         [&](const std::string& line, int pid) {
             if (signalled || !line.ends_with("Executando Comando : DELETE FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 5"))
                 return;
             // The first SIGINT asks the run to stop after the statement in progress; the second,
             // 300 ms later, must end the process at once with 130 and the warning that the
             // statement's outcome is unknown.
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

// --- lost output ----------------------------------------------------------

struct LostOutputCase {
    const char* name;
    std::vector<std::string> args;  // a run gets --database and --log
    Sink out;
    Sink err;
};

class CliLostOutputTest : public CliTest, public ::testing::WithParamInterface<LostOutputCase> {};

// A closed pipe or a full disk never stops the run: it goes to its end, its
// record is complete, and the status says the output was lost.
TEST_P(CliLostOutputTest, RunGoesToItsEndAndTheStatusSaysSo) {
    const LostOutputCase& c = GetParam();
    // Only the clearing opens a database and writes a run record; list and --help need neither.
    const bool run = c.args[0] == "clear";
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--settings", settingsFile});
    if (run) args.insert(args.end(), {"--database", path, "--yes", "--log", dir.file("run.log")});
    // c.out and c.err choose how each stream is received, so one run loses stdout and another
    // stderr.
    const CliResult result = runCli({args, {}, false, {}, {}, c.out, c.err, 120});
    EXPECT_EQ(result.signal, 0);
    // 74 is the status --help documents for a run that went to its end while its output was lost;
    // listing and help must give it too.
    EXPECT_EQ(result.status, 74) << result.err;
    if (!run) return;
    const std::string record = readAll(dir.file("run.log"));
    // The record must say the run was not interrupted and carry its summary, and with all marks
    // both tables end empty, so the run reached its end.
    EXPECT_NE(record.find("interrompido: não\n"), std::string::npos) << record;
    EXPECT_NE(record.find("resumo: comandos enviados "), std::string::npos) << record;
    Probe probe(path);
    EXPECT_EQ(probe.count("SCA_ITEM"), 0);
    EXPECT_EQ(probe.count("SCA_NOTAFISCALSAIDA"), 0);
}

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

// --- confirmations --------------------------------------------------------

struct ConfirmationCase {
    const char* name;
    std::vector<std::string> args;
    std::string answer;
    int status;
    std::string prompt;  // on stderr
    std::string after;   // on stderr after the answer
    bool changes;
};

class CliConfirmationTest : public CliTest, public ::testing::WithParamInterface<ConfirmationCase> {};

TEST_P(CliConfirmationTest, AnsweredOnTheTerminal) {
    const ConfirmationCase& c = GetParam();
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--database", path, "--settings", settingsFile, "--log", dir.file("run.log")});
    // true gives the child a terminal, and c.answer is what is typed at the prompt; no --yes is
    // passed.
    const CliResult result = runCli({args, {}, true, c.answer, {}});
    EXPECT_EQ(result.status, c.status) << result.err;
    // The prompt, " (s/n) " and what follows the answer, all on stderr; for user_no that is the
    // prompt, then " (s/n) Confirmação recusada: nada foi enviado.\n".
    EXPECT_NE(result.err.find(c.prompt + " (s/n) " + c.after), std::string::npos) << result.err;
    EXPECT_EQ(endState(path) != before, c.changes);
}

// "n", "nao" and an empty line refuse with status 2; "S" and "sim" accept. "005" is shown as 5 in
// the prompt, so the code is parsed before it is asked about. The establishment's refusal ends
// with the final status text and a cancellation line instead of the nothing-sent line.
INSTANTIATE_TEST_SUITE_P(
    Answers, CliConfirmationTest,
    ::testing::Values(
        ConfirmationCase{"user_no", {"remove-user", "5"}, "n\n", 2,
                         "Confirma a exclusão do usuário 5 do banco de dados ?",
                         "Confirmação recusada: nada foi enviado.\n", false},
        ConfirmationCase{"establishment_no", {"remove-establishment", "2"}, "nao\n", 2,
                         "Confirma a exclusão do estabelecimento 2 e toda movimentação vinculada ?",
                         "Fim de Processamento...\nOperação Cancelada.\n", false},
        ConfirmationCase{"local99_empty", {"remove-local99"}, "\n", 2,
                         "Confirma a exclusão do local \"99\" e toda movimentação vinculada ?",
                         "Confirmação recusada: nada foi enviado.\n", false},
        ConfirmationCase{"clear_yes", {"clear", "--kind", "zorvan", "--marks", "SCA_CLIENTE"}, "S\n", 0,
                         "Confirma a Limpeza do Banco de Dados ?", "", true},
        ConfirmationCase{"user_yes", {"remove-user", "005"}, "sim\n", 0,
                         "Confirma a exclusão do usuário 5 do banco de dados ?", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, WithoutTerminalAndWithoutYesNothingIsSent) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    // Each operation here asks for confirmation, so each must be refused with status 2, empty
    // stdout and the message as the first line of stderr.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"remove-user", "5"}, {"remove-establishment", "2"}, {"remove-local99"}, {"clear", "--kind", "zorvan"}}) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--database", path, "--log", dir.file("run.log")});
        const CliResult result = cli(full);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(
            "quelvora-cli: a operação pede confirmação e não há terminal: nada foi enviado (use --yes)\n"))
            << result.err;
    }
    EXPECT_FALSE(fs::exists(dir.file("run.log")));  // made only when a run starts
    // The refusals sent nothing, so the end state is unchanged.
    EXPECT_EQ(endState(path), before);
}

// --- bad input ------------------------------------------------------------

struct BadInputCase {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of stderr
};

class CliBadInputTest : public CliTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(CliBadInputTest, RefusedWithItsMessageAndNothingChanges) {
    const BadInputCase& c = GetParam();
    // A case that names pdv anywhere gets a PDV copy, the rest a Zorvan copy.
    const bool pdv = std::find(c.args.begin(), c.args.end(), "pdv") != c.args.end();
    const std::string path = copyOf(pdv ? DatabaseKind::Pdv : DatabaseKind::Zorvan, "DB.FDB");
    const std::vector<std::string> before = endState(path);
    std::vector<std::string> args = c.args;
    // --yes so no case stops at a confirmation, --quiet so stdout is expected empty.
    args.insert(args.end(), {"--database", path, "--yes", "--quiet"});
    const CliResult result = cli(args);
    EXPECT_EQ(result.status, c.status);
    // The whole of stderr, not a prefix, so no other line may be printed.
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(endState(path), before);
}

// Appended to usage errors only; refusing a value such as a user code carries no hint.
const std::string kUsageHint = "(quelvora-cli --help mostra o uso)\n";

// Text, "1e3", a statement tail and "99999999999" are refused as not valid integers; "0" and "-3"
// as no code given. Every establishment case has the same message, but only "77" reaches the
// database, so only it ends with status 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, CliBadInputTest,
    ::testing::Values(BadInputCase{{"remove-user", "abc"}, 2, "'abc' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", ""}, 2, "'' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "1e3"}, 2, "'1e3' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "5; DROP TABLE SCA_SENHA"}, 2,
                                   "'5; DROP TABLE SCA_SENHA' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "99999999999"}, 2, "'99999999999' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "0"}, 2, "O código do usuário deve ser informado.\n"},
                      BadInputCase{{"remove-user", "-3"}, 2, "O código do usuário deve ser informado.\n"},
                      BadInputCase{{"remove-establishment", "x"}, 2, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-establishment", "2 OR 1=1"}, 2, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-establishment", "2147483648"}, 2,
                                   "O estabelecimento informado não existe.\n"},
                      // Checked by the database: the frame had opened.
                      BadInputCase{{"remove-establishment", "77"}, 1, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-user"}, 2, "quelvora-cli: remove-user precisa do código (CODE)\n" + kUsageHint},
                      BadInputCase{{"remove-local99", "--kind", "pdv"}, 2,
                                   "quelvora-cli: remove-local99 é uma operação do banco de dados do ZORVAN\n" +
                                       kUsageHint}),
    [](const auto& info) { return "code_" + std::to_string(info.index); });

// An unknown table, an empty name between commas, an empty list, a table of the other catalog, an
// unknown kind, a missing --kind, --marks on an operation without it and an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Marks, CliBadInputTest,
    ::testing::Values(
        BadInputCase{{"clear", "--kind", "pdv", "--marks", "NOPE"}, 2,
                     "quelvora-cli: --marks: a tabela NOPE não está no catálogo PDV\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--marks", "PDV_VENDA,,PDV_MESA"}, 2,
                     "quelvora-cli: --marks: nome de tabela vazio em 'PDV_VENDA,,PDV_MESA'\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--marks", ""}, 2,
                     "quelvora-cli: --marks: nenhuma tabela informada\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "zorvan", "--marks", "PDV_VENDA"}, 2,
                     "quelvora-cli: --marks: a tabela PDV_VENDA não está no catálogo ZORVAN\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdvx"}, 2,
                     "quelvora-cli: tipo de banco desconhecido: 'pdvx' (use zorvan ou pdv)\n" + kUsageHint},
        BadInputCase{{"clear"}, 2, "quelvora-cli: clear precisa de --kind zorvan|pdv\n" + kUsageHint},
        BadInputCase{{"remove-user", "5", "--marks", "all"}, 2,
                     "quelvora-cli: --marks vale só para clear e list\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--force"}, 2, "quelvora-cli: opção desconhecida: --force\n" + kUsageHint}),
    [](const auto& info) { return "marks_" + std::to_string(info.index); });

TEST_F(CliTest, SelectionFileIsLoadedWithTheWindowsChecks) {
    // A PDV catalog whose one mark is PDV_VENDA, saved as the file list and clear read through the
    // "@" prefix.
    CatalogTable pdv;
    CatalogBuilder(pdv).BuildCatalog(DatabaseKind::Pdv);
    for (const CatalogRecord& r : std::vector<CatalogRecord>(pdv.records())) SetTableMark(pdv, r.TABELA_NOME, "N");
    SetTableMark(pdv, "PDV_VENDA", "S");
    saveSelectionFile(dir.file("pdv.sel"), pdv.records());
    std::string damaged = readAll(dir.file("pdv.sel"));
    // XOR with 0x20 flips one bit of the middle byte, which the file's checksum must catch.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
    std::ofstream(dir.file("damaged.sel"), std::ios::binary) << damaged;

    const CliResult listed = cli({"list", "--kind", "pdv", "--marks", "@" + dir.file("pdv.sel")});
    EXPECT_EQ(listed.status, 0);
    // List lines are tab-separated: number, table, description, mark.
    EXPECT_NE(listed.out.find("24\tPDV_VENDA\tCupons Fiscais / Itens / Grade\tS\n"), std::string::npos) << listed.out;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 39);
    // The first and last "\tS\n" at the same position means exactly one table is marked.
    EXPECT_EQ(listed.out.find("\tS\n"), listed.out.rfind("\tS\n"));

    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::vector<std::string> before = endState(path);
    // A damaged file, a file for the other kind and a missing file; each must give status 2 with
    // its message and leave the database unchanged.
    const struct {
        std::string file;
        std::string kind;
        std::string message;
    } bad[] = {
        {dir.file("damaged.sel"), "pdv", "Falha na abertura do arquivo:\narquivo danificado (soma de verificação)"},
        {dir.file("pdv.sel"), "zorvan", "O Arquivo selecionado está diferente das tabelas configuradas!"},
        {dir.file("missing.sel"), "pdv", "Arquivo não encontrado!"},
    };
    for (const auto& b : bad) {
        const CliResult result =
            cli({"clear", "--kind", b.kind, "--marks", "@" + b.file, "--database", path, "--yes"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "quelvora-cli: " + b.file + ": " + b.message + "\n" + kUsageHint);
    }
    EXPECT_EQ(endState(path), before);

    const CliResult cleared = cli({"clear", "--kind", "pdv", "--marks", "@" + dir.file("pdv.sel"), "--database", path,
                                   "--yes", "--quiet"});
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    // Clearing the one marked table also reaches PDV_GRADEITENSVENDA, which stdout shows first,
    // while PDV_PREVENDA keeps its rows.
    EXPECT_TRUE(cleared.out.starts_with("PDV_GRADEITENSVENDA ( ")) << cleared.out;
    EXPECT_NE(cleared.out.find("\nPDV_VENDA ( "), std::string::npos);
    EXPECT_EQ(Probe(path).count("PDV_VENDA"), 0);
    EXPECT_GT(Probe(path).count("PDV_PREVENDA"), 0);
}

// --- settings and input files ---------------------------------------------

TEST_F(CliTest, SettingsProblemsComeFirstOnStderrAsAtTheWindowsStartUp) {
    std::ofstream(settingsFile) << "user_name = SYSDBA\nfoo = 1\nsem sinal de igual\nlc_ctype = KLINGON\n"
                                   "password = masterkey\n";
    // Readable by group and others, which adds the warning about the stored password.
    fs::permissions(settingsFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
    const std::string expected =
        "quelvora-cli: " + settingsFile +
        ":2: chave desconhecida \"foo\" (as chaves são user_name, password, lc_ctype, zorvan_path, pdv_path, "
        "selection_path, backup_before_run, backup_folder); linha ignorada\n"
        "quelvora-cli: " + settingsFile + ":3: linha fora do formato \"chave = valor\"; linha ignorada\n"
        "quelvora-cli: " + settingsFile +
        ":4: conjunto de caracteres desconhecido em lc_ctype: \"KLINGON\" (use UTF8, UNICODE_FSS, WIN1252 ou "
        "ISO8859_1); linha ignorada\n"
        "quelvora-cli: " + settingsFile +
        ": o arquivo guarda a senha e pode ser lido por outros usuários (permissões 0644); restrinja-o ao dono: "
        "chmod 600 " + settingsFile + "\n";
    // Named by the option and by the environment alike; a run's own lines come after.
    const CliResult option = cli({"list", "--kind", "pdv"});
    // QUELVORA_SETTINGS names the same file as --settings and must give the same stderr.
    const CliResult environment =
        runCli({{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + settingsFile}, false, {}, {}});
    // A run whose database does not exist: the settings lines must still come first, before the
    // confirmation prompt.
    const CliResult run = cli({"remove-user", "5", "--database", dir.file("nowhere/NADA.FDB"), "--yes"});
    for (const CliResult* result : {&option, &environment}) {
        EXPECT_EQ(result->status, 0);
        EXPECT_EQ(result->err, expected);
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with(expected + "Confirma a exclusão do usuário 5")) << run.err;
}

// A FIFO makes a plain open for reading wait for a writer; both a settings file and a selection
// file that are FIFOs must be refused as not regular files instead.
TEST_F(CliTest, InputPathsThatAreNotFilesAreRefusedWithoutWaiting) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string notAFile = "quelvora-cli: o arquivo de configurações " + fifo +
                                 " não é um arquivo comum (é uma pasta, um FIFO, um dispositivo ou um soquete)\n" +
                                 kUsageHint;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string err;
    } cases[] = {
        {{"list", "--kind", "pdv", "--settings", fifo}, {}, notAFile},
        {{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + fifo}, notAFile},
        {{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + dir.file("missing.conf")},
         "quelvora-cli: arquivo de configurações não encontrado: " + dir.file("missing.conf") + "\n" + kUsageHint},
        {{"clear", "--kind", "pdv", "--marks", "@" + fifo, "--database", path, "--yes", "--settings", settingsFile},
         {},
         "quelvora-cli: " + fifo + ": Falha na abertura do arquivo:\n" + fifo +
             " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)\n" + kUsageHint},
    };
    for (const auto& c : cases) {
        // timedOut must stay false, so a blocked open shows as a failure rather than a hang.
        const CliResult result = runCli({c.args, c.environment, false, {}, {}, Sink::Captured, Sink::Captured, 20});
        EXPECT_FALSE(result.timedOut) << c.err;
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

// Spelled as a user types them: any case for the kind, blanks after commas.
TEST_F(CliTest, KindInAnyCaseAndMarkNamesWithBlanks) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> marked;
    } cases[] = {
        {{"list", "--kind", "ZORVAN", "--marks", "SCA_CLIENTE, SCA_ITEM"}, {"SCA_ITEM", "SCA_CLIENTE"}},
        {{"list", "--kind=Pdv", "--marks", " PDV_VENDA ,\tpdv_prevenda"}, {"PDV_PREVENDA", "PDV_VENDA"}},
    };
    for (const auto& c : cases) {
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> marked;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);)
            if (line.ends_with("\tS")) marked.push_back(line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
        std::sort(marked.begin(), marked.end());
        std::vector<std::string> expected = c.marked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marked, expected) << result.out;
    }
}

TEST_F(CliTest, UnexpectedExceptionIsToldAndGivesStatusTwo) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::ostringstream out, err;
    // No --yes, so the confirmation reads from this reader, which throws; cli::run must catch it,
    // return 2 and print the exception's text.
    cli::Terminal terminal{out, err, true, false, 80, [] () -> std::optional<std::string> {
                               throw std::logic_error("terminal perdido");
                           }};
    int status = -1;
    EXPECT_NO_THROW(status = cli::run({"remove-local99", "--database", path, "--settings", settingsFile}, terminal));
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(err.str().ends_with("quelvora-cli: erro inesperado: terminal perdido\n")) << err.str();
}

// stdout and stderr on one terminal: every line of stdout starts a line of
// its own, never inside the progress line.
TEST_F(CliTest, DryRunLinesNeverLandInsideTheProgressLine) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::ostringstream screen;
    // One stream takes stdout and stderr as one screen does, so a report line written into an open
    // progress line would show "Ensaio: " past column 0.
    cli::Terminal terminal{screen, screen, false, true, 200, {}};
    const int status =
        cli::run({"remove-user", "5", "--database", path, "--yes", "--dry-run", "--settings", settingsFile}, terminal);
    EXPECT_EQ(status, 0) << screen.str();
    std::istringstream lines(screen.str());
    int reportLines = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("Ensaio: ");
        if (at == std::string::npos) continue;
        ++reportLines;
        EXPECT_EQ(at, 0u) << line;
    }
    // More than five report lines keeps the check from passing on an empty report.
    EXPECT_GT(reportLines, 5);
}

TEST_F(CliTest, ListShowsTheWindowsMarksAfterStartUp) {
    const CliResult zorvan = cli({"list", "--kind", "zorvan"});
    EXPECT_EQ(zorvan.status, 0);
    // The Zorvan catalog after start-up: 117 lines, 51 of them marked.
    EXPECT_EQ(std::count(zorvan.out.begin(), zorvan.out.end(), '\n'), 117);
    std::size_t marked = 0;
    for (std::size_t at = zorvan.out.find("\tS\n"); at != std::string::npos; at = zorvan.out.find("\tS\n", at + 1))
        ++marked;
    EXPECT_EQ(marked, 51u);
    EXPECT_NE(zorvan.out.find("51\tSCA_OCORRENCIAS\t"), std::string::npos);
    EXPECT_NE(zorvan.out.find("\tSCA_SENHA\t"), std::string::npos);
}

TEST_F(CliTest, MissingDatabaseIsAConnectionFailure) {
    // The two operations word the connection failure with different capitals; each must come first
    // on stdout and name the file.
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
        args.insert(args.end(), {"--database", missing, "--yes", "--quiet"});
        const CliResult result = cli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.starts_with(c.entry)) << result.out;
        EXPECT_NE(result.out.find("NADA.FDB"), std::string::npos);
    }
    // The folder does not exist, and neither must the file afterwards, so a failed connect creates
    // no database.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CliTest, RunRecordIsAppendedAndNeverHoldsThePassword) {
    std::ofstream(settingsFile) << "password = Segredo-9f3k\n";
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string log = dir.file("runs.log");
    // The log already holds a line that must survive: each run appends its block.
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
    // Each find gives npos when the password is absent. The sum equals 2*npos only when both are
    // npos, since a position p in one stream gives p + npos, which wraps to p - 1.
    EXPECT_EQ(first.out.find("Segredo-9f3k") + first.err.find("Segredo-9f3k"), 2 * std::string::npos);
    // The second run's block; it must name code 6, the deleted user row, the summary with 8
    // statements and the not-interrupted line.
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
    // Only SCA_SENHA exists, so the first statement, on SCA_SENHASISTEMA, fails; a run with
    // failure entries ends with status 1 and shows the failure first on stdout.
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
    for (const char* text : {"  0    a execução não registrou nenhuma falha", "  2    erro de uso", "  130  interrompida",
                             "quelvora-cli remove-establishment CÓDIGO"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    for (const char* text : {"  74   foi até o fim, mas a saída", "  129  interrompida pelo fim do terminal (SIGHUP)"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// --- server ---------------------------------------------------------------

TEST(CliServerTest, RemovalAndDryRunThroughTheServer) {
    const auto server = serverSettingsFromEnv();
    // Runs only when serverSettingsFromEnv finds a server's settings.
    if (!server)
        GTEST_SKIP() << "no Firebird server: start one with scripts/firebird-server.sh and set "
                        "QUELVORA_SERVER_SETTINGS to the settings file it prints";
    ServerDir dir;
    const std::string local = dir.file("ZORVAN.FDB");
    refdb::buildReferenceDatabase(local, DatabaseKind::Zorvan, {3, 400});
    // Readable and writable by everyone so a server process under another account can open the
    // file.
    fs::permissions(local, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const std::string remote = server->remote(local);
    const std::vector<std::string> before = endState(remote, server->settings);

    const CliResult dry = runCli({{"remove-user", "5", "--database", remote, "--settings", server->file, "--yes",
                                   "--dry-run", "--log", dir.file("run.log")},
                                  {}, false, {}, {}});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // The dry run through the server must leave its end state unchanged too.
    EXPECT_EQ(endState(remote, server->settings), before);
    const CliResult real = runCli(
        {{"remove-user", "5", "--database", remote, "--settings", server->file, "--yes", "--log", dir.file("run.log")},
         {}, false, {}, {}});
    EXPECT_EQ(real.status, 0) << real.err;
    Probe after(remote, server->settings);
    EXPECT_EQ(after.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 5"), 0);
    const std::string record = readAll(dir.file("run.log"));
    // The record must hold neither the server's password nor any other path than the remote one.
    EXPECT_EQ(record.find(server->settings.password), std::string::npos);
    EXPECT_NE(record.find("banco de dados: " + remote + "\n"), std::string::npos);
}

}  // namespace
}  // namespace quelvora::test
