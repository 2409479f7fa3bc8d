#include "clearing/ClearingRun.h"

#include "catalog/Catalog.h"
#include "clearing/ClearTable.h"
#include "clearing/NetCostHistory.h"
#include "clearing/Recipes.h"

namespace quelvora {

namespace {

using clearing::Condition;
using clearing::RecipeRow;
using clearing::StepKind;

bool holds(CatalogTable& catalog, const Condition& condition) {
    const auto marked = [&](std::size_t i) { return IsTableMarked(catalog, condition.entries[i]); };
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

}  // namespace

void ClearSelectedTables(Session& session, CatalogTable& catalog) {
    session.runInFrame(ConnectFailureText::Clearing, [&] {
        const auto recipes = clearing::recipesFor(session.host().databaseKind());
        // Each mark is read when its recipe comes up, so marks changed while
        // the run goes on count for the recipes still ahead.
        bool recipeRuns = false;
        for (const RecipeRow& row : recipes) {
            if (!row.recipe.empty()) recipeRuns = holds(catalog, row.condition);
            if (recipeRuns) runStep(session, catalog, row);
        }
    });
}

}  // namespace quelvora
