/*
 * Builds, once, the benchmark's list of measured operations from the operation table, and runs one
 * of them through a session. listOperations turns each table row into one entry per database kind
 * it supports, naming and labelling it and choosing the Firebird tool it is compared with, then
 * appends the net-cost pruning, which has no row. operations() keeps that list in a function-local
 * static, so the checks that throw run at its first call and findOperation, benchCode and
 * commandLineArgs read the same entries. runOperation marks the catalog for rows that use marks
 * and passes care files to rows that have no button.
 */
#include "bench/Operations.h"

#include <stdexcept>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/NetCostHistory.h"

namespace quelvora::bench {

namespace {

const char* kindText(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "pdv" : "zorvan"; }
const char* kindLabel(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

// The Firebird tool beside each care row; a row that deletes rows is
// replayed through isql-fb.
struct CareBaseline {
    std::string_view command;
    Baseline baseline;
};
constexpr CareBaseline kCareBaselines[] = {
    {"sweep", Baseline::Sweep},     {"compact", Baseline::Compaction}, {"restore", Baseline::Restore},
    {"verify", Baseline::Verify},   {"stats", Baseline::Statistics},
};

// A row that deletes rows is compared with an isql-fb replay whatever its command; any other row
// must match a care command by name, else building the list throws.
Baseline baselineOf(const operations::Operation& row) {
    if (row.deletesRows) return Baseline::Replay;
    for (const CareBaseline& care : kCareBaselines)
        if (care.command == row.command) return care.baseline;
    throw std::logic_error("the benchmark has no Firebird-tool baseline for the operation " +
                           std::string(row.command));
}

std::vector<OperationInfo> listOperations() {
    std::vector<OperationInfo> list;
    for (const operations::Operation& row : operations::table()) {
        // An undo restores a recorded run's backup over its database: the
        // restore row measures that work, and an undo needs a history.
        if (row.databaseOfCode != nullptr) continue;
        if (!row.appears.commandLine)
            throw std::logic_error("the operation " + std::string(row.command) +
                                   " has no command-line command to measure");
        if (row.input != operations::InputStep::None && row.codeInput == nullptr)
            throw std::logic_error("the operation " + std::string(row.command) + " takes a code but has no input");
        const Baseline baseline = baselineOf(row);
        // A row on both kinds gets two entries: command "x" becomes names "x-zorvan" and "x-pdv"
        // with labels "x ZORVAN" and "x PDV"; a single-kind row keeps the bare command as name and
        // label.
        const bool both = !row.kinds.single();
        for (const DatabaseKind kind : {DatabaseKind::Zorvan, DatabaseKind::Pdv}) {
            if (!row.kinds.has(kind)) continue;
            OperationInfo info{&row, kind, std::string(row.command), std::string(row.command), baseline};
            if (both) {
                info.name += std::string("-") + kindText(kind);
                info.label += std::string(" ") + kindLabel(kind);
            }
            if (row.usesMarks && row.deletesRows) info.label += ", all marked";
            // A row with a code input shows its sample in the label: sample 7 adds " 7".
            if (const std::optional<std::int32_t> code = benchCode(info)) info.label += " " + std::to_string(*code);
            list.push_back(std::move(info));
        }
    }
    // The pruning entry has a null row, which benchCode, commandLineArgs, takesBackup and
    // runOperation each check before reading the row.
    list.push_back({nullptr, DatabaseKind::Zorvan, "netcost", "Net-cost history pruning", Baseline::Replay});
    return list;
}

}  // namespace

std::span<const OperationInfo> operations() {
    // Built on the first call and kept for the life of the process, so the pointers findOperation
    // returns stay valid.
    static const std::vector<OperationInfo> list = listOperations();
    return list;
}

const OperationInfo* findOperation(std::string_view name) {
    for (const OperationInfo& info : operations())
        if (info.name == name) return &info;
    return nullptr;
}

std::optional<std::int32_t> benchCode(const OperationInfo& operation) {
    if (operation.row == nullptr || operation.row->input == operations::InputStep::None) return std::nullopt;
    // listOperations has already thrown for a row with an input step but no code input, so a row
    // reaching here has one.
    return operation.row->codeInput->sample;
}

// Arguments follow a fixed order: command, code, backup path, --kind, --marks all, --into; --into
// is added only when the row allows it and a path was given.
std::vector<std::string> commandLineArgs(const OperationInfo& operation, const CareFiles& files) {
    if (operation.row == nullptr) return {};
    std::vector<std::string> args{std::string(operation.row->command)};
    if (const std::optional<std::int32_t> code = benchCode(operation)) args.push_back(std::to_string(*code));
    if (operation.row->takesBackup) args.push_back(files.backup);
    if (!operation.row->kinds.single()) args.insert(args.end(), {"--kind", kindText(operation.kind)});
    if (operation.row->usesMarks) args.insert(args.end(), {"--marks", "all"});
    if (operation.row->options.into && !files.into.empty()) args.insert(args.end(), {"--into", files.into});
    return args;
}

void runOperation(const OperationInfo& operation, Session& session, const CareFiles& files) {
    if (operation.row == nullptr) {
        session.runInFrame(ConnectFailureText::Clearing,
                           [&session] { clearing::PruneNetCostHistory(session); });
        return;
    }
    CatalogTable catalog;
    // Rows that use marks run against a catalog built for the operation's kind with every entry
    // marked "S"; other rows get an empty catalog.
    if (operation.row->usesMarks) {
        CatalogBuilder(catalog).BuildCatalog(operation.kind);
        MarkAll(catalog, "S");
    }
    std::optional<operations::CareInput> care;
    // Only rows with no button get a CareInput, and its into is set only when a path was given.
    if (!operation.row->appears.button) {
        care.emplace();
        care->backup = files.backup;
        if (!files.into.empty()) care->into = files.into;
    }
    operations::run(*operation.row, session, {&catalog, benchCode(operation), care});
}

}  // namespace quelvora::bench
