#pragma once

// What the sweep and statistics tests share: a reference database built once
// per suite and copied per test, the run through its operation row as the
// hosts run it, and the results the run reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "operations/Operations.h"
#include "refdb/ReferenceDatabase.h"
#include "session/Session.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace quelvora::test {

// The results a run reports, by name: numbers as numbers, texts as texts.
class ResultsHeard : public RunObserver {
public:
    void resultKnown(const RunResult& result) override {
        if (result.number)
            values[result.name] = std::stoll(result.value);
        else
            values[result.name] = result.value;
    }
    std::int64_t number(const std::string& name) const {
        const auto found = values.find(name);
        if (found == values.end() || !std::holds_alternative<std::int64_t>(found->second)) {
            ADD_FAILURE() << "no number result '" << name << "'";
            return -1;
        }
        return std::get<std::int64_t>(found->second);
    }
    void logEntry(LogKind kind, const std::string&) override {
        if (kind == LogKind::Failure) ++failures;
    }
    std::map<std::string, std::variant<std::int64_t, std::string>> values;
    int failures = 0;
};

class CareRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        templates_ = std::make_unique<TempDir>();
        refdb::GeneratorOptions options;
        options.seed = 5;
        options.rows = 1200;
        refdb::buildReferenceDatabase(templates_->file("ZORVAN.FDB"), DatabaseKind::Zorvan, options);
    }
    static void TearDownTestSuite() { templates_.reset(); }

    std::string copyOfZorvan(const std::string& name) {
        const std::string target = dir.file(name);
        std::filesystem::copy_file(templates_->file("ZORVAN.FDB"), target);
        return target;
    }

    // The command's row run as a host runs it, on the host's path.
    void runCommand(const std::string& command, CatalogTable& catalog) {
        const operations::Operation* row = operations::findCommand(operations::table(), command);
        ASSERT_NE(row, nullptr) << command;
        Session session(host, settings);
        session.control().addObserver(&results);
        session.control().setDryRun(dryRun);
        EXPECT_EQ(operations::run(*row, session, {&catalog, std::nullopt, std::nullopt}),
                  operations::Outcome::Done);
        EXPECT_TRUE(host.confirmTexts.empty()) << host.confirmTexts.front();
        EXPECT_FALSE(session.DB_GERAL.connected());
    }

    static inline std::unique_ptr<TempDir> templates_;
    TempDir dir;
    Settings settings;
    ScriptedHost host;
    ResultsHeard results;
    bool dryRun = false;
};

}  // namespace quelvora::test
