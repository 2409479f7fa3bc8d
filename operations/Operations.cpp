/*
 * Keeps every operation in one constant table, each row giving its command, where it appears
 * (button, context menu, command line), the database kinds it accepts, how its code is asked, its
 * confirmation and its run function. The lookup helpers search this table for callers that hold a
 * command name or a window control. run() drives any row through the same steps. It records the
 * marks, gets the code if it is asked before the frame, lets the person fill the care input, asks
 * the confirmation, describes the run to RunControl, and only then calls the row's run function.
 * The settings loaders hand the table's afterRun commands to the settings reader.
 */
#include "operations/Operations.h"

#include <array>
#include <ctime>
#include <utility>
#include <vector>

#include "care/CareFiles.h"
#include "care/Compaction.h"
#include "care/Restore.h"
#include "care/Statistics.h"
#include "care/Sweep.h"
#include "clearing/ClearingRun.h"
#include "db/Services.h"
#include "removals/Removals.h"

namespace quelvora::operations {

// Establishment 2 carries item 1 alone; user 5 has clients.
constexpr CodeInput kEstablishmentCode{removal_texts::kInputCaption, removal_texts::kEstablishmentPrompt,
                                       EstablishmentCode, "CÓDIGO", 2};
constexpr CodeInput kUserCode{removal_texts::kInputCaption, removal_texts::kUserPrompt, StrToInt, "CÓDIGO", 5};
// Read through readRunNumber; per its prompt, 1 names the most recent run in the history.
constexpr CodeInput kRunNumber{"Desfazer uma execução", "Número da execução no histórico (1 é a mais recente):",
                               readRunNumber, "N", 1};

namespace {

// Every confirmation takes the Request so run() can call any of them the same way; this one and
// the local '99' one ignore it.
std::string clearingConfirmation(const Request&) { return kClearingConfirm; }
std::string local99Confirmation(const Request&) { return removal_texts::kLocal99Confirm; }
// request.code is already filled here because remove-user asks its code BeforeFrame, which run()
// does before it asks the confirmation.
std::string userConfirmation(const Request& request) { return UserRemovalConfirmText(request.code); }

// These adapters give each action the Operation::run signature. clear and statistics dereference
// request.catalog, so they need a non-null catalog in Given.
void clear(Session& session, const Request& request) { ClearSelectedTables(session, *request.catalog); }
void removeEstablishment(Session& session, const Request& request) {
    // request.askCode is set by run() only for InsideFrame rows, so this action decides when the
    // code is asked, and each asked code is added to the run record.
    RemoveEstablishment(session, request.askCode);
}
void removeLocal99(Session& session, const Request&) { RemoveLocal99(session); }
void removeUser(Session& session, const Request& request) { RemoveUser(session, request.code); }
void sweep(Session& session, const Request&) { care::sweep(session); }
void statistics(Session& session, const Request& request) { care::statistics(session, *request.catalog); }

// Database care. Every confirmation names the database; the read-only
// check has none, a restore into a new file neither.
std::string compactionConfirmation(const Request& request) {
    const CareInput& care = request.care;
    // The remote branch applies only with a target. From the menu, a remote database always has
    // one, because askCompaction refuses an empty path.
    if (care.into && db::serviceTargetFor(request.databasePath).remote)
        return "Compactar o banco de dados " + request.databasePath +
               "?\r\nO servidor grava o banco compactado em " + *care.into + "; nada é substituído.";
    if (care.into)
        return "Compactar o banco de dados " + request.databasePath +
               "?\r\nO banco compactado é gravado em " + *care.into +
               " e conferido com o original; nada é substituído.";
    // No target means an in-place compaction, and keepOriginal picks which fate of the original
    // the text promises.
    return "Compactar o banco de dados " + request.databasePath +
           "?\r\nO banco é copiado e restaurado num arquivo novo, conferido com o original e só então toma o "
           "lugar dele; o original " +
           (care.keepOriginal ? "fica guardado com outro nome na mesma pasta."
                              : "é apagado depois da conferência.");
}
std::string restoreConfirmation(const Request& request) {
    const CareInput& care = request.care;
    // The empty text tells run() to skip the question, so a restore into a new file goes
    // unconfirmed.
    if (!care.replace) return {};
    return "Restaurar a cópia " + care.backup + " sobre o banco de dados " + request.databasePath +
           "?\r\nO banco restaurado é conferido e só então toma o lugar do atual, que " +
           (care.keepOriginal ? "fica guardado com outro nome na mesma pasta."
                              : "é apagado depois da conferência.");
}

void compact(Session& session, const Request& request) {
    // Only the target and keepOriginal reach the compaction; backup and replace in the care input
    // are not used by it.
    care::CompactDatabase(session, {request.care.into, request.care.keepOriginal});
}
void restore(Session& session, const Request& request) {
    care::RestoreBackup(session,
                        {request.care.backup, request.care.into, request.care.replace, request.care.keepOriginal});
}
void verify(Session& session, const Request& request) { care::VerifyBackup(session, request.care.backup); }

// Each filter is a label with its patterns, and the filters are separated by ";;".
constexpr const char* kBackupFilter = "Cópias de segurança (*.fbk *.gbk);;Todos os arquivos (*)";
constexpr const char* kDatabaseFilter = "Bancos de dados (*.fdb);;Todos os arquivos (*)";

// A server's database is compacted into a new file on the server, whose
// path the person gives; a local one needs nothing.
bool askCompaction(OperationHost& host, const std::string& databasePath, CareInput& care) {
    // A local database leaves care.into empty, which selects the in-place branch of
    // compactionConfirmation.
    if (!db::serviceTargetFor(databasePath).remote) return true;
    const std::string into =
        host.inputBox("Compactar o banco de dados", "Caminho do banco compactado no servidor:", "");
    // An empty answer, including a cancelled box, makes run() return Refused before anything is
    // recorded.
    if (into.empty()) return false;
    care.into = into;
    return true;
}

// The backup, then the new database; choosing the database's own path
// restores over it (confirmed, the old file kept).
bool askRestore(OperationHost& host, const std::string& databasePath, CareInput& care) {
    const auto backup = host.chooseFile(OperationHost::FileChoice::Open, "Restaurar cópia de segurança",
                                        kBackupFilter, care::backupToOpen(databasePath));
    if (!backup) return false;
    // The proposed target comes from the database path and the current time, so each run suggests
    // a fresh name.
    const auto target = host.chooseFile(OperationHost::FileChoice::Save, "Restaurar no banco de dados",
                                        kDatabaseFilter, care::defaultRestoreTarget(databasePath, std::time(nullptr)));
    if (!target) return false;
    care.backup = *backup;
    // The paths are compared as plain strings, so only the identical text selects replace; any
    // other spelling of the same file is taken as a new target.
    if (*target == databasePath)
        care.replace = true;
    else
        care.into = *target;
    return true;
}

// Only the backup is needed: verify has no confirmation and writes over nothing.
bool askVerify(OperationHost& host, const std::string& databasePath, CareInput& care) {
    const auto backup = host.chooseFile(OperationHost::FileChoice::Open, "Conferir cópia de segurança",
                                        kBackupFilter, care::backupToOpen(databasePath));
    if (!backup) return false;
    care.backup = *backup;
    return true;
}

// Every operation once. The user button stays enabled whatever the kind, as
// the window always had it; its command runs on ZORVAN only.
constexpr std::array kOperations = {
    Operation{
        .command = "clear",
        .name = "Limpeza de tabelas",
        .appears = kButtonAndCommandLine,
        .deletesRows = true,
        .needsItsKind = true,
        .usage = "clear [--kind zorvan|pdv] [--marks default|all|NOME,GRUPO,...|@ARQUIVO] [opções]",
        .summary = "limpa as tabelas marcadas do catálogo",
        .control = Control::btnIniciar,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = true,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = clearingConfirmation,
        .run = clear,
        .recordParameter = "tabelas marcadas",
    },
    Operation{
        .command = "remove-establishment",
        .name = "Remoção de estabelecimento",
        .appears = kButtonAndCommandLine,
        .deletesRows = true,
        .needsItsKind = true,
        .usage = "remove-establishment CÓDIGO [opções]",
        .summary = "remove um estabelecimento e tudo o que está ligado a ele (ZORVAN)",
        .control = Control::btn_Remover_Estabelecimento_Zorvan,
        .kinds = kZorvanOnly,
        .buttonKinds = kZorvanOnly,
        .usesMarks = false,
        .input = InputStep::InsideFrame,
        .codeInput = &kEstablishmentCode,
        .confirmation = nullptr,  // asked inside the frame, once the code is found
        .run = removeEstablishment,
        .recordParameter = "CODE",
    },
    Operation{
        .command = "remove-local99",
        .name = "Remoção do local '99'",
        .appears = kButtonAndCommandLine,
        .deletesRows = true,
        .needsItsKind = true,
        .usage = "remove-local99 [opções]",
        .summary = "remove o local '99' de todos os estabelecimentos e o movimento ligado a ele (ZORVAN)",
        .control = Control::btn_Remover_Local_99,
        .kinds = kZorvanOnly,
        .buttonKinds = kZorvanOnly,
        .usesMarks = false,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = local99Confirmation,
        .run = removeLocal99,
        .recordParameter = {},
    },
    Operation{
        .command = "remove-user",
        .name = "Remoção de usuário",
        .appears = kButtonAndCommandLine,
        .deletesRows = true,
        .needsItsKind = true,
        .usage = "remove-user CÓDIGO [opções]",
        .summary = "remove um usuário e passa os clientes dele ao usuário genérico (ZORVAN)",
        .control = Control::btn_Remover_Usuario,
        .kinds = kZorvanOnly,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::BeforeFrame,
        .codeInput = &kUserCode,
        .confirmation = userConfirmation,
        .run = removeUser,
        .recordParameter = "CODE",
    },
    // A sweep deletes nothing anyone can see and is safe to stop: it goes
    // without a confirmation, as the reading of the statistics does.
    Operation{
        .command = "sweep",
        .name = "Limpeza de versões antigas (sweep)",
        .appears = kContextMenuAndCommandLine,
        .deletesRows = false,
        .usage = "sweep [--kind zorvan|pdv] [opções]",
        .summary = "limpa as versões antigas dos registros (sweep)",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = sweep,
        .recordParameter = {},
        .menuText = care::sweep_texts::kMenuText,
        .afterRun = true,
    },
    Operation{
        .command = "compact",
        .name = "Compactação",
        .appears = kContextMenuAndCommandLine,
        .deletesRows = false,
        .usage = "compact [--kind zorvan|pdv] [--into CAMINHO] [--no-keep] [opções]",
        .summary = "compacta o banco num arquivo novo, conferido antes de tomar o lugar do original",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = compactionConfirmation,
        .run = compact,
        .recordParameter = {},
        .menuText = "Compactar o banco de dados...",
        .options = {.into = true, .noKeep = true},
        .askCare = askCompaction,
        .afterRun = true,
    },
    Operation{
        .command = "restore",
        .name = "Restauração de cópia",
        .appears = kContextMenuAndCommandLine,
        .deletesRows = false,
        .usage = "restore CÓPIA [--kind zorvan|pdv] [--into CAMINHO | --replace [--no-keep]] [opções]",
        .summary = "restaura uma cópia de segurança num banco novo ou sobre o banco",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = restoreConfirmation,
        .run = restore,
        .recordParameter = {},
        .menuText = "Restaurar uma cópia de segurança...",
        .takesBackup = true,
        .options = {.into = true, .replace = true, .noKeep = true},
        .askCare = askRestore,
    },
    Operation{
        .command = "verify",
        .name = "Conferência de cópia",
        .appears = kContextMenuAndCommandLine,
        .deletesRows = false,
        .usage = "verify CÓPIA [--kind zorvan|pdv] [opções]",
        .summary = "confere se uma cópia de segurança restaura",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = verify,
        .recordParameter = {},
        .menuText = "Conferir uma cópia de segurança...",
        .takesBackup = true,
        .askCare = askVerify,
    },
    Operation{
        .command = "stats",
        .name = "Estatísticas",
        .appears = kContextMenuAndCommandLine,
        .deletesRows = false,
        .usage = "stats [--kind zorvan|pdv] [--marks ...] [opções]",
        .summary = "mostra os números do banco e as linhas das entradas do catálogo",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = true,
        .input = InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = statistics,
        .recordParameter = "tabelas contadas",
        .menuText = care::statistics_texts::kMenuText,
    },
    // A run of its own, recorded and listed: the undone run's backup
    // restored over its database through the checked replace of a restore.
    Operation{
        .command = "undo",
        .name = "Desfazer uma execução",
        .appears = {.commandLine = true},
        .deletesRows = false,
        .usage = "undo N [--no-keep] [opções]",
        .summary = "desfaz a execução N do histórico, restaurando sobre o banco a cópia feita antes dela",
        .control = std::nullopt,
        .kinds = kBothKinds,
        .buttonKinds = kBothKinds,
        .usesMarks = false,
        .input = InputStep::BeforeFrame,
        .codeInput = &kRunNumber,
        .confirmation = undoConfirmation,
        .run = undo,
        .recordParameter = "execução desfeita",
        .options = {.noKeep = true},
        .databaseOfCode = undoTarget,
    },
};

// Each row's places agree with its control and its menu entry, and its
// usage line starts with its command.
constexpr bool rowsAgreeWithTheirPlaces() {
    for (const Operation& row : kOperations) {
        // A row with a control must appear as a button, and one without must not; the same rule
        // ties menuText to the context menu.
        if (row.appears.button != row.control.has_value()) return false;
        if (row.appears.contextMenu != (row.menuText != nullptr)) return false;
        // The usage must begin with the command followed by a space. For example, "undo N ..."
        // passes, because substr(4) is " N ...", while a usage starting "undone" would fail.
        if (row.appears.commandLine &&
            !(row.usage.starts_with(row.command) && row.usage.substr(row.command.size()).starts_with(' ')))
            return false;
        if (row.summary.empty() || row.name.empty()) return false;
    }
    return true;
}
// Evaluated at compile time, so a row that breaks these rules stops the build instead of showing a
// wrong menu or help line.
static_assert(rowsAgreeWithTheirPlaces());

// The care input as the run record names it: only what was given.
void addCareParameters(const CareInput& care, std::vector<std::pair<std::string, std::string>>& parameters) {
    // Paths go through recordedFilePath. replace is listed only when true and keepOriginal only
    // when false, so defaults leave no trace in the record.
    if (!care.backup.empty()) parameters.emplace_back("cópia", recordedFilePath(care.backup));
    if (care.into) parameters.emplace_back("destino", recordedFilePath(*care.into));
    if (care.replace) parameters.emplace_back("substituir", "sim");
    if (!care.keepOriginal) parameters.emplace_back("manter o original", "não");
}

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const Operation> table() { return kOperations; }

// Linear search that returns the first row with that exact command, or nullptr for an unknown one.
const Operation* findCommand(std::span<const Operation> operations, std::string_view command) {
    for (const Operation& operation : operations)
        if (operation.command == command) return &operation;
    return nullptr;
}

const Operation* findControl(std::span<const Operation> operations, Control control) {
    // operation.control is optional; a row without a control (the menu-only ones) compares unequal
    // and is never found here.
    for (const Operation& operation : operations)
        if (operation.control == control) return &operation;
    return nullptr;
}

bool controlAvailable(std::span<const Operation> operations, Control control, DatabaseKind kind) {
    const Operation* operation = findControl(operations, control);
    // Controls with no row stay enabled. The check uses buttonKinds, not kinds, which keeps the
    // user button enabled on PDV even though its command accepts only ZORVAN.
    return operation == nullptr || operation->buttonKinds.has(kind);
}

// In this table, sweep and compact are the afterRun rows; the list is what loadSettings receives.
std::vector<std::string_view> afterRunCommands(std::span<const Operation> operations) {
    std::vector<std::string_view> commands;
    for (const Operation& operation : operations)
        if (operation.afterRun) commands.push_back(operation.command);
    return commands;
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
    // The marks are recorded first, so the record lists marks, then the code, then the care input.
    if (operation.usesMarks) parameters.emplace_back(operation.recordParameter, markedTables(*given.catalog));

    auto obtainCode = [&]() -> std::int32_t {
        // A code from Given (the command line) wins over asking. Otherwise the row must have a
        // codeInput, which is dereferenced without a check.
        if (given.code) return *given.code;
        const CodeInput& input = *operation.codeInput;
        // The box opens with an empty default, and the row's read function turns the text into the
        // code.
        return input.read(host.inputBox(input.caption, input.prompt, ""));
    };
    std::int32_t code = 0;
    // A BeforeFrame code is asked ahead of the confirmation so that the question can name it, as
    // the user removal's does.
    if (operation.input == InputStep::BeforeFrame) {
        code = obtainCode();
        parameters.emplace_back(operation.recordParameter, std::to_string(code));
    }
    // The care input from Given is used as it is; when Given has none, a default CareInput is the
    // starting point that askCare fills.
    Request request{given.catalog, host.databasePath(), code, {}, given.care.value_or(CareInput{})};
    // askCare runs only when Given brought no care input, so command-line runs never open the file
    // or path boxes.
    if (!given.care && operation.askCare != nullptr &&
        !operation.askCare(host, request.databasePath, request.care))
        return Outcome::Refused;
    addCareParameters(request.care, parameters);
    // The callback sees the code only when it was asked before the frame; otherwise it gets
    // nullopt even if Given held a code.
    if (given.beforeQuestion)
        given.beforeQuestion(operation.input == InputStep::BeforeFrame ? std::optional(code) : std::nullopt);
    if (operation.confirmation != nullptr) {
        // An empty text: this input needs no question (a restore into a new file).
        const std::string question = operation.confirmation(request);
        if (!question.empty() && !host.confirm(question)) return Outcome::Refused;
    }
    // The run is described only after every question has been answered, so a refused operation
    // leaves nothing to record.
    control.describe(std::string(operation.command), std::move(parameters));

    if (operation.input == InputStep::InsideFrame) {
        // The lambda captures locals by reference; this is valid because operation.run is called
        // before run() returns, and askCode must not be kept past it.
        request.askCode = [&] {
            const std::int32_t asked = obtainCode();
            // An InsideFrame code becomes known only after the run was described, so it is
            // appended to the record through addParameter.
            control.addParameter(std::string(operation.recordParameter), std::to_string(asked));
            return asked;
        };
    }
    operation.run(session, request);
    // Done is reached only when the run function returns normally.
    return Outcome::Done;
}

}  // namespace quelvora::operations

namespace quelvora {

Settings loadSettings(const std::string& path) {
    // The settings reader gets the afterRun commands taken from the operations table.
    return loadSettings(path, operations::afterRunCommands(operations::table()));
}

// Same as the overload above, reading from the default settings file path.
Settings loadSettings() { return loadSettings(settingsFilePath()); }

}  // namespace quelvora
