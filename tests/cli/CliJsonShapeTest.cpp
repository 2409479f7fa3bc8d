// Every --json document of quelvora-cli, from the real commands on reference
// databases, held to its written shape in docs/json/: ASCII camelCase keys
// (no sentence, no table name), numbers as numbers, yes and no as booleans,
// lists as arrays, the schemaVersion at the top.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "JsonSchemaCheck.h"
#include "db/Services.h"

namespace quelvora::test {
namespace {

using nlohmann::json;

// Splits on '\n' and keeps only lines that end in one: "a\nb\n" gives {"a", "b"}, but "a\nb" gives
// only {"a"}, and empty text gives no lines. A blank line between two lines is kept as an empty
// string, which shaped() then reports as not JSON.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass takes the text from start up to the newline just found, then moves start past that
    // newline, so the next search begins on the following line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Runs the program for these tests: recorded() appends the settings file and then goes through
// history(), so every run and every history query in one test shares the same state folder.
class CliJsonShapeTest : public CliTest {
protected:
    // The program recording into the test's state folder, for the history.
    CliResult recorded(std::vector<std::string> args) {
        // The settings go after the run's own arguments, including any --json already there.
        args.insert(args.end(), {"--settings", settingsFile});
        return history(args);
    }
    // The program with the test's state folder (history takes no settings).
    CliResult history(const std::vector<std::string>& args) {
        // XDG_STATE_HOME points at the test's "estado" folder, so recorded runs land there and a
        // later "history" call reads back exactly this test's runs.
        return runCli({args, {"XDG_STATE_HOME=" + dir.file("estado")}, false, {}, {}});
    }

