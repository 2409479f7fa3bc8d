/*
 * Drives whole clearing runs through ClearingFixture and checks what they leave behind. It reads
 * the log lines each clear step writes (a "TABLE ( n )" count, then kSeparator), the status texts
 * shown, and the rows and generator values read back through Probe. It also checks the catalog
 * cursor and the frame's buttons. Each test builds a schema with prepare, chooses entries with
 * markOnly or SetTableMark, then calls run. Hooks on host.onRefresh act in the middle of a run:
 * they interrupt it, change marks, or look from another connection at state the run has not yet
 * committed.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "ClearingFixture.h"
#include "support/TraceRecorder.h"

namespace quelvora::test {
namespace {

// The last status text of every run here, an interrupted one included; tests compare it against
// both statusTexts and lastStatus.
const std::string kEnd = "Fim de Processamento...";

class ClearingRunTest : public ClearingFixture {};

// Marking PDV_VENDA alone clears it and the four tables that reference it, deepest reference
// first: GRADEITENSVENDA points to ITENSVENDA, which points to VENDA. PDV_EMPRESA has no link to
// the sales and must keep its row.
TEST_F(ClearingRunTest, PdvVendaOnlyClearsItsTablesInOrder) {
    prepare(DatabaseKind::Pdv,
            {"CREATE TABLE PDV_VENDA (VEN_CONTADOR INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE PDV_ITENSVENDA (ITV_CONTADOR INTEGER NOT NULL PRIMARY KEY,"
             " ITV_VENDA INTEGER REFERENCES PDV_VENDA(VEN_CONTADOR))",
             "CREATE TABLE PDV_GRADEITENSVENDA (GIV_CONTADOR INTEGER NOT NULL PRIMARY KEY,"
             " GIV_ITEM INTEGER REFERENCES PDV_ITENSVENDA(ITV_CONTADOR))",
             "CREATE TABLE PDV_MULTIPLOSCARTOES (MCA_CONTADOR INTEGER NOT NULL PRIMARY KEY,"
             " MCA_VENDA INTEGER REFERENCES PDV_VENDA(VEN_CONTADOR))",
             "CREATE TABLE PDV_PARCELAVENDA (PAV_CONTADOR INTEGER NOT NULL PRIMARY KEY,"
             " PAV_VENDA INTEGER REFERENCES PDV_VENDA(VEN_CONTADOR))",
             "CREATE TABLE PDV_EMPRESA (EMP_CODIGO INTEGER NOT NULL PRIMARY KEY)",
             "CREATE SEQUENCE GEN_MCA_CONTADOR",
             "CREATE SEQUENCE GEN_ITV_CONTADOR",
             "CREATE SEQUENCE GEN_VEN_CONTADOR",
             "ALTER SEQUENCE GEN_MCA_CONTADOR RESTART WITH 1",
             "ALTER SEQUENCE GEN_ITV_CONTADOR RESTART WITH 3",
             "ALTER SEQUENCE GEN_VEN_CONTADOR RESTART WITH 2",
             "INSERT INTO PDV_VENDA VALUES (1)",
             "INSERT INTO PDV_VENDA VALUES (2)",
             "INSERT INTO PDV_ITENSVENDA VALUES (1, 1)",
             "INSERT INTO PDV_ITENSVENDA VALUES (2, 1)",
             "INSERT INTO PDV_ITENSVENDA VALUES (3, 2)",
             "INSERT INTO PDV_GRADEITENSVENDA VALUES (1, 1)",
             "INSERT INTO PDV_GRADEITENSVENDA VALUES (2, 3)",
             "INSERT INTO PDV_MULTIPLOSCARTOES VALUES (1, 2)",
             "INSERT INTO PDV_PARCELAVENDA VALUES (1, 1)",
             "INSERT INTO PDV_PARCELAVENDA VALUES (2, 2)",
             "INSERT INTO PDV_EMPRESA VALUES (1)"});
    // Only this entry is marked, which is why PDV_EMPRESA, outside its recipe, survives the run.
    markOnly({"PDV_VENDA"});
    run();

    // Each clear step logs its table with the row count it held before the delete, then
    // kSeparator: PDV_ITENSVENDA held rows 1, 2 and 3, hence "( 3 )".
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"PDV_GRADEITENSVENDA ( 2 )", kSeparator, "PDV_MULTIPLOSCARTOES ( 1 )",
                                        kSeparator, "PDV_PARCELAVENDA ( 2 )", kSeparator,
                                        "PDV_ITENSVENDA ( 3 )", kSeparator, "PDV_VENDA ( 2 )", kSeparator}));
    // Every step of this recipe shares one description prefix. A generator is named only where one
    // exists, here the three sequences created above, so GRADEITENSVENDA and PARCELAVENDA show
    // none.
    const std::string d = "Cupons Fiscais / Itens / Grade - ";
    EXPECT_EQ(host.statusTexts,
              (std::vector<std::string>{
                  d + "PDV_GRADEITENSVENDA", d + "PDV_MULTIPLOSCARTOES (Generator: GEN_MCA_CONTADOR)",
                  d + "PDV_PARCELAVENDA", d + "PDV_ITENSVENDA (Generator: GEN_ITV_CONTADOR)",
                  d + "PDV_VENDA (Generator: GEN_VEN_CONTADOR)", kEnd}));
    // Probe(path) is read after run returns, so these counts show only what the run committed.
    Probe probe(path);
    for (const char* table :
         {"PDV_VENDA", "PDV_ITENSVENDA", "PDV_GRADEITENSVENDA", "PDV_MULTIPLOSCARTOES", "PDV_PARCELAVENDA"})
        EXPECT_EQ(probe.count(table), 0) << table;
    // The generators started at 1, 3 and 2 and must all be back at 0 once their tables are
    // emptied.
    for (const char* generator : {"GEN_MCA_CONTADOR", "GEN_ITV_CONTADOR", "GEN_VEN_CONTADOR"})
        EXPECT_EQ(probe.generatorValue(generator), 0) << generator;
    EXPECT_EQ(probe.count("PDV_EMPRESA"), 1);
    // After a PDV run the catalog cursor sits on PDV_SANGRIASUPRIMENTO, the same entry
    // QuietRunTest expects when nothing is marked.
    EXPECT_EQ(catalog.current().TABELA_NOME, "PDV_SANGRIASUPRIMENTO");
    // When the run ends, the start button is enabled again and btn_Remover_Local_99 stays
    // disabled.
    EXPECT_TRUE(host.isEnabled(FrameControl::btnIniciar));
    EXPECT_FALSE(host.isEnabled(FrameControl::btn_Remover_Local_99));
}

// One run that must clear nothing. marks lists entries set to "S" after everything is unmarked;
// currentAfter is the catalog entry the cursor must end on.
struct QuietRunCase {
    const char* name;
    DatabaseKind kind;
    std::vector<std::string_view> marks;
    const char* currentAfter;
};

// Makes gtest print just the case name when a parameterised case fails, instead of a byte dump of
// the struct.
void PrintTo(const QuietRunCase& c, std::ostream* os) { *os << c.name; }

class QuietRunTest : public ClearingFixture, public ::testing::WithParamInterface<QuietRunCase> {};

// Nothing runs, but every recipe's entries are still tested: the cursor ends
// on the last one.
TEST_P(QuietRunTest, ConnectsClearsNothingAndEndsOnTheLastTestedEntry) {
    const QuietRunCase& c = GetParam();
    // SCA_BANCO with one row shows whether anything was touched. Its count must still be 1
    // afterwards, even in EntriesWithoutRecipe, where SCA_BANCO itself is marked.
    prepare(c.kind, {"CREATE TABLE SCA_BANCO (ID INTEGER)", "INSERT INTO SCA_BANCO VALUES (1)"});
    markOnly({});
    // Marks are set after markOnly({}) so they are the only ones on.
    for (std::string_view m : c.marks) SetTableMark(catalog, m, "S");
    run();
    // No clear step ran, so nothing is logged and kEnd is the only status.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.statusTexts, std::vector<std::string>{kEnd});
    EXPECT_EQ(catalog.current().TABELA_NOME, c.currentAfter);
    EXPECT_EQ(Probe(path).count("SCA_BANCO"), 1);
}

// EntriesWithoutRecipe marks six Zorvan entries, SCA_BANCO among them, that start no recipe, so
// the run acts as if nothing were marked. The final lambda names each instance after its case,
// e.g. Cases/QuietRunTest.PdvNothingMarked/….
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietRunTest,
    ::testing::Values(
        QuietRunCase{"ZorvanNothingMarked", DatabaseKind::Zorvan, {}, "SCA_VERIFICACOESPDVONLINE"},
        QuietRunCase{"PdvNothingMarked", DatabaseKind::Pdv, {}, "PDV_SANGRIASUPRIMENTO"},
        QuietRunCase{"EntriesWithoutRecipe",
                     DatabaseKind::Zorvan,
                     {"SCA_OPERACAOBANCARIA", "SCA_TIPOENDERECO", "SCA_CONTA", "SCA_AGENCIA", "SCA_BANCO",
                      "SCA_TIPOCONTA"},
                     "SCA_VERIFICACOESPDVONLINE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which recipes ran is read from the "Tabela ... Inexistente" lines of tables
// that only one recipe clears; the pruning (Z20) from its two duplicate rows.
const std::map<std::string, std::string> kMarkerTables = {
    {"SCA_BAIXACHEQUEPERMUTA", "Z8"},
    {"SCA_RATEIOBAIXACONTAAPAGAR", "Z9"},
    {"SCA_DESCONTOTITULO", "Z10"},
    {"SCA_DOCTO_FISCAL_REFERENCIADO", "Z21"},
    {"SCA_DOCTO_ARRECAD_REFERENCIADO", "Z22"},
    {"SCA_COMISSAOVENDITEMCUPOM", "Z23"},
    {"SCA_PROCESSO_REFERENCIADO", "Z24"},
    {"SCA_AJUSTES_DOC_FISCAL", "Z25"},
    {"SCA_PRAZOS_INFORMADOS", "Z26"},
    {"SCA_DESMEMBRAMENTO_ITEM_ENTRADA", "Z27"},
    {"SCA_OCORRENCIAS", "Z49"},
    {"SCA_IMOVEISCLIENTE", "Z50"},
    {"SCA_SUBGRUPOXGRUPO", "Z98"},
    {"SCA_GRUPOPRODUTOS", "Z99"},
    {"SCA_SUBGRUPO", "Z100"},
};

// marks are the entries set to "S". recipes is the exact list of recipe labels expected to run,
// with Z20 first and the rest in the order their marker tables are logged.
struct ConditionCase {
    const char* name;
    std::vector<std::string_view> marks;
    std::vector<std::string> recipes;
    std::optional<std::string> status;  // a status text the run must show
};

void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

// Same case-name printing as QuietRunCase, through the PrintTo overload above.
class ZorvanConditionTest : public ClearingFixture, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ZorvanConditionTest, RunsExactlyTheRecipesWhoseConditionHolds) {
    const ConditionCase& c = GetParam();
    // Only SCA_HISTORICOCUSTOLIQUIDO exists, with two rows equal in item-location, date and grade
    // price, so only Z20's pruning can cut it to one row. Every marker table is absent, so a
    // recipe that clears one logs it as missing instead of emptying it.
    prepare(
        DatabaseKind::Zorvan,
        {"CREATE TABLE SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO INTEGER NOT NULL PRIMARY KEY,"
         " HCL_CODIGO_ITEMLOCAL INTEGER, HCL_DT_INCLUSAO TIMESTAMP, HCL_CODIGO_GRADEPRECO INTEGER)",
         "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (1, 1, '2020-01-01', 1)",
         "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO VALUES (2, 1, '2020-01-01', 1)"});
    markOnly({});
    for (std::string_view m : c.marks) SetTableMark(catalog, m, "S");
    run();

    std::vector<std::string> ran;
    // Z20 is detected first, so when it ran it heads the list; marker recipes follow in the order
    // missingTablesLogged returns their tables.
    if (Probe(path).count("SCA_HISTORICOCUSTOLIQUIDO") == 1) ran.push_back("Z20");
    for (const std::string& table : missingTablesLogged())
        if (auto it = kMarkerTables.find(table); it != kMarkerTables.end()) ran.push_back(it->second);
    EXPECT_EQ(ran, c.recipes);
    // Where set, status pins the recipe a shared table was cleared under. SCA_BAIXACHEQUEPERMUTA
    // marks Z8 in both Payables and Receivables, and only the description prefix tells them apart.
    if (c.status) {
        EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), *c.status),
                  host.statusTexts.end())
            << *c.status;
    }
}

// Short names for the three document entries combined in the invoice and coupon cases below.
const std::string_view kEntrada = "SCA_NOTAFISCALENTRADA", kSaida = "SCA_NOTAFISCALSAIDA",
                       kCupom = "SCA_CUPOMFISCAL";

// The expected lists imply these conditions. Z8 runs for payables or receivables; Z9 and Z10 each
// need one of them. Z20 runs for either invoice, Z26 for the issued one, Z27 for the entry one,
// Z23 for the coupon. Z22, Z24 and Z25 need both invoices, and Z21 needs both plus the coupon. Z49
// runs for occurrences or clients, Z50 only for clients. Z98 runs for groups or subgroups, Z99 for
// groups and Z100 for subgroups.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZorvanConditionTest,
    ::testing::Values(
        ConditionCase{"Payables",
                      {"SCA_CONTAAPAGAR"},
                      {"Z8", "Z9"},
                      "Contas a Pagar / Parcelas / Rateio / Baixas - SCA_BAIXACHEQUEPERMUTA (Generator: "
                      "GEN_BCP_PK_BAIXAPERMUTA)"},
        ConditionCase{"Receivables",
                      {"SCA_CONTAARECEBER"},
                      {"Z8", "Z10"},
                      "Contas a Receber / Parcelas / Rateio / Baixas - SCA_BAIXACHEQUEPERMUTA (Generator: "
                      "GEN_BCP_PK_BAIXAPERMUTA)"},
        ConditionCase{
            "PayablesAndReceivables", {"SCA_CONTAAPAGAR", "SCA_CONTAARECEBER"}, {"Z8", "Z9", "Z10"}, {}},
        ConditionCase{"EntryInvoice", {kEntrada}, {"Z20", "Z27"}, {}},
        ConditionCase{"IssuedInvoice", {kSaida}, {"Z20", "Z26"}, {}},
        ConditionCase{"Coupon", {kCupom}, {"Z23"}, {}},
        ConditionCase{
            "BothInvoices",
            {kEntrada, kSaida},
            {"Z20", "Z22", "Z24", "Z25", "Z26", "Z27"},
            "Nota Fiscal Emitida - SCA_DOCTO_ARRECAD_REFERENCIADO (Generator: GEN_SCA_DOCTO_ARREC_REFER_ID)"},
        ConditionCase{
            "InvoicesAndCoupon",
            {kEntrada, kSaida, kCupom},
            {"Z20", "Z21", "Z22", "Z23", "Z24", "Z25", "Z26", "Z27"},
            "Cupom Fiscal - SCA_DOCTO_FISCAL_REFERENCIADO (Generator: GEN_SCA_DOCTO_FISCAL_REFEREN_ID)"},
        ConditionCase{"IssuedInvoiceAndCoupon", {kSaida, kCupom}, {"Z20", "Z23", "Z26"}, {}},
        ConditionCase{"EntryInvoiceAndCoupon", {kEntrada, kCupom}, {"Z20", "Z23", "Z27"}, {}},
        ConditionCase{"Occurrences", {"SCA_OCORRENCIAS"}, {"Z49"}, {}},
        ConditionCase{"Clients",
                      {"SCA_CLIENTE"},
                      {"Z49", "Z50"},
                      "Clientes - SCA_OCORRENCIAS (Generator: GEN_SCE_PK_OCORRENCIA)"},
        ConditionCase{"Subgroups", {"SCA_SUBGRUPO"}, {"Z98", "Z100"}, {}},
        ConditionCase{"Groups", {"SCA_GRUPOPRODUTOS"}, {"Z98", "Z99"}, {}},
        ConditionCase{"GroupsAndSubgroups",
                      {"SCA_GRUPOPRODUTOS", "SCA_SUBGRUPO"},
                      {"Z98", "Z99", "Z100"},
                      "Grupo de Produtos - SCA_SUBGRUPOXGRUPO"}),
    [](const auto& info) { return std::string(info.param.name); });

// Z42 keeps the rows of table 175. Its generator restarts at the largest key
// left, so that the next key it gives is free; with no row left, or a key the
// generator cannot number (two columns), at 0 as every other clear step.
TEST_F(ClearingRunTest, Z42KeepsCode175AndRestartsTheGeneratorAboveTheKeptKeys) {
    // generator and kept are what is read back afterwards: the sequence value, and the remaining
    // HAL_PK values in the ascending order that ORDER BY 1 returns.
    struct Case {
        const char* name;
        const char* key;  // the table's key columns
        std::vector<std::string> rows;
        const char* restart;  // the statement sent
        long long generator;
        std::vector<std::string> kept;
    };
    // Case one: keys 1 and 361 have code 175 and 500 has NULL, so those three stay and 500, the
    // largest, is the restart value. Case two: nothing stays, so the restart is 0. Case three: the
    // two-column key keeps 1 and 9, yet the restart is still 0.
    const Case cases[] = {
        {"rows of 175 kept", "HAL_PK INTEGER NOT NULL PRIMARY KEY, HAL_CODIGO_TABELA INTEGER",
         {"(1, 175)", "(2, 10)", "(361, 175)", "(4, 20)", "(500, NULL)"},
         "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 500", 500, {"1", "361", "500"}},
        {"none of 175", "HAL_PK BIGINT NOT NULL PRIMARY KEY, HAL_CODIGO_TABELA INTEGER",
         {"(2, 10)", "(4, 20)"}, "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 0", 0, {}},
        {"two-column key",
         "HAL_PK INTEGER NOT NULL, HAL_CODIGO_TABELA INTEGER NOT NULL, PRIMARY KEY (HAL_PK, HAL_CODIGO_TABELA)",
         {"(1, 175)", "(9, 175)", "(2, 10)"}, "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 0", 0,
         {"1", "9"}},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the case it came from.
        SCOPED_TRACE(c.name);
        // The generator starts at 57 so that both a restart to 0 and one to the largest kept key
        // show as a change.
        std::vector<std::string> ddl = {
            std::string("CREATE TABLE SCA_HISTORICOALTERACAO (") + c.key + ")",
            "CREATE SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO",
            "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 57",
        };
        for (const std::string& row : c.rows) ddl.push_back("INSERT INTO SCA_HISTORICOALTERACAO VALUES " + row);
        // Each case rebuilds from scratch. The file is removed and the host replaced so the
        // previous case's log and status texts do not carry over.
        std::filesystem::remove(path);
        host = ScriptedHost{};
        prepare(DatabaseKind::Zorvan, ddl);
        markOnly({"SCA_HISTORICOALTERACAO"});
        // The recorder exists while run executes, and its statements() list is read afterwards so
        // the exact restart text can be counted; it must appear once.
        TraceRecorder recorder;
        run();
        const std::vector<std::string> sent = recorder.statements();
        // The logged count covers every row before the delete, kept rows included: 5 in the first
        // case, not the 2 deleted.
        EXPECT_EQ(host.log, (std::vector<std::string>{
                                "SCA_HISTORICOALTERACAO ( " + std::to_string(c.rows.size()) + " )", kSeparator}));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), c.restart), 1) << c.restart;
        Probe probe(path);
        // A NULL code is not "<> 175" either: that row stays too.
        EXPECT_EQ(probe.column("SELECT HAL_PK FROM SCA_HISTORICOALTERACAO ORDER BY 1"), c.kept);
        EXPECT_EQ(probe.generatorValue("GEN_HAL_PK_HISTORICOALTERACAO"), c.generator);
        EXPECT_EQ(host.statusTexts.front(),
                  "Auditoria - SCA_HISTORICOALTERACAO (Generator: GEN_HAL_PK_HISTORICOALTERACAO)");
        // Only the first case leaves the generator at 500. GEN_ID(…, 1) then yields 501, a key no
        // kept row holds, so the insert succeeds and the count goes from 3 to 4.
        if (std::string(c.name) == "rows of 175 kept") {
            // The ERP's next insert takes a free key.
            probe.exec("INSERT INTO SCA_HISTORICOALTERACAO VALUES (GEN_ID(GEN_HAL_PK_HISTORICOALTERACAO, 1), 175)");
            EXPECT_EQ(probe.count("SCA_HISTORICOALTERACAO"), 4);
        }
    }
}

// A stop asked for while Z19's release is sent lands after the recipe: its
// deletes still run, so the released references are never left without the
// delete they prepare; Z23 does not start.
TEST_F(ClearingRunTest, InterruptionInARecipeStopsAfterItsLastStep) {
    // Sale 2 is referenced by coupon 1, so Z19 must null CUP_CODIGO_PREVENDA before it can delete
    // SCA_PREVENDA. SCA_ITEMCUPOMFISCAL belongs to Z23; its surviving row shows Z23 never began.
    prepare(DatabaseKind::Zorvan,
            {"CREATE TABLE SCA_PREVENDA (PVE_PK INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE SCA_ITEMPREVENDA (IPV_PK INTEGER NOT NULL PRIMARY KEY,"
             " IPV_PREVENDA INTEGER REFERENCES SCA_PREVENDA(PVE_PK))",
             "CREATE TABLE SCA_GRADEITEMPREVENDA (GIP_PK INTEGER NOT NULL PRIMARY KEY,"
             " GIP_ITEM INTEGER REFERENCES SCA_ITEMPREVENDA(IPV_PK))",
             "CREATE TABLE SCA_CUPOMFISCAL (CUP_PK INTEGER NOT NULL PRIMARY KEY,"
             " CUP_CODIGO_PREVENDA INTEGER REFERENCES SCA_PREVENDA(PVE_PK))",
             "CREATE TABLE SCA_ITEMCUPOMFISCAL (ICU_PK INTEGER NOT NULL PRIMARY KEY)",
             "CREATE SEQUENCE GEN_PVE_PK_PREVENDA", "CREATE SEQUENCE GEN_IPV_PK_ITEMPREVENDA",
             "CREATE SEQUENCE GEN_GIP_PK_GRADEITEMPREVENDA",
             "INSERT INTO SCA_PREVENDA VALUES (1)", "INSERT INTO SCA_PREVENDA VALUES (2)",
             "INSERT INTO SCA_ITEMPREVENDA VALUES (1, 1)", "INSERT INTO SCA_GRADEITEMPREVENDA VALUES (1, 1)",
             "INSERT INTO SCA_CUPOMFISCAL VALUES (1, 2)", "INSERT INTO SCA_ITEMCUPOMFISCAL VALUES (1)"});
    markOnly({"SCA_PREVENDA", "SCA_CUPOMFISCAL"});
    // The status shown while the release is sent. Matching it in onRefresh requests the stop at
    // that exact point of the run.
    const std::string release =
        "Executando Comando : UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_PREVENDA = NULL WHERE CUP_CODIGO_PREVENDA IS "
        "NOT NULL;";
    host.onRefresh = [&] {
        if (host.lastStatus() == release) session->control().requestInterruption();
    };
    // The run ends by throwing RunInterrupted, yet its last status is still kEnd.
    EXPECT_THROW(run(), RunInterrupted);

    // The interruption line names the last statement executed: the generator restart that closes
    // Z19's final clear. Z19's deletes therefore all ran after the stop was asked for.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "SCA_GRADEITEMPREVENDA ( 1 )", kSeparator, "SCA_ITEMPREVENDA ( 1 )", kSeparator,
                            "SCA_PREVENDA ( 2 )", kSeparator,
                            "Processamento interrompido pelo usuário após o comando:\r\n"
                            "ALTER SEQUENCE GEN_PVE_PK_PREVENDA RESTART WITH 0"}));
    EXPECT_EQ(host.lastStatus(), kEnd);
    Probe probe(path);
    EXPECT_EQ(probe.count("SCA_PREVENDA"), 0);
    // Coupon 1 lost its reference and SCA_PREVENDA is empty: the release and the deletes it
    // prepares were both committed.
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM SCA_CUPOMFISCAL WHERE CUP_CODIGO_PREVENDA IS NULL"), 1);
    EXPECT_EQ(probe.count("SCA_ITEMCUPOMFISCAL"), 1) << "Z23 did not start";
}

// Z1: the release of SCA_LANCAMENTOGERENCIAL, then three clears; the first
// is refused because a table outside the run still points to it.
TEST_F(ClearingRunTest, RefusedClearCommitsNothingAndTheNextClearCommitsThePendingRelease) {
    // OUTSIDER references detail 1 and is cleared by no step, so deleting
    // SCG_LANCAMENTOCONTABILDETALHE is refused. The two SCA_LANCAMENTOGERENCIAL rows point to
    // SCG_LANCAMENTOCONTABIL rows and are what the pending release nulls.
    prepare(DatabaseKind::Zorvan,
            {"CREATE TABLE SCG_LANCAMENTOCONTABIL (LCO_PK INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE SCG_LANCAMENTOCONTABILDETALHE (LCD_PK INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE SCG_LOTECONTABIL (LOT_PK INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE OUTSIDER (ID INTEGER NOT NULL PRIMARY KEY,"
             " DETALHE INTEGER REFERENCES SCG_LANCAMENTOCONTABILDETALHE(LCD_PK))",
             "CREATE TABLE SCA_LANCAMENTOGERENCIAL (LGE_PK INTEGER NOT NULL PRIMARY KEY,"
             " LGE_CODIGO_LANCAMENTOCONTABIL INTEGER REFERENCES SCG_LANCAMENTOCONTABIL(LCO_PK))",
             "CREATE SEQUENCE GEN_LCD_PK_LANCAMENTOCONTABILD",
             "CREATE SEQUENCE GEN_LCO_PK_LANCAMENTOCONTABIL", "CREATE SEQUENCE GEN_LCO_PK_LOTECONTABIL",
             "ALTER SEQUENCE GEN_LCD_PK_LANCAMENTOCONTABILD RESTART WITH 4",
             "INSERT INTO SCG_LANCAMENTOCONTABIL VALUES (1)", "INSERT INTO SCG_LANCAMENTOCONTABIL VALUES (2)",
             "INSERT INTO SCG_LANCAMENTOCONTABILDETALHE VALUES (1)", "INSERT INTO OUTSIDER VALUES (1, 1)",
             "INSERT INTO SCA_LANCAMENTOGERENCIAL VALUES (1, 1)",
             "INSERT INTO SCA_LANCAMENTOGERENCIAL VALUES (2, 2)"});
    markOnly({"SCG_LANCAMENTOCONTABIL"});
    // What another connection sees of the release as each clear step starts
    // (its first refresh; the second one follows its commit).
    std::map<std::string, long long> referencesSeen;
    host.onRefresh = [&] {
        const std::string status = host.lastStatus();
        // The contains check keeps only the first refresh of each step's status, taken before that
        // step commits.
        if (status.starts_with("Lançamento Contábil - ") && !referencesSeen.contains(status))
            referencesSeen[status] = Probe(path).scalar(
                "SELECT COUNT(*) FROM SCA_LANCAMENTOGERENCIAL WHERE LGE_CODIGO_LANCAMENTOCONTABIL IS NOT "
                "NULL");
    };
    run();

    // Six entries: the refused clear's error, a separator, two count lines each followed by a
    // separator. The final separator at index 5 is not checked.
    ASSERT_EQ(host.log.size(), 6u);
    // A refused clear logs its table name and a line break followed by the error, not a count.
    EXPECT_TRUE(host.log[0].starts_with("SCG_LANCAMENTOCONTABILDETALHE\r\n")) << host.log[0];
    EXPECT_EQ(host.log[1], kSeparator);
    EXPECT_EQ(host.log[2], "SCG_LANCAMENTOCONTABIL ( 2 )");
    EXPECT_EQ(host.log[3], kSeparator);
    EXPECT_EQ(host.log[4], "SCG_LOTECONTABIL ( 0 )");
    const std::string d = "Lançamento Contábil - ";
    // When the second clear starts, another connection still sees both references (2), so the
    // refused step committed nothing. By the third it sees 0: the release went out with the second
    // clear's commit.
    EXPECT_EQ(referencesSeen[d + "SCG_LANCAMENTOCONTABIL (Generator: GEN_LCO_PK_LANCAMENTOCONTABIL)"], 2)
        << "the refused clear must not commit the release";
    EXPECT_EQ(referencesSeen[d + "SCG_LOTECONTABIL (Generator: GEN_LCO_PK_LOTECONTABIL)"], 0);
    Probe probe(path);
    EXPECT_EQ(probe.count("SCG_LANCAMENTOCONTABILDETALHE"), 1);
    // The refused step leaves its row and its generator, still at 4, as they were.
    EXPECT_EQ(probe.generatorValue("GEN_LCD_PK_LANCAMENTOCONTABILD"), 4);
    EXPECT_EQ(probe.count("SCG_LANCAMENTOCONTABIL"), 0);
}

// SCA_CUPOMFISCAL does not exist, so the release update fails. The failure is logged and both
// clears of the recipe still run.
TEST_F(ClearingRunTest, FailingReleaseIsLoggedAndTheRecipeGoesOn) {
    prepare(
        DatabaseKind::Zorvan,
        {"CREATE TABLE SCA_LANCAMENTOGERENCIALDETALHE (ID INTEGER NOT NULL PRIMARY KEY)",
         "CREATE TABLE SCA_LANCAMENTOGERENCIAL (ID INTEGER NOT NULL PRIMARY KEY)",
         "CREATE SEQUENCE GEN_LGE_PK_LANCAMENTOGERENCIAL",
         "INSERT INTO SCA_LANCAMENTOGERENCIALDETALHE VALUES (1)",
         "INSERT INTO SCA_LANCAMENTOGERENCIAL VALUES (1)", "INSERT INTO SCA_LANCAMENTOGERENCIAL VALUES (2)"});
    markOnly({"SCA_LANCAMENTOGERENCIAL"});
    run();
    const std::string release =
        "UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_LANCAMENTOGERENCIAL = NULL WHERE "
        "CUP_CODIGO_LANCAMENTOGERENCIAL IS NOT NULL";
    // The failure comes first, then the detail table's count and a line for
    // GEN_LGD_PK_LANCAMENTOGERENCIALD, which was never created, then a separator. The second
    // clear's generator exists, so that clear logs only its count and separator.
    ASSERT_EQ(host.log.size(), 6u);
    EXPECT_TRUE(host.log[0].starts_with("Falha na execução do Comando:\r\n" + release + "\r\n"))
        << host.log[0];
    EXPECT_EQ(std::vector<std::string>(host.log.begin() + 1, host.log.end()),
              (std::vector<std::string>{"SCA_LANCAMENTOGERENCIALDETALHE ( 1 )",
                                        "Generator GEN_LGD_PK_LANCAMENTOGERENCIALD inexistente", kSeparator,
                                        "SCA_LANCAMENTOGERENCIAL ( 2 )", kSeparator}));
    // A failing statement still shows its "Executando Comando" status before it is tried.
    EXPECT_EQ(host.statusTexts.front(), "Executando Comando : " + release);
}

// Marks are read as each recipe is reached, so a change made during the run affects only the
// recipes still ahead.
TEST_F(ClearingRunTest, MarksChangedDuringTheRunCountForTheRecipesAhead) {
    prepare(DatabaseKind::Zorvan,
            {"CREATE TABLE SCG_LANCAMENTOPADRAO (ID INTEGER NOT NULL PRIMARY KEY)",
             "CREATE SEQUENCE GEN_LPA_LANCAMENTOPAD",
             "CREATE TABLE SCA_LIBERACAO (ID INTEGER NOT NULL PRIMARY KEY)",
             "CREATE TABLE SCA_CHEQUE (ID INTEGER NOT NULL PRIMARY KEY)", "CREATE SEQUENCE GEN_CHE_PK_CHEQUE",
             "INSERT INTO SCG_LANCAMENTOPADRAO VALUES (1)", "INSERT INTO SCA_LIBERACAO VALUES (1)",
             "INSERT INTO SCA_LIBERACAO VALUES (2)", "INSERT INTO SCA_CHEQUE VALUES (1)"});
    markOnly({"SCG_LANCAMENTOPADRAO", "SCA_CHEQUE"});
    // changed makes the hook act once, on the first refresh of the run.
    bool changed = false;
    host.onRefresh = [&] {
        if (changed) return;
        changed = true;
        SetTableMark(catalog, "SCG_LANCAMENTOCONTABIL", "S");  // Z1 is already behind
        SetTableMark(catalog, "SCA_LIBERACAO", "S");           // Z14 is ahead
        SetTableMark(catalog, "SCA_CHEQUE", "N");              // Z62 is ahead
    };
    run();
    // SCG_LANCAMENTOPADRAO is cleared under its original mark and SCA_LIBERACAO under the mark
    // added mid-run. Z1 logs nothing because it was already passed, and SCA_CHEQUE, unmarked
    // mid-run, keeps its row.
    EXPECT_EQ(host.log, (std::vector<std::string>{"SCG_LANCAMENTOPADRAO ( 1 )", kSeparator,
                                                  "SCA_LIBERACAO ( 2 )", kSeparator}));
    EXPECT_EQ(Probe(path).count("SCA_CHEQUE"), 1);
}

}  // namespace
}  // namespace quelvora::test
