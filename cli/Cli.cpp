#include "cli/Cli.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "catalog/SelectionFile.h"
#include "operations/RunService.h"
#include "cli/HistoryCommand.h"
#include "cli/JsonReport.h"
#include "db/DbError.h"
#include "db/Version.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/BackupBeforeRun.h"
#include "session/Credentials.h"
#include "session/DryRunReport.h"
#include "session/RunControl.h"
#include "session/RunRecord.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/StateFolder.h"

namespace quelvora::cli {

namespace {

using operations::CareOptions;
using operations::Operation;

// A usage error: what() is the message for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    const Operation* operation = nullptr;  // null for list and history
    std::string commandName;
    bool history = false;
    std::optional<std::size_t> last;  // history: its newest runs only
    std::optional<std::size_t> show;  // history show N
    std::string code;  // the operations that take a code
    std::optional<DatabaseKind> kind;
    std::optional<std::string> marks;
    std::optional<std::string> database;
    std::optional<std::string> settings;
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    std::optional<std::string> role;
    std::optional<std::string> logPath;
    bool backup = false;
    std::optional<std::string> backupFolder;
    bool yes = false;
    bool dryRun = false;
    bool quiet = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool commands = false;  // --commands: the commands, for the shell's completion
    bool noHeader = false;
    // Database care.
    std::string backupFile;  // restore, verify: the BACKUP argument
    std::optional<std::string> into;
    bool replace = false;
    bool noKeep = false;
    std::optional<std::string> then;  // the care step after a run: sweep or compact
    bool thenAlways = false;          // --then-always: also after a run with failures
};

const char* kindName(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

// "a, b, c ou d" (or "... e d")
std::string spokenList(const std::vector<std::string>& items, const char* lastJoin) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return text;
}

// The flags that have a one-letter form; several may share one dash ("-yq").
bool* shortFlag(Options& o, char letter) {
    switch (letter) {
        case 'y':
            return &o.yes;
        case 'q':
            return &o.quiet;
        case 'n':
            return &o.dryRun;
        case 'h':
            return &o.help;
        case 'V':
            return &o.version;
        default:
            return nullptr;
    }
}

// A count typed by the person: decimal digits only, 1 or more.
std::size_t positiveNumber(const std::string& text, const std::string& what) {
    std::size_t value = 0;
    bool ok = !text.empty() && text.size() <= 9;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!ok || value == 0) throw UsageError(what + " precisa de um número inteiro positivo: '" + text + "'");
    return value;
}

// A negative or signed number ("-5", "+7") is an argument, not an option.
bool looksLikeOption(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    return !(arg[1] == '+' || (arg[1] >= '0' && arg[1] <= '9'));
}

// The options, before the positional arguments are read. "--" ends them:
// what follows is positional, whatever it looks like.
Options parseOptions(const std::vector<std::string>& args, std::vector<std::string>& positional) {
    Options o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || !looksLikeOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            for (std::size_t k = 1; k < arg.size(); ++k) {
                bool* target = shortFlag(o, arg[k]);
                if (target == nullptr) throw UsageError("opção desconhecida: -" + std::string(1, arg[k]));
                *target = true;
            }
            continue;
        }
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.erase(eq);
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError("a opção " + arg + " precisa de um valor");
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue) throw UsageError("a opção " + arg + " não leva valor");
            target = true;
        };
        if (arg == "--help") flag(o.help);
        else if (arg == "--version") flag(o.version);
        else if (arg == "--commands") flag(o.commands);
        else if (arg == "--yes") flag(o.yes);
        else if (arg == "--dry-run") flag(o.dryRun);
        else if (arg == "--quiet") flag(o.quiet);
        else if (arg == "--json") flag(o.json);
        else if (arg == "--no-header") flag(o.noHeader);
        else if (arg == "--replace") flag(o.replace);
        else if (arg == "--no-keep") flag(o.noKeep);
        else if (arg == "--into") {
            o.into = value();
            if (o.into->empty()) throw UsageError("--into precisa de um caminho");
        } else if (arg == "--then") o.then = value();
        else if (arg == "--then-always") {
            o.then = value();
            o.thenAlways = true;
        }
        else if (arg == "--kind") {
            const std::string kind = value();
            const std::string name = platform::asciiLower(kind);
            if (name == "zorvan") o.kind = DatabaseKind::Zorvan;
            else if (name == "pdv") o.kind = DatabaseKind::Pdv;
            else throw UsageError("tipo de banco desconhecido: '" + kind + "' (use zorvan ou pdv)");
        } else if (arg == "--marks") o.marks = value();
        else if (arg == "--database") o.database = value();
        else if (arg == "--settings") o.settings = value();
        else if (arg == "--user") {
            o.user = value();
            if (o.user->empty()) throw UsageError("--user precisa de um nome de usuário");
        } else if (arg == "--password-file") o.passwordFile = value();
        else if (arg == "--role") o.role = value();
        else if (arg == "--log") o.logPath = value();
        else if (arg == "--last") o.last = positiveNumber(value(), "--last");
        else if (arg == "--backup") {
            // The folder only after "=": a separate argument is never taken
            // for it.
            o.backup = true;
            if (inlineValue) {
                if (inlineValue->empty()) throw UsageError("--backup= precisa de uma pasta");
                o.backupFolder = *inlineValue;
            }
        } else throw UsageError("opção desconhecida: " + arg);
    }
    return o;
}

