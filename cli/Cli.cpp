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
#include "clearing/ClearingRun.h"
#include "db/DbError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "removals/Removals.h"
#include "session/BackupBeforeRun.h"
#include "session/DryRunReport.h"
#include "session/RunControl.h"
#include "session/RunRecord.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace quelvora::cli {

namespace {

// A usage error: what() is the message for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Clear, RemoveEstablishment, RemoveLocal99, RemoveUser, List };

struct Options {
    Command command = Command::Clear;
    std::string commandName;
    std::string code;  // remove-establishment, remove-user
    std::optional<DatabaseKind> kind;
    std::optional<std::string> marks;
    std::optional<std::string> database;
    std::optional<std::string> settings;
    std::optional<std::string> logPath;
    bool backup = false;
    std::optional<std::string> backupFolder;
    bool yes = false;
    bool dryRun = false;
    bool quiet = false;
    bool help = false;
};

const char* kindName(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

Options parse(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.erase(eq);
            }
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
        if (arg == "--help" || arg == "-h") flag(o.help);
        else if (arg == "--yes") flag(o.yes);
        else if (arg == "--dry-run") flag(o.dryRun);
        else if (arg == "--quiet") flag(o.quiet);
        else if (arg == "--kind") {
            const std::string kind = value();
            const std::string name = platform::asciiLower(kind);
            if (name == "zorvan") o.kind = DatabaseKind::Zorvan;
            else if (name == "pdv") o.kind = DatabaseKind::Pdv;
            else throw UsageError("tipo de banco desconhecido: '" + kind + "' (use zorvan ou pdv)");
        } else if (arg == "--marks") o.marks = value();
        else if (arg == "--database") o.database = value();
        else if (arg == "--settings") o.settings = value();
        else if (arg == "--log") o.logPath = value();
        else if (arg == "--backup") {
            // The folder is optional: taken from "--backup=DIR", or from the
            // next argument when it reads as a path (a code or a command never
            // holds a '/').
            o.backup = true;
            if (inlineValue) {
                if (inlineValue->empty()) throw UsageError("--backup= precisa de uma pasta");
                o.backupFolder = *inlineValue;
            } else if (i + 1 < args.size() && args[i + 1].find('/') != std::string::npos &&
                       !args[i + 1].starts_with("-")) {
                o.backupFolder = args[++i];
            }
        } else if (arg.starts_with("-") && arg != "-" &&
                   !(arg.size() > 1 && (arg[1] == '+' || std::isdigit(static_cast<unsigned char>(arg[1])))))
            throw UsageError("opção desconhecida: " + arg);
        else positional.push_back(args[i]);
    }
    if (o.help) return o;
    if (positional.empty()) throw UsageError("falta o comando (clear, remove-establishment, remove-local99, remove-user ou list)");
    o.commandName = positional[0];
    std::size_t expected = 1;
    if (o.commandName == "clear") o.command = Command::Clear;
    else if (o.commandName == "list") o.command = Command::List;
    else if (o.commandName == "remove-local99") o.command = Command::RemoveLocal99;
    else if (o.commandName == "remove-establishment" || o.commandName == "remove-user") {
        o.command = o.commandName == "remove-user" ? Command::RemoveUser : Command::RemoveEstablishment;
        expected = 2;
        if (positional.size() < 2) throw UsageError(o.commandName + " precisa do código (CODE)");
        o.code = positional[1];
    } else {
        throw UsageError("comando desconhecido: " + o.commandName);
    }
    if (positional.size() > expected) throw UsageError("argumento a mais: " + positional[expected]);

    const bool clearing = o.command == Command::Clear || o.command == Command::List;
    if (clearing && !o.kind) throw UsageError(o.commandName + " precisa de --kind zorvan|pdv");
    if (!clearing) {
        if (o.kind && *o.kind != DatabaseKind::Zorvan)
            throw UsageError(o.commandName + " é uma operação do banco de dados do ZORVAN");
        if (o.marks) throw UsageError("--marks vale só para clear e list");
        o.kind = DatabaseKind::Zorvan;
    }
    if (o.command == Command::List && (o.yes || o.dryRun || o.logPath || o.database || o.backup))
        throw UsageError("list aceita só --kind, --marks e --settings");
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
        if (!catalog.locate(name))
            throw UsageError("--marks: a tabela " + name + " não está no catálogo " + kindName(kind));
        catalog.setCurrentMark("S");
    }
}

std::string markList(const CatalogTable& catalog) {
    std::string names;
    for (const CatalogRecord& record : catalog.records())
        if (record.EXCLUIR == "S") names += (names.empty() ? "" : ",") + record.TABELA_NOME;
    return names;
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
Settings readSettings(const std::optional<std::string>& option, std::ostream& err) {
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
    Settings settings = loadSettings(named.empty() ? settingsFilePath() : named);
    for (const SettingsProblem& problem : settings.problems)
        err << "quelvora-cli: " << settingsProblemLine(problem) << "\n";
    err << std::flush;
    return settings;
}

int listCatalog(const CatalogTable& catalog, std::ostream& out) {
    for (const CatalogRecord& record : catalog.records())
        out << record.TABELA_ORDEM << "\t" << record.TABELA_NOME << "\t" << record.DESCRICAO << "\t"
            << record.EXCLUIR << "\n";
    out << std::flush;
    return kExitOk;
}

}  // namespace

