#pragma once

// One scripted sequence of clicks and answers that both windows (Qt on
// Linux, the Windows API under wine) are put through, and what each must
// have asked and shown: the same script, the same transcript. The path names
// no database, so no step needs one.

#include <optional>
#include <string>
#include <vector>

namespace quelvora::test::scenario {

enum class Click { Pdv, RemoveUser, RemoveLocal99, Clear };

struct Answer {
    const char* button;
    std::optional<const char*> typed;
};

struct Step {
    Click click;
    std::vector<Answer> answers;  // the dialogs the click opens, in order
};

// The path typed before the first step.
inline constexpr const char* kPath = "nada/NADA.FDB";

inline const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {Click::RemoveUser, {{"OK", "abc"}, {"OK", std::nullopt}}},
        {Click::RemoveUser, {{"OK", "5"}, {"&Não", std::nullopt}}},
        {Click::RemoveLocal99, {{"&Não", std::nullopt}}},
        {Click::Clear, {{"&Sim", std::nullopt}}},
        {Click::Pdv, {}},
        {Click::RemoveUser, {{"OK", "7"}, {"&Sim", std::nullopt}}},
    };
    return all;
}

// After each step: every dialog it opened ("diálogo: TEXT", the first line
// of a message or the prompt), then the log's first line and the status.
// The engine's own text (the client's error) is never compared.
inline const std::vector<std::string>& expected() {
    static const std::vector<std::string> all = {
        "diálogo: Informe o código do usuário a ser excluído do banco de dados",
        "diálogo: 'abc' não é um número inteiro válido.",
        "log: ",
        "status: ",
        "diálogo: Informe o código do usuário a ser excluído do banco de dados",
        "diálogo: Confirma a exclusão do usuário 5 do banco de dados ?",
        "log: ",
        "status: ",
        "diálogo: Confirma a exclusão do local \"99\" e toda movimentação vinculada ?",
        "log: ",
        "status: ",
        "diálogo: Confirma a Limpeza do Banco de Dados ?",
        "log: Falha durante tentativa de Conexão com o Banco de Dados.",
        "status: Fim de Processamento...",
        "log: Falha durante tentativa de Conexão com o Banco de Dados.",
        "status: Fim de Processamento...",
        "diálogo: Informe o código do usuário a ser excluído do banco de dados",
        "diálogo: Confirma a exclusão do usuário 7 do banco de dados ?",
        "log: Falha durante Tentativa de Conexão com o Banco de Dados.",
        "status: Fim de Processamento...",
    };
    return all;
}

// The first line of a text (up to CR or LF).
inline std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace quelvora::test::scenario
