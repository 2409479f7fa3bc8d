#include "removals/Removals.h"

#include <string_view>
#include <vector>

#include "db/Statement.h"
#include "platform/Text.h"
#include "removals/Scripts.h"

namespace quelvora {
namespace {

constexpr const char* kNoSuchEstablishment = "O estabelecimento informado não existe";
constexpr const char* kNoLocal99 = "Não existem locais \"99\" registrados no banco de dados";
constexpr const char* kLocal99Done =
    "Antes de utilizar o sistema, acesse a instalação e defina que \"NÃO\" UTILIZA SALDO PARCIAL";
constexpr const char* kUserCodeMissing = "O código do usuário deve ser informado";
constexpr const char* kNoGenericUser = "Usuário genérico não encontrado no banco de dados.";
constexpr const char* kGenericUserKept =
    "O usuário informado é o usuário genérico (GENERICO) e não pode ser removido.";

// How much of a refused answer the conversion error quotes: enough to
// recognise it, never the whole of a pasted page.
constexpr std::size_t kQuotedCharacters = 32;

std::string QuotedForMessage(const std::string& text) {
    // Cut on a UTF-8 character boundary so the message stays valid text.
    const std::string_view quoted = platform::firstCharacters(text, kQuotedCharacters);
    return quoted.size() == text.size() ? text : std::string(quoted) + "...";
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(const std::string& text) {
    std::string_view s(text);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Accumulate the magnitude in 64 bits and stop as soon as it passes
    // 2^31, so any number of digits is safe.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) return std::nullopt;
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    if (magnitude == kLimit) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(const std::string& text) {
    if (const auto value = ParseWholeNumber(text)) return *value;
    throw OperationError("'" + QuotedForMessage(text) + "' não é um número inteiro válido");
}

std::optional<std::int32_t> ReadEstablishmentCode(const std::string& answer) {
    return ParseWholeNumber(answer);
}

std::int32_t EstablishmentCode(const std::string& answer) {
    const std::optional<std::int32_t> code = ReadEstablishmentCode(answer);
    if (!code) throw OperationError(kNoSuchEstablishment);
    return *code;
}

// Each statement of a script is one step of the run's progress.
void RunScript(Session& session, const std::vector<std::string>& statements) {
    for (const std::string& statement : statements) {
        session.control().stepStarting();
        session.RunCommand(statement);
    }
}

void ReleaseEstablishmentReferences(Session& session, std::int32_t code) {
    RunScript(session, ReleaseEstablishmentStatements(code));
}

void DeleteEstablishmentData(Session& session, std::int32_t code) {
    RunScript(session, DeleteEstablishmentStatements(code));
}

void RemoveEstablishment(Session& session, const std::function<std::int32_t()>& askCode) {
    session.runInFrame(ConnectFailureText::Removals, [&session, &askCode] {
        OperationHost& host = session.host();
        // Asked only now, with the database open; not a whole number counts
        // as no establishment, without a query.
        const std::int32_t code = askCode();
        const std::string codeText = std::to_string(code);
        if (!session.queryExists("SELECT EMP_CODIGO FROM SCA_EMPRESA WHERE EMP_CODIGO = " + codeText))
            throw OperationError(kNoSuchEstablishment);
        if (!host.confirm("Confirma a exclusão do estabelecimento " + codeText +
                          " e toda movimentação vinculada ?"))
            throw OperationCancelled(removal_texts::kCancelled);
        session.makeDeferredBackup();
        session.control().setTotalSteps(static_cast<int>(ReleaseEstablishmentStatements(code).size() +
                                                         DeleteEstablishmentStatements(code).size()));
        ReleaseEstablishmentReferences(session, code);
        DeleteEstablishmentData(session, code);
    });
}

void RemoveLocal99(Session& session) {
    std::string localCode;
    session.runInFrame(
        ConnectFailureText::Removals,
        [&session, &localCode] {
            const std::string local = db::quotedStr(localCode);
            if (!session.queryExists("SELECT LAR_CODIGO FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = " +
                                     local))
                throw OperationError(kNoLocal99);
            const std::vector<std::string> statements = Local99Statements(local);
            session.control().setTotalSteps(static_cast<int>(statements.size()));
            RunScript(session, statements);
            // Shown whenever the script ran through, failures or not.
            session.host().showMessage(kLocal99Done);
        },
        [&localCode] { localCode = "99"; });
}

void RemoveUser(Session& session, std::int32_t userCode) {
    // Checked before the frame: nothing is disabled, cleared or connected.
    if (userCode < 1) throw OperationError(kUserCodeMissing);
    session.runInFrame(ConnectFailureText::Removals, [&session, userCode] {
        // The first row returned; the query has no ordering.
        const std::optional<std::int64_t> generic = session.queryInteger(
            "SELECT SEN_CODIGO FROM SCA_SENHA WHERE SEN_NOME = 'GENERICO'", "SEN_CODIGO");
        if (!generic) throw OperationError(kNoGenericUser);
        // The script would delete the generic user's access rows, hand its
        // clients to itself and then fail on them: the user would be left
        // without a single permission.
        if (*generic == userCode) throw OperationError(kGenericUserKept);
        const std::vector<std::string> statements = UserStatements(userCode, *generic);
        session.control().setTotalSteps(static_cast<int>(statements.size()));
        RunScript(session, statements);
    });
}

std::string UserRemovalConfirmText(std::int32_t userCode) {
    return "Confirma a exclusão do usuário " + std::to_string(userCode) + " do banco de dados ?";
}

}  // namespace quelvora
