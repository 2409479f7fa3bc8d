// Every operation against every kind of path that cannot be opened: the log
// holds exactly the operation's connection-failure entry (its fixed text, then
// the client's message), nothing is sent, no dialog is shown, the frame
// closes, the file is left as it was, and the next operation works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearingRun.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/FrameTexts.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes unchanged in binary mode. A path that cannot be opened as a file yields
// an empty string, so callers only use it where the path is a regular file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One operation under test. `kind` is given to the host, and `failureText` is the fixed text that
// the single log entry must start with. `run` starts the operation on a session built over the
// faulty path.
struct Operation {
    const char* name;
    DatabaseKind kind;
    const char* failureText;
    std::function<void(Session&)> run;
};

// Builds the catalog for the host's database kind and clears it without changing any mark. The
// clearing therefore runs with the marks the freshly built catalog holds.
void clearWithStartUpMarks(Session& session) {
    CatalogTable catalog;
    CatalogBuilder(catalog).BuildCatalog(session.host().databaseKind());
    ClearSelectedTables(session, catalog);
}

// Both clearings expect the clearing failure text, and the three removals expect the removals
// text. Each of the five operations is run against each of the six path faults.
const Operation kOperations[] = {
    {"ZORVAN clearing", DatabaseKind::Zorvan, frame_texts::kConnectFailureClearing, clearWithStartUpMarks},
    {"PDV clearing", DatabaseKind::Pdv, frame_texts::kConnectFailureClearing, clearWithStartUpMarks},
    {"establishment removal", DatabaseKind::Zorvan, frame_texts::kConnectFailureRemovals,
     [](Session& s) { runRow("remove-establishment", s); }},
    {"location '99' removal", DatabaseKind::Zorvan, frame_texts::kConnectFailureRemovals,
     [](Session& s) { RemoveLocal99(s); }},
    {"user removal", DatabaseKind::Zorvan, frame_texts::kConnectFailureRemovals,
     [](Session& s) { RemoveUser(s, 5); }},
};

// `make` builds the faulty path inside the test's temporary folder and returns it. Some faults
// also create something on disk at that path.
struct PathFault {
    const char* name;
    std::function<std::string(const TempDir&)> make;
};

const PathFault kPathFaults[] = {
    {"missing folder", [](const TempDir& dir) { return dir.file("nowhere/none.fdb"); }},
    {"missing file", [](const TempDir& dir) { return dir.file("NAO_EXISTE.FDB"); }},
    {"missing file under blanks and accents",
     [](const TempDir& dir) {
         // Creates the accented folder first, so only the file itself is missing.
         fs::create_directories(dir.path() / "Pasta Ação");
         return dir.file("Pasta Ação/Não Há.fdb");
     }},
    {"not a Firebird database",
     [](const TempDir& dir) {
         const std::string p = dir.file("lixo.fdb");
         // The fixed seed 7 makes the 64 KiB of random bytes the same on every run.
         std::mt19937 random(7);
         std::ofstream out(p, std::ios::binary);
         for (int i = 0; i < 64 * 1024; ++i) out.put(static_cast<char>(random() & 0xFF));
         return p;
     }},
    {"empty file",
     [](const TempDir& dir) {
         const std::string p = dir.file("vazio.fdb");
         // The temporary stream creates a zero-length file and closes it at the end of the
         // statement.
         std::ofstream{p};
         return p;
     }},
    {"a folder",
     [](const TempDir& dir) {
         const std::string p = dir.file("Pasta.fdb");
         // A directory whose name looks like a database file.
         fs::create_directory(p);
         return p;
     }},
};

// The order in which the frame switches its nine controls off and then back on. The test compares
// entry `i` and entry `9 + i` against position `i`.
constexpr FrameControl kFrameOrder[] = {
    FrameControl::btnIniciar,
    FrameControl::btnFechar,
    FrameControl::btn_Remover_Estabelecimento_Zorvan,
    FrameControl::btn_Remover_Local_99,
    FrameControl::btn_Remover_Usuario,
    FrameControl::dbg_Tabelas,
    FrameControl::mmo_Log,
    FrameControl::rg_Banco,
    FrameControl::gbx_Caminho,
};

