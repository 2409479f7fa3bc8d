// The care step after a run (--then, --then-always, after_run): it follows a
// run that went through, never a dry run, and after failures only when asked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "cli/Cli.h"
#include "session/Session.h"
#include "support/ProbeRow.h"

namespace quelvora::test {
namespace {

// A care step that only says it ran, inside a frame of its own.
void probeRun(Session& session, const operations::Request&) {
    session.runInFrame(ConnectFailureText::Removals,
                       [&] { session.AddLog(LogKind::Information, "sonda executada"); });
}

// The operation table with the probe in place of the row of the name given.
std::vector<operations::Operation> tableWithProbe(std::string_view name) {
    std::vector<operations::Operation> rows;
    for (const operations::Operation& row : operations::table())
        if (row.command != name) rows.push_back(row);
    rows.push_back(probeCareRow(name, probeRun, "Sonda"));
    return rows;
}

struct Outcome {
    int status;
    std::string out, err;
};

class CliStepAfterTest : public CliTest {
protected:
    Outcome run(std::vector<std::string> args, std::string_view probeName = "probe") {
        args.insert(args.end(), {"--settings", settingsFile});
        std::ostringstream out, err;
        cli::Terminal terminal{out, err, false, false, 80, {}};
        const std::vector<operations::Operation> rows = tableWithProbe(probeName);
        const int status = cli::run(args, terminal, {}, rows);
        return {status, out.str(), err.str()};
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(CliStepAfterTest, FollowsOnlyARunThatWentThrough) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string skippedAfterDryRun = "quelvora-cli: probe depois da execução: não executado depois de um ensaio";
    const std::string skippedAfterFailures =
        "quelvora-cli: probe depois da execução: não executado: a execução terminou com falhas "
        "(--then-always o executa mesmo assim)";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        bool stepRan;
        std::string told;
    } cases[] = {
        {"after success", {"clear", "--kind", "zorvan", "-y", "--then", "probe"}, cli::kExitOk, true, ""},
        {"never after a dry run", {"clear", "--kind", "zorvan", "-yn", "--then-always", "probe"}, cli::kExitOk, false,
         skippedAfterDryRun},
        // A marked table the database lacks: its recipe fails.
        {"not after failures", {"clear", "--kind", "zorvan", "--marks", "all", "-y", "--then", "probe"},
         cli::kExitFailures, false, skippedAfterFailures},
        {"after failures when asked", {"clear", "--kind", "zorvan", "--marks", "all", "-y", "--then-always", "probe"},
         cli::kExitFailures, true, ""},
    };
    const std::string lacking = copyOf(DatabaseKind::Zorvan, "ZORVAN-INCOMPLETO.FDB");
    Probe(lacking).exec("DROP TABLE SCA_VERIFICACOESPDVONLINE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--database", c.status == cli::kExitFailures ? lacking : zorvan});
        const Outcome o = run(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(count(o.out, "sonda executada"), c.stepRan ? 1 : 0) << o.out;
        if (!c.told.empty()) {
            EXPECT_NE(o.err.find(c.told + "\n"), std::string::npos) << o.err;
        }
        // Each run ends with its own summary.
        EXPECT_EQ(count(o.err, "resumo: comandos enviados"), c.stepRan ? 2 : 1) << o.err;
    }
}

TEST_F(CliStepAfterTest, SettingRunsTheStepAndTheRecordKeepsBothRuns) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    std::ofstream(settingsFile) << "after_run = verify\n";
    // A row that may not follow a run: reported with the steps of the table
    // the command line runs, and no step runs.
    Outcome o = run({"clear", "--kind", "zorvan", "--database", zorvan, "-y"});
    EXPECT_EQ(o.status, cli::kExitOk) << o.err;
    EXPECT_EQ(count(o.out, "sonda executada"), 0);
    EXPECT_NE(o.err.find("valor inválido em after_run: \"verify\" (use nenhum, sweep, compact ou probe)"),
              std::string::npos)
        << o.err;
    // The same file with the real table: its own steps.
    std::ostringstream out, err;
    cli::Terminal terminal{out, err, false, false, 80, {}};
    EXPECT_EQ(cli::run({"list", "--kind", "pdv", "--settings", settingsFile}, terminal), cli::kExitOk);
    EXPECT_NE(err.str().find("valor inválido em after_run: \"verify\" (use nenhum, sweep ou compact)"),
              std::string::npos)
        << err.str();