std::string helpText() {
    return R"(Uso:
  quelvora-cli clear --kind zorvan|pdv [--marks default|all|NOME,NOME,...|@ARQUIVO] [opções]
  quelvora-cli remove-establishment CÓDIGO [opções]
  quelvora-cli remove-local99 [opções]
  quelvora-cli remove-user CÓDIGO [opções]
  quelvora-cli list --kind zorvan|pdv [--marks ...] [--settings ARQUIVO]

As mesmas operações da janela, com os mesmos comandos, a mesma ordem e os mesmos
commits. remove-establishment, remove-local99 e remove-user são operações do
banco de dados do ZORVAN. list mostra o catálogo: número, nome, descrição, marca.

Opções:
  --database CAMINHO  banco de dados (arquivo local ou servidor:caminho); padrão:
                      o caminho do tipo nas configurações
  --settings ARQUIVO  arquivo de configurações (padrão: QUELVORA_SETTINGS ou
                      ~/.config/quelvora/quelvora.conf)
  --marks default     as marcas da janela ao abrir (ZORVAN: os dois grupos desmarcados)
  --marks all         todas as tabelas marcadas
  --marks A,B,...     só as tabelas nomeadas
  --marks @ARQUIVO    um arquivo de seleção salvo pela janela
  --yes               responde Sim a toda confirmação; sem terminal e sem --yes
                      nada é enviado
  --dry-run           ensaio: os mesmos comandos numa única transação desfeita ao
                      final; reinícios de generator só listados; mostra as linhas
                      afetadas por comando e por tabela
  --log ARQUIVO       acrescenta ao arquivo o registro da execução (nunca o apaga)
  --backup [PASTA]    antes do primeiro comando, uma cópia de segurança (formato do
                      gbak) em PASTA/<nome>-<aaaammdd-hhmmss>.fbk; sem PASTA, a
                      backup_folder das configurações ou a pasta do banco. Com
                      servidor:caminho o servidor grava a cópia do lado dele. Se a
                      cópia falhar, nada é enviado. PASTA segue a opção quando tem
                      uma '/' (ou use --backup=PASTA). Ignorada com --dry-run.
  --quiet             sem progresso no stderr
  --help              este texto

Saída: as entradas do log de atividades no stdout; o progresso ("[k/n] ...") e as
confirmações no stderr. Problemas no arquivo de configurações saem no stderr
antes de tudo.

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
       foi encerrada por um erro da operação (p.ex. estabelecimento inexistente)
  2    erro de uso, confirmação recusada ou ausente, falha de conexão ou da
       cópia de segurança
  74   foi até o fim, mas a saída (stdout ou stderr) ou o registro não pôde ser
       gravado; no lugar de 0 e 1
  129  interrompida pelo fim do terminal (SIGHUP)
  130  interrompida pelo usuário (SIGINT ou SIGTERM)
)";
}

