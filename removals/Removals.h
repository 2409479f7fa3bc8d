#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/Session.h"

namespace quelvora {

namespace removal_texts {
// Ends the establishment removal when its confirmation is refused.
inline constexpr const char* kCancelled = "Operação Cancelada";
// The confirmation that btn_Remover_Local_99 asks before RemoveLocal99.
inline constexpr const char* kLocal99Confirm = "Confirma a exclusão do local \"99\" e toda movimentação vinculada ?";
// The input box that asks the code of the establishment or user removed.
inline constexpr const char* kInputCaption = "Exclusão de dados";
inline constexpr const char* kEstablishmentPrompt = "Informe o código do estabelecimento a ser excluído do banco de dados";
inline constexpr const char* kUserPrompt = "Informe o código do usuário a ser excluído do banco de dados";
}  // namespace removal_texts

// btn_Remover_Estabelecimento_Zorvan: once the database is open, takes the
// code from `code` (which may ask it and throw OperationError when the answer
// is no code), checks it and asks the confirmation itself.
void RemoveEstablishment(Session& session, const std::function<std::int32_t()>& code);
// btn_Remover_Local_99, after its confirmation.
void RemoveLocal99(Session& session);
// btn_Remover_Usuario, after its confirmation; refuses codes below 1.
void RemoveUser(Session& session, std::int32_t userCode);

// Runs the statements through RunCommand, each one step of the progress.
void RunScript(Session& session, const std::vector<std::string>& statements);

// The two scripts of the establishment removal, each statement through
// RunCommand. Called by RemoveEstablishment inside its frame.
void ReleaseEstablishmentReferences(Session& session, std::int32_t code);
void DeleteEstablishmentData(Session& session, std::int32_t code);

// Typed text that becomes a number. Both readers accept the same form and
// nothing else: optional blanks (U+0020 only) around, an optional '+' or
// '-', then one or more ASCII digits 0-9, the value within the signed 32-bit
// range (leading zeros allowed, "-0" is 0). Empty text, other white space,
// exponents, hexadecimal, inner blanks, any other character (full-width
// digits included) and out-of-range values are refused. Callers write the
// number back with std::to_string, so the typed text never reaches a
// statement or a message ("007" is shown and sent as 7).
std::optional<std::int32_t> ParseWholeNumber(const std::string& text);

// The user button's conversion of the typed text to a signed 32-bit whole
// number; throws OperationError when the text is not one.
std::int32_t StrToInt(const std::string& text);

// The establishment code from the input box's answer; no value when the
// answer is not a whole number (a cancelled box gives the empty answer).
std::optional<std::int32_t> ReadEstablishmentCode(const std::string& answer);
// The same, throwing OperationError "O estabelecimento informado não existe"
// when there is no value: not a whole number counts as no establishment.
std::int32_t EstablishmentCode(const std::string& answer);

std::string UserRemovalConfirmText(std::int32_t userCode);

}  // namespace quelvora