// The command line's commands whose row has the flag set.
std::vector<std::string> commandsWhere(std::span<const Operation> operations, bool Operation::*field) {
    std::vector<std::string> names;
    for (const Operation& operation : operations)
        if (operation.appears.commandLine && operation.*field) names.emplace_back(operation.command);
    return names;
}
// Those of the window's buttons, and the care steps that may follow them.
std::vector<std::string> commandsWithButtons(std::span<const Operation> operations) {
    std::vector<std::string> names;
    for (const Operation& operation : operations)
        if (operation.appears.commandLine && operation.appears.button) names.emplace_back(operation.command);
    return names;
}
std::vector<std::string> afterRunSteps(std::span<const Operation> operations) {
    return commandsWhere(operations, &Operation::afterRun);
}

// The row of a command of the command line; null when there is none.
const Operation* commandRow(std::span<const Operation> operations, std::string_view command) {
    const Operation* row = operations::findCommand(operations, command);
    return row != nullptr && row->appears.commandLine ? row : nullptr;
}

// The command line's own commands beside the table's, with their usage
// lines and summaries.
struct OwnCommand {
    std::string_view command;
    std::vector<std::string_view> usage;
    std::string_view summary;
};
const OwnCommand kOwnCommands[] = {
    {"list",
     {"list --kind zorvan|pdv [--marks ...] [--settings ARQUIVO] [--json] [--no-header]"},
     "mostra o catálogo do tipo de banco, uma linha por entrada"},
    {"history",
     {"history [--last N] [--json] [--no-header]", "history show N [--json]"},
     "lista as execuções gravadas nos registros, ou mostra uma delas"},
};

// Every command: the table's, then list and history.
std::vector<std::string> commandLineCommands(std::span<const Operation> operations) {
    std::vector<std::string> names;
    for (const Operation& operation : operations)
        if (operation.appears.commandLine) names.emplace_back(operation.command);
    for (const OwnCommand& own : kOwnCommands) names.emplace_back(own.command);
    return names;
}

// "history [--last N]" or "history show N": the run records need no
// settings, no database and no catalog.
Options parseHistory(Options o, const std::vector<std::string>& positional) {
    o.history = true;
    if (o.kind || o.marks || o.database || o.settings || o.user || o.passwordFile || o.role || o.logPath ||
        o.backup || o.yes || o.dryRun || o.quiet || o.into || o.replace || o.noKeep || o.then)
        throw UsageError("history aceita só --last, --json e --no-header");
    if (positional.size() < 2) return o;
    if (positional[1] != "show")
        throw UsageError("history: argumento desconhecido: " + positional[1] + " (use show N)");
    if (positional.size() < 3) throw UsageError("history show precisa do número da execução (N)");
    if (positional.size() > 3) throw UsageError("argumento a mais: " + positional[3]);
    if (o.last) throw UsageError("--last vale só para a lista do history, não para show");
    if (o.noHeader) throw UsageError("--no-header vale só para a lista do history, não para show");
    o.show = positiveNumber(positional[2], "history show");
    return o;
}

Options parse(const std::vector<std::string>& args, std::span<const Operation> operations) {
    std::vector<std::string> positional;
    Options o = parseOptions(args, positional);
    if (o.help || o.version || o.commands) return o;
    std::vector<std::string> commands = commandLineCommands(operations);
    std::vector<std::string> markCommands = commandsWhere(operations, &Operation::usesMarks);
    markCommands.emplace_back("list");
    if (positional.empty()) throw UsageError("falta o comando (" + spokenList(commands, " ou ") + ")");
    o.commandName = positional[0];
    if (o.last && o.commandName != "history") throw UsageError("--last vale só para history");
    if (o.commandName == "history") return parseHistory(std::move(o), positional);
    o.operation = commandRow(operations, o.commandName);
    const bool list = o.commandName == "list";
    if (o.operation == nullptr && !list) throw UsageError("comando desconhecido: " + o.commandName);
    std::size_t expected = 1;
    if (o.operation != nullptr && o.operation->input != operations::InputStep::None) {
        expected = 2;
        if (positional.size() < 2) throw UsageError(o.commandName + " precisa do código (CODE)");
        o.code = positional[1];
    }
    if (o.operation != nullptr && o.operation->takesBackup) {
        expected = 2;
        if (positional.size() < 2) throw UsageError(o.commandName + " precisa do arquivo da cópia (BACKUP)");
        o.backupFile = positional[1];
    }
    if (positional.size() > expected) throw UsageError("argumento a mais: " + positional[expected]);

    if (const std::optional<DatabaseKind> only = list ? std::nullopt : o.operation->kinds.single()) {
        if (o.kind && *o.kind != *only)
            throw UsageError(o.commandName + " é uma operação do banco de dados do " + kindName(*only));
        o.kind = only;
    } else if (!o.kind) {
        throw UsageError(o.commandName + " precisa de --kind zorvan|pdv");
    }
    if (o.marks && !list && !o.operation->usesMarks)
        throw UsageError("--marks vale só para " + spokenList(markCommands, " e "));
    if (list && (o.yes || o.dryRun || o.logPath || o.database || o.backup))
        throw UsageError("list aceita só --kind, --marks, --settings, --json e --no-header");
    if (o.noHeader && !list) throw UsageError("--no-header vale só para list e history");
    // A care operation: no button of the window, reached from its context
    // menu and the command line.
    const bool button = o.operation != nullptr && o.operation->appears.button;
    const bool care = o.operation != nullptr && !button;
    if (o.operation != nullptr && o.backup && !operations::backupBeforeRunApplies(*o.operation))
        throw UsageError("--backup vale só para " +
                         spokenList(commandsWhere(operations, &Operation::deletesRows), " e ") +
                         ": as operações de manutenção não alteram linhas ou guardam o arquivo antigo");
    // The care options for the row that takes them: the command's, or the
    // step's of --then.
    const Operation* careRow = care ? o.operation : o.then ? commandRow(operations, *o.then) : nullptr;
    auto refuseUntaken = [&](bool given, bool CareOptions::*option, const char* name) {
        if (!given || (careRow != nullptr && careRow->options.*option)) return;
        std::vector<std::string> takers;
        for (const Operation& operation : operations)
            if (operation.options.*option) takers.emplace_back(operation.command);
        throw UsageError(std::string(name) + " vale só para " + spokenList(takers, " e "));
    };
    refuseUntaken(o.into.has_value(), &CareOptions::into, "--into");
    refuseUntaken(o.replace, &CareOptions::replace, "--replace");
    refuseUntaken(o.noKeep, &CareOptions::noKeep, "--no-keep");
    if (o.into && o.replace) throw UsageError("use --into ou --replace, não os dois");
    if (o.then) {
        const Operation* step = commandRow(operations, *o.then);
        if (!button)
            throw UsageError("--then vale só para " + spokenList(commandsWithButtons(operations), " e "));
        if (step == nullptr || !step->afterRun)
            throw UsageError("--then: '" + *o.then + "' não é um passo depois da execução (use " +
                             spokenList(afterRunSteps(operations), " ou ") + ")");
    }
    return o;
}

