// quelvora-cli's care commands on reference databases: sweep and stats
// without a confirmation, their output, --json and their exit statuses; the
// gbak lines of verify and compact in the record only, on stderr with
// --verbose, and their progress on a terminal alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "cli/Cli.h"
#include "db/Services.h"
#include "support/DatabaseHeader.h"

namespace quelvora::test {
namespace {

using json = nlohmann::json;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

bool hasLineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text))
        if (line.starts_with(start)) return true;
    return false;
}

// Neither asks anything: they run without --yes and without a terminal.
TEST_F(CliTest, SweepMovesTheOldestTransactionWithoutAConfirmation) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    leaveRolledBackTransaction(path, "UPDATE SCA_SENHA SET SEN_CODIGO = SEN_CODIGO");
    const std::optional<GstatHeader> before = gstatHeader(path);
    if (!before) GTEST_SKIP() << "gstat (fbstat) is not installed";

    const CliResult result = cli({"sweep", "--kind", "zorvan", "--database", path});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::optional<GstatHeader> after = gstatHeader(path);
    ASSERT_TRUE(after);
    EXPECT_GE(after->oldestTransaction, before->nextTransaction);
    const std::vector<std::string> out = lines(result.out);
    ASSERT_EQ(out.size(), 3u) << result.out;
    EXPECT_TRUE(out[0].starts_with("Antes da limpeza - transações: mais antiga (OIT) " +
                                   std::to_string(before->oldestTransaction) + ", "))
        << out[0];
    EXPECT_TRUE(out[1].starts_with("Limpeza de versões antigas (sweep) concluída em ")) << out[1];
    EXPECT_EQ(out[2], "Depois da limpeza - transações: mais antiga (OIT) " +
                          std::to_string(after->oldestTransaction) + ", ativa mais antiga (OAT) " +
                          std::to_string(after->oldestActive) + ", snapshot mais antigo (OST) " +
                          std::to_string(after->oldestSnapshot) + ", próxima " +
                          std::to_string(after->nextTransaction));
    // No terminal: no progress, only the run's last status text and summary.
    EXPECT_FALSE(hasLineStarting(result.err, "Limpando versões antigas do banco de dados (sweep)..."))
        << result.err;
    EXPECT_EQ(result.err.find("Confirma"), std::string::npos) << result.err;
}

// stats counts every catalog entry unless --marks narrows it (the ZORVAN
// start-up marks leave both groups out); --json puts the figures in
// "results".
TEST_F(CliTest, StatsCountsEveryEntryAndReportsJson) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const CliResult result = cli({"stats", "--kind", "zorvan", "--database", path, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json doc = json::parse(result.out);
    EXPECT_EQ(doc["operation"], "stats");
    EXPECT_EQ(doc["exitStatus"], 0);
    const json& results = doc["results"];
    const std::optional<GstatHeader> header = gstatHeader(path);
    if (header) {
        EXPECT_EQ(results["pageSize"], header->pageSize);
        EXPECT_EQ(results["ods"], header->ods);
        EXPECT_EQ(results["oldestTransaction"], header->oldestTransaction);
        EXPECT_EQ(results["nextTransaction"], header->nextTransaction);
    }
    EXPECT_EQ(results["attachments"], 1);
    CatalogTable catalog;
    CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
    Probe probe(path);
    const json& tables = results["tables"];
    ASSERT_EQ(tables.size(), catalog.records().size());
    std::size_t i = 0;
    for (const CatalogRecord& record : catalog.records()) {
        EXPECT_EQ(tables[i]["name"], record.TABELA_NOME);
        EXPECT_EQ(tables[i]["rows"], probe.count(record.TABELA_NOME)) << record.TABELA_NOME;
        ++i;
    }
    // The log went to stderr, one line per entry among them.
    EXPECT_TRUE(hasLineStarting(result.err, "SCA_SENHA (Usuários e Permissões): 6 linhas")) << result.err;

    const CliResult marked = cli({"stats", "--kind", "pdv", "--database",
                                  copyOf(DatabaseKind::Pdv, "PDV.FDB"), "--marks", "PDV_EMPRESA"});
    ASSERT_EQ(marked.status, 0) << marked.err;
    const std::vector<std::string> out = lines(marked.out);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out.back().starts_with("PDV_EMPRESA (Empresa): ")) << marked.out;
    EXPECT_FALSE(hasLineStarting(marked.out, "PDV_ESTABELECIMENTORESUMIDO")) << marked.out;
}

TEST_F(CliTest, CareCommandStatuses) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* errStart;
    } cases[] = {
        {{"sweep", "--kind", "zorvan", "--database", dir.file("nowhere/NADA.FDB")},
         3,
         "Não foi possível abrir o banco de dados "},
        {{"stats", "--kind", "pdv", "--database", dir.file("nowhere/NADA.FDB")},
         3,
         "Não foi possível abrir o banco de dados "},
        // The database tells its kind: one that cannot be opened fails as a run.
        {{"stats", "--database", "x.fdb"}, 3, "Não foi possível abrir o banco de dados x.fdb."},
        {{"stats"}, 2, "quelvora-cli: stats precisa de --database ou --kind zorvan|pdv\n"},
        {{"sweep", "--kind", "pdv", "--marks", "all"},
         2,
         "quelvora-cli: --marks vale só para clear, stats e list\n"},
    };
    for (const auto& c : cases) {
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
        const std::string where = c.status == 3 ? result.out : result.err;
        EXPECT_TRUE(where.starts_with(c.errStart)) << where;
    }
}