    // The probe is a step of its table: after_run names it.
    std::ofstream(settingsFile) << "after_run = probe\n";
    o = run({"clear", "--kind", "zorvan", "--database", zorvan, "-y"});
    EXPECT_EQ(o.status, cli::kExitOk) << o.err;
    EXPECT_EQ(count(o.out, "sonda executada"), 1) << o.out;
    EXPECT_EQ(o.err.find("after_run"), std::string::npos) << o.err;

    // A step of the real table's name, here played by the probe.
    std::ofstream(settingsFile) << "after_run = Sweep\n";
    const std::string log = dir.file("registro.log");
    o = run({"remove-user", "5", "--database", zorvan, "-y", "--log", log, "--json"}, "sweep");
    EXPECT_EQ(o.status, cli::kExitOk) << o.err;
    const std::string record = readAll(log);
    EXPECT_EQ(count(record, "operação: remove-user\n"), 1) << record;
    EXPECT_EQ(count(record, "operação: sweep\n"), 1) << record;
    EXPECT_LT(record.find("operação: remove-user\n"), record.find("operação: sweep\n"));
    // One JSON document per run, one per line.
    EXPECT_EQ(count(o.out, "{\"schemaVersion\":2,\"operation\":\"remove-user\""), 1) << o.out;
    EXPECT_EQ(count(o.out, "{\"schemaVersion\":2,\"operation\":\"sweep\""), 1) << o.out;
    // The care operations themselves are followed by nothing.
    o = run({"sweep", "--kind", "zorvan", "--database", zorvan, "-y"}, "sweep");
    EXPECT_EQ(count(o.out, "sonda executada"), 1) << o.out;
}

// backup_before_run is for the operations that delete rows: neither the step
// after one nor a care operation makes a second backup.
TEST_F(CliStepAfterTest, OneBackupPerRunThatDeletes) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string folder = dir.file("copias");
    fs::create_directories(folder);
    std::ofstream(settingsFile) << "backup_before_run = sim\nbackup_folder = " << folder << "\n";
    auto backups = [&] {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    Outcome o = run({"probe", "--kind", "zorvan", "--database", zorvan, "-y"});
    EXPECT_EQ(o.status, cli::kExitOk) << o.err;
    EXPECT_EQ(backups(), 0);
    o = run({"clear", "--kind", "zorvan", "--database", zorvan, "-y", "--then", "probe"});
    EXPECT_EQ(o.status, cli::kExitOk) << o.err;
    EXPECT_EQ(count(o.out, "sonda executada"), 1) << o.out;
    EXPECT_EQ(backups(), 1);
}

TEST_F(CliStepAfterTest, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"clear", "--kind", "zorvan", "--then", "clear"},
         "quelvora-cli: --then: 'clear' não é um passo depois da execução (use sweep, compact ou probe)\n"},
        {{"probe", "--kind", "zorvan", "--then", "probe"},
         "quelvora-cli: --then vale só para clear, remove-establishment, remove-local99 e remove-user\n"},
        // The probe takes no care option; the real rows do.
        {{"clear", "--kind", "zorvan", "--into", "/tmp/x.fdb"}, "quelvora-cli: --into vale só para compact e restore\n"},
        {{"clear", "--kind", "zorvan", "--then", "probe", "--replace"}, "quelvora-cli: --replace vale só para restore\n"},
        {{"probe", "--kind", "zorvan", "--no-keep"}, "quelvora-cli: --no-keep vale só para compact, restore e undo\n"},
        {{"restore", "b.fbk", "--kind", "zorvan", "--into", "a", "--replace"},
         "quelvora-cli: use --into ou --replace, não os dois\n"},
        {{"probe", "--kind", "zorvan", "--backup"},
         "quelvora-cli: --backup vale só para clear, remove-establishment, remove-local99 e remove-user: as operações "
         "de manutenção não alteram linhas ou guardam o arquivo antigo\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, cli::kExitRefused) << c.message;
        EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o.err;
    }
}

}  // namespace
}  // namespace quelvora::test
