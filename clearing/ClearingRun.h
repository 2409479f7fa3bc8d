#pragma once

#include <string>

#include "session/Session.h"
#include "catalog/CatalogTable.h"

namespace quelvora {

// The confirmation that btnIniciar asks before the run.
inline constexpr const char* kClearingConfirm = "Confirma a Limpeza do Banco de Dados ?";

// The bulk clearing run behind btnIniciar: the recipe list of the kind
// selected when the run starts, each recipe run when its marks say so.
void ClearSelectedTables(Session& session, CatalogTable& catalog);

}  // namespace quelvora
