// Compaction, restore and backup checks on generated reference databases,
// through the operation table as the hosts run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "care/Compaction.h"
#include "catalog/Catalog.h"
#include "db/Services.h"
#include "operations/Operations.h"
#include "platform/FileCare.h"
#include "platform/System.h"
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

// The file itself (device and number), not its contents.
std::pair<std::uintmax_t, std::uintmax_t> fileIdentity(const std::string& path) {
#ifdef _WIN32
    return {0, fs::file_size(path)};
#else
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino)};
#endif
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
        host->confirmAnswers = answers;
        host->onRefresh = [this] {
            if (during) during();
        };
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
    // The answers of the next run's questions, and what happens while it runs.
    std::deque<bool> answers{true};
    std::function<void()> during;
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
// place: the original stays the same file with the same contents, the new
// file goes, and the message names what differed.
TEST_F(CareDatabaseTest, CompactionWhoseCheckFailsLeavesTheOriginalAlone) {
    const std::string path = database();
    const std::vector<std::string> before = holdings(path);
    const auto fileId = fileIdentity(path);
    care::setBeforeCompactionCheck([&](const std::string& fresh) {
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
    // The same file, holding what it held, open to other connections again.
    EXPECT_EQ(fileIdentity(path), fileId);
    EXPECT_EQ(holdings(path), before);
    EXPECT_EQ(Probe(path).scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), 0);
    // A failure of the run: its summary and record count it.
    EXPECT_EQ(session->control().summary().failures, 1);
    ASSERT_FALSE(host->log.empty());
    EXPECT_EQ(host->log.back().rfind("O banco compactado não confere com o original", 0), 0u)
        << host->log.back();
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

#ifndef _WIN32
// Behind a link, owned by another user with its own mode: the file the link
// names is compacted (or restored over) where it is, the link stays a link,
// and the new file has the original's owner, group and mode.
TEST_F(CareDatabaseTest, TheFileBehindALinkKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    for (const char* command : {"compact", "restore"}) {
        SCOPED_TRACE(command);
        const std::string folder = std::string("dono-") + command;
        const std::string real = database(folder);
        const std::string backup = backupOf(real, dir.file(folder + ".fbk"));
        ASSERT_EQ(::chown(real.c_str(), 4321, 4321), 0);
        ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        const std::string link = dir.file(folder + "-elo.FDB");
        fs::create_symlink(real, link);
        const std::vector<std::string> before = holdings(link);

        if (std::string(command) == "compact")
            run("compact", link);
        else
            run("restore", link, given(backup, {}, true));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), fs::path(real));
        struct stat info {};
        ASSERT_EQ(::stat(real.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(holdings(real), before);
        // The kept original beside the real file, none beside the link.
        EXPECT_EQ(filesIn(fs::path(real).parent_path()).size(), 2u);
        EXPECT_EQ(session->control().summary().failures, 0);
    }
}

// Every file a compaction makes is readable by its owner only from its
// creation, whatever the original's mode and the umask: seen while the
// restore writes the new database.
TEST_F(CareDatabaseTest, TemporaryFilesAreOwnerOnlyFromTheStart) {
    const std::string path = database();
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    const mode_t previous = ::umask(002);
    std::map<std::string, unsigned> modes;
    during = [&] {
        if (!host->lastStatus().starts_with("Compactação: cópia e restauração: ")) return;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".compacta") == std::string::npos) continue;
            struct stat info {};
            if (::stat(entry.path().c_str(), &info) == 0)
                modes[name.substr(0, name.find('-'))] = static_cast<unsigned>(info.st_mode & 0777);
        }
    };
    run("compact", path);
    ::umask(previous);
    // No backup file (the backup feeds the restore through memory); the new
    // database inside a folder only the owner may enter (the engine makes it
    // readable by its group).
    EXPECT_EQ(modes, (std::map<std::string, unsigned>{{"ZORVAN.FDB.compactado", 0700u}}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
}
#endif

#ifndef _WIN32
// A file system of `bytes` mounted on a new folder (tmpfs; needs root), gone
// with this object.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, std::uintmax_t bytes) : folder_(folder) {
        fs::create_directory(folder);
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount(folder_.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

// With no room for its temporary database, the check of a good backup says
// it could not be made, never that the backup is bad; nothing is left.
TEST_F(CareDatabaseTest, VerifyWithoutRoomSaysItCouldNotCheck) {
    const std::string path = database();
    const std::string source = backupOf(path, dir.file("ZORVAN.fbk"));
    const std::string folder = dir.file("pequena");
    const SmallFileSystem small(folder, fs::file_size(source) + 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << "no small file system to fill: mount: " << small.error();
    const std::string backup = folder + "/ZORVAN.fbk";
    fs::copy_file(source, backup);

    run("verify", path, given(backup));
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_EQ(host->log[0].rfind(
                  "Não foi possível conferir a cópia de segurança (isto não quer dizer que ela esteja "
                  "ruim): " +
                      backup + "\r\n",
                  0),
              0u)
        << host->log[0];
    EXPECT_EQ(results.value("conferida"), "não foi possível");
    EXPECT_EQ(session->control().summary().failures, 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"ZORVAN.fbk"});
}

// With no room for the new database, the restore fails while the backup
// still feeds it: the backup is let run out, the original is opened again
// as it was, and nothing else is left beside it.
TEST_F(CareDatabaseTest, CompactionWithoutRoomLeavesTheOriginalOpenAndWhole) {
    const std::string template_ = templates_->file("ZORVAN.FDB");
    const std::string folder = dir.file("pequena");
    const SmallFileSystem small(folder, fs::file_size(template_) + 256 * 1024);
    if (!small.mounted()) GTEST_SKIP() << "no small file system to fill: mount: " << small.error();
    const std::string path = folder + "/ZORVAN.FDB";
    fs::copy_file(template_, path);
    const long long rows = Probe(path).count("SCA_ITEM");

    try {
        run("compact", path);
        ADD_FAILURE() << "no failure";
    } catch (const OperationError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("O banco compactado não pôde ser gravado em " + folder + "/", 0), 0u) << message;
        EXPECT_NE(message.find("O banco original não foi alterado."), std::string::npos) << message;
    }
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_EQ(session->control().summary().failures, 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"ZORVAN.FDB"});
    Probe original(path), second(path);
    EXPECT_EQ(original.scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), 0);
    EXPECT_EQ(original.count("SCA_ITEM"), rows);
}
#endif

