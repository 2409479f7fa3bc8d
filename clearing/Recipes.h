#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/OperationHost.h"

namespace quelvora::clearing {

// When a recipe runs: one catalog entry marked, either of two, or all of two
// or three. Entries are tested left to right and the test stops as soon as
// the outcome is known; every test moves the catalog's cursor, so which
// entries get tested decides the description the clear steps show.
struct Condition {
    enum class Form { None, Single, Or, And };
    Form form = Form::None;
    std::array<std::string_view, 3> entries{};
    int count = 0;
};

constexpr Condition one(std::string_view entry) { return {Condition::Form::Single, {entry, {}, {}}, 1}; }
constexpr Condition anyOf(std::string_view a, std::string_view b) {
    return {Condition::Form::Or, {a, b, {}}, 2};
}
constexpr Condition allOf(std::string_view a, std::string_view b) {
    return {Condition::Form::And, {a, b, {}}, 2};
}
constexpr Condition allOf(std::string_view a, std::string_view b, std::string_view c) {
    return {Condition::Form::And, {a, b, c}, 3};
}

// C: ClearTable; R, A, D, K: a release statement sent without commit;
// N: PruneNetCostHistory; S: the requisition duplicate scan.
enum class StepKind { C, R, A, D, K, N, S };

// One row of a recipe list. The first row of a recipe carries its label and
// condition; the rows below it, up to the next label, are its further steps.
// columnOrGenerator is the column of an R/A/D row or the generator of a C row;
// end is ";" or nothing for R/A/D and the delete suffix for C.
struct RecipeRow {
    std::string_view recipe;
    Condition condition;
    int step = 0;
    StepKind kind = StepKind::C;
    std::string_view table;
    std::string_view columnOrGenerator;
    std::string_view end;
};

// No generator, no column.
inline constexpr std::string_view dash{};

std::span<const RecipeRow> pdvRecipes();     // P1 to P39
std::span<const RecipeRow> zorvanRecipes();  // Z1 to Z118
std::span<const RecipeRow> recipesFor(DatabaseKind kind);

// Statement templates, one per release kind.
std::string setNullWhereNotNull(std::string_view table, std::string_view column, std::string_view end);  // R
std::string setNullAll(std::string_view table, std::string_view column, std::string_view end);           // A
std::string deleteWhereNotNull(std::string_view table, std::string_view column, std::string_view end);   // D
std::string resetKeyCounter(std::string_view table);                                                     // K
// The text an R, A, D or K row sends.
std::string releaseStatement(const RecipeRow& row);

// Every statement text a run of the kind can send, in the order of first use,
// each once: release statements, the queries and statements of ClearTable and
// ResetGenerator for every clear step, the pruning's and the duplicate scan's.
// The duplicate scan's delete carries sample values in place of the item-location
// and date that the scan fills in. Meant for checking a schema by preparing them.
std::vector<std::string> allStatementTexts(DatabaseKind kind);

}  // namespace quelvora::clearing