// The catalog of the kind with the marks the option asks for.
void applyMarks(CatalogTable& catalog, DatabaseKind kind, const std::optional<std::string>& marksOption) {
    CatalogBuilder(catalog).BuildCatalog(kind);
    // As the window shows it after start-up: for ZORVAN both groups are
    // unmarked, Produtos first, then Tabelas.
    auto defaults = [&] {
        if (kind != DatabaseKind::Zorvan) return;
        ApplyGroupMark(catalog, produtosGroup(), false);
        ApplyGroupMark(catalog, tabelasGroup(), false);
    };
    if (!marksOption || *marksOption == "default") {
        defaults();
        return;
    }
    if (*marksOption == "all") {
        MarkAll(catalog, "S");
        return;
    }
    if (marksOption->starts_with("@")) {
        defaults();
        const std::string message = loadSelection(marksOption->substr(1), catalog);
        if (!message.empty()) throw UsageError(marksOption->substr(1) + ": " + withLineFeeds(message));
        return;
    }
    std::vector<std::string> names;
    std::istringstream list(*marksOption);
    for (std::string name; std::getline(list, name, ',');) {
        // "A, B" as typed in a shell: the blanks around a name are no part of it.
        const auto first = name.find_first_not_of(" \t");
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
        if (name.empty()) throw UsageError("--marks: nome de tabela vazio em '" + *marksOption + "'");
        names.push_back(name);
    }
    if (names.empty()) throw UsageError("--marks: nenhuma tabela informada");
    MarkAll(catalog, "N");
    for (const std::string& name : names) {
        // A group word is read before a table name: no catalog entry is named
        // like a group.
        if (const CatalogGroup* group = findCatalogGroup(name)) {
            if (kind != DatabaseKind::Zorvan)
                throw UsageError("--marks: o grupo " + name + " existe só no catálogo ZORVAN");
            ApplyGroupMark(catalog, group->members, true);
            continue;
        }
        if (!catalog.locate(name))
            throw UsageError("--marks: a tabela " + name + " não está no catálogo " + kindName(kind));
        catalog.setCurrentMark("S");
    }
}

// The per-statement rows of a dry run on stdout, with the totals at the end;
// through the host, which ends a progress line first.
class DryRunReport : public RunObserver {
public:
    explicit DryRunReport(CliHost& host) : host_(host) {}
    void runStarted(const RunInfo&) override { host_.writeOutputLine(dryRunHeading()); }
    void statementDone(const StatementRecord& record) override {
        if (const auto line = dryRunStatementLine(record)) host_.writeOutputLine(*line);
    }
    void runFinished(const RunSummary& summary) override {
        for (const std::string& line : dryRunTotalsLines(summary)) host_.writeOutputLine(line);
    }

private:
    CliHost& host_;
};

