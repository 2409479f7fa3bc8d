#include "clearing/ClearingRun.h"

#include <span>
#include <string>
#include <unordered_map>

#include "catalog/Catalog.h"
#include "clearing/ClearTable.h"
#include "clearing/NetCostHistory.h"
#include "clearing/Recipes.h"
#include "platform/Text.h"

namespace quelvora {

namespace {

using clearing::Condition;
using clearing::RecipeRow;
using clearing::StepKind;

// The condition over the marks that marked(i) tells for its entries.
template <typename Marked>
bool conditionHolds(const Condition& condition, const Marked& marked) {
    switch (condition.form) {
        case Condition::Form::Single:
            return marked(0);
        case Condition::Form::Or:
            return marked(0) || marked(1);
        case Condition::Form::And:
            for (std::size_t i = 0; i < static_cast<std::size_t>(condition.count); ++i)
                if (!marked(i)) return false;
            return true;
        case Condition::Form::None:
            break;
    }
    return false;
}

bool holds(CatalogTable& catalog, const Condition& condition) {
    return conditionHolds(condition,
                          [&](std::size_t i) { return IsTableMarked(catalog, condition.entries[i]); });
}

void runStep(Session& session, CatalogTable& catalog, const RecipeRow& row) {
    switch (row.kind) {
        case StepKind::C:
            clearing::ClearTable(session, catalog, row.table, row.columnOrGenerator, row.end);
            break;
        case StepKind::R:
        case StepKind::A:
        case StepKind::D:
        case StepKind::K:
            session.RunCommandNoCommit(clearing::releaseStatement(row));
            break;
        case StepKind::N:
            clearing::PruneNetCostHistory(session);
            break;
        case StepKind::S:
            clearing::ScanRequisitionCostDuplicates(session);
            break;
    }
}

// The mark tests of the recipes ahead, without moving the catalog's cursor
// (the cursor decides the description the clear steps show).
class MarksNow {
public:
    explicit MarksNow(const CatalogTable& catalog) {
        for (const CatalogRecord& record : catalog.records())
            marked_.emplace(platform::asciiUpper(record.TABELA_NOME), record.EXCLUIR == "S");
    }
    bool holds(const Condition& condition) const {
        const auto marked = [&](std::size_t i) {
            // The first entry of a name is the one a lookup finds.
            const auto found = marked_.find(platform::asciiUpper(std::string(condition.entries[i])));
            return found != marked_.end() && found->second;
        };
        return conditionHolds(condition, marked);
    }

private:
    std::unordered_map<std::string, bool> marked_;
};

// Recipes from this row on whose marks hold now.
int recipesAhead(const CatalogTable& catalog, std::span<const RecipeRow> rows) {
    const MarksNow marks(catalog);
    int count = 0;
    for (const RecipeRow& row : rows)
        if (!row.recipe.empty() && marks.holds(row.condition)) ++count;
    return count;
}

}  // namespace

void ClearSelectedTables(Session& session, CatalogTable& catalog) {
    session.runInFrame(ConnectFailureText::Clearing, [&] {
        const auto recipes = clearing::recipesFor(session.host().databaseKind());
        // Each mark is read when its recipe comes up, so marks changed while
        // the run goes on count for the recipes still ahead.
        RunControl& control = session.control();
        // A stop asked for lands between recipes: a recipe whose releases
        // have run also runs the deletes they prepare. The pruning stops
        // between its own groups.
        struct Hold {
            RunControl& control;
            ~Hold() { control.holdInterruption(false); }
        } hold{control};
        bool recipeRuns = false;
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            const RecipeRow& row = recipes[i];
            if (!row.recipe.empty()) {
                recipeRuns = holds(catalog, row.condition);
                if (recipeRuns) {
                    control.holdInterruption(false);
                    control.checkInterruption();
                    // Progress counts recipes: those done, this one and those
                    // ahead whose marks hold at this moment.
                    control.setTotalSteps(control.stepsDone() + 1 +
                                          recipesAhead(catalog, recipes.subspan(i + 1)));
                    control.stepStarting();
                }
            }
            if (recipeRuns) {
                control.holdInterruption(row.kind != StepKind::N);
                runStep(session, catalog, row);
            }
        }
    });
}

}  // namespace quelvora
