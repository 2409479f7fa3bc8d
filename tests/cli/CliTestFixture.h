/*
 * Builds the two reference databases once per suite into a shared template folder, using fixed
 * options (seed 11, 1500 rows) so every suite starts from the same data. Each test then copies the
 * database it needs into its own folder with copyOf, so the templates are never touched by a test.
 * Before each test, SetUp writes a settings file holding only a comment, and cli appends
 * --settings with that file to every run. endState turns a database into sorted lines that can be
 * compared with ==.
 */
#pragma once

// What the quelvora-cli tests on reference databases share: the fixture that
// generates the two databases once per suite, and the readers of their end
// state and of files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "refdb/ReferenceDatabase.h"
#include "support/TestDatabase.h"

namespace quelvora::test {

namespace fs = std::filesystem;

// Every user table's row count and every user generator's value.
inline std::vector<std::string> endState(const std::string& path, const Settings& credentials = Settings{}) {
    Probe probe(path, credentials);
    std::vector<std::string> lines;
    // Only user tables are listed: a null system flag counts as 0, and views are skipped because
    // they have view BLR. Sorting by name makes two calls line up, e.g. "CLIENTES 3".
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                      "AND RDB$VIEW_BLR IS NULL ORDER BY 1"))
        lines.push_back(table + " " + std::to_string(probe.count(table)));
    // Generators follow the tables, each as "NAME = value", also sorted.
    for (const std::string& generator : probe.column(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
        lines.push_back(generator + " = " + std::to_string(probe.generatorValue(generator)));
    return lines;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode returns the bytes as stored, with no line-ending translation.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The templates live until TearDownTestSuite releases them, so every test in the suite
        // shares the two built files.
        templates_ = std::make_unique<TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 11;
        options.rows = 1500;
        refdb::buildReferenceDatabase(templates_->file("ZORVAN.FDB"), DatabaseKind::Zorvan, options);
        refdb::buildReferenceDatabase(templates_->file("PDV.FDB"), DatabaseKind::Pdv, options);
    }
    static void TearDownTestSuite() { templates_.reset(); }

    void SetUp() override { std::ofstream(settingsFile) << "# empty: the defaults\n"; }

    std::string copyOf(DatabaseKind kind, const std::string& name) {
        const std::string target = dir.file(name);
        // With default copy options, copy_file throws if the target exists, so two calls with the
        // same name in one test fail.
        fs::copy_file(templates_->file(kind == DatabaseKind::Pdv ? "PDV.FDB" : "ZORVAN.FDB"), target);
        return target;
    }

    // The built program with the test's settings file.
    CliResult cli(std::vector<std::string> args) {
        // The flag goes after the caller's arguments.
        args.insert(args.end(), {"--settings", settingsFile});
        return runCli({args, {}, false, {}, {}});
    }

    static inline std::unique_ptr<TempDir> templates_;
    TempDir dir;
    // dir is declared first and so is constructed first; this initializer depends on that order.
    std::string settingsFile = dir.file("quelvora.conf");
};

}  // namespace quelvora::test