// The settings file the command line reads: --settings, else the one that
// QUELVORA_SETTINGS names (both must exist), else the per-user one. Its
// problems go to stderr before anything else, as at the window's start-up.
// after_run takes the steps of the table the command line runs.
Settings readSettings(const std::optional<std::string>& option, std::span<const Operation> operations,
                      std::ostream& err) {
    const std::string named = option ? *option : platform::environmentValue("QUELVORA_SETTINGS");
    if (option || !named.empty()) {
        // A status, never an open: a FIFO here must not hold the program.
        std::error_code ec;
        const auto status = std::filesystem::status(platform::pathFromUtf8(named), ec);
        if (status.type() == std::filesystem::file_type::not_found)
            throw UsageError("arquivo de configurações não encontrado: " + named);
        if (!ec && status.type() != std::filesystem::file_type::regular)
            throw UsageError("o arquivo de configurações " + named +
                             " não é um arquivo comum (é uma pasta, um FIFO, um dispositivo ou um soquete)");
    }
    Settings settings =
        loadSettings(named.empty() ? settingsFilePath() : named, operations::afterRunCommands(operations));
    for (const SettingsProblem& problem : settings.problems)
        err << "quelvora-cli: " << settingsProblemLine(problem) << "\n";
    err << std::flush;
    return settings;
}

// The connection's credentials: the options, then ISC_USER, ISC_PASSWORD and
// ISC_ROLE, then the settings.
Credentials commandLineCredentials(const Options& o, const Settings& settings) {
    GivenCredentials given{o.user, std::nullopt, o.role};
    try {
        if (o.passwordFile) given.password = readPasswordFile(*o.passwordFile);
    } catch (const PasswordFileError& e) {
        throw UsageError(std::string("--password-file: ") + e.what());
    }
    return resolveCredentials(settings, given, credentialEnvironment());
}

// --json: one array of the entries, in catalog order.
void listCatalogJson(const CatalogTable& catalog, std::ostream& out) {
    out << "[";
    bool first = true;
    for (const CatalogRecord& record : catalog.records()) {
        out << (first ? "" : ",") << "{\"number\":" << record.TABELA_ORDEM << ",\"name\":" << jsonString(record.TABELA_NOME)
            << ",\"description\":" << jsonString(record.DESCRICAO)
            << ",\"group\":" << jsonString(groupsOfEntry(record.TABELA_NOME))
            << ",\"marked\":" << (record.EXCLUIR == "S" ? "true" : "false") << "}";
        first = false;
    }
    out << "]\n" << std::flush;
}

// The mark stays the last column: a script that looks for "\tS" at a line's
// end reads it as before the group column came.
int listCatalog(const CatalogTable& catalog, bool header, bool json, std::ostream& out) {
    if (json) {
        listCatalogJson(catalog, out);
        return kExitOk;
    }
    if (header) out << "NÚMERO\tNOME\tDESCRIÇÃO\tGRUPO\tMARCA\n";
    for (const CatalogRecord& record : catalog.records())
        out << record.TABELA_ORDEM << "\t" << record.TABELA_NOME << "\t" << record.DESCRICAO << "\t"
            << groupsOfEntry(record.TABELA_NOME) << "\t" << record.EXCLUIR << "\n";
    out << std::flush;
    return kExitOk;
}

}  // namespace

std::string commandsText(std::span<const Operation> operations) {
    std::string text;
    for (const Operation& operation : operations)
        if (operation.appears.commandLine)
            text += std::string(operation.command) + "\t" + std::string(operation.summary) + "\n";
    for (const OwnCommand& own : kOwnCommands)
        text += std::string(own.command) + "\t" + std::string(own.summary) + "\n";
    return text;
}

std::string helpText() { return helpText(operations::table()); }