// Files that a compaction killed half way left beside the database (its
// process gone) are named by the next one and removed once the person
// agrees; files of a running process are left alone.
TEST_F(CareDatabaseTest, LeftoversOfADeadRunAreNamedAndRemoved) {
    const std::string path = database();
    long dead = 999999;
    while (platform::processRunning(dead)) --dead;
    const std::string prefix = path + ".";
    const std::vector<std::string> leftovers = {
        prefix + "compactacao-" + std::to_string(dead) + "-1.fbk",
        prefix + "compactado-" + std::to_string(dead) + "-2.fdb",
        prefix + "restaurando-" + std::to_string(dead) + "-3.fdb",
    };
    for (const std::string& file : leftovers) std::ofstream(file) << "resto";
    const std::string alive = prefix + "compactado-" + std::to_string(platform::processId()) + "-7.fdb";
    std::ofstream(alive) << "em uso";
    const std::string unrelated = prefix + "compactado-abc-1.fdb";
    std::ofstream(unrelated) << "outro";

    answers = {true, true};
    run("compact", path);
    ASSERT_EQ(host->confirmTexts.size(), 2u);
    std::string expected =
        "Arquivos temporários deixados por uma compactação, restauração ou conferência interrompida:";
    for (const std::string& file : leftovers) expected += "\r\n" + file;
    EXPECT_EQ(host->confirmTexts[1], expected + "\r\nApagá-los?");
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), expected + "\r\nForam apagados."),
              host->log.end());
    for (const std::string& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(bytesOf(alive), "em uso");
    EXPECT_EQ(bytesOf(unrelated), "outro");
}

// A database that a killed compaction left closed to other connections is
// named at the next compaction, and open to everybody once it ends.
TEST_F(CareDatabaseTest, ADatabaseLeftClosedIsOpenedAgain) {
    const std::string path = database();
    db::ServiceManager("service_mgr", "SYSDBA", "x").shutDownForOneConnection(path);
    EXPECT_EQ(Probe(path).scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), 2);
    run("compact", path);
    EXPECT_NE(
        std::find(host->log.begin(), host->log.end(),
                  "O banco de dados estava fechado para outras conexões, como uma compactação ou restauração "
                  "interrompida o deixa; esta operação o reabre ao terminar."),
        host->log.end());
    EXPECT_EQ(session->control().summary().failures, 0);
    Probe first(path), second(path);
    EXPECT_EQ(first.scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), 0);
}

// While the copy is restored and counted, the database is closed to every
// other connection: a write there fails instead of landing in the file that
// is about to be set aside.
TEST_F(CareDatabaseTest, NoOtherConnectionWhileTheCopyIsMade) {
    const std::string path = database();
    std::vector<std::string> refused;
    auto tryToWrite = [&](const std::string& when) {
        try {
            Probe other(path);
            other.exec("UPDATE SCA_CHAVEPRIMARIA SET CPR_CHAVE = CPR_CHAVE + 1");
            ADD_FAILURE() << "a write went through " << when;
        } catch (const db::DbError& e) {
            refused.push_back(
                when + ": " +
                (std::string(e.what()).find("shutdown") != std::string::npos ? "shutdown" : e.what()));
        }
    };
    care::setBeforeCompactionCheck([&](const std::string&) { tryToWrite("contagem"); });
    run("compact", path);
    EXPECT_EQ(refused, std::vector<std::string>{"contagem: shutdown"});
    EXPECT_EQ(session->control().summary().failures, 0);
}

}  // namespace
}  // namespace quelvora::test