namespace {

int runCommandLine(const std::vector<std::string>& args, Terminal& terminal,
                   const std::function<void(RunControl*)>& onSession) {
    std::ostream& err = terminal.err;
    Options options;
    CatalogTable catalog;
    Settings settings;
    std::optional<std::int32_t> code;
    try {
        options = parse(args);
        if (options.help) {
            terminal.out << helpText() << std::flush;
            return kExitOk;
        }
        settings = readSettings(options.settings, err);
        if (options.command == Command::Clear || options.command == Command::List)
            applyMarks(catalog, *options.kind, options.marks);
        if (options.command == Command::List) return listCatalog(catalog, terminal.out);

        // The typed code is checked by the input boxes' own rules and
        // messages; only the number, written again in decimal, goes on.
        if (options.command == Command::RemoveUser) code = StrToInt(options.code);
        if (options.command == Command::RemoveEstablishment) {
            code = ReadEstablishmentCode(options.code);
            if (!code) throw OperationError("O estabelecimento informado não existe");
        }
        if (options.logPath && !RunRecord::appendable(*options.logPath))
            throw UsageError("não foi possível abrir o arquivo de registro " + *options.logPath);
        if (!options.yes && !terminal.inputIsTerminal)
            throw UsageError("a operação pede confirmação e não há terminal: nada foi enviado (use --yes)");
    } catch (const UsageError& e) {
        err << "quelvora-cli: " << e.what() << "\n(quelvora-cli --help mostra o uso)\n" << std::flush;
        return kExitRefused;
    } catch (const OperationError& e) {
        err << errorBoxText(e.what()) << "\n" << std::flush;
        return kExitRefused;
    }

    const DatabaseKind kind = *options.kind;
    const std::string path =
        options.database ? *options.database : (kind == DatabaseKind::Pdv ? settings.pdvPath : settings.zorvanPath);
    CliHost host(terminal, kind, path, options.quiet, options.yes);
    Session session(host, settings);
    RunControl& control = session.control();
    control.setDryRun(options.dryRun);
    // --backup, or the settings' backup_before_run; the folder from the
    // option, else from the settings, else beside the database.
    if (options.backup || settings.backupBeforeRun)
        control.setBackupBeforeRun(options.backupFolder.value_or(settings.backupFolder));
    std::vector<std::pair<std::string, std::string>> parameters;
    if (code) parameters.emplace_back("CODE", std::to_string(*code));
    if (options.command == Command::Clear) {
        parameters.emplace_back("marks", options.marks.value_or("default"));
        parameters.emplace_back("tabelas marcadas", markList(catalog));
    }
    if (options.dryRun) parameters.emplace_back("dry-run", "sim");
    control.describe(options.commandName, parameters);
    // The file is opened (created) when the run starts: a refused
    // confirmation leaves none.
    std::optional<RunRecord> record;
    if (options.logPath) {
        record.emplace(*options.logPath);
        control.addObserver(&*record);
    }
    // Told however the run ends; a record that stops short is lost too.
    struct TellLostRecord {
        const std::optional<RunRecord>& record;
        const std::optional<std::string>& path;
        std::ostream& err;
        ~TellLostRecord() {
            if (!record || record->written()) return;
            err << "quelvora-cli: não foi possível gravar o registro em " << *path << ": " << record->failure()
                << "\n"
                << std::flush;
        }
    } tellLostRecord{record, options.logPath, err};
    DryRunReport dryRunReport(host);
    if (options.dryRun) control.addObserver(&dryRunReport);
    if (onSession) onSession(&control);
    // The run control goes with the session: whoever was told of it is told
    // when it is gone.
    struct Forget {
        const std::function<void(RunControl*)>& onSession;
        ~Forget() {
            if (onSession) onSession(nullptr);
        }
    } forget{onSession};

    auto refused = [&] {
        err << (host.interruptedAtPrompt() ? "Interrompido: nada foi enviado.\n"
                                           : "Confirmação recusada: nada foi enviado.\n")
            << std::flush;
        return host.interruptedAtPrompt() ? kExitInterrupted : kExitRefused;
    };
    try {
        switch (options.command) {
            case Command::Clear:
                if (!host.confirm(kClearingConfirm)) return refused();
                ClearSelectedTables(session, catalog);
                break;
            case Command::RemoveEstablishment:
                host.setInputAnswer(std::to_string(*code));
                RemoveEstablishment(session);
                break;
            case Command::RemoveLocal99:
                if (!host.confirm(removal_texts::kLocal99Confirm)) return refused();
                RemoveLocal99(session);
                break;
            case Command::RemoveUser:
                if (!host.confirm(UserRemovalConfirmText(*code))) return refused();
                RemoveUser(session, *code);
                break;
            case Command::List:
                break;
        }
    } catch (const BackupFailed& e) {
        // Logged on stdout as well; nothing was sent.
        err << errorBoxText(e.what()) << "\n" << std::flush;
        return kExitRefused;
    } catch (const RunInterrupted&) {
        err << "Interrompido pelo usuário; o que foi feito até o comando em andamento foi gravado.\n" << std::flush;
        return kExitInterrupted;
    } catch (const OperationError& e) {
        if (host.confirmationRefused()) {
            if (host.interruptedAtPrompt()) return refused();
            err << errorBoxText(e.what()) << "\n" << std::flush;
            return kExitRefused;
        }
        err << errorBoxText(e.what()) << "\n" << std::flush;
        // Refused before the frame opened (a user code below 1): nothing sent.
        return control.frameWasOpened() ? kExitFailures : kExitRefused;
    } catch (const db::DbError& e) {
        err << errorBoxText(e.what()) << "\n" << std::flush;
        return kExitFailures;
    }
    const RunSummary& summary = control.summary();
    if (!summary.connected) return kExitRefused;
    if (summary.failures > 0) return kExitFailures;
    return record && !record->written() ? kExitOutputLost : kExitOk;
}

}  // namespace

int run(const std::vector<std::string>& args, Terminal& terminal,
        const std::function<void(RunControl*)>& onSession) {
    // The errors the run expects are told where they are met; anything else
    // (a bug, memory exhausted) is told here instead of ending in terminate.
    try {
        return runCommandLine(args, terminal, onSession);
    } catch (const std::exception& e) {
        terminal.err << "quelvora-cli: erro inesperado: " << e.what() << "\n" << std::flush;
    } catch (...) {
        terminal.err << "quelvora-cli: erro inesperado\n" << std::flush;
    }
    return kExitRefused;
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
