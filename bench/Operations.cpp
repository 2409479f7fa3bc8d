#include "bench/Operations.h"

#include <array>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearingRun.h"
#include "clearing/NetCostHistory.h"
#include "removals/Removals.h"

namespace quelvora::bench {

namespace {
constexpr std::array kOperations = {
    OperationInfo{Operation::ZorvanClearing, "zorvan-clearing", "ZORVAN clearing, all marked", DatabaseKind::Zorvan},
    OperationInfo{Operation::PdvClearing, "pdv-clearing", "PDV clearing, all marked", DatabaseKind::Pdv},
    OperationInfo{Operation::EstablishmentRemoval, "establishment", "Establishment 2 removal", DatabaseKind::Zorvan},
    OperationInfo{Operation::Local99Removal, "local99", "Location '99' removal", DatabaseKind::Zorvan},
    OperationInfo{Operation::UserRemoval, "user", "User 5 removal", DatabaseKind::Zorvan},
    OperationInfo{Operation::NetCostPruning, "netcost", "Net-cost history pruning", DatabaseKind::Zorvan},
};
}  // namespace

std::span<const OperationInfo> operations() { return kOperations; }

const OperationInfo* findOperation(std::string_view name) {
    for (const OperationInfo& info : kOperations)
        if (info.name == name) return &info;
    return nullptr;
}

std::vector<std::string> commandLineArgs(Operation operation) {
    switch (operation) {
        case Operation::ZorvanClearing:
            return {"clear", "--kind", "zorvan", "--marks", "all"};
        case Operation::PdvClearing:
            return {"clear", "--kind", "pdv", "--marks", "all"};
        case Operation::EstablishmentRemoval:
            return {"remove-establishment", kRemovedEstablishment};
        case Operation::Local99Removal:
            return {"remove-local99"};
        case Operation::UserRemoval:
            return {"remove-user", std::to_string(kRemovedUser)};
        case Operation::NetCostPruning:
            break;
    }
    return {};
}

void runOperation(Operation operation, Session& session) {
    switch (operation) {
        case Operation::ZorvanClearing:
        case Operation::PdvClearing: {
            CatalogTable catalog;
            CatalogBuilder(catalog).BuildCatalog(session.host().databaseKind());
            MarkAll(catalog, "S");
            ClearSelectedTables(session, catalog);
            break;
        }
        case Operation::EstablishmentRemoval:
            RemoveEstablishment(session);
            break;
        case Operation::Local99Removal:
            RemoveLocal99(session);
            break;
        case Operation::UserRemoval:
            RemoveUser(session, kRemovedUser);
            break;
        case Operation::NetCostPruning:
            session.runInFrame(ConnectFailureText::Clearing, [&session] { clearing::PruneNetCostHistory(session); });
            break;
    }
}

}  // namespace quelvora::bench
