#include "cli/Options.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "cli/CliHost.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/Credentials.h"

namespace quelvora::cli {

using operations::CareOptions;

// "a, b, c ou d" (or "... e d")
std::string spokenList(const std::vector<std::string>& items, const char* lastJoin) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return text;
}

namespace {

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
        else if (arg == "--verbose") flag(o.verbose);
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

// The row of a command of the command line; null when there is none.
const Operation* commandRow(std::span<const Operation> operations, std::string_view command) {
    const Operation* row = operations::findCommand(operations, command);
    return row != nullptr && row->appears.commandLine ? row : nullptr;
}

const OwnCommand kOwnCommandsList[] = {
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
    for (const OwnCommand& own : ownCommands()) names.emplace_back(own.command);
    return names;
}

// "history [--last N]" or "history show N": the run records need no
// settings, no database and no catalog.
Options parseHistory(Options o, const std::vector<std::string>& positional) {
    o.history = true;
    if (o.kind || o.marks || o.database || o.settings || o.user || o.passwordFile || o.role || o.logPath ||
        o.backup || o.yes || o.dryRun || o.quiet || o.verbose || o.into || o.replace || o.noKeep || o.then)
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

}  // namespace

std::vector<std::string> afterRunSteps(std::span<const Operation> operations) {
    return commandsWhere(operations, &Operation::afterRun);
}

std::span<const OwnCommand> ownCommands() { return kOwnCommandsList; }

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
    } else if (!o.kind && list) {
        throw UsageError("list precisa de --kind zorvan|pdv");
    } else if (!list && o.operation->databaseOfCode != nullptr) {
        if (o.kind || o.database)
            throw UsageError(o.commandName + " trabalha no banco da execução que desfaz: sem --kind e --database");
    } else if (!o.kind && !o.database) {
        // The kind names the settings' default path; a database given tells its own.
        throw UsageError(o.commandName + " precisa de --database ou --kind zorvan|pdv");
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
    // A restore writes a database named by --into, or beside or over the one
    // --database names: the settings' default path is no target a person chose.
    if (care && o.operation->takesBackup && o.operation->options.into && !o.into && !o.database)
        throw UsageError(o.commandName +
                         " sem --into nem --database não tem destino: use --into CAMINHO para um banco novo, ou "
                         "--database CAMINHO (a cópia é restaurada ao lado dele; com --replace, sobre ele)");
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

}  // namespace quelvora::cli
