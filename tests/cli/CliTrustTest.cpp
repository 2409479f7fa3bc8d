// quelvora-cli and the database's own kind: a clearing or removal of the
// wrong kind sends nothing, --database alone is enough, and a run with a
// backup is undone from it with `undo N`.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

using json = nlohmann::json;

class CliTrustTest : public CliTest {
protected:
    // The program with the test's state folder, where run records go.
    CliResult withState(std::vector<std::string> args) {
        args.insert(args.end(), {"--settings", settingsFile});
        return runCli({args, {"XDG_STATE_HOME=" + state}, false, {}, {}});
    }
    CliResult history(std::vector<std::string> args) {
        return runCli({args, {"XDG_STATE_HOME=" + state}, false, {}, {}});
    }
    std::string state = dir.file("state");
};

// The wrong kind, or neither: refused after the connection, before the
// first statement; the database is as it was and the record sent nothing.
TEST_F(CliTrustTest, AClearingOrRemovalOfTheWrongKindSendsNothing) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::string neither = dir.file("OUTRO.FDB");
    createDatabase(neither, {"CREATE TABLE CLIENTES (ID INTEGER)", "INSERT INTO CLIENTES VALUES (1)"});
    struct Case {
        std::vector<std::string> args;
        std::string database;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"clear", "--kind", "pdv", "--marks", "all"},
         zorvan,
         "O banco de dados " + zorvan + " é do ZORVAN, não do PDV: nada foi enviado."},
        {{"clear", "--kind", "zorvan"}, pdv, "O banco de dados " + pdv + " é do PDV, não do ZORVAN: nada foi enviado."},
        {{"remove-local99"}, pdv, "O banco de dados " + pdv + " é do PDV, não do ZORVAN: nada foi enviado."},
        {{"remove-user", "5"}, pdv, "O banco de dados " + pdv + " é do PDV, não do ZORVAN: nada foi enviado."},
        {{"clear", "--kind", "zorvan"},
         neither,
         "O banco de dados " + neither + " não é um banco do ZORVAN nem do PDV: nada foi enviado."},
        // Without --kind the database tells its own, and neither is refused
        // before any run.
        {{"clear"}, neither, "O banco de dados " + neither + " não é um banco do ZORVAN nem do PDV: nada foi enviado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " on " + c.database);
        const std::vector<std::string> before = endState(c.database);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--database", c.database, "--yes"});
        const CliResult r = withState(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        if (r.err.find("resumo:") != std::string::npos)
            EXPECT_NE(r.err.find("resumo: comandos enviados 0,"), std::string::npos) << r.err;
        // No word on the code: it was never looked for.
        EXPECT_EQ(r.err.find("não corresponde a nenhuma linha"), std::string::npos) << r.err;
        EXPECT_EQ(endState(c.database), before);
    }
}

TEST_F(CliTrustTest, TheDatabaseAloneNamesItsKindAndTheCareCommandsNeedNone) {
    const std::string pdv = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    // A clearing without --kind runs the PDV recipes on a PDV database.
    CliResult r = withState({"clear", "--database", pdv, "--marks", "all", "--yes", "--backup"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Probe(pdv).count("PDV_EMPRESA"), 0);
    r = history({"history", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json runs = json::parse(r.out)["runs"];
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0]["kind"], "PDV");
    const std::string backup = runs[0]["backup"];
    ASSERT_TRUE(fs::path(backup).is_absolute()) << backup;
    ASSERT_TRUE(fs::exists(backup)) << backup;

    // Every care command with --database alone.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"sweep", "--database", pdv},
             {"stats", "--database", pdv},
             {"verify", backup, "--database", pdv},
             {"restore", backup, "--database", pdv, "--into", dir.file("RESTAURADO.FDB")},
             {"compact", "--database", pdv, "--yes"},
         }) {
        SCOPED_TRACE(args[0]);
        r = withState(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("precisa de"), std::string::npos) << r.err;
    }
    // The default path still needs a kind to be chosen.
    r = withState({"sweep"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("sweep precisa de --database ou --kind zorvan|pdv"), std::string::npos) << r.err;
    r = withState({"clear", "--yes"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("clear precisa de --database ou --kind zorvan|pdv"), std::string::npos) << r.err;
}

TEST_F(CliTrustTest, UndoGivesBackWhatTheClearingDeletedAndKeepsTheClearedFile) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(zorvan);
    CliResult r = withState({"clear", "--kind", "zorvan", "--database", zorvan, "--marks", "all", "--yes", "--backup"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> cleared = endState(zorvan);
    ASSERT_NE(cleared, before);
    // A later run on the same database is named in the question: the undo
    // takes it back too.
    r = withState({"sweep", "--database", zorvan});
    ASSERT_EQ(r.status, 0) << r.err;

    r = withState({"undo", "1", "--yes"});
    EXPECT_EQ(r.status, 2) << "the sweep made no backup";
    EXPECT_NE(r.err.find("não fez cópia de segurança antes de começar: não há como desfazê-la."), std::string::npos)
        << r.err;

    r = withState({"undo", "2", "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Desfazer a execução 2 (clear, "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("O que estas execuções posteriores fizeram no mesmo banco também se perde:"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("  1 (sweep, "), std::string::npos) << r.err;
    // Every table and generator as before the clearing.
    EXPECT_EQ(endState(zorvan), before);
    // The cleared file kept beside it.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (std::regex_match(entry.path().filename().string(),
                             std::regex("ZORVAN-antes-de-desfazer-[0-9]{8}-[0-9]{6}\\.fdb")))
            kept.push_back(entry.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(endState(kept[0]), cleared);

    // The undo is a run of its own, listed beside the clearing.
    r = history({"history", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json runs = json::parse(r.out)["runs"];
    // Newest first: the undo, the sweep, the clearing (the refused undo
    // opened nothing and left no record).
    ASSERT_EQ(runs.size(), 3u) << r.out;
    EXPECT_EQ(runs[0]["operation"], "undo");
    EXPECT_EQ(runs[0]["database"], zorvan);
    EXPECT_EQ(runs[2]["operation"], "clear");
}

TEST_F(CliTrustTest, UndoRefusesWhatItCannotUndo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"undo", "1", "--yes"}, 2, "Não há execução 1 no histórico"},
        {{"undo", "0", "--yes"}, 2, "'0' não é o número de uma execução do histórico"},
        {{"undo", "x", "--yes"}, 2, "'x' não é o número de uma execução do histórico"},
        {{"undo", "1", "--kind", "zorvan", "--yes"}, 2, "undo trabalha no banco da execução que desfaz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliResult r = withState(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// The establishment's code is asked and checked once the database is open:
// the backup before the run waits for it, and a code that matches nothing
// leaves no backup behind.
TEST_F(CliTrustTest, TheBackupWaitsForTheEstablishmentsCode) {
    const std::string zorvan = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    auto backups = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().extension() == ".fbk") ++n;
        return n;
    };
    CliResult r = withState({"remove-establishment", "999", "--database", zorvan, "--yes", "--backup"});
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_EQ(backups(), 0);
    r = withState({"remove-establishment", "2", "--database", zorvan, "--yes", "--backup"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(backups(), 1);
    // Made after the question, before the first statement.
    const std::size_t question = r.err.find("Confirma a exclusão do estabelecimento 2");
    const std::size_t made = r.out.find("Cópia de segurança gravada em ");
    EXPECT_NE(question, std::string::npos) << r.err;
    EXPECT_EQ(made, 0u) << r.out;
}

}  // namespace
}  // namespace quelvora::test
