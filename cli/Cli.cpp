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
#include "db/DbError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/BackupBeforeRun.h"
#include "session/Credentials.h"
#include "session/DryRunReport.h"
#include "session/RunControl.h"
#include "session/RunRecord.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace quelvora::cli {

namespace {

using operations::Operation;

// A usage error: what() is the message for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    const Operation* operation = nullptr;  // null for list
    std::string commandName;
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
    bool help = false;
};

const char* kindName(DatabaseKind kind) { return kind == DatabaseKind::Pdv ? "PDV" : "ZORVAN"; }

// "a, b, c ou d" (or "... e d")
std::string spokenList(const std::vector<std::string>& items, const char* lastJoin) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ") + items[i];
    return text;
}

// The options, before the positional arguments are read.
Options parseOptions(const std::vector<std::string>& args, std::vector<std::string>& positional) {
    Options o;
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
        else if (arg == "--user") {
            o.user = value();
            if (o.user->empty()) throw UsageError("--user precisa de um nome de usuário");
        } else if (arg == "--password-file") o.passwordFile = value();
        else if (arg == "--role") o.role = value();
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
    return o;
}

Options parse(const std::vector<std::string>& args, std::span<const Operation> operations) {
    std::vector<std::string> positional;
    Options o = parseOptions(args, positional);
    if (o.help) return o;
    std::vector<std::string> commands, markCommands;
    for (const Operation& operation : operations) {
        commands.emplace_back(operation.command);
        if (operation.usesMarks) markCommands.emplace_back(operation.command);
    }
    commands.emplace_back("list");
    markCommands.emplace_back("list");
    if (positional.empty()) throw UsageError("falta o comando (" + spokenList(commands, " ou ") + ")");
    o.commandName = positional[0];
    o.operation = operations::findCommand(operations, o.commandName);
    const bool list = o.commandName == "list";
    if (o.operation == nullptr && !list) throw UsageError("comando desconhecido: " + o.commandName);
    std::size_t expected = 1;
    if (o.operation != nullptr && o.operation->input != operations::InputStep::None) {
        expected = 2;
        if (positional.size() < 2) throw UsageError(o.commandName + " precisa do código (CODE)");
        o.code = positional[1];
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

// What the command line asks for, read and checked: nothing is sent yet.
struct Prepared {
    Options options;
    Settings settings;
    Credentials credentials;
    CatalogTable catalog;
    std::optional<std::int32_t> code;
};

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
            terminal.out << helpText() << std::flush;
            return kExitOk;
        }
        const Options& o = p.options;
        p.settings = readSettings(o.settings, err);
        if (o.operation == nullptr || o.operation->usesMarks) applyMarks(p.catalog, *o.kind, o.marks);
        if (o.operation == nullptr) return listCatalog(p.catalog, terminal.out);
        p.credentials = commandLineCredentials(o, p.settings);
        // Only the number, written again in decimal, goes on.
        if (o.operation->input != operations::InputStep::None) p.code = o.operation->codeInput->read(o.code);
        if (o.logPath && !RunRecord::appendable(*o.logPath))
            throw UsageError("não foi possível abrir o arquivo de registro " + *o.logPath);
        if (!o.yes && !terminal.inputIsTerminal)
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

// Runs the operation and chooses the exit status.
int dispatch(Prepared& p, CliHost& host, Session& session, const LogOption& log, std::ostream& err) {
    const Options& o = p.options;
    RunControl& control = session.control();
    auto refused = [&] {
        err << (host.interruptedAtPrompt() ? "Interrompido: nada foi enviado.\n"
                                           : "Confirmação recusada: nada foi enviado.\n")
            << std::flush;
        return host.interruptedAtPrompt() ? kExitInterrupted : kExitRefused;
    };
    try {
        if (operations::run(*o.operation, session, {&p.catalog, p.code}) == operations::Outcome::Refused)
            return refused();
    } catch (const BackupFailed& e) {
        // Logged on stdout as well; nothing was sent.
        tellError(err, e.what());
        return kExitRefused;
    } catch (const RunInterrupted&) {
        err << "Interrompido pelo usuário; o que foi feito até o comando em andamento foi gravado.\n" << std::flush;
        return kExitInterrupted;
    } catch (const OperationError& e) {
        // A confirmation the operation asks inside its frame, refused.
        if (host.confirmationRefused() && host.interruptedAtPrompt()) return refused();
        tellError(err, e.what());
        if (host.confirmationRefused()) return kExitRefused;
        // Refused before the frame opened (a user code below 1): nothing sent.
        return control.frameWasOpened() ? kExitFailures : kExitRefused;
    } catch (const db::DbError& e) {
        tellError(err, e.what());
        return kExitFailures;
    }
    const RunSummary& summary = control.summary();
    if (!summary.connected) return kExitRefused;
    if (summary.failures > 0) return kExitFailures;
    return log.lost() ? kExitOutputLost : kExitOk;
}

int runCommandLine(const std::vector<std::string>& args, Terminal& terminal,
                   const std::function<void(RunControl*)>& onSession, std::span<const Operation> operations) {
    Prepared p;
    if (const std::optional<int> status = prepare(args, terminal, operations, p)) return *status;
    const Options& o = p.options;
    const DatabaseKind kind = *o.kind;
    const std::string path = o.database ? *o.database : (kind == DatabaseKind::Pdv ? p.settings.pdvPath : p.settings.zorvanPath);
    CliHost host(terminal, kind, path, o.quiet, o.yes);
    Session session(host, p.settings, p.credentials);
    RunControl& control = session.control();
    control.setDryRun(o.dryRun);
    // --backup, or the settings' backup_before_run; the folder from the
    // option, else from the settings, else beside the database.
    if (o.backup || p.settings.backupBeforeRun) control.setBackupBeforeRun(o.backupFolder.value_or(p.settings.backupFolder));
    control.addObserver(&host);
    LogOption log(o.logPath, terminal.err);
    log.observe(control);
    DryRunReport dryRunReport(host);
    if (o.dryRun) control.addObserver(&dryRunReport);
    const SessionNotice notice(onSession, control);
    return dispatch(p, host, session, log, terminal.err);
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
