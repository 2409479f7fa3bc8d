#pragma once

#include "session/Session.h"

namespace quelvora::care {

namespace sweep_texts {
inline constexpr const char* kMenuText = "Limpar versões antigas (sweep)";
inline constexpr const char* kStatus = "Limpando versões antigas do banco de dados (sweep)...";
inline constexpr const char* kBefore = "Antes da limpeza - transações: ";
inline constexpr const char* kAfter = "Depois da limpeza - transações: ";
inline constexpr const char* kDoneIn = "Limpeza de versões antigas (sweep) concluída em ";
inline constexpr const char* kFailed = "Falha na limpeza de versões antigas (sweep):\r\n";
inline constexpr const char* kNotInDryRun =
    "Ensaio: a limpeza de versões antigas (sweep) não foi executada; ela não pode ser desfeita.";
}  // namespace sweep_texts

// The sweep of the frame's database through its service manager, between the
// header's transaction figures before and after it. Runs inside the frame;
// it lets go of the frame's connection for the sweep and opens it again to
// read the figures after. In a dry run only the figures before are read.
void sweep(Session& session);

}  // namespace quelvora::care
