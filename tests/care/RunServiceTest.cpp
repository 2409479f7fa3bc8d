// A run's life through the run service, as every host runs it: the step
// after the run and when it does not follow, and the backup before the run
// only before an operation that deletes rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CareRunFixture.h"
#include "catalog/Catalog.h"
#include "operations/RunService.h"
#include "support/TestDatabase.h"

namespace quelvora::test {
namespace {

namespace fs = std::filesystem;
using operations::RunEnd;
using operations::StepSkip;

// What a host hears: every run that ended, the step's start or why it did
// not run; and whether the window is closing.
struct Heard : operations::RunListener {
    void runEnded(const operations::Operation& operation, const operations::RunOutcome& outcome) override {
        ended.push_back(std::string(operation.command) + ":" + std::to_string(static_cast<int>(outcome.end)));
    }
    void stepStarting(const operations::Operation& step) override { started = std::string(step.command); }
    void stepSkipped(const operations::Operation&, StepSkip why) override { skipped = why; }
    bool closing() override { return closingWindow; }

    std::vector<std::string> ended;
    std::string started;
    std::optional<StepSkip> skipped;
    bool closingWindow = false;
};

class RunServiceTest : public CareRunTest {
protected:
    const operations::Operation& row(const char* command) {
        return *operations::findCommand(operations::table(), command);
    }

    // Clears two entries of the catalog on a copy of the reference database
    // (a stop is honoured between them), the sweep named as the step after
    // it. With a lacking table, a third entry whose table the copy lacks:
    // failure entries.
    operations::RunService::Outcomes clearThenSweep(operations::RunRequest request, bool lackingTable,
                                                    Heard& heard) {
        host.path = copyOfZorvan("BANCO-" + std::to_string(++copies_) + ".FDB");
        host.kind = DatabaseKind::Zorvan;
        CatalogBuilder(catalog).BuildCatalog(DatabaseKind::Zorvan);
        MarkAll(catalog, "N");
        for (const int entry : {0, 1}) {
            catalog.setRecNo(entry);
            ToggleCurrentMark(catalog);
        }
        if (lackingTable) {
            test::Probe(host.path).exec("DROP TABLE SCA_VERIFICACOESPDVONLINE");
            SetTableMark(catalog, "SCA_VERIFICACOESPDVONLINE", "S");
        }
        Session session(host, settings);
        current_ = &session;
        operations::RunService service(session);
        request.operation = &row("clear");
        request.catalog = &catalog;
        request.stepAfter = &row("sweep");
        auto outcomes = service.run(request, heard);
        current_ = nullptr;
        return outcomes;
    }

    CatalogTable catalog;
    Session* current_ = nullptr;  // the session of the run under way
    int copies_ = 0;
};

// The step follows a run that went through, and only such a run: never a
// dry run, a refused or stopped run, a closing window; after failures only
// when the host allows it.
TEST_F(RunServiceTest, TheStepFollowsOnlyARunThatWentThrough) {
    const int clearCode = static_cast<int>(RunEnd::Done);
    struct Case {
        const char* what;
        bool confirm;
        bool dryRun;
        bool closing;
        bool stop;
        bool lackingTable;  // a marked table the database lacks: failure entries
        bool afterFailures;
        std::optional<StepSkip> skipped;
    } cases[] = {
        {"went through", true, false, false, false, false, false, std::nullopt},
        {"dry run", true, true, false, false, false, false, StepSkip::DryRun},
        {"refused", false, false, false, false, false, false, StepSkip::NotFinished},
        {"stopped", true, false, false, true, false, false, StepSkip::NotFinished},
        {"closing window", true, false, true, false, false, false, StepSkip::Closing},
        {"failures", true, false, false, false, true, false, StepSkip::Failures},
        {"failures allowed", true, false, false, false, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.confirmAnswers = {c.confirm};
        // The person asks to stop at the run's first refresh.
        host.onRefresh = [this, stop = c.stop] {
            if (stop && current_ != nullptr) current_->control().requestInterruption();
        };
        Heard heard;
        heard.closingWindow = c.closing;
        operations::RunRequest request;
        request.dryRun = c.dryRun;
        request.stepAfterFailures = c.afterFailures;
        const auto outcomes = clearThenSweep(request, c.lackingTable, heard);
        EXPECT_EQ(heard.skipped, c.skipped);
        EXPECT_EQ(outcomes.step.has_value(), !c.skipped.has_value());
        EXPECT_EQ(heard.started, c.skipped ? "" : "sweep");
        if (!c.skipped) {
            ASSERT_EQ(heard.ended.size(), 2u);
            EXPECT_EQ(heard.ended[1], "sweep:" + std::to_string(clearCode));
        }
    }
}

// A backup before the run is made before an operation that deletes rows,
// once: the step after it makes none, nor does a care operation run alone.
TEST_F(RunServiceTest, BackupOnlyBeforeARunThatDeletesRows) {
    const std::string folder = dir.file("copias");
    auto backups = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            count += entry.path().extension() == ".fbk";
        return count;
    };
    operations::RunRequest request;
    request.backup = true;
    request.backupFolder = folder;
    host.confirmAnswers = {true};
    Heard heard;
    const auto outcomes = clearThenSweep(request, false, heard);
    ASSERT_TRUE(outcomes.step.has_value());
    EXPECT_EQ(outcomes.step->end, RunEnd::Done);
    EXPECT_EQ(backups(), 1);

    Session session(host, settings);
    operations::RunService service(session);
    request.operation = &row("sweep");
    request.catalog = &catalog;
    request.stepAfter = nullptr;
    EXPECT_EQ(service.run(request, heard).run.end, RunEnd::Done);
    EXPECT_EQ(backups(), 1);
}

}  // namespace
}  // namespace quelvora::test