std::string helpText(std::span<const Operation> operations) {
    std::string usage = "Uso:\n";
    for (const Operation& operation : operations)
        if (operation.appears.commandLine) usage += "  quelvora-cli " + std::string(operation.usage) + "\n";
    for (const OwnCommand& own : kOwnCommands)
        for (const std::string_view line : own.usage) usage += "  quelvora-cli " + std::string(line) + "\n";
    std::string steps;
    for (const std::string& step : afterRunSteps(operations)) steps += (steps.empty() ? "" : "|") + step;
    // clang-format off
    return usage + R"(
As mesmas operações da janela, com os mesmos comandos, a mesma ordem e os mesmos
commits. remove-establishment, remove-local99 e remove-user são operações do
banco de dados do ZORVAN. list mostra o catálogo, uma linha por entrada, com as
colunas separadas por tabulação: número, nome, descrição, grupo (Produtos,
Tabelas, os dois ou nenhum) e marca, depois de uma linha de títulos.

history lista as execuções gravadas nos registros mensais da pasta de estado
(~/.local/state/quelvora), da mais recente (1) à mais antiga, uma linha por
execução, com as colunas separadas por tabulação: número, início, operação,
banco de dados, resultado (concluída, com falhas, interrompida, sem conexão ou
inacabada: sem a linha de resumo), linhas afetadas, falhas e ensaio (sim ou
não); "-" onde o registro não diz. history show N mostra o registro inteiro da
execução N da lista.

Manutenção do banco (as entradas do menu de contexto da janela): sweep limpa as
versões antigas dos registros (o sweep do Firebird, pelo gerenciador de
serviços) e mostra as transações do cabeçalho antes e depois; não pede
confirmação; no ensaio só lê as transações. O sweep não para no meio; com o
programa encerrado (Ctrl-C) o banco fica íntegro. stats mostra o tamanho do
arquivo, as páginas, a versão do ODS, as transações do cabeçalho, as conexões e
as linhas de cada entrada do catálogo (todas, ou só as de --marks; uma tabela
que o banco não tem é dita e a contagem segue); não altera nada. Com --json os
números vão em "results". compact faz uma cópia e a restaura num arquivo
novo na pasta do banco (mesmo tamanho de página), confere linhas de cada
tabela, generators e metadados com o original e só então troca os arquivos;
o original fica como <nome>-antes-da-compactacao-<aaaammdd-hhmmss>.fdb
(--no-keep o apaga depois da conferência). Recusada se houver outras conexões
com o banco; durante a cópia o banco fica fechado a outras conexões. Com
--into o banco compactado vai para um arquivo novo (que não pode existir) e
nada é trocado; com servidor:caminho, --into é obrigatório.
restore restaura CÓPIA num banco novo: --into, ou <nome>-restaurado-<aaaammdd-
hhmmss>.fdb ao lado do banco; nunca sobre um arquivo existente. --replace
restaura sobre o banco (com confirmação), que fica guardado como
<nome>-antes-da-restauracao-<aaaammdd-hhmmss>.fdb. verify restaura CÓPIA num
banco temporário, conta as tabelas e o apaga.

Opções:
  --database CAMINHO  banco de dados (arquivo local ou servidor:caminho); padrão:
                      o caminho do tipo nas configurações
  --settings ARQUIVO  arquivo de configurações (padrão: QUELVORA_SETTINGS ou
                      ~/.config/quelvora/quelvora.conf)
  --user NOME         usuário da conexão; sem a opção, ISC_USER, a user_name das
                      configurações ou SYSDBA
  --password-file ARQUIVO
                      a senha é a primeira linha do ARQUIVO; sem a opção,
                      ISC_PASSWORD ou a password das configurações (não há
                      opção que leve a própria senha)
  --role PAPEL        papel (role) SQL da conexão; sem a opção, ISC_ROLE ou
                      nenhum
  --marks default     as marcas da janela ao abrir (ZORVAN: os dois grupos desmarcados)
  --marks all         todas as tabelas marcadas
  --marks A,B,...     só as tabelas nomeadas; produtos e tabelas (só ZORVAN, em
                      qualquer caixa) marcam o grupo, como as caixas da janela
  --marks @ARQUIVO    um arquivo de seleção salvo pela janela
  -y, --yes           responde Sim a toda confirmação; sem terminal e sem --yes
                      nada é enviado
  -n, --dry-run       ensaio: os mesmos comandos numa única transação desfeita ao
                      final; reinícios de generator só listados; mostra as linhas
                      afetadas por comando e por tabela
  --log ARQUIVO       acrescenta ao arquivo o registro da execução (nunca o apaga)
  --backup[=PASTA]    antes do primeiro comando, uma cópia de segurança (formato do
                      gbak) em PASTA/<nome>-<aaaammdd-hhmmss>.fbk; sem PASTA, a
                      backup_folder das configurações ou a pasta do banco. Com
                      servidor:caminho o servidor grava a cópia do lado dele. Se a
                      cópia falhar, nada é enviado. A PASTA só depois de "=".
                      Ignorada com --dry-run.
  --then )" + steps + R"(
                      depois de uma execução que foi até o fim sem falhas (nunca
                      depois de um ensaio), o passo de manutenção do banco, com
                      sua própria confirmação; sem a opção, a after_run das
                      configurações
  --then-always )" + steps + R"(
                      o mesmo, também depois de uma execução com falhas
  -q, --quiet         sem progresso no stderr
  --json              ao final, um documento JSON no stdout: a execução, o resumo,
                      as linhas por tabela e, no ensaio, por comando (list: o
                      catálogo; history: as execuções, ou a execução com o seu
                      registro); as entradas do log vão para o stderr
  --no-header         list e history sem a linha de títulos
  --last N            history: só as N execuções mais recentes
  --into CAMINHO      compact, restore: o banco novo (um arquivo que ainda não
                      existe; num servidor, o caminho no servidor)
  --replace           restore sobre o banco de dados (o atual fica guardado)
  --no-keep           compact, restore --replace: apaga o original depois da
                      conferência
  -V, --version       a versão do programa e a do cliente Firebird carregado
  -h, --help          este texto
  --                  fim das opções: o que vem depois é argumento

Saída: as entradas do log de atividades no stdout; o progresso ("[k/n] ..."), as
confirmações e, ao final de toda execução, o resumo ("resumo: comandos enviados,
falhas, linhas afetadas, tempo total", o mesmo do registro; e se o código dado
não corresponde a nenhuma linha) no stderr. Problemas no arquivo de
configurações saem no stderr antes de tudo.

Interrupção: Ctrl-C (SIGINT ou SIGTERM) ou o fim do terminal (SIGHUP) durante
uma execução param após o comando em andamento; o que foi feito é gravado, como
em toda execução. Um segundo Ctrl-C encerra na hora: o comando em andamento pode
ter sido gravado ou não. Antes do primeiro comando (lendo as configurações,
conectando) o programa termina na hora. Uma saída fechada (um pipe, um disco
cheio) não para a execução: ela vai até o fim, e o status diz que a saída se
perdeu.

Status de saída:
  0    a execução não registrou nenhuma falha
  1    terminou com falhas no log (comando, tabela ou generator inexistente) ou
       foi encerrada por uma verificação da operação (p.ex. estabelecimento
       inexistente, outras conexões na compactação, banco novo que não confere,
       cópia que não restaura) ou por um erro inesperado; history: um arquivo de
       registros não pôde ser lido
  2    erro de uso ou confirmação recusada ou ausente: nada foi enviado
  3    falha de conexão ou da cópia de segurança: nada foi enviado
  74   foi até o fim, mas a saída (stdout ou stderr) ou o registro não pôde ser
       gravado; no lugar de 0 e 1
  129  interrompida pelo fim do terminal (SIGHUP)
  130  interrompida pelo usuário (SIGINT ou SIGTERM)
)";
    // clang-format on
}

