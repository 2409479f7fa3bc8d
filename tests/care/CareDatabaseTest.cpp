// Compaction, restore and backup checks on generated reference databases,
// through the operation table as the hosts run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "care/Compaction.h"
#include "catalog/Catalog.h"
#include "db/Services.h"
#include "operations/Operations.h"
#include "refdb/ReferenceDatabase.h"
#include "session/BackupBeforeRun.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;

// What a database holds, read here and not by the code under test: every
// user table's rows, every generator's value, and the names of the
// metadata objects.
std::vector<std::string> holdings(const std::string& path) {
    Probe probe(path);
    std::vector<std::string> lines;
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                      "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    for (const std::string& generator : probe.column(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
        lines.push_back(generator + " = " + std::to_string(probe.generatorValue(generator)));
    for (const char* sql : {
             "SELECT 'campo ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
             "WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
             "AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' ORDER BY 1",
             "SELECT 'índice ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
             "ORDER BY 1",
             "SELECT 'chave ' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
             "WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY 1",
         })
        for (const std::string& line : probe.column(sql)) lines.push_back(line);
    return lines;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

operations::CareInput given(const std::string& backup, std::optional<std::string> into = {}, bool replace = false,
                           bool keepOriginal = true) {
    return {backup, std::move(into), replace, keepOriginal};
}

// The one file of the folder whose name matches; empty when none or several.
std::string fileMatching(const fs::path& folder, const std::string& pattern) {
    std::string found;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), std::regex(pattern))) {
            found = entry.path().string();
            ++count;
        }
    return count == 1 ? found : std::string();
}

const operations::Operation& row(const char* command) {
    return *operations::findCommand(operations::table(), command);
}

class CareDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        templates_ = std::make_unique<TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 5;
        options.rows = 3000;
        refdb::buildReferenceDatabase(templates_->file("ZORVAN.FDB"), DatabaseKind::Zorvan, options);
    }
    static void TearDownTestSuite() { templates_.reset(); }
    void TearDown() override { care::setBeforeCompactionCheck({}); }

    // A copy of the reference database alone in a folder of its own.
    std::string database(const std::string& folder = "banco") {
        fs::create_directories(dir.path() / folder);
        const std::string path = dir.file(folder + "/ZORVAN.FDB");
        fs::copy_file(templates_->file("ZORVAN.FDB"), path);
        return path;
    }

    // Runs a row of the operation table as a host does, Yes to its question.
    void run(const char* command, const std::string& path, operations::CareInput care = {}) {
        host = std::make_unique<ScriptedHost>();
        host->path = path;
        host->confirmAnswers = {true};
        session = std::make_unique<Session>(*host, Settings{});
        session->control().addObserver(&results);
        CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
        MarkAll(catalog, "S");
        operations::run(row(command), *session, {&catalog, std::nullopt, care});
    }

    void clearAll(const std::string& path) { run("clear", path); }

    std::string backupOf(const std::string& path, const std::string& backup) {
        db::ServiceManager("service_mgr", "SYSDBA", "x").backup(path, backup);
        return backup;
    }

    struct Results : RunObserver {
        std::vector<std::string> lines;
        void resultKnown(const RunResult& result) override { lines.push_back(result.name + ": " + result.value); }
        std::string value(const std::string& name) const {
            for (const std::string& line : lines)
                if (line.starts_with(name + ": ")) return line.substr(name.size() + 2);
            return {};
        }
    } results;

    static inline std::unique_ptr<TempDir> templates_;
    TempDir dir;
    std::unique_ptr<ScriptedHost> host;
    std::unique_ptr<Session> session;
    CatalogTable catalog;
};

// After a full clearing the file keeps its size; compacted, it shrinks and
// holds the same rows, generators and metadata; the original is kept beside
// it under its dated name.
TEST_F(CareDatabaseTest, CompactionAfterAFullClearingShrinksAndKeepsEverything) {
    const std::string path = database();
    clearAll(path);
    const std::vector<std::string> cleared = holdings(path);
    const auto sizeBefore = fs::file_size(path);

    run("compact", path);
    ASSERT_EQ(host->confirmTexts.size(), 1u);
    EXPECT_NE(host->confirmTexts[0].find("Compactar o banco de dados " + path + "?"), std::string::npos);
    EXPECT_LT(fs::file_size(path), sizeBefore);
    EXPECT_EQ(holdings(path), cleared);

    EXPECT_EQ(filesIn(fs::path(path).parent_path()).size(), 2u);
    const std::string kept = fileMatching(fs::path(path).parent_path(), R"(ZORVAN-antes-da-compactacao-\d{8}-\d{6}\.fdb)");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(fs::file_size(kept), sizeBefore);
    EXPECT_EQ(holdings(kept), cleared);
    EXPECT_EQ(results.value("original guardado"), kept);

    EXPECT_EQ(results.value("tamanho antes"), std::to_string(sizeBefore));
    EXPECT_EQ(results.value("tamanho depois"), std::to_string(fs::file_size(path)));
    EXPECT_FALSE(results.value("segundos").empty());
    ASSERT_FALSE(host->log.empty());
    EXPECT_TRUE(std::regex_match(host->log.back(),
                                 std::regex(R"(Compactação concluída: \d+,\d [kM]B antes, \d+,\d [kM]B depois; tempo: \d+,\d s\.)")))
        << host->log.back();
}