// Neither a control character nor an escape written for one ("\t",
// "\x1B") in a text a person reads.
void expectPlainText(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= ' ' && byte != 0x7f)) << "byte " << int(byte) << " in:\n" << text;
    }
    for (const char* escape : {"\\t", "\\x", "\\u00"}) EXPECT_EQ(text.find(escape), std::string::npos) << text;
}

// verify and compact without a terminal: a few lines on stderr, gbak's own
// lines in the run record; with --verbose on stderr too, each on its line,
// without the tool's name and without its tabs.
TEST_F(CliTest, GbakLinesGoToTheRecordAndToStderrOnlyWithVerbose) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string backup = dir.file("PDV.fbk");
    db::ServiceManager("service_mgr", "SYSDBA", "x").backup(path, backup);
    // The compaction asks the restore for its lines only with --verbose.
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool recordedWithoutVerbose;
    } cases[] = {
        {"verify", {"verify", backup, "--kind", "pdv"}, true},
        {"compact", {"compact", "--kind", "pdv", "--database", path, "--yes"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = dir.file(std::string(c.name) + ".log");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--log", log});
        const CliResult quiet = cli(args);
        ASSERT_EQ(quiet.status, 0) << quiet.err;
        // The confirmation (two lines), the last status text, the summary.
        EXPECT_LE(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 4) << quiet.err;
        EXPECT_EQ(quiet.err.find("for table"), std::string::npos) << quiet.err;
        expectPlainText(quiet.err);
        const std::string record = readAll(log);
        EXPECT_EQ(hasLineStarting(record, "gbak: restoring data for table PDV_EMPRESA"),
                  c.recordedWithoutVerbose)
            << record;
        EXPECT_FALSE(hasLineStarting(record, "gbak: gbak:"));
        EXPECT_EQ(record.find("\\t"), std::string::npos);

        args.push_back("--verbose");
        const CliResult verbose = cli(args);
        ASSERT_EQ(verbose.status, 0) << verbose.err;
        const std::string both = readAll(log);
        EXPECT_TRUE(
            hasLineStarting(both.substr(record.size()), "gbak: restoring data for table PDV_EMPRESA"));
        EXPECT_TRUE(hasLineStarting(verbose.err, "restoring data for table PDV_EMPRESA")) << verbose.err;
        EXPECT_GT(std::count(verbose.err.begin(), verbose.err.end(), '\n'), 40) << verbose.err;
        EXPECT_FALSE(hasLineStarting(verbose.err, "gbak:")) << verbose.err;
        expectPlainText(verbose.err);
        EXPECT_EQ(verbose.out.find("for table"), std::string::npos) << verbose.out;  // stdout: the log alone
    }
}

// On a terminal the progress is one line redrawn in place, whatever stdout
// is; the log's lines on stdout stay whole. With --verbose the compaction's
// restore writes its lines, and the progress counts its tables.
TEST_F(CliTest, ProgressOnATerminalIsRedrawnInPlace) {
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    std::ostringstream out, err;
    cli::Terminal terminal{out, err, false, true, 200, {}};
    const int status = cli::run({"compact", "--kind", "pdv", "--database", path, "--yes", "--settings", settingsFile},
                                terminal);
    ASSERT_EQ(status, 0) << err.str();
    const std::string shown = err.str();
    // Backup and restore are one step, the backup feeding the restore; without
    // --verbose the restore writes no lines and the progress is what it took.
    EXPECT_TRUE(std::regex_search(
        shown, std::regex("\r\\[1/4\\] Compactação: cópia e restauração: \\d+,\\d [kM]B copiados")))
        << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find("for table"), std::string::npos);
    // The confirmation's line, the progress line ended by the log's entries
    // and the summary: a handful of line ends, not one per table.
    EXPECT_LE(std::count(shown.begin(), shown.end(), '\n'), 8) << shown;
    std::string withoutReturns = shown;
    std::replace(withoutReturns.begin(), withoutReturns.end(), '\r', '\n');
    expectPlainText(withoutReturns);
    EXPECT_EQ(out.str().find('\r'), std::string::npos);

    std::ostringstream verboseOut, verboseErr;
    cli::Terminal verboseTerminal{verboseOut, verboseErr, false, true, 200, {}};
    ASSERT_EQ(cli::run({"compact", "--kind", "pdv", "--database", path, "--yes", "--verbose", "--settings",
                        settingsFile},
                       verboseTerminal),
              0)
        << verboseErr.str();
    EXPECT_NE(verboseErr.str().find("\r[1/4] Compactação: restauração: tabela 1 de "), std::string::npos)
        << verboseErr.str();
}

}  // namespace
}  // namespace quelvora::test
