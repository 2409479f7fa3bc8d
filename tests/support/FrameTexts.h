#pragma once

// The operation frame's and the runners' texts as the user sees them,
// written out here rather than taken from the code under test, so that a
// changed text fails the tests that name it.
namespace quelvora::test::frame_texts {

inline constexpr const char* kEndOfRun = "Fim de Processamento...";
inline constexpr const char* kStatementFailure = "Falha na execução do Comando:\r\n";
inline constexpr const char* kConnectFailureRemovals =
    "Falha durante Tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está Correto.\r\n";
inline constexpr const char* kConnectFailureClearing =
    "Falha durante tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está correto.\r\n";

}  // namespace quelvora::test::frame_texts
