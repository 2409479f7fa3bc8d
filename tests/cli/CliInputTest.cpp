// quelvora-cli's input: confirmations on the terminal, bad codes and marks,
// the selection file, the settings file and input paths, and names spelled
// as a user types them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestFixture.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "catalog/SelectionFile.h"

namespace quelvora::test {
namespace {

// Matches the summary whatever its time. ", sem conexão" follows when no connection was made, and
// a second line may say the code matched no row. Both parts are optional, so one pattern serves
// every case.
const std::regex kSummaryLine(
    "resumo: comandos enviados [0-9]+, falhas [0-9]+, linhas afetadas [0-9]+, tempo total [0-9]+\\.[0-9]{3} s, "
    "interrompido: (sim|não)(, sem conexão)?\n"
    "(resumo: o código [0-9]+ não corresponde a nenhuma linha; nada foi alterado\n)?");

// --- confirmations --------------------------------------------------------

struct ConfirmationCase {
    const char* name;
    std::vector<std::string> args;
    // What is written to the program's input once it asks.
    std::string answer;
    // The exit status the answer must lead to.
    int status;
    std::string prompt;  // on stderr
    std::string after;   // on stderr after the answer
    // Whether the database's end state must differ from the one before.
    bool changes;
};

class CliConfirmationTest : public CliTest, public ::testing::WithParamInterface<ConfirmationCase> {};

TEST_P(CliConfirmationTest, AnsweredOnTheTerminal) {
    const ConfirmationCase& c = GetParam();
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    std::vector<std::string> args = c.args;
    // The database, settings file and log go after the case's own arguments. --yes is absent, so
    // the answer decides.
    args.insert(args.end(), {"--database", path, "--settings", settingsFile, "--log", dir.file("run.log")});
    // Runs with the terminal flag set and the case's answer as input.
    const CliResult result = runCli({args, {}, true, c.answer, {}});
    EXPECT_EQ(result.status, c.status) << result.err;
    // The prompt, " (s/n) " and then what follows the answer must appear in that order; with an
    // empty after, the prompt alone.
    EXPECT_NE(result.err.find(c.prompt + " (s/n) " + c.after), std::string::npos) << result.err;
    EXPECT_EQ(endState(path) != before, c.changes);
}

// "n", "nao" and an empty line refuse with status 2, while "S" and "sim" accept. The code "005" is
// read as 5, as the prompt shows. The establishment's refusal is told in other words than the
// others.
INSTANTIATE_TEST_SUITE_P(
    Answers, CliConfirmationTest,
    ::testing::Values(
        ConfirmationCase{"user_no", {"remove-user", "5"}, "n\n", 2,
                         "Confirma a exclusão do usuário 5 do banco de dados ?",
                         "Confirmação recusada: nada foi enviado.\n", false},
        ConfirmationCase{"establishment_no", {"remove-establishment", "2"}, "nao\n", 2,
                         "Confirma a exclusão do estabelecimento 2 e toda movimentação vinculada ?",
                         "Fim de Processamento...\nOperação Cancelada.\n", false},
        ConfirmationCase{"local99_empty", {"remove-local99"}, "\n", 2,
                         "Confirma a exclusão do local \"99\" e toda movimentação vinculada ?",
                         "Confirmação recusada: nada foi enviado.\n", false},
        ConfirmationCase{"clear_yes", {"clear", "--kind", "zorvan", "--marks", "SCA_CLIENTE"}, "S\n", 0,
                         "Confirma a Limpeza do Banco de Dados ?", "", true},
        ConfirmationCase{"user_yes", {"remove-user", "005"}, "sim\n", 0,
                         "Confirma a exclusão do usuário 5 do banco de dados ?", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, WithoutTerminalAndWithoutYesNothingIsSent) {
    const std::string path = copyOf(DatabaseKind::Zorvan, "ZORVAN.FDB");
    const std::vector<std::string> before = endState(path);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"remove-user", "5"}, {"remove-establishment", "2"}, {"remove-local99"}, {"clear", "--kind", "zorvan"}}) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--database", path, "--log", dir.file("run.log")});
        // No terminal and no --yes.
        const CliResult result = cli(full);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(
            "quelvora-cli: a operação pede confirmação e não há terminal: nada foi enviado (use --yes)\n"))
            << result.err;
    }
    EXPECT_FALSE(fs::exists(dir.file("run.log")));  // made only when a run starts
    EXPECT_EQ(endState(path), before);
}