    // Each line of stdout one document of the shape; the documents.
    std::vector<json> shaped(const CliResult& result, const std::string& schema, const std::string& what) {
        // A line that is not JSON is reported and skipped, so it is left out of the count the
        // caller checks. A line with schema or key problems is reported but still kept, so later
        // checks on its values still run.
        std::vector<json> documents;
        for (const std::string& line : linesOf(result.out)) {
            json document;
            try {
                document = json::parse(line);
            } catch (const json::exception& e) {
                ADD_FAILURE() << what << ": not JSON: " << e.what() << "\n" << line;
                continue;
            }
            for (const std::string& problem : schemaProblems(document, schema))
                ADD_FAILURE() << what << ": " << problem;
            for (const std::string& key : keysThatAreNoIdentifier(document))
                ADD_FAILURE() << what << ": key is no identifier: " << key;
            documents.push_back(document);
        }
        // No documents at all, for example when stdout is empty, is itself a failure, and stderr
        // is shown with it.
        EXPECT_FALSE(documents.empty()) << what << "\n" << result.out << result.err;
        return documents;
    }
};

TEST_F(CliJsonShapeTest, EveryCommandsDocumentHasItsWrittenShape) {
    // Two reference copies: the Zorvan one for the removals and the PDV one for clear, stats,
    // compact, the backup and the restore.
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string backup = dir.file("PDV.fbk");
    db::ServiceManager("service_mgr", "SYSDBA", "x").backup(pdv, backup);
    const std::string bytes = readAll(backup);
    const std::string cut = dir.file("CORTADA.fbk");
    // The cut backup is the first third of the real one under integer division (9000 bytes would
    // give 3000), which is why its verify row expects status 1.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);

    // Each row gives a command, the exit status expected and how many stdout documents it prints.
    // Only the clear followed by "--then sweep" prints two.
    const struct {
        std::vector<std::string> args;
        int status;
        std::size_t documents;  // a step after the run has its own line
    } runs[] = {
        {{"clear", "--kind", "pdv", "--marks", "all", "--database", pdv, "--dry-run", "--yes"}, 0, 1},
        {{"clear", "--kind", "pdv", "--marks", "all", "--database", pdv, "--yes", "--then", "sweep"}, 0, 2},
        {{"remove-user", "5", "--database", zorvan, "--yes"}, 0, 1},
        {{"remove-user", "999", "--database", zorvan, "--yes"}, 0, 1},
        {{"remove-establishment", "999", "--database", zorvan, "--yes"}, 1, 1},
        {{"remove-local99", "--database", zorvan, "--yes"}, 0, 1},
        {{"remove-user", "5", "--database", dir.file("nada/NADA.FDB"), "--yes"}, 3, 1},
        {{"sweep", "--kind", "zorvan", "--database", zorvan}, 0, 1},
        {{"stats", "--kind", "pdv", "--database", pdv}, 0, 1},
        {{"compact", "--kind", "pdv", "--database", pdv, "--yes", "--no-keep"}, 0, 1},
        {{"restore", backup, "--kind", "pdv", "--into", dir.file("NOVO.FDB")}, 0, 1},
        {{"verify", backup, "--kind", "pdv", "--database", pdv}, 0, 1},
        {{"verify", cut, "--kind", "pdv", "--database", pdv}, 1, 1},
    };
    // Every row is recorded, including those that exit 1 or 3, so all of them are counted in the
    // history below.
    for (const auto& run : runs) {
        std::vector<std::string> args = run.args;
        args.push_back("--json");
        // The first two arguments name the case in messages, such as "remove-user 999" or "clear
        // --kind"; each row has at least two.
        const std::string what = args[0] + " " + args[1];
        const CliResult result = recorded(args);
        EXPECT_EQ(result.status, run.status) << what << "\n" << result.out << result.err;
        const std::vector<json> documents = shaped(result, "run.schema.json", what);
        EXPECT_EQ(documents.size(), run.documents) << what << "\n" << result.out;
        if (!documents.empty()) {
            // Only the first document is compared: its operation must be the command's name. The
            // second document from "--then sweep" is left unchecked here.
            EXPECT_EQ(documents[0]["operation"], args[0]);
        }
    }

    // list goes through cli() rather than recorded(), so it adds nothing to the history counted
    // below.
    shaped(cli({"list", "--kind", "zorvan", "--json"}), "list.schema.json", "list");
    const CliResult listing = history({"history", "--json"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    const std::vector<json> listed = shaped(listing, "history.schema.json", "history");
    // "history --json" prints the whole history as one document.
    ASSERT_EQ(listed.size(), 1u);
    // The clearing and its step are two runs.
    EXPECT_EQ(listed[0]["runs"].size(), std::size(runs) + 1);
    // Run numbers start at 1. With 13 rows the loop shows runs 1 to 14, since the clear with its
    // sweep is recorded as two.
    for (std::size_t n = 1; n <= std::size(runs) + 1; ++n)
        shaped(history({"history", "show", std::to_string(n), "--json"}), "history-run.schema.json",
               "history show " + std::to_string(n));
}

// The values a script reads, typed: the marked tables and the counted ones as
// arrays, a code as a number, yes and no as booleans, a table's rows under its
// name; the same from the run's document and from the history's.
TEST_F(CliJsonShapeTest, ValuesAreTyped) {
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string backup = dir.file("PDV.fbk");
    db::ServiceManager("service_mgr", "SYSDBA", "x").backup(pdv, backup);

    // The two tables marked here should come back as "tables" and "countedTables", in the order
    // they were given.
    const CliResult stats =
        recorded({"stats", "--kind", "pdv", "--database", pdv, "--marks", "PDV_EMPRESA,PDV_VENDA", "--json"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    const json statsDocument = json::parse(stats.out);
    // The row counts are read straight from the database, so the document's numbers must match the
    // real contents and not just have the right type.
    Probe probe(pdv);
    const json tables = json::array({{{"name", "PDV_EMPRESA"}, {"rows", probe.count("PDV_EMPRESA")}},
                                     {{"name", "PDV_VENDA"}, {"rows", probe.count("PDV_VENDA")}}});
    EXPECT_EQ(statsDocument["results"]["tables"], tables);
    EXPECT_EQ(statsDocument["parameters"]["countedTables"], json::array({"PDV_EMPRESA", "PDV_VENDA"}));
    EXPECT_TRUE(statsDocument["results"]["pageSize"].is_number_integer());
    EXPECT_TRUE(statsDocument["results"]["ods"].is_string());

    const CliResult user = recorded({"remove-user", "5", "--database", zorvan, "--yes", "--json"});
    ASSERT_EQ(user.status, 0) << user.err;
    // The user code must be the number 5, not the text "5", and it must be the only parameter.
    EXPECT_EQ(json::parse(user.out)["parameters"], json({{"code", 5}}));

    const CliResult verify = recorded({"verify", backup, "--kind", "pdv", "--database", pdv, "--json"});
    ASSERT_EQ(verify.status, 0) << verify.err;
    const json verified = json::parse(verify.out);
    EXPECT_EQ(verified["results"]["verified"], true);
    // A verified backup must report a positive row count, held as an integer.
    EXPECT_GT(verified["results"]["rowsCounted"].get<long long>(), 0);
    // The --kind and --database given to verify do not appear among its parameters; only the
    // backup file does.
    EXPECT_EQ(verified["parameters"], json({{"backupFile", backup}}));

    const std::string into = dir.file("NOVO.FDB");
    const CliResult restore =
        recorded({"restore", backup, "--kind", "pdv", "--database", pdv, "--into", into, "--json"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    // --database is passed here too, yet the parameters hold only the backup file and the --into
    // target.
    EXPECT_EQ(json::parse(restore.out)["parameters"], json({{"backupFile", backup}, {"into", into}}));

    // Four runs were recorded, and the history lists the newest first: restore is at 0, verify at
    // 1, remove-user at 2 and stats at 3.
    const json runs = json::parse(history({"history", "--json"}).out)["runs"];
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]["parameters"], json({{"backupFile", backup}, {"into", into}}));
    // The history must keep a run's results exactly as its own document gave them.
    EXPECT_EQ(runs[1]["results"], verified["results"]);
    EXPECT_EQ(runs[2]["parameters"], json({{"code", 5}}));
    EXPECT_EQ(runs[3]["results"], statsDocument["results"]);
    EXPECT_EQ(runs[3]["parameters"], statsDocument["parameters"]);
}

// The checker finds each kind of difference the schema files can state.
TEST(JsonSchemaCheck, FindsWhatDiffersFromTheShape) {
    // A well-formed list entry. Every case but the first changes one thing in it and expects
    // exactly one problem.
    const json entry = {{"number", 1},
                        {"name", "PDV_EMPRESA"},
                        {"description", "Empresa"},
                        {"groups", json::array()},
                        {"marked", false}};
    // Copies the entry, replaces one member, and wraps it in a version 2 document with that single
    // entry.
    auto entryWith = [&](const char* key, const json& value) {
        json changed = entry;
        changed[key] = value;
        return json{{"schemaVersion", 2}, {"entries", json::array({changed})}};
    };
    const struct {
        const char* what;
        json document;
        std::size_t problems;
    } cases[] = {
        {"the shape", {{"schemaVersion", 2}, {"entries", json::array({entry})}}, 0},
        {"another version", {{"schemaVersion", 1}, {"entries", json::array({entry})}}, 1},
        {"a member missing", {{"schemaVersion", 2}}, 1},
        {"a member more", {{"schemaVersion", 2}, {"entries", json::array()}, {"extra", 1}}, 1},
        {"a yes as text", entryWith("marked", "sim"), 1},
        {"a list as text", entryWith("groups", "Produtos"), 1},
        {"a number as text", entryWith("number", "1"), 1},
        {"a value outside its enum", entryWith("groups", json::array({"Outros"})), 1},
    };
    // Every case is checked against the list's schema, since the documents are shaped like list
    // output.
    for (const auto& c : cases)
        EXPECT_EQ(schemaProblems(c.document, "list.schema.json").size(), c.problems) << c.what;
    // Problem keys come back as paths from "$". nlohmann::json keeps object keys sorted, so
    // "linhas ..." comes before "tamanho ..." whatever the input order. Keys inside the "tables"
    // array are identifiers and are not reported.
    EXPECT_EQ(
        keysThatAreNoIdentifier(json::parse(R"({"results":{"tamanho da página":8192,"linhas PDV_EMPRESA":2,)"
                                            R"("tables":[{"name":"PDV_EMPRESA","rows":2}]}})")),
        (std::vector<std::string>{"$.results.linhas PDV_EMPRESA", "$.results.tamanho da página"}));
}

}  // namespace
}  // namespace quelvora::test
