#include "clearing/NetCostHistory.h"

#include <string>

#include "db/Statement.h"

namespace quelvora::clearing {

namespace {
constexpr const char* kItemLocal = "HCL_CODIGO_ITEMLOCAL";
constexpr const char* kInclusionDate = "HCL_DT_INCLUSAO";
constexpr const char* kGradePrice = "HCL_CODIGO_GRADEPRECO";
}  // namespace

void PruneNetCostHistory(Session& session) {
    using namespace net_cost_texts;
    session.RefreshWindow();

    // The groups' cursor stays open while the rows of each group are read
    // and deleted through the other two statements.
    ScopedQuery groups(session, SessionStatement::QRY_GERAL);
    ScopedQuery rows(session, SessionStatement::QRY_GERAL2);
    ScopedQuery deletion(session, SessionStatement::QRY_GERAL3);

    groups->setSql(std::string(kGroupList));
    groups->open();
    if (groups->isEmpty()) return;

    for (; !groups->eof(); groups->next()) {
        // A stop asked for lands between groups: each group is pruned whole.
        session.control().checkInterruption();
        // A NULL item-location or date matches no row by "=": such a group
        // has no duplicates to find, and reading them as 0 would find others.
        if (groups->fieldIsNull(kItemLocal) || groups->fieldIsNull(kInclusionDate)) continue;

        if (groups->fieldIsNull(kGradePrice)) {
            rows->setSql(std::string(kRowsWithoutGradePrice));
        } else {
            rows->setSql(std::string(kRowsWithGradePrice));
            rows->setParamInteger("LISTA1_PKGRADEPRECO", groups->fieldAsInteger(kGradePrice));
        }
        rows->setParamInteger("LISTA1_PKITEMLOCAL", groups->fieldAsInteger(kItemLocal));
        rows->setParamDateTime("LISTA1_DT_INCLUSAO", groups->fieldAsDateTime(kInclusionDate));
        rows->open();
        rows->fetchAll();

        // One deletion per pass, of the row returned first, then the set is
        // read again: whatever the order, one row of the group is left.
        while (rows->recordCount() > 1) {
            deletion->setSql(std::string(kSingleDeletion));
            deletion->setParamInteger("LISTA2_PK_CUSTO",
                                      rows->fieldAsInteger("HCL_PK_HISTORICOCUSTOLIQUIDO"));
            deletion->execSql();
            rows->close();
            rows->open();
            rows->fetchAll();
        }
    }
}

std::string requisitionDuplicateDelete(std::string_view itemLocal, std::string_view isoDate) {
    return "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_CODIGO_ITEMLOCAL = " + std::string(itemLocal) +
           " AND HCL_DT_INCLUSAO = " + db::quotedStr(std::string(isoDate)) +
           " AND HCL_CODIGO_ITEMREQUISICAO IS NOT NULL";
}

void ScanRequisitionCostDuplicates(Session& session) {
    // QRY_GERAL2 holds the result so that the deletes, which go through
    // QRY_GERAL, leave its cursor alone.
    ScopedQuery scan(session, SessionStatement::QRY_GERAL2);
    scan->setSql(std::string(net_cost_texts::kRequisitionDuplicates));
    scan->open();
    if (scan->isEmpty()) return;
    for (scan->first(); !scan->eof(); scan->next()) {
        const std::string date = scan->fieldAsDateTime(kInclusionDate).isoDate();
        const std::string itemLocal = scan->fieldAsString(kItemLocal);
        session.RunCommandNoCommit(requisitionDuplicateDelete(itemLocal, date));
    }
}

}  // namespace quelvora::clearing