// --- bad input ------------------------------------------------------------

struct BadInputCase {
    std::vector<std::string> args;
    // The exit status expected for the case.
    int status;
    std::string err;  // the whole of stderr
};

class CliBadInputTest : public CliTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(CliBadInputTest, RefusedWithItsMessageAndNothingChanges) {
    const BadInputCase& c = GetParam();
    // A case naming pdv anywhere in its arguments works on a PDV copy, otherwise on a ZORVAN copy.
    // Both are copied to DB.FDB.
    const bool pdv = std::find(c.args.begin(), c.args.end(), "pdv") != c.args.end();
    const std::string path = copyOf(pdv ? DatabaseKind::Pdv : DatabaseKind::Zorvan, "DB.FDB");
    const std::vector<std::string> before = endState(path);
    std::vector<std::string> args = c.args;
    // --yes and --quiet come after the case's arguments, so a refusal comes from the input and not
    // from a missing confirmation.
    args.insert(args.end(), {"--database", path, "--yes", "--quiet"});
    const CliResult result = cli(args);
    EXPECT_EQ(result.status, c.status);
    // A run that started ends with its summary line, whose time varies.
    std::string told = result.err;
    // Everything from "resumo: " to the end must match the pattern and is then cut away, so the
    // rest can be compared exactly.
    if (const std::size_t summary = told.find("resumo: "); summary != std::string::npos) {
        EXPECT_TRUE(std::regex_match(told.substr(summary), kSummaryLine)) << told.substr(summary);
        told.erase(summary);
    }
    EXPECT_EQ(told, c.err);
    EXPECT_EQ(result.out, "");
    // No case may change the database, whether refused early or late.
    EXPECT_EQ(endState(path), before);
}

// Usage errors end with this hint; the operation's own messages, such as those for bad codes, do
// not.
const std::string kUsageHint = "(quelvora-cli --help mostra o uso)\n";

// Text, an empty string, an exponent, trailing SQL and a number too large are not integers, while
// 0 and -3 parse but count as no code. For an establishment, every code that is not a number,
// including 2147483648, one past the largest 32-bit signed int, gets "não existe" with status 2.
INSTANTIATE_TEST_SUITE_P(
    Codes, CliBadInputTest,
    ::testing::Values(BadInputCase{{"remove-user", "abc"}, 2, "'abc' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", ""}, 2, "'' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "1e3"}, 2, "'1e3' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "5; DROP TABLE SCA_SENHA"}, 2,
                                   "'5; DROP TABLE SCA_SENHA' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "99999999999"}, 2, "'99999999999' não é um número inteiro válido.\n"},
                      BadInputCase{{"remove-user", "0"}, 2, "O código do usuário deve ser informado.\n"},
                      BadInputCase{{"remove-user", "-3"}, 2, "O código do usuário deve ser informado.\n"},
                      BadInputCase{{"remove-establishment", "x"}, 2, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-establishment", "2 OR 1=1"}, 2, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-establishment", "2147483648"}, 2,
                                   "O estabelecimento informado não existe.\n"},
                      // Checked by the database: the frame had opened.
                      BadInputCase{{"remove-establishment", "77"}, 1, "O estabelecimento informado não existe.\n"},
                      BadInputCase{{"remove-user"}, 2, "quelvora-cli: remove-user precisa do código (CODE)\n" + kUsageHint},
                      BadInputCase{{"remove-local99", "--kind", "pdv"}, 2,
                                   "quelvora-cli: remove-local99 é uma operação do banco de dados do ZORVAN\n" +
                                       kUsageHint}),
    [](const auto& info) { return "code_" + std::to_string(info.index); });