namespace {

// What the command line asks for, read and checked: nothing is sent yet.
struct Prepared {
    Options options;
    Settings settings;
    Credentials credentials;
    CatalogTable catalog;
    std::optional<std::int32_t> code;
};

// Whether the run asks a question before it starts: every button's
// operation does (some inside their frame); a care operation when its row
// has a question for this input (a restore into a new file and a backup's
// check have none).
bool asksConfirmation(const Options& o) {
    if (o.operation->appears.button) return true;
    if (o.operation->confirmation == nullptr) return false;
    operations::Request request;
    request.care = {o.backupFile, o.into, o.replace, !o.noKeep};
    return !o.operation->confirmation(request).empty();
}

void tellError(std::ostream& err, const std::string& message) { err << errorBoxText(message) << "\n" << std::flush; }

// Reads the options, the settings and the marks, and converts the code by
// the operation's own rule and message. An error is told on stderr and gives
// the status to end with.
std::optional<int> prepare(const std::vector<std::string>& args, Terminal& terminal,
                           std::span<const Operation> operations, Prepared& p) {
    std::ostream& err = terminal.err;
    try {
        p.options = parse(args, operations);
        if (p.options.help) {
            terminal.out << helpText(operations) << std::flush;
            return kExitOk;
        }
        if (p.options.commands) {
            terminal.out << commandsText(operations) << std::flush;
            return kExitOk;
        }
        if (p.options.version) {
            terminal.out << db::versionLine("quelvora-cli") << "\n" << std::flush;
            return kExitOk;
        }
        const Options& o = p.options;
        if (o.history)
            return runHistoryCommand({o.last, o.show, o.json, !o.noHeader}, stateFolder(), terminal.out, err);
        p.settings = readSettings(o.settings, operations, err);
        // The window's marks at start-up are a choice for clearing: a care
        // operation that reads the marks (the statistics) takes every entry
        // unless --marks says otherwise.
        const bool care = o.operation != nullptr && !o.operation->appears.button;
        if (o.operation == nullptr || o.operation->usesMarks)
            applyMarks(p.catalog, *o.kind, care && !o.marks ? std::optional<std::string>("all") : o.marks);
        if (o.operation == nullptr) return listCatalog(p.catalog, !o.noHeader, o.json, terminal.out);
        p.credentials = commandLineCredentials(o, p.settings);
        // Only the number, written again in decimal, goes on.
        if (o.operation->input != operations::InputStep::None) p.code = o.operation->codeInput->read(o.code);
        if (o.logPath && !RunRecord::appendable(*o.logPath))
            throw UsageError("não foi possível abrir o arquivo de registro " + *o.logPath);
        if (!o.yes && !terminal.inputIsTerminal && asksConfirmation(o))
            throw UsageError("a operação pede confirmação e não há terminal: nada foi enviado (use --yes)");
    } catch (const UsageError& e) {
        err << "quelvora-cli: " << e.what() << "\n(quelvora-cli --help mostra o uso)\n" << std::flush;
        return kExitRefused;
    } catch (const OperationError& e) {
        tellError(err, e.what());
        return kExitRefused;
    }
    return std::nullopt;
}

// Tells whoever asked (the signal handling) of the run control while the
// session lives, and that it is gone when it goes.
class SessionNotice {
public:
    SessionNotice(const std::function<void(RunControl*)>& onSession, RunControl& control) : onSession_(onSession) {
        if (onSession_) onSession_(&control);
    }
    ~SessionNotice() {
        if (onSession_) onSession_(nullptr);
    }
    SessionNotice(const SessionNotice&) = delete;
    SessionNotice& operator=(const SessionNotice&) = delete;

private:
    const std::function<void(RunControl*)>& onSession_;
};

// The run record of --log, told on stderr however the run ends when it could
// not be written whole.
class LogOption {
public:
    LogOption(const std::optional<std::string>& path, std::ostream& err) : path_(path), err_(err) {
        // Opened (created) when the run starts: a refused confirmation leaves none.
        if (path_) record_.emplace(*path_);
    }
    ~LogOption() {
        if (!record_ || record_->written()) return;
        err_ << "quelvora-cli: não foi possível gravar o registro em " << *path_ << ": " << record_->failure()
             << "\n"
             << std::flush;
    }
    LogOption(const LogOption&) = delete;
    LogOption& operator=(const LogOption&) = delete;

