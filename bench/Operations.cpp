#include "bench/Operations.h"

#include <stdexcept>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/NetCostHistory.h"

namespace quelvora::bench {

namespace {

const char* kindText(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "pdv" : "zorvan"; }
const char* kindLabel(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

// A code of each kind the table's rows ask, found in every reference database.
struct BenchCode {
    const operations::CodeInput* input;
    std::int32_t code;
};
constexpr BenchCode kCodes[] = {{&operations::kEstablishmentCode, 2}, {&operations::kUserCode, 5}};

std::vector<OperationInfo> listOperations() {
    std::vector<OperationInfo> list;
    for (const operations::Operation& row : operations::table()) {
        const bool both = !row.kinds.single();
        for (const DatabaseKind kind : {DatabaseKind::Zorvan, DatabaseKind::Pdv}) {
            if (!row.kinds.has(kind)) continue;
            OperationInfo info{&row, kind, std::string(row.command), std::string(row.command)};
            if (both) {
                info.name += std::string("-") + kindText(kind);
                info.label += std::string(" ") + kindLabel(kind);
            }
            if (row.usesMarks) info.label += ", all marked";
            if (row.input != operations::InputStep::None) {
                const std::optional<std::int32_t> code = benchCode(info);
                if (!code) throw std::logic_error("no benchmark code for " + info.name);
                info.label += " " + std::to_string(*code);
            }
            list.push_back(std::move(info));
        }
    }
    list.push_back({nullptr, DatabaseKind::Zorvan, "netcost", "Net-cost history pruning"});
    return list;
}

}  // namespace

std::span<const OperationInfo> operations() {
    static const std::vector<OperationInfo> list = listOperations();
    return list;
}

const OperationInfo* findOperation(std::string_view name) {
    for (const OperationInfo& info : operations())
        if (info.name == name) return &info;
    return nullptr;
}

std::optional<std::int32_t> benchCode(const OperationInfo& operation) {
    if (operation.row == nullptr) return std::nullopt;
    if (operation.row->input == operations::InputStep::None) return std::nullopt;
    for (const BenchCode& code : kCodes)
        if (code.input == operation.row->codeInput) return code.code;
    return std::nullopt;
}

std::vector<std::string> commandLineArgs(const OperationInfo& operation) {
    if (operation.row == nullptr || !operation.row->appears.commandLine) return {};
    std::vector<std::string> args{std::string(operation.row->command)};
    if (const std::optional<std::int32_t> code = benchCode(operation)) args.push_back(std::to_string(*code));
    if (!operation.row->kinds.single()) args.insert(args.end(), {"--kind", kindText(operation.kind)});
    if (operation.row->usesMarks) args.insert(args.end(), {"--marks", "all"});
    return args;
}

void runOperation(const OperationInfo& operation, Session& session) {
    if (operation.row == nullptr) {
        session.runInFrame(ConnectFailureText::Clearing,
                           [&session] { clearing::PruneNetCostHistory(session); });
        return;
    }
    CatalogTable catalog;
    if (operation.row->usesMarks) {
        CatalogBuilder(catalog).BuildCatalog(operation.kind);
        MarkAll(catalog, "S");
    }
    operations::run(*operation.row, session, {&catalog, benchCode(operation), std::nullopt});
}

}  // namespace quelvora::bench
