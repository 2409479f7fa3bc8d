#pragma once

#include <string>
#include <string_view>

#include "session/Session.h"

namespace quelvora::clearing {

// Deletes duplicate rows of SCA_HISTORICOCUSTOLIQUIDO, one at a time, until
// each group of item-location, inclusion date and grade price keeps a single
// row. Groups with a NULL item-location or date are left alone. Catches
// nothing and commits nothing.
void PruneNetCostHistory(Session& session);

// The duplicate scan of the requisition recipe: for each group of history rows
// that agree on fourteen columns, deletes every requisition-bound row of the
// group's item-location and date through RunCommandNoCommit. Opening and
// reading the scan are not guarded.
void ScanRequisitionCostDuplicates(Session& session);

namespace net_cost_texts {
inline constexpr std::string_view kGroupList =
    "SELECT HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO FROM SCA_HISTORICOCUSTOLIQUIDO "
    "GROUP BY HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO "
    "HAVING COUNT(HCL_PK_HISTORICOCUSTOLIQUIDO) > 1";
// The row queries repeat the group's whole key; a NULL grade price has to be
// matched with IS NULL, as "= NULL" never holds.
inline constexpr std::string_view kRowsWithGradePrice =
    "SELECT HCL_PK_HISTORICOCUSTOLIQUIDO FROM SCA_HISTORICOCUSTOLIQUIDO "
    "WHERE HCL_CODIGO_ITEMLOCAL = :LISTA1_PKITEMLOCAL AND HCL_DT_INCLUSAO = :LISTA1_DT_INCLUSAO "
    "AND HCL_CODIGO_GRADEPRECO = :LISTA1_PKGRADEPRECO";
inline constexpr std::string_view kRowsWithoutGradePrice =
    "SELECT HCL_PK_HISTORICOCUSTOLIQUIDO FROM SCA_HISTORICOCUSTOLIQUIDO "
    "WHERE HCL_CODIGO_ITEMLOCAL = :LISTA1_PKITEMLOCAL AND HCL_DT_INCLUSAO = :LISTA1_DT_INCLUSAO "
    "AND HCL_CODIGO_GRADEPRECO IS NULL";
inline constexpr std::string_view kSingleDeletion =
    "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_PK_HISTORICOCUSTOLIQUIDO = :LISTA2_PK_CUSTO";

// One line of 841 characters; the doubled and tenfold blanks are part of it.
inline constexpr std::string_view kRequisitionDuplicates =
    "SELECT * FROM ( SELECT  HCL_CODIGO_EMPRESA_MASTER, HCL_CODIGO_EMPRESA, HCL_CODIGO_ITEMLOCAL, "
    "HCL_CODIGO_ITEM_NFENTRADA, HCL_CODIGO_ITEMSAIDA, HCL_CODIGO_ITEMNOTAFISCALSAIDA,  "
    "HCL_CODIGO_PRODUCAOITENS, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO, HCL_CODIGO_LOCAL, "
    "HCL_CODIGO_ITEMORDEMEXPEDICAO,  HCL_CODIGO_ITEMTRANSFERENCIA, HCL_CODIGO_ITEMDESMEMBRAMENTO, "
    "HCL_CODIGO_PRODUCAOENVASEITENS, COUNT(*) AS REGISTROS FROM SCA_HISTORICOCUSTOLIQUIDO GROUP BY "
    "HCL_CODIGO_EMPRESA_MASTER, HCL_CODIGO_EMPRESA, HCL_CODIGO_ITEMLOCAL, HCL_CODIGO_ITEM_NFENTRADA, "
    "HCL_CODIGO_ITEMSAIDA, HCL_CODIGO_ITEMNOTAFISCALSAIDA,          HCL_CODIGO_PRODUCAOITENS, "
    "HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO, HCL_CODIGO_LOCAL, HCL_CODIGO_ITEMORDEMEXPEDICAO,          "
    "HCL_CODIGO_ITEMTRANSFERENCIA, HCL_CODIGO_ITEMDESMEMBRAMENTO, HCL_CODIGO_PRODUCAOENVASEITENS) "
    "WHERE REGISTROS > 1";
static_assert(kRequisitionDuplicates.size() == 841);
}  // namespace net_cost_texts

// The scan's delete: the item-location goes in as read, unquoted; the date as
// a quoted "yyyy-mm-dd" literal.
std::string requisitionDuplicateDelete(std::string_view itemLocal, std::string_view isoDate);

}  // namespace quelvora::clearing