// A new file that does not hold what the original holds never takes its
// place: the original stays byte for byte, the new file goes, and the
// message names what differed.
TEST_F(CareDatabaseTest, CompactionWhoseCheckFailsLeavesTheOriginalAlone) {
    const std::string path = database();
    // The original as it is once the copy has been made and counted: no
    // connection of the compaction touches it after that.
    std::string original;
    care::setBeforeCompactionCheck([&](const std::string& fresh) {
        original = bytesOf(path);
        Probe probe(fresh);
        probe.exec("DROP TABLE SCA_CHAVEPRIMARIA");
        probe.exec("ALTER SEQUENCE GEN_SEN_CODIGO RESTART WITH 12345");
    });
    try {
        run("compact", path);
        ADD_FAILURE() << "not refused";
    } catch (const OperationError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("O banco compactado não confere com o original; nada foi substituído e o banco novo "
                                "foi apagado. Diferenças:\r\n",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("\r\nfalta na cópia: tabela SCA_CHAVEPRIMARIA"), std::string::npos) << message;
        EXPECT_NE(message.find("\r\nfalta na cópia: campo SCA_CHAVEPRIMARIA."), std::string::npos) << message;
        EXPECT_NE(message.find("\r\ngerador GEN_SEN_CODIGO: 6 no original, 12345 na cópia"), std::string::npos)
            << message;
    }
    EXPECT_EQ(filesIn(fs::path(path).parent_path()), std::vector<std::string>{"ZORVAN.FDB"});
    ASSERT_FALSE(original.empty());
    EXPECT_TRUE(bytesOf(path) == original);
}

// Another program connected: refused before anything is copied, the count
// named; nothing changes.
TEST_F(CareDatabaseTest, CompactionRefusedWhileOthersAreConnected) {
    const std::string path = database();
    const std::vector<std::string> before = holdings(path);
    {
        Probe first(path), second(path);
        try {
            run("compact", path);
            ADD_FAILURE() << "not refused";
        } catch (const OperationError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Há 2 outras conexões com o banco de dados. A compactação precisa do banco só para si: feche "
                      "os outros programas e tente de novo. Nada foi alterado.");
        }
    }
    EXPECT_EQ(filesIn(fs::path(path).parent_path()), std::vector<std::string>{"ZORVAN.FDB"});
    EXPECT_EQ(holdings(path), before);
}

TEST_F(CareDatabaseTest, CompactionWithoutKeepingTheOriginal) {
    const std::string path = database();
    const std::vector<std::string> before = holdings(path);
    run("compact", path, given({}, {}, false, false));
    EXPECT_EQ(filesIn(fs::path(path).parent_path()), std::vector<std::string>{"ZORVAN.FDB"});
    EXPECT_EQ(holdings(path), before);
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), "O banco original foi apagado depois da conferência."),
              host->log.end());
}