// The undo case is refused because the fixture appends --database to every case. "Produtos" is a
// group only for ZORVAN, and the singular "produto" is no group, so it is taken as a table name.
INSTANTIATE_TEST_SUITE_P(
    Marks, CliBadInputTest,
    ::testing::Values(
        BadInputCase{{"clear", "--kind", "pdv", "--marks", "NOPE"}, 2,
                     "quelvora-cli: --marks: a tabela NOPE não está no catálogo PDV\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--marks", "PDV_VENDA,,PDV_MESA"}, 2,
                     "quelvora-cli: --marks: nome de tabela vazio em 'PDV_VENDA,,PDV_MESA'\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--marks", ""}, 2,
                     "quelvora-cli: --marks: nenhuma tabela informada\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "zorvan", "--marks", "PDV_VENDA"}, 2,
                     "quelvora-cli: --marks: a tabela PDV_VENDA não está no catálogo ZORVAN\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdvx"}, 2,
                     "quelvora-cli: tipo de banco desconhecido: 'pdvx' (use zorvan ou pdv)\n" + kUsageHint},
        // The database of an undo is the undone run's.
        BadInputCase{{"undo", "1"}, 2,
                     "quelvora-cli: undo trabalha no banco da execução que desfaz: sem --kind e --database\n" +
                         kUsageHint},
        BadInputCase{{"remove-user", "5", "--marks", "all"}, 2,
                     "quelvora-cli: --marks vale só para clear, stats e list\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--force"}, 2, "quelvora-cli: opção desconhecida: --force\n" + kUsageHint},
        // The groups are the ZORVAN window's check boxes.
        BadInputCase{{"clear", "--kind", "pdv", "--marks", "PDV_VENDA,Produtos"}, 2,
                     "quelvora-cli: --marks: o grupo Produtos existe só no catálogo ZORVAN\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "zorvan", "--marks", "produto"}, 2,
                     "quelvora-cli: --marks: a tabela produto não está no catálogo ZORVAN\n" + kUsageHint},
        BadInputCase{{"clear", "--kind", "pdv", "--no-header"}, 2,
                     "quelvora-cli: --no-header vale só para list e history\n" + kUsageHint}),
    [](const auto& info) { return "marks_" + std::to_string(info.index); });

TEST_F(CliTest, SelectionFileIsLoadedWithTheWindowsChecks) {
    CatalogTable pdv;
    CatalogBuilder(pdv).BuildCatalog(DatabaseKind::Pdv);
    // The loop walks a copy of the records taken before the first mark is set. Every table gets
    // "N", then PDV_VENDA alone gets "S".
    for (const CatalogRecord& r : std::vector<CatalogRecord>(pdv.records())) SetTableMark(pdv, r.TABELA_NOME, "N");
    SetTableMark(pdv, "PDV_VENDA", "S");
    saveSelectionFile(dir.file("pdv.sel"), pdv.records());
    std::string damaged = readAll(dir.file("pdv.sel"));
    // XOR with 0x20 flips one bit of the middle byte (for a letter, its case), so the file keeps
    // its size but fails its checksum.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
    std::ofstream(dir.file("damaged.sel"), std::ios::binary) << damaged;

    const CliResult listed = cli({"list", "--kind", "pdv", "--marks", "@" + dir.file("pdv.sel")});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("24\tPDV_VENDA\tCupons Fiscais / Itens / Grade\t\tS\n"), std::string::npos) << listed.out;
    // The heading plus the 39 tables of the PDV catalog.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 40);  // the heading and 39 entries
    // The line above finds PDV_VENDA marked, so the first and last "\tS\n" sitting at the same
    // place means it is the only one.
    EXPECT_EQ(listed.out.find("\tS\n"), listed.out.rfind("\tS\n"));

    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    const std::vector<std::string> before = endState(path);
    // A damaged file, a PDV file used for ZORVAN, and a missing file: each is refused with status
    // 2, its path first in the message.
    const struct {
        std::string file;
        std::string kind;
        std::string message;
    } bad[] = {
        {dir.file("damaged.sel"), "pdv", "Falha na abertura do arquivo:\narquivo danificado (soma de verificação)"},
        {dir.file("pdv.sel"), "zorvan", "O Arquivo selecionado está diferente das tabelas configuradas!"},
        {dir.file("missing.sel"), "pdv", "Arquivo não encontrado!"},
    };
    for (const auto& b : bad) {
        const CliResult result =
            cli({"clear", "--kind", b.kind, "--marks", "@" + b.file, "--database", path, "--yes"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "quelvora-cli: " + b.file + ": " + b.message + "\n" + kUsageHint);
    }
    EXPECT_EQ(endState(path), before);

    const CliResult cleared = cli({"clear", "--kind", "pdv", "--marks", "@" + dir.file("pdv.sel"), "--database", path,
                                   "--yes", "--quiet"});
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    // The output starts with PDV_GRADEITENSVENDA, and PDV_VENDA comes later, so clearing the one
    // marked table also cleared another before it. PDV_PREVENDA, unmarked, keeps its rows.
    EXPECT_TRUE(cleared.out.starts_with("PDV_GRADEITENSVENDA ( ")) << cleared.out;
    EXPECT_NE(cleared.out.find("\nPDV_VENDA ( "), std::string::npos);
    EXPECT_EQ(Probe(path).count("PDV_VENDA"), 0);
    EXPECT_GT(Probe(path).count("PDV_PREVENDA"), 0);
}