// Each operation/fault pair runs on a fresh host and session, then that session runs one command
// on the sound database.
TEST(WrongPathTest, EveryOperationOnEveryUnopenablePathGivesItsConnectionEntryOnly) {
    TempDir dir;
    // The sound database gets one row per pair: 5 operations × 6 faults gives IDs 1 to 30. Each
    // follow-up delete removes its own row, so a count of zero proves that delete took effect.
    const std::string good = dir.file("bom.fdb");
    {
        std::vector<std::string> rows = {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"};
        for (std::size_t id = 1; id <= std::size(kOperations) * std::size(kPathFaults); ++id)
            rows.push_back("INSERT INTO T VALUES (" + std::to_string(id) + ")");
        createDatabase(good, rows);
    }
    // Incremented before use, so the first pair deletes ID 1 and the last deletes ID 30.
    int nextId = 0;
    for (const PathFault& fault : kPathFaults) {
        const std::string path = fault.make(dir);
        // The path is made once per fault and shared by all five operations. A missing path or a
        // folder gives an empty `before`, and the content check is skipped for it.
        const std::string before = fs::is_regular_file(path) ? readAll(path) : std::string();
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.name) + " on " + fault.name);
            ScriptedHost host;
            host.path = path;
            host.kind = op.kind;
            // An earlier entry in the log. The later check that exactly one entry remains shows
            // the frame drops it before the failure entry is written.
            host.log.push_back("entrada anterior");
            // Answers are ready in case the operation asks. The empty prompt lists checked below
            // show it never got that far.
            host.inputAnswers = {"7"};
            host.confirmAnswers = {true};
            Session session(host, Settings{});
            std::vector<std::string> sent;
            {
                // The recorder is scoped to the run alone, and its statements are copied out
                // before it is destroyed.
                TraceRecorder recorder;
                EXPECT_NO_THROW(op.run(session));
                sent = recorder.statements();
            }
            ASSERT_EQ(host.log.size(), 1u);
            EXPECT_TRUE(host.log[0].starts_with(op.failureText)) << host.log[0];
            EXPECT_GT(host.log[0].size(), std::string(op.failureText).size())
                << "the client's message follows";
            EXPECT_EQ(sent, std::vector<std::string>{});
            EXPECT_EQ(host.statusTexts, std::vector<std::string>{"Fim de Processamento..."});
            EXPECT_TRUE(host.inputPrompts.empty());
            EXPECT_TRUE(host.confirmTexts.empty());
            EXPECT_TRUE(host.messages.empty());
            // The busy cursor is set on and then off.
            EXPECT_EQ(host.cursorChanges, (std::vector<bool>{true, false}));
            EXPECT_FALSE(session.DB_GERAL.connected());
            // Disabled in order, then enabled in order; the two ZORVAN-only
            // buttons stay off for PDV.
            ASSERT_EQ(host.controlChanges.size(), 18u);
            // For PDV the two ZORVAN-only buttons are switched on again as off. For example, with
            // PDV clearing at i = 2, index 11 must be (btn_Remover_Estabelecimento_Zorvan, false).
            for (std::size_t i = 0; i < 9; ++i) {
                EXPECT_EQ(host.controlChanges[i], std::make_pair(kFrameOrder[i], false));
                const bool zorvanOnly = kFrameOrder[i] == FrameControl::btn_Remover_Estabelecimento_Zorvan ||
                                        kFrameOrder[i] == FrameControl::btn_Remover_Local_99;
                EXPECT_EQ(host.controlChanges[9 + i],
                          std::make_pair(kFrameOrder[i], !(zorvanOnly && op.kind == DatabaseKind::Pdv)));
            }
            // Only a regular file has content to compare.
            if (fs::is_regular_file(path)) {
                EXPECT_EQ(readAll(path), before) << "the file was changed";
            }

            // The same session's next operation, on a sound database, works.
            const std::string id = std::to_string(++nextId);
            // Same host and session, now pointed at the sound database.
            host.path = good;
            // Success is shown by a true return, an empty log and the row being gone.
            EXPECT_TRUE(session.runInFrame(ConnectFailureText::Removals,
                                           [&] { session.RunCommand("DELETE FROM T WHERE ID = " + id); }));
            EXPECT_TRUE(host.log.empty()) << host.log.front();
            EXPECT_EQ(Probe(good).scalar("SELECT COUNT(*) FROM T WHERE ID = " + id), 0);
        }
    }
}

// A drive path means nothing where there are no drive letters: the client
// would take the letter for a host and look it up on the network. The connect
// step refuses it at once, and so does the backup before a run.
TEST(WrongPathTest, DrivePathsFailAtOnceWithTheirReason) {
    // A drive path, and the reason text that follows the failure text in the log.
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB",
         "O caminho C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB é um caminho de unidade do Windows, que não existe neste "
         "sistema."},
        {"C:\\VEXA\\PDV\\BD\\PDV.FDB",
         "O caminho C:\\VEXA\\PDV\\BD\\PDV.FDB é um caminho de unidade do Windows, que não existe neste sistema."},
        {"d:/dados/zorvan.fdb",
         "O caminho d:/dados/zorvan.fdb é um caminho de unidade do Windows, que não existe neste sistema."},
    };
    // The defaults are the first two.
    ASSERT_EQ(Settings{}.zorvanPath, cases[0].path);
    // Checks that the first two cases are the settings' default paths.
    ASSERT_EQ(Settings{}.pdvPath, cases[1].path);
    for (const Case& c : cases) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.name) + " on " + c.path);
            ScriptedHost host;
            host.path = c.path;
            host.kind = op.kind;
            host.inputAnswers = {"7"};
            host.confirmAnswers = {true};
            Session session(host, Settings{});
            TraceRecorder recorder;
            EXPECT_NO_THROW(op.run(session));
            // The entry is the failure text immediately followed by the reason, with nothing else
            // in the log.
            EXPECT_EQ(host.log, std::vector<std::string>{std::string(op.failureText) + c.reason});
            EXPECT_EQ(recorder.statements(), std::vector<std::string>{});
        }
        // With a backup asked for, the backup fails first and nothing follows.
        ScriptedHost host;
        host.path = c.path;
        Session session(host, Settings{});
        TempDir dir;
        // Asks for a backup into an empty temporary folder before the removal.
        session.control().setBackupBeforeRun(dir.path().string());
        // With a backup requested, the failure surfaces as an `OperationError` instead of being
        // absorbed like the runs above.
        EXPECT_THROW(RemoveUser(session, 5), OperationError);
        ASSERT_EQ(host.log.size(), 1u);
        // The entry ends with the reason and then a closing line saying nothing was sent.
        EXPECT_TRUE(host.log[0].ends_with(std::string(c.reason) +
                                          "\r\nA operação não foi iniciada; nada foi enviado ao banco de dados."))
            << host.log[0];
        // No backup file was left behind in the folder.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

}  // namespace
}  // namespace quelvora::test
