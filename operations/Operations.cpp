#include "operations/Operations.h"

#include <array>
#include <utility>
#include <vector>

#include "clearing/ClearingRun.h"
#include "removals/Removals.h"

namespace quelvora::operations {

namespace {

constexpr CodeInput kEstablishmentCode{removal_texts::kInputCaption, removal_texts::kEstablishmentPrompt,
                                       EstablishmentCode};
constexpr CodeInput kUserCode{removal_texts::kInputCaption, removal_texts::kUserPrompt, StrToInt};

// Every operation once. The user button stays enabled whatever the kind, as
// the window always had it; its command runs on ZORVAN only.
constexpr std::array kOperations = {
    Operation{"clear", FrameControl::btnIniciar, kBothKinds, kBothKinds, true, InputStep::None, nullptr,
              [](std::int32_t) { return std::string(kClearingConfirm); },
              [](Session& session, const Request& request) { ClearSelectedTables(session, *request.catalog); },
              "tabelas marcadas"},
    Operation{"remove-establishment", FrameControl::btn_Remover_Estabelecimento_Zorvan, kZorvanOnly, kZorvanOnly,
              false, InputStep::InsideFrame, &kEstablishmentCode, nullptr,
              [](Session& session, const Request& request) { RemoveEstablishment(session, request.code); },
              "CODE"},
    Operation{"remove-local99", FrameControl::btn_Remover_Local_99, kZorvanOnly, kZorvanOnly, false,
              InputStep::None, nullptr, [](std::int32_t) { return std::string(removal_texts::kLocal99Confirm); },
              [](Session& session, const Request&) { RemoveLocal99(session); }, {}},
    Operation{"remove-user", FrameControl::btn_Remover_Usuario, kZorvanOnly, kBothKinds, false,
              InputStep::BeforeFrame, &kUserCode, UserRemovalConfirmText,
              [](Session& session, const Request& request) { RemoveUser(session, request.code()); }, "CODE"},
};

}  // namespace

std::span<const Operation> table() { return kOperations; }

const Operation* findCommand(std::span<const Operation> operations, std::string_view command) {
    for (const Operation& operation : operations)
        if (operation.command == command) return &operation;
    return nullptr;
}

const Operation* findControl(std::span<const Operation> operations, FrameControl control) {
    for (const Operation& operation : operations)
        if (operation.control == control) return &operation;
    return nullptr;
}

bool controlAvailable(std::span<const Operation> operations, FrameControl control, DatabaseKind kind) {
    const Operation* operation = findControl(operations, control);
    return operation == nullptr || operation->buttonKinds.has(kind);
}

std::string markedTables(const CatalogTable& catalog) {
    std::string names;
    for (const CatalogRecord& record : catalog.records())
        if (record.EXCLUIR == "S") names += (names.empty() ? "" : ",") + record.TABELA_NOME;
    return names;
}

Outcome run(const Operation& operation, Session& session, const Given& given) {
    OperationHost& host = session.host();
    RunControl& control = session.control();
    std::vector<std::pair<std::string, std::string>> parameters;
    if (operation.usesMarks) parameters.emplace_back(operation.recordParameter, markedTables(*given.catalog));

    auto obtainCode = [&]() -> std::int32_t {
        if (given.code) return *given.code;
        const CodeInput& input = *operation.codeInput;
        return input.read(host.inputBox(input.caption, input.prompt, ""));
    };
    std::int32_t code = 0;
    if (operation.input == InputStep::BeforeFrame) {
        code = obtainCode();
        parameters.emplace_back(operation.recordParameter, std::to_string(code));
    }
    if (operation.confirmation != nullptr && !host.confirm(operation.confirmation(code))) return Outcome::Refused;
    control.describe(std::string(operation.command), std::move(parameters));

    Request request{given.catalog, {}};
    if (operation.input == InputStep::BeforeFrame) {
        request.code = [code] { return code; };
    } else if (operation.input == InputStep::InsideFrame) {
        request.code = [&] {
            const std::int32_t asked = obtainCode();
            control.addParameter(std::string(operation.recordParameter), std::to_string(asked));
            return asked;
        };
    }
    operation.run(session, request);
    return Outcome::Done;
}

}  // namespace quelvora::operations