    void observe(RunControl& control) {
        if (record_) control.addObserver(&*record_);
    }
    bool lost() const { return record_ && !record_->written(); }

private:
    const std::optional<std::string>& path_;
    std::ostream& err_;
    std::optional<RunRecord> record_;
};

// The exit status of one run (or of the step after it), and what stderr
// says of how it ended.
int statusOf(const operations::RunOutcome& outcome, const Operation& operation, const CliHost& host,
             const LogOption& log, std::ostream& err) {
    auto refused = [&] {
        err << (host.interruptedAtPrompt() ? "Interrompido: nada foi enviado.\n"
                                           : "Confirmação recusada: nada foi enviado.\n")
            << std::flush;
        return host.interruptedAtPrompt() ? kExitInterrupted : kExitRefused;
    };
    switch (outcome.end) {
        case operations::RunEnd::Refused:
            return refused();
        case operations::RunEnd::BackupFailed:
            // Logged as well; nothing was sent.
            tellError(err, outcome.error);
            return kExitConnection;
        case operations::RunEnd::Interrupted:
            // A care operation replaces nothing until its last step: stopped, it
            // left the database as it was.
            err << (!operation.appears.button ? "Interrompido pelo usuário; nada foi substituído e os "
                                                    "arquivos temporários foram apagados.\n"
                                                  : "Interrompido pelo usuário; o que foi feito até o "
                                                    "comando em andamento foi gravado.\n")
                << std::flush;
            return kExitInterrupted;
        case operations::RunEnd::Failed:
            // Told as a failure entry of the log, which the record counts.
            if (outcome.errorLogged) return kExitFailures;
            if (outcome.databaseError) {
                tellError(err, outcome.error);
                return kExitFailures;
            }
            // A confirmation the operation asks inside its frame, refused.
            if (host.confirmationRefused() && host.interruptedAtPrompt()) return refused();
            tellError(err, outcome.error);
            if (host.confirmationRefused()) return kExitRefused;
            // Refused before the frame opened (a user code below 1): nothing sent.
            return outcome.frameOpened ? kExitFailures : kExitRefused;
        case operations::RunEnd::Done:
            break;
    }
    if (!outcome.summary.connected) return kExitConnection;
    if (outcome.summary.failures > 0) return kExitFailures;
    return log.lost() ? kExitOutputLost : kExitOk;
}

// What the terminal says before a question: the database and what the
// answer applies to.
std::vector<std::string> confirmationContext(const Prepared& p, const std::string& path) {
    const Options& o = p.options;
    std::string operation = "Operação: " + o.commandName;
    if (p.code) operation += ", código " + std::to_string(*p.code);
    if (o.operation->usesMarks) {
        int marked = 0;
        for (const CatalogRecord& record : p.catalog.records())
            if (record.EXCLUIR == "S") ++marked;
        operation += ", " + std::to_string(marked) + " de " + std::to_string(p.catalog.recordCount()) +
                     " entradas do catálogo marcadas";
    }
    return {"Banco de dados: " + path + " (" + kindName(*o.kind) + ")", operation};
}

// Whether the code an operation was given matched anything: a run that went
// through with no row changed says it did not.
std::optional<bool> codeMatched(const Prepared& p, const RunControl& control) {
    const RunSummary& summary = control.summary();
    if (!p.code || !control.frameWasOpened() || !summary.connected || summary.interrupted) return std::nullopt;
    return summary.rowsAffected > 0;
}

// The end of a run on stderr, as its record ends; with --json, the run's
// document on stdout.
void tellEnd(const Prepared& p, const RunControl& control, const JsonReport& json, int status,
             Terminal& terminal) {
    if (!control.frameWasOpened()) return;
    const std::optional<bool> matched = codeMatched(p, control);
    terminal.err << runSummaryLine(control.summary()) << "\n";
    if (matched && !*matched)
        terminal.err << "resumo: o código " << *p.code << " não corresponde a nenhuma linha; nada foi alterado\n";
    terminal.err << std::flush;
    if (p.options.json && json.finished()) terminal.out << json.document(status, matched) << "\n" << std::flush;
}

// The care step after the run: --then, else the settings' after_run for a
// button's operation; null when there is none. An after_run that names no
// step is told once the run has ended.
const Operation* stepAfter(const Prepared& p, std::span<const Operation> operations, bool& unknownAfterRun) {
    const Options& o = p.options;
    unknownAfterRun = false;
    if (o.then) return operations::findCommand(operations, *o.then);
    return operations::stepFromSetting(operations, p.settings.afterRun, *o.operation, &unknownAfterRun);
}

// The command line's side of a run and of the step after it: each ends
// with its status, its summary on stderr and, with --json, its document;
// the step's questions name the step; a step that does not run says why.
class CommandLineRuns : public operations::RunListener {
public:
    CommandLineRuns(const Prepared& p, CliHost& host, const RunControl& control, const LogOption& log,
                    const JsonReport& json, Terminal& terminal)
        : p_(p), host_(host), control_(control), log_(log), json_(json), terminal_(terminal) {}