// --- settings and input files ---------------------------------------------

TEST_F(CliTest, SettingsProblemsComeFirstOnStderrAsAtTheWindowsStartUp) {
    std::ofstream(settingsFile) << "user_name = SYSDBA\nfoo = 1\nsem sinal de igual\nlc_ctype = KLINGON\n"
                                   "password = masterkey\n";
    // 0644 lets others read a file that holds the password, which adds the last warning with its
    // chmod 600 advice.
    fs::permissions(settingsFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
    const std::string expected =
        "quelvora-cli: " + settingsFile +
        ":2: chave desconhecida \"foo\" (as chaves são user_name, password, lc_ctype, zorvan_path, pdv_path, "
        "selection_path, backup_before_run, backup_folder, verify_backup, after_run, client_library); linha ignorada\n"
        "quelvora-cli: " + settingsFile + ":3: linha fora do formato \"chave = valor\"; linha ignorada\n"
        "quelvora-cli: " + settingsFile +
        ":4: conjunto de caracteres desconhecido em lc_ctype: \"KLINGON\" (use UTF8, UNICODE_FSS, WIN1252 ou "
        "ISO8859_1); linha ignorada\n"
        "quelvora-cli: " + settingsFile +
        ": o arquivo guarda a senha e pode ser lido por outros usuários (permissões 0644); restrinja-o ao dono: "
        "chmod 600 " + settingsFile + "\n";
    // Named by the option and by the environment alike; a run's own lines come after.
    const CliResult option = cli({"list", "--kind", "pdv"});
    const CliResult environment =
        runCli({{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + settingsFile}, false, {}, {}});
    // The database's folder does not exist: the run gets as far as its question, ends with status
    // 3, and has the settings warnings before its first line.
    const CliResult run = cli({"remove-user", "5", "--database", dir.file("nowhere/NADA.FDB"), "--yes"});
    for (const CliResult* result : {&option, &environment}) {
        // Warnings alone do not fail the list; status stays 0.
        EXPECT_EQ(result->status, 0);
        EXPECT_EQ(result->err, expected);
    }
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.starts_with(expected + "Confirma a exclusão do usuário 5")) << run.err;
}

TEST_F(CliTest, InputPathsThatAreNotFilesAreRefusedWithoutWaiting) {
    const std::string fifo = dir.file("fifo");
    // A FIFO with no writer; a program that opened it to read would block.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = copyOf(DatabaseKind::Pdv, "PDV.FDB");
    // The settings message also names a folder as possible; the selection file's message does not.
    const std::string notAFile = "quelvora-cli: o arquivo de configurações " + fifo +
                                 " não é um arquivo comum (é uma pasta, um FIFO, um dispositivo ou um soquete)\n" +
                                 kUsageHint;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string err;
    } cases[] = {
        {{"list", "--kind", "pdv", "--settings", fifo}, {}, notAFile},
        {{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + fifo}, notAFile},
        {{"list", "--kind", "pdv"}, {"QUELVORA_SETTINGS=" + dir.file("missing.conf")},
         "quelvora-cli: arquivo de configurações não encontrado: " + dir.file("missing.conf") + "\n" + kUsageHint},
        {{"clear", "--kind", "pdv", "--marks", "@" + fifo, "--database", path, "--yes", "--settings", settingsFile},
         {},
         "quelvora-cli: " + fifo + ": Falha na abertura do arquivo:\n" + fifo +
             " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)\n" + kUsageHint},
    };
    for (const auto& c : cases) {
        // Both streams are captured and the wait is bounded by the last argument. timedOut must
        // stay false, so a case that blocked on the FIFO fails instead of hanging.
        const CliResult result = runCli({c.args, c.environment, false, {}, {}, Sink::Captured, Sink::Captured, 20});
        EXPECT_FALSE(result.timedOut) << c.err;
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

// The names list marks "S", sorted.
std::vector<std::string> markedNames(const std::string& listed) {
    // Keeps the second column of each line whose last column is "S"; for "24\tPDV_VENDA\t...\tS"
    // that is PDV_VENDA. Sorting lets tests compare with a sorted list and use binary_search.
    std::vector<std::string> marked;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        if (!line.ends_with("\tS")) continue;
        const std::size_t name = line.find('\t') + 1;
        marked.push_back(line.substr(name, line.find('\t', name) - name));
    }
    std::sort(marked.begin(), marked.end());
    return marked;
}