// Restored into a new file (the default name beside the database), the
// backup gives back what a clearing deleted; the database stays cleared.
TEST_F(CareDatabaseTest, RestoreIntoANewFileBringsBackClearedRows) {
    const std::string path = database();
    const std::vector<std::string> full = holdings(path);
    const std::string backup = backupOf(path, dir.file("ZORVAN.fbk"));
    clearAll(path);
    const std::vector<std::string> cleared = holdings(path);

    run("restore", path, given(backup));
    EXPECT_TRUE(host->confirmTexts.empty());
    EXPECT_EQ(filesIn(fs::path(path).parent_path()).size(), 2u);
    const std::string restored = fileMatching(fs::path(path).parent_path(), R"(ZORVAN-restaurado-\d{8}-\d{6}\.fdb)");
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(holdings(restored), full);
    EXPECT_EQ(holdings(path), cleared);
    EXPECT_EQ(host->log.front(), "Sem um destino, a cópia é restaurada num banco novo: " + restored);
    EXPECT_EQ(results.value("banco restaurado"), restored);
#ifndef _WIN32
    EXPECT_EQ(fs::status(restored).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// Over the database: asked first, the old file kept under its dated name.
TEST_F(CareDatabaseTest, RestoreOverTheDatabaseKeepsTheOldFile) {
    const std::string path = database();
    const std::vector<std::string> full = holdings(path);
    const std::string backup = backupOf(path, dir.file("ZORVAN.fbk"));
    clearAll(path);
    const std::vector<std::string> cleared = holdings(path);

    run("restore", path, given(backup, {}, true));
    ASSERT_EQ(host->confirmTexts.size(), 1u);
    EXPECT_EQ(host->confirmTexts[0].rfind("Restaurar a cópia " + backup + " sobre o banco de dados " + path + "?", 0),
              0u);
    EXPECT_EQ(holdings(path), full);
    EXPECT_EQ(filesIn(fs::path(path).parent_path()).size(), 2u);
    const std::string kept = fileMatching(fs::path(path).parent_path(), R"(ZORVAN-antes-da-restauracao-\d{8}-\d{6}\.fdb)");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(holdings(kept), cleared);
}

TEST_F(CareDatabaseTest, RestoreNeverWritesOverAnExistingFile) {
    const std::string path = database();
    const std::string backup = backupOf(path, dir.file("ZORVAN.fbk"));
    const std::string taken = dir.file("OUTRO.FDB");
    std::ofstream(taken) << "ocupado";
    try {
        run("restore", path, given(backup, taken));
        ADD_FAILURE() << "not refused";
    } catch (const OperationError& e) {
        EXPECT_EQ(std::string(e.what()), "O arquivo " + taken +
                                             " já existe; a restauração nunca grava sobre um arquivo existente (use "
                                             "outro nome, ou --replace para o banco de dados). Nada foi alterado.");
    }
    EXPECT_EQ(bytesOf(taken), "ocupado");
}

// A good backup is restored, counted and removed; one cut short fails the
// check with a failure entry. Nothing is left beside either.
TEST_F(CareDatabaseTest, VerifyGoodAndTruncatedBackups) {
    const std::string path = database();
    fs::create_directories(dir.path() / "copias");
    const std::string good = backupOf(path, dir.file("copias/BOA.fbk"));
    const std::string bytes = bytesOf(good);
    const std::string truncated = dir.file("copias/CORTADA.fbk");
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    run("verify", path, given(good));
    EXPECT_TRUE(host->confirmTexts.empty());
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_TRUE(std::regex_match(host->log[0], std::regex("Cópia " + good +
                                                          R"( conferida \(restaurada num banco temporário e contada\): \d+ tabelas, [\d.]+ linhas\.)")))
        << host->log[0];
    EXPECT_EQ(results.value("conferida"), "sim");
    EXPECT_EQ(session->control().summary().failures, 0);

    results.lines.clear();
    run("verify", path, given(truncated));
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_EQ(host->log[0].rfind("A cópia de segurança não passou na conferência: " + truncated + "\r\n", 0), 0u)
        << host->log[0];
    EXPECT_EQ(results.value("conferida"), "não");
    EXPECT_EQ(session->control().summary().failures, 1);
    EXPECT_EQ(filesIn(dir.path() / "copias"), (std::vector<std::string>{"BOA.fbk", "CORTADA.fbk"}));
}

// With verify_backup a backup before a run that does not restore stops the
// run before its connection: the clearing sends nothing.
TEST_F(CareDatabaseTest, VerifiedBackupBeforeARunStopsItWhenBad) {
    const std::string path = database();
    const std::vector<std::string> before = holdings(path);
    const std::string folder = dir.file("copias");
    ScriptedHost scripted;
    scripted.path = path;
    scripted.confirmAnswers = {true};
    Session runner(scripted, Settings{});
    runner.control().setBackupBeforeRun(folder, true);
    // The backup is cut short once its check has started to read it.
    bool cut = false;
    scripted.onRefresh = [&] {
        if (cut || !scripted.lastStatus().starts_with("Conferindo a cópia: ")) return;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".fbk") fs::resize_file(entry.path(), 4096);
        cut = true;
    };
    CatalogTable marks;
    CatalogBuilder(marks).BuildCatalog(DatabaseKind::Zorvan);
    MarkAll(marks, "S");
    EXPECT_THROW(operations::run(row("clear"), runner, {&marks, std::nullopt, std::nullopt}), BackupFailed);
    EXPECT_TRUE(cut);
    EXPECT_FALSE(runner.control().summary().connected);
    ASSERT_EQ(scripted.log.size(), 2u);
    EXPECT_EQ(scripted.log[0].rfind("Cópia de segurança gravada em ", 0), 0u);
    EXPECT_EQ(scripted.log[1].rfind("A cópia de segurança não passou na conferência: ", 0), 0u) << scripted.log[1];
    EXPECT_TRUE(scripted.log[1].ends_with("\r\nA operação não foi iniciada; nada foi enviado ao banco de dados."));
    EXPECT_EQ(holdings(path), before);
}

TEST_F(CareDatabaseTest, VerifiedBackupBeforeARunLetsAGoodOneThrough) {
    const std::string path = database();
    ScriptedHost scripted;
    scripted.path = path;
    scripted.confirmAnswers = {true};
    Session runner(scripted, Settings{});
    runner.control().setBackupBeforeRun(dir.file("copias"), true);
    CatalogTable marks;
    CatalogBuilder(marks).BuildCatalog(DatabaseKind::Zorvan);
    MarkAll(marks, "S");
    operations::run(row("clear"), runner, {&marks, std::nullopt, std::nullopt});
    ASSERT_GE(scripted.log.size(), 2u);
    EXPECT_TRUE(std::regex_match(scripted.log[1], std::regex(R"(Cópia conferida \(restaurada num banco temporário e contada\): \d+ tabelas, [\d.]+ linhas\.)")))
        << scripted.log[1];
    EXPECT_EQ(filesIn(dir.path() / "copias").size(), 1u);
    EXPECT_TRUE(runner.control().summary().connected);
}

}  // namespace
}  // namespace quelvora::test
