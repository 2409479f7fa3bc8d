#pragma once

namespace quelvora {

// The selected item of rg_Banco: which catalog, recipes and default path apply.
enum class DatabaseKind { Zorvan = 0, Pdv = 1 };

}  // namespace quelvora
