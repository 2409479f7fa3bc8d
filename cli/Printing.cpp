/*
 * Produces what the command line prints apart from a run's log: the catalog as tab-separated lines
 * or as a JSON document, a dry run's report, the --commands list and the --help text. listCatalog
 * reads the catalog's records in order for both forms and treats an entry as marked when its
 * EXCLUIR field is "S". DryRunReport is a run observer that passes its heading, each statement
 * line and the totals lines to the host's line writer as the run reaches each stage. commandsText
 * and helpText both list the operations shown on the command line first and then the program's own
 * commands, so the two lists keep the same order.
 */
#include "cli/Printing.h"

#include <ostream>

#include "catalog/Catalog.h"
#include "cli/Cli.h"
#include "cli/JsonReport.h"
#include "cli/Options.h"
#include "platform/UserGuide.h"
#include "session/DryRunReport.h"

namespace quelvora::cli {

namespace {

// --json: the entries in catalog order (docs/json/list.schema.json).
void listCatalogJson(const CatalogTable& catalog, std::ostream& out) {
    // Each record becomes the text of one JSON object; the array and the outer document are built
    // only after the loop, so the whole document goes out in one output statement.
    std::vector<std::string> entries;
    // "number" comes from std::to_string with no quoting, so it is a JSON number, while name and
    // description pass through jsonString; "marked" is the bare literal true or false, true only
    // when EXCLUIR is exactly "S".
    for (const CatalogRecord& record : catalog.records())
        entries.push_back(JsonObject()
                              .add("number", std::to_string(record.TABELA_ORDEM))
                              .add("name", jsonString(record.TABELA_NOME))
                              .add("description", jsonString(record.DESCRICAO))
                              .add("groups", typedValue(groupsOfEntry(record.TABELA_NOME), JsonType::List))
                              .add("marked", record.EXCLUIR == "S" ? "true" : "false")
                              .text());
    // schemaVersion comes before entries; the flush pushes the finished document out before the
    // caller gets the exit status.
    out << JsonObject().add("schemaVersion", std::to_string(kJsonSchemaVersion)).add("entries", jsonArray(entries)).text()
        << "\n"
        << std::flush;
}

// The mark stays the last column: a script that looks for "\tS" at a line's
// end reads it as before the group column came.
}  // namespace

// Both branches return kExitOk, so the status does not depend on the state of out after the
// writes.
int listCatalog(const CatalogTable& catalog, bool header, bool json, std::ostream& out) {
    // With --json the header flag is ignored: the JSON document has no heading line.
    if (json) {
        listCatalogJson(catalog, out);
        return kExitOk;
    }
    // The headings follow the same column order as the data lines below, so that column positions
    // stay the same with or without the heading.
    if (header) out << "NÚMERO\tNOME\tDESCRIÇÃO\tGRUPO\tMARCA\n";
    // One line per record: order, name, description, groups and then EXCLUIR as it is stored, kept
    // last as the note above requires; a record marked "S" ends its line with "\tS\n".
    for (const CatalogRecord& record : catalog.records())
        out << record.TABELA_ORDEM << "\t" << record.TABELA_NOME << "\t" << record.DESCRICAO << "\t"
            << groupsOfEntry(record.TABELA_NOME) << "\t" << record.EXCLUIR << "\n";
    // One flush after all the lines rather than one per line.
    out << std::flush;
    return kExitOk;
}

// RunInfo is not used; the heading is written once when the run starts, before any statement line.
void DryRunReport::runStarted(const RunInfo&) { host_.writeOutputLine(dryRunHeading()); }

void DryRunReport::statementDone(const StatementRecord& record) {
    // dryRunStatementLine returns an optional, and a statement that yields no value adds no row to
    // the report.
    if (const auto line = dryRunStatementLine(record)) host_.writeOutputLine(*line);
}

void DryRunReport::runFinished(const RunSummary& summary) {
    // The totals can span several lines; they are written in order once the run has finished.
    for (const std::string& line : dryRunTotalsLines(summary)) host_.writeOutputLine(line);
}

// Only operations whose appears.commandLine is set are listed, then every own command, each as
// "command\tsummary\n"; a command "list" with summary "catálogo" gives "list\tcatálogo\n".
std::string commandsText(std::span<const Operation> operations) {
    std::string text;
    for (const Operation& operation : operations)
        if (operation.appears.commandLine)
            text += std::string(operation.command) + "\t" + std::string(operation.summary) + "\n";
    for (const OwnCommand& own : ownCommands())
        text += std::string(own.command) + "\t" + std::string(own.summary) + "\n";
    return text;
}

// The form with no arguments uses operations::table(); the overload takes the list so that a
// different list of operations can be passed in.
std::string helpText() { return helpText(operations::table()); }

// The text is the usage lines, then fixed prose in a raw string literal with the after-run steps
// spliced in at two places and the user guide reference appended at the very end.
std::string helpText(std::span<const Operation> operations) {
    // Each usage line is prefixed with "  quelvora-cli ": one line per command-line operation,
    // then one line for each usage line of each own command.
    std::string usage = "Uso:\n";
    for (const Operation& operation : operations)
        if (operation.appears.commandLine) usage += "  quelvora-cli " + std::string(operation.usage) + "\n";
    // An own command can have several usage lines, and each one is printed as its own prefixed
    // line.
    for (const OwnCommand& own : ownCommands())
        for (const std::string_view line : own.usage) usage += "  quelvora-cli " + std::string(line) + "\n";
    std::string steps;
    // Steps are joined with "|" and nothing before the first, so "a" and "b" give "a|b"; the same
    // string follows both --then and --then-always, and an empty list leaves nothing after the
    // option name.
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
Com --database, o tipo do banco (ZORVAN ou PDV) é lido das próprias tabelas:
--kind é opcional e, quando dado, precisa conferir; clear e as remoções recusam,
sem enviar nada, um banco de outro tipo ou de nenhum. Sem --database, --kind
escolhe o caminho das configurações.
undo N desfaz a execução N do histórico (1 é a mais recente) que fez cópia de
segurança antes de começar: restaura a cópia sobre o banco daquela execução,
conferida antes da troca, e guarda o banco atual como
<nome>-antes-de-desfazer-<aaaammdd-hhmmss>.fdb (--no-keep o apaga). A
confirmação lista as execuções posteriores no mesmo banco, que também se perdem.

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
  --verbose           as linhas do gbak (cópia, restauração, conferência) também
                      no stderr, e sem terminal o andamento uma linha por texto;
                      sem a opção, as linhas do gbak só no registro da execução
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

Saída: as entradas do log de atividades no stdout; o progresso ("[k/n] ...",
redesenhado na mesma linha, só quando o stderr é um terminal), as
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

Guia do usuário: )" + std::string(platform::kUserGuide) + R"(
)";
    // clang-format on
}
}  // namespace quelvora::cli