// Spelled as a user types them: any case for the kind, blanks after commas.
TEST_F(CliTest, KindInAnyCaseAndMarkNamesWithBlanks) {
    // The kind is given in capitals and as "--kind=Pdv"; a blank or a tab sits around names, and
    // one name is lowercase. The expected lists are sorted before comparing.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> marked;
    } cases[] = {
        {{"list", "--kind", "ZORVAN", "--marks", "SCA_CLIENTE, SCA_ITEM"}, {"SCA_ITEM", "SCA_CLIENTE"}},
        {{"list", "--kind=Pdv", "--marks", " PDV_VENDA ,\tpdv_prevenda"}, {"PDV_PREVENDA", "PDV_VENDA"}},
    };
    for (const auto& c : cases) {
        const CliResult result = cli(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> expected = c.marked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(markedNames(result.out), expected) << result.out;
    }
}

// A group word marks the group as its check box does, in any case and mixed
// with names; everything else starts unmarked. The shared units are in both.
TEST_F(CliTest, GroupWordsInMarksMarkTheWindowsGroups) {
    // "produtos" marks 34 and "tabelas" 27, but both together mark only 59, two fewer than 61,
    // because SCA_UNIDADE and SCA_UNIDADE_XML are in both groups. A table added to a group counts
    // once more (35). A repeated group, or a name already in it, does not (34).
    const struct {
        std::string marks;
        std::size_t count;
        std::vector<std::string> marked;    // among them
        std::vector<std::string> unmarked;  // left "N"
    } cases[] = {
        {"produtos", 34, {"SCA_TABELAPRECOITEMEMPRESA", "SCA_KITITEMEMPRESA", "SCA_UNIDADE", "SCA_UNIDADE_XML"},
         {"SCA_SENHA", "SCA_CLIENTE", "SCG_LANCAMENTOCONTABIL"}},
        {"TABELAS", 27, {"SCG_LANCAMENTOPADRAO", "SCA_CLIENTE", "SCA_MD5_ECF", "SCA_UNIDADE"},
         {"SCA_TABELAPRECOITEMEMPRESA", "SCG_LANCAMENTOCONTABIL"}},
        {"produtos,Tabelas", 59, {"SCA_TABELAPRECOITEMEMPRESA", "SCA_SENHA", "SCA_UNIDADE_XML"},
         {"SCG_LANCAMENTOCONTABIL", "SCA_LIBERACAO"}},
        {"scg_lancamentocontabil, Produtos", 35, {"SCG_LANCAMENTOCONTABIL", "SCA_KITITEMEMPRESA"}, {"SCA_SENHA"}},
        {"produtos,SCA_UNIDADE,produtos", 34, {"SCA_UNIDADE"}, {"SCA_SENHA"}},
    };
    for (const auto& c : cases) {
        const CliResult result = cli({"list", "--kind", "zorvan", "--marks", c.marks});
        ASSERT_EQ(result.status, 0) << c.marks << "\n" << result.err;
        const std::vector<std::string> marked = markedNames(result.out);
        // markedNames returns a sorted list, which the binary_search calls below need.
        EXPECT_EQ(marked.size(), c.count) << c.marks;
        for (const std::string& name : c.marked)
            EXPECT_TRUE(std::binary_search(marked.begin(), marked.end(), name)) << c.marks << ": " << name;
        for (const std::string& name : c.unmarked)
            EXPECT_FALSE(std::binary_search(marked.begin(), marked.end(), name)) << c.marks << ": " << name;
    }
}

}  // namespace
}  // namespace quelvora::test
