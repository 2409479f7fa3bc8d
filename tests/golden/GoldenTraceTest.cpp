// Each operation recorded once on a reference database through the
// data-access layer's trace hook and compared line by line with its golden
// file in this folder: every statement text, their order, queries against
// commands, and where the commits fall.
//
// The golden files are never written by a normal run. After a deliberate
// change, scripts/regen-goldens.sh rewrites them (QUELVORA_WRITE_GOLDENS=1)
// and the diff is reviewed like code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearingRun.h"
#include "refdb/ReferenceDatabase.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"

namespace quelvora::test {
namespace {

// One line per event: "OPEN <query>", "EXEC <statement>" or "COMMIT". A
// carriage return, line feed or backslash inside a statement is written as
// \r, \n or \\ so that every statement stays on its line.
std::string traceLine(const TraceRecorder::Event& event) {
    if (event.kind == db::TraceKind::Commit) return "COMMIT";
    std::string line = event.kind == db::TraceKind::Open ? "OPEN " : "EXEC ";
    for (const char c : event.sql) {
        switch (c) {
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\\':
                line += "\\\\";
                break;
            default:
                line += c;
        }
    }
    return line;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empty when equal; otherwise the first differing line with both texts.
std::string firstDifference(const std::vector<std::string>& golden, const std::vector<std::string>& actual) {
    const std::size_t common = std::min(golden.size(), actual.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (golden[i] == actual[i]) continue;
        std::ostringstream out;
        out << "line " << i + 1 << " differs\n  golden: " << golden[i] << "\n  actual: " << actual[i];
        return out.str();
    }
    if (golden.size() == actual.size()) return {};
    std::ostringstream out;
    out << "golden has " << golden.size() << " lines, the run gave " << actual.size() << "; line "
        << common + 1
        << (golden.size() > actual.size() ? " is missing from the run: " + golden[common]
                                          : " is new in the run: " + actual[common]);
    return out.str();
}

struct GoldenCase {
    const char* name;  // also the golden file's name, without ".trace"
    DatabaseKind kind;
    std::function<void(ScriptedHost&, Session&)> run;
};

const GoldenCase kCases[] = {
    {"pdv_clearing_all_marked", DatabaseKind::Pdv,
     [](ScriptedHost&, Session& session) {
         CatalogTable catalog;
         CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Pdv);
         MarkAll(catalog, "S");
         ClearSelectedTables(session, catalog);
     }},
    {"zorvan_clearing_all_marked", DatabaseKind::Zorvan,
     [](ScriptedHost&, Session& session) {
         CatalogTable catalog;
         CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
         MarkAll(catalog, "S");
         ClearSelectedTables(session, catalog);
     }},
    // The marks the window starts with: the recipes whose conditions hold
    // for a partial selection, and no others.
    {"zorvan_clearing_start_up_marks", DatabaseKind::Zorvan,
     [](ScriptedHost&, Session& session) {
         CatalogTable catalog;
         CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
         ApplyGroupMark(catalog, produtosGroup(), false);
         ApplyGroupMark(catalog, tabelasGroup(), false);
         ClearSelectedTables(session, catalog);
     }},
    {"establishment_2_removal", DatabaseKind::Zorvan,
     [](ScriptedHost& host, Session& session) {
         host.inputAnswers = {"2"};
         host.confirmAnswers = {true};
         RemoveEstablishment(session);
     }},
    {"local_99_removal", DatabaseKind::Zorvan,
     [](ScriptedHost&, Session& session) { RemoveLocal99(session); }},
    {"user_5_removal", DatabaseKind::Zorvan, [](ScriptedHost&, Session& session) { RemoveUser(session, 5); }},
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenTraceTest : public ::testing::TestWithParam<GoldenCase> {
protected:
    // One reference database of each kind for the whole binary (it runs as
    // one test process); every operation gets its own copy.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        refdb::buildReferenceDatabase(folder_->file("zorvan.fdb"), DatabaseKind::Zorvan, {7, 600});
        refdb::buildReferenceDatabase(folder_->file("pdv.fdb"), DatabaseKind::Pdv, {7, 200});
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static inline std::unique_ptr<TempDir> folder_;
    TempDir scratch_;
};

TEST_P(GoldenTraceTest, RunMatchesItsGoldenLineByLine) {
    const GoldenCase& c = GetParam();
    const std::string path = scratch_.file("run.fdb");
    std::filesystem::copy_file(folder_->file(c.kind == DatabaseKind::Pdv ? "pdv.fdb" : "zorvan.fdb"), path);
    ScriptedHost host;
    host.path = path;
    host.kind = c.kind;
    Session session(host, Settings{});

    std::vector<std::string> actual;
    {
        TraceRecorder recorder;
        c.run(host, session);
        for (const TraceRecorder::Event& event : recorder.events) actual.push_back(traceLine(event));
    }
    // A statement that fails leaves a log entry; the reference database
    // refuses none, so a failure here is a fault of the run, not of the data.
    std::string log;
    for (const std::string& entry : host.log)
        if (entry.find("\r\n") != std::string::npos) log += entry + "\n";
    EXPECT_EQ(log, "");

    const std::filesystem::path golden =
        std::filesystem::path(QUELVORA_GOLDEN_DIR) / (std::string(c.name) + ".trace");
    if (const char* write = std::getenv("QUELVORA_WRITE_GOLDENS");
        write != nullptr && std::string(write) == "1") {
        std::ofstream out(golden, std::ios::binary | std::ios::trunc);
        for (const std::string& line : actual) out << line << '\n';
        ASSERT_TRUE(out.good()) << golden;
        GTEST_SKIP() << "written " << golden << " (" << actual.size() << " lines)";
    }
    ASSERT_TRUE(std::filesystem::exists(golden))
        << golden << " is missing (scripts/regen-goldens.sh writes it)";
    const std::vector<std::string> expected = readLines(golden);
    ASSERT_GT(expected.size(), 0u);
    if (const std::string difference = firstDifference(expected, actual); !difference.empty())
        ADD_FAILURE() << golden.filename().string() << ": " << difference;
}

INSTANTIATE_TEST_SUITE_P(Operations, GoldenTraceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelvora::test