    void runEnded(const Operation& operation, const operations::RunOutcome& outcome) override {
        const Prepared& current = step_ ? *step_ : p_;
        const int status = statusOf(outcome, operation, host_, log_, terminal_.err);
        tellEnd(current, control_, json_, status, terminal_);
        (step_ ? stepStatus_ : runStatus_) = status;
        if (!step_ && unknownAfterRun_)
            terminal_.err << "quelvora-cli: after_run: '" << p_.settings.afterRun
                          << "' não é um passo depois da execução\n"
                          << std::flush;
    }
    void stepStarting(const Operation& step) override {
        step_.emplace();
        step_->options = p_.options;
        step_->options.operation = &step;
        step_->options.commandName = std::string(step.command);
        step_->options.marks.reset();
        step_->settings = p_.settings;
        step_->credentials = p_.credentials;
        host_.setConfirmationContext(confirmationContext(*step_, host_.databasePath()));
    }
    void stepSkipped(const Operation& step, operations::StepSkip why) override {
        const char* text =
            why == operations::StepSkip::DryRun ? "não executado depois de um ensaio"
            : why == operations::StepSkip::Failures
                ? "não executado: a execução terminou com falhas (--then-always o executa mesmo assim)"
                : "não executado: a execução não foi até o fim";
        terminal_.err << "quelvora-cli: " << step.command << " depois da execução: " << text << "\n"
                      << std::flush;
    }

    void setUnknownAfterRun(bool unknown) { unknownAfterRun_ = unknown; }
    // The worse of the two: a step that failed is what the caller must see.
    int status() const { return stepStatus_ != kExitOk ? stepStatus_ : runStatus_; }

private:
    const Prepared& p_;
    CliHost& host_;
    const RunControl& control_;
    const LogOption& log_;
    const JsonReport& json_;
    Terminal& terminal_;
    std::optional<Prepared> step_;
    bool unknownAfterRun_ = false;
    int runStatus_ = kExitOk;
    int stepStatus_ = kExitOk;
};

int runCommandLine(const std::vector<std::string>& args, Terminal& terminal,
                   const std::function<void(RunControl*)>& onSession, std::span<const Operation> operations) {
    Prepared p;
    if (const std::optional<int> status = prepare(args, terminal, operations, p)) return *status;
    const Options& o = p.options;
    const DatabaseKind kind = *o.kind;
    const std::string path =
        o.database ? *o.database : (kind == DatabaseKind::Pdv ? p.settings.pdvPath : p.settings.zorvanPath);
    CliHost host(terminal, kind, path, o.quiet, o.yes);
    host.setLogToStderr(o.json);
    host.setConfirmationContext(confirmationContext(p, path));
    Session session(host, p.settings, p.credentials);
    RunControl& control = session.control();
    control.addObserver(&host);
    LogOption log(o.logPath, terminal.err);
    log.observe(control);
    // Every run in the month's record of the state folder too, as the
    // window's: the history lists both programs' runs. A record that could
    // not be written there is told, and changes no status.
    operations::RunService runs(session);
    struct MonthlyNotice {
        const MonthlyRunRecord& record;
        std::ostream& err;
        ~MonthlyNotice() {
            if (!record.written()) err << "quelvora-cli: " << record.failure() << "\n" << std::flush;
        }
    } monthlyNotice{runs.record(), terminal.err};
    DryRunReport dryRunReport(host);
    if (o.dryRun) control.addObserver(&dryRunReport);
    JsonReport json;
    if (o.json) control.addObserver(&json);
    const SessionNotice notice(onSession, control);

    operations::RunRequest request;
    request.operation = o.operation;
    request.catalog = &p.catalog;
    request.code = p.code;
    if (!o.operation->appears.button)
        request.care = operations::CareInput{o.backupFile, o.into, o.replace, !o.noKeep};
    request.dryRun = o.dryRun;
    // --backup, or the settings' backup_before_run; the folder from the
    // option, else from the settings, else beside the database.
    request.backup = o.backup || p.settings.backupBeforeRun;
    request.backupFolder = o.backupFolder.value_or(p.settings.backupFolder);
    request.verifyBackup = p.settings.verifyBackup;
    bool unknownAfterRun = false;
    request.stepAfter = stepAfter(p, operations, unknownAfterRun);
    request.stepAfterFailures = o.thenAlways;
    request.stepCare = operations::CareInput{o.backupFile, o.into, o.replace, !o.noKeep};
    CommandLineRuns listener(p, host, control, log, json, terminal);
    listener.setUnknownAfterRun(unknownAfterRun);
    runs.run(request, listener);
    return listener.status();
}

}  // namespace

int run(const std::vector<std::string>& args, Terminal& terminal,
        const std::function<void(RunControl*)>& onSession) {
    return run(args, terminal, onSession, operations::table());
}

int run(const std::vector<std::string>& args, Terminal& terminal, const std::function<void(RunControl*)>& onSession,
        std::span<const Operation> operations) {
    // The errors the run expects are told where they are met; anything else
    // (a bug, memory exhausted) is told here instead of ending in terminate.
    try {
        return runCommandLine(args, terminal, onSession, operations);
    } catch (const std::exception& e) {
        terminal.err << "quelvora-cli: erro inesperado: " << e.what() << "\n" << std::flush;
    } catch (...) {
        terminal.err << "quelvora-cli: erro inesperado\n" << std::flush;
    }
    return kExitFailures;
}

int withLostOutput(int status, Terminal& terminal) {
    terminal.out.flush();
    terminal.err.flush();
    const bool outLost = terminal.out.fail();
    if (!outLost && !terminal.err.fail()) return status;
    if (outLost) {
        // Told on stderr when it can still be written.
        terminal.err << "quelvora-cli: a saída padrão não pôde ser gravada; a execução foi até o fim\n"
                     << std::flush;
    }
    return status == kExitOk || status == kExitFailures ? kExitOutputLost : status;
}

}  // namespace quelvora::cli
