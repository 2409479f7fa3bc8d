/*
 * Pins the exact SQL and status texts that the clearing helpers build, and the shape of the ZORVAN
 * and PDV recipe tables measured against their catalogs. Recipe rows are flat: a row with a
 * non-empty recipe name opens a recipe, and the rows after it with an empty name belong to it.
 * stepOf and recipeCount both rely on that layout. Text tests compare byte for byte, so blanks,
 * semicolons and line breaks all count. Structure tests count recipes, rows and step kinds, and
 * check which catalog entries the rows' conditions name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "catalog/Catalog.h"
#include "clearing/ClearTable.h"
#include "db/Statement.h"
#include "clearing/NetCostHistory.h"
#include "clearing/Recipes.h"

namespace quelvora::clearing {
namespace {

// Finds a step by carrying the last non-empty recipe name forward over the rows. For rows
// {"Z3",1},{"",2}, stepOf(rows,"Z3",2) returns the second row. The first row that matches wins. If
// nothing matches it throws out_of_range, which fails the calling test instead of returning a
// dangling reference.
const RecipeRow& stepOf(std::span<const RecipeRow> rows, std::string_view recipe, int step) {
    std::string_view current;
    for (const RecipeRow& row : rows) {
        // A row with an empty name continues the recipe above it, so the name must persist across
        // iterations rather than be read per row.
        if (!row.recipe.empty()) current = row.recipe;
        if (current == recipe && row.step == step) return row;
    }
    throw std::out_of_range(std::string(recipe) + " has no step " + std::to_string(step));
}

// One expected release text, keyed by recipe name and step number as stepOf looks them up.
struct ReleaseCase {
    std::string_view recipe;
    int step;
    std::string_view text;
};

// Texts copied by hand from the recipe tables, one of each shape.
constexpr ReleaseCase kReleaseCases[] = {
    {"Z1", 1,
     "UPDATE SCA_LANCAMENTOGERENCIAL SET LGE_CODIGO_LANCAMENTOCONTABIL = NULL WHERE "
     "LGE_CODIGO_LANCAMENTOCONTABIL IS NOT NULL"},
    {"Z3", 1, "UPDATE SCG_PLANOCONTADETALHE SET PCD_CODIGO_CONTAPAI = NULL"},
    {"Z3", 8, "UPDATE SCA_EMPRESAMASTER SET EMM_AGLUTINACAO_PLANO_DRE = NULL"},
    {"Z8", 2,
     "UPDATE SCA_BAIXACONTAAPAGAR SET BCP_CODIGO_BAIXACHEQUEPERMUTA = NULL WHERE "
     "BCP_CODIGO_BAIXACHEQUEPERMUTA IS NOT NULL"},
    {"Z9", 3,
     "UPDATE SCA_ARMAZENAMENTO_ARQUIVOS SET ARQ_CODIGO_CONTASAPAGAR = NULL WHERE ARQ_CODIGO_CONTASAPAGAR IS "
     "NOT NULL;"},
    {"Z19", 1,
     "UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_PREVENDA = NULL WHERE CUP_CODIGO_PREVENDA IS NOT NULL;"},
    {"Z26", 4, "DELETE FROM SCA_CONHECIMENTONFENTRADA WHERE CNE_CODIGO_NFSAIDA IS NOT NULL"},
    {"Z26", 17,
     "UPDATE SCA_CONTROLEPOSSEITEM SET CPI_CODIGO_NFSAIDA = NULL WHERE CPI_CODIGO_NFSAIDA IS NOT NULL;"},
    {"Z27", 8, "DELETE FROM SCA_OBSERVACAO_LANCTO_FISCAL WHERE OLF_CODIGO_NOTAFISCALENTRADA IS NOT NULL;"},
    {"Z27", 14,
     "UPDATE SCA_ITEMORDEMCOMPRA SET IOC_CODIGO_NFENTRADA = NULL WHERE IOC_CODIGO_NFENTRADA IS NOT NULL;"},
    {"Z35", 11, "UPDATE SCA_CHAVEPRIMARIA SET CPR_CHAVE = 1 WHERE CPR_NOME_TABELA = 'SCA_ORCAMENTO'"},
    {"Z36", 9, "UPDATE SCA_CHAVEPRIMARIA SET CPR_CHAVE = 1 WHERE CPR_NOME_TABELA = 'SCA_ORDEMSERVICO'"},
    {"Z39", 11, "UPDATE SCA_CHAVEPRIMARIA SET CPR_CHAVE = 1 WHERE CPR_NOME_TABELA = 'SCA_SAIDA'"},
    {"Z46", 4, "UPDATE SCA_BAIXACHEQUEPERMUTA SET BCP_CODIGO_LANCBANCARIO_RECEBER = NULL;"},
    {"Z50", 2, "UPDATE SCA_CONFIGURACAO SET CON_UGE_RODUVI_CODIGOCLIENTE = NULL;"},
    {"Z50", 3, "DELETE FROM SCA_TABELAPRECOITEMEMPRESA WHERE TPI_CODIGO_CLIENTE IS NOT NULL;"},
    {"Z54", 3,
     "UPDATE SCA_HISTORICOCUSTOLIQUIDO SET HCL_CODIGO_ITEMREQUISICAO = NULL WHERE HCL_CODIGO_ITEMREQUISICAO "
     "IS NOT NULL;"},
    {"Z91", 1, "DELETE FROM SCA_PERCCOMISSAOITEMEMPRESA WHERE PCI_CODIGO_VENDEDOR IS NOT NULL;"},
    {"Z107", 2, "UPDATE SCA_LAYOUTCTR SET LNF_CODIGO_SERIE_NOTAFISCAL = NULL;"},
};

// The cases cover several shapes: a guarded UPDATE, an unguarded UPDATE, a DELETE, and a key
// reset, with and without a trailing semicolon.
TEST(RecipeTexts, ReleaseStatementsAreExact) {
    for (const ReleaseCase& c : kReleaseCases) {
        // Names the recipe and step in any failure message, since the loop otherwise reports only
        // the shared line.
        SCOPED_TRACE(std::string(c.recipe) + " step " + std::to_string(c.step));
        EXPECT_EQ(releaseStatement(stepOf(zorvanRecipes(), c.recipe, c.step)), c.text);
    }
}

// Each helper is checked with a literal, so any change in spacing or keyword order shows up here.
TEST(RecipeTexts, ClearTableTextsAreExact) {
    EXPECT_EQ(tableExistsQuery("SCA_ITEMPREVENDA"),
              "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCA_ITEMPREVENDA'");
    // A single quote inside the name is doubled within the string literal: O'NEIL becomes
    // 'O''NEIL'.
    EXPECT_EQ(tableExistsQuery("O'NEIL"),
              "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'O''NEIL'");
    EXPECT_EQ(rowCountQuery("SCA_ITEMPREVENDA"), "SELECT COUNT(*) AS NR_REGISTROS FROM SCA_ITEMPREVENDA");
    EXPECT_EQ(deleteAllStatement("SCA_ITEMPREVENDA", ""), "DELETE FROM SCA_ITEMPREVENDA");
    // A suffix made only of blanks and control characters yields the same bare DELETE as an empty
    // one.
    EXPECT_EQ(deleteAllStatement("SCA_ITEMPREVENDA", " \t\r\n"), "DELETE FROM SCA_ITEMPREVENDA");
    EXPECT_EQ(countLine("SCA_ITEMPREVENDA", 1532), "SCA_ITEMPREVENDA ( 1532 )");
    EXPECT_EQ(countLine("SCA_LIBERACAO", 0), "SCA_LIBERACAO ( 0 )");
    EXPECT_EQ(
        generatorExistsQuery("GEN_IPV_PK_ITEMPREVENDA"),
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_IPV_PK_ITEMPREVENDA'");
    EXPECT_EQ(restartGeneratorStatement("GEN_IPV_PK_ITEMPREVENDA"),
              "ALTER SEQUENCE GEN_IPV_PK_ITEMPREVENDA RESTART WITH 0");
    EXPECT_EQ(restartGeneratorStatement("GEN_HAL_PK_HISTORICOALTERACAO", 361),
              "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 361");
    EXPECT_EQ(largestKeyQuery("SCA_HISTORICOALTERACAO", "HAL_PK_HISTORICOALTERACAO"),
              "SELECT MAX(HAL_PK_HISTORICOALTERACAO) AS MAIOR_CHAVE FROM SCA_HISTORICOALTERACAO");
    // A key column name read from the catalog names exactly that column.
    EXPECT_EQ(db::sqlIdentifier("HAL_PK$2"), "HAL_PK$2");
    // A name with a lowercase letter or a space, a leading underscore, or a double quote is
    // wrapped in double quotes, and inner quotes are doubled (A"B becomes "A""B"). HAL_PK$2 passes
    // unquoted.
    EXPECT_EQ(db::sqlIdentifier("hal pk"), "\"hal pk\"");
    EXPECT_EQ(db::sqlIdentifier("A\"B"), "\"A\"\"B\"");
    EXPECT_EQ(db::sqlIdentifier("_X"), "\"_X\"");
    EXPECT_EQ(clearStatusText("Pré Venda", "SCA_ITEMPREVENDA", "GEN_IPV_PK_ITEMPREVENDA"),
              "Pré Venda - SCA_ITEMPREVENDA (Generator: GEN_IPV_PK_ITEMPREVENDA)");
    // A generator of only blanks drops the whole "(Generator: …)" part.
    EXPECT_EQ(clearStatusText("Liberação", "SCA_LIBERACAO", "  "), "Liberação - SCA_LIBERACAO");
    // Only the blank test trims: a generator with blanks around is shown as given.
    EXPECT_EQ(clearStatusText("", "T", " G "), " - T (Generator:  G )");
}

// Only one step of kind C in the ZORVAN table carries a non-empty end, and it is Z42's first step.
TEST(RecipeTexts, OnlyZ42HasASuffixAndItsDeleteBreaksTheLine) {
    int suffixes = 0;
    for (const RecipeRow& row : zorvanRecipes())
        if (row.kind == StepKind::C && !row.end.empty()) ++suffixes;
    EXPECT_EQ(suffixes, 1);
    const RecipeRow& z42 = stepOf(zorvanRecipes(), "Z42", 1);
    EXPECT_EQ(z42.table, "SCA_HISTORICOALTERACAO");
    EXPECT_EQ(z42.columnOrGenerator, "GEN_HAL_PK_HISTORICOALTERACAO");
    // Z42's end begins with CR LF and a space, and deleteAllStatement appends it unchanged, so the
    // statement spans two lines.
    EXPECT_EQ(deleteAllStatement(z42.table, z42.end),
              "DELETE FROM SCA_HISTORICOALTERACAO\r\n WHERE HAL_CODIGO_TABELA <> 175");
}

// These constants are compared whole, including their irregular double and tenfold blanks.
TEST(RecipeTexts, NetCostHistoryTexts) {
    using namespace net_cost_texts;
    // One line of 841 characters; the doubled and tenfold blanks are part of it.
    EXPECT_EQ(kRequisitionDuplicates,
              "SELECT * FROM ( SELECT  HCL_CODIGO_EMPRESA_MASTER, HCL_CODIGO_EMPRESA, HCL_CODIGO_ITEMLOCAL, "
              "HCL_CODIGO_ITEM_NFENTRADA, HCL_CODIGO_ITEMSAIDA, HCL_CODIGO_ITEMNOTAFISCALSAIDA, "
              " HCL_CODIGO_PRODUCAOITENS, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO, HCL_CODIGO_LOCAL, "
              "HCL_CODIGO_ITEMORDEMEXPEDICAO,  HCL_CODIGO_ITEMTRANSFERENCIA, HCL_CODIGO_ITEMDESMEMBRAMENTO, "
              "HCL_CODIGO_PRODUCAOENVASEITENS, "
              "COUNT(*) AS REGISTROS FROM SCA_HISTORICOCUSTOLIQUIDO GROUP BY HCL_CODIGO_EMPRESA_MASTER, "
              "HCL_CODIGO_EMPRESA, HCL_CODIGO_ITEMLOCAL, HCL_CODIGO_ITEM_NFENTRADA, HCL_CODIGO_ITEMSAIDA, "
              "HCL_CODIGO_ITEMNOTAFISCALSAIDA,          HCL_CODIGO_PRODUCAOITENS, HCL_DT_INCLUSAO, "
              "HCL_CODIGO_GRADEPRECO, HCL_CODIGO_LOCAL, HCL_CODIGO_ITEMORDEMEXPEDICAO, "
              "         HCL_CODIGO_ITEMTRANSFERENCIA, HCL_CODIGO_ITEMDESMEMBRAMENTO, "
              "HCL_CODIGO_PRODUCAOENVASEITENS) WHERE REGISTROS > 1");
    EXPECT_EQ(kGroupList,
              "SELECT HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO FROM "
              "SCA_HISTORICOCUSTOLIQUIDO GROUP BY "
              "HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO HAVING "
              "COUNT(HCL_PK_HISTORICOCUSTOLIQUIDO) > 1");
    EXPECT_EQ(kSingleDeletion,
              "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_PK_HISTORICOCUSTOLIQUIDO = :LISTA2_PK_CUSTO");
    // The item-local value is inserted bare, while the date is placed inside single quotes.
    EXPECT_EQ(requisitionDuplicateDelete("12", "2019-05-31"),
              "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE HCL_CODIGO_ITEMLOCAL = 12 AND HCL_DT_INCLUSAO = "
              "'2019-05-31' "
              "AND HCL_CODIGO_ITEMREQUISICAO IS NOT NULL");
}

// Empty counts as blank. Spaces and control bytes such as \x01 are blank. Any visible ASCII
// character (";") or any byte of 0x80 or above is not.
TEST(RecipeTexts, BlankMeansOnlySpacesAndControlCharacters) {
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\x01"));
    EXPECT_FALSE(isBlank(" ; "));
    EXPECT_FALSE(isBlank("\xC3\xA9"));  // a letter outside ASCII is not blank
}

// Names the conditions of a list test, in order of appearance.
std::vector<std::string_view> testedEntries(std::span<const RecipeRow> rows) {
    // Flattens the condition entries of every row in row order. Only the first count entries of
    // each condition are read.
    std::vector<std::string_view> out;
    for (const RecipeRow& row : rows)
        for (int i = 0; i < row.condition.count; ++i)
            out.push_back(row.condition.entries[static_cast<std::size_t>(i)]);
    return out;
}

// Counts the rows that open a recipe, meaning those with a non-empty name, not all rows.
int recipeCount(std::span<const RecipeRow> rows) {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const RecipeRow& r) { return !r.recipe.empty(); }));
}

// PDV has 39 recipes spread over 47 rows. Its conditions name each catalog entry exactly once, in
// catalog order, because the two vectors are compared element by element.
TEST(RecipeStructure, PdvRecipesTestEachCatalogEntryOnceInCatalogOrder) {
    EXPECT_EQ(recipeCount(pdvRecipes()), 39);
    std::vector<std::string_view> catalogNames;
    for (const CatalogEntry& e : pdvCatalogList()) catalogNames.push_back(e.tableName);
    EXPECT_EQ(testedEntries(pdvRecipes()), catalogNames);
    for (const RecipeRow& row : pdvRecipes()) {
        EXPECT_EQ(row.kind, StepKind::C);
        EXPECT_TRUE(row.end.empty());
    }
    EXPECT_EQ(pdvRecipes().size(), 47u);
    EXPECT_EQ(stepOf(pdvRecipes(), "P24", 4).table, "PDV_ITENSVENDA");
    EXPECT_EQ(stepOf(pdvRecipes(), "P24", 4).columnOrGenerator, "GEN_ITV_CONTADOR");
    // In P24, step 3 names no generator, while step 4 restarts GEN_ITV_CONTADOR.
    EXPECT_TRUE(stepOf(pdvRecipes(), "P24", 3).columnOrGenerator.empty());
}

// ZORVAN has 118 recipes in 399 rows. Every name its conditions test must exist in the catalog.
TEST(RecipeStructure, ZorvanRecipesAgainstTheCatalog) {
    EXPECT_EQ(recipeCount(zorvanRecipes()), 118);
    EXPECT_EQ(zorvanRecipes().size(), 399u);

    std::set<std::string_view> catalogNames;
    for (const CatalogEntry& e : zorvanCatalogList()) catalogNames.insert(e.tableName);
    const auto tested = testedEntries(zorvanRecipes());
    for (std::string_view name : tested) EXPECT_TRUE(catalogNames.contains(name)) << name;

    // Removing each tested name from a copy of the catalog leaves the entries no recipe tests,
    // which must be exactly these six.
    std::set<std::string_view> untested = catalogNames;
    for (std::string_view name : tested) untested.erase(name);
    EXPECT_EQ(untested, (std::set<std::string_view>{"SCA_OPERACAOBANCARIA", "SCA_TIPOENDERECO", "SCA_CONTA",
                                                    "SCA_AGENCIA", "SCA_BANCO", "SCA_TIPOCONTA"}));
    EXPECT_EQ(tested.back(), "SCA_VERIFICACOESPDVONLINE");

    // The map tallies each step kind. Only K, N and S are pinned exactly (3, 1 and 1), and the
    // count of C steps is left unchecked.
    std::map<StepKind, int> kinds;
    for (const RecipeRow& row : zorvanRecipes()) ++kinds[row.kind];
    EXPECT_EQ(kinds[StepKind::K], 3);
    EXPECT_EQ(kinds[StepKind::N], 1);
    EXPECT_EQ(kinds[StepKind::S], 1);
    EXPECT_EQ(stepOf(zorvanRecipes(), "Z20", 1).kind, StepKind::N);
    EXPECT_EQ(stepOf(zorvanRecipes(), "Z54", 1).kind, StepKind::S);
}

TEST(RecipeStructure, ConditionForms) {
    // Reads the condition of step 1 of the given ZORVAN recipe.
    const auto cond = [](std::string_view recipe) { return stepOf(zorvanRecipes(), recipe, 1).condition; };
    // Z8 is an Or over two entries, while Z21, Z22, Z24 and Z25 are And conditions with three or
    // two entries.
    EXPECT_EQ(cond("Z8").form, Condition::Form::Or);
    EXPECT_EQ(cond("Z8").entries[0], "SCA_CONTAAPAGAR");
    EXPECT_EQ(cond("Z8").entries[1], "SCA_CONTAARECEBER");
    EXPECT_EQ(cond("Z21").form, Condition::Form::And);
    EXPECT_EQ(cond("Z21").count, 3);
    EXPECT_EQ(cond("Z21").entries[2], "SCA_CUPOMFISCAL");
    for (std::string_view r : {"Z22", "Z24", "Z25"}) {
        EXPECT_EQ(cond(r).form, Condition::Form::And);
        EXPECT_EQ(cond(r).count, 2);
    }
    EXPECT_EQ(cond("Z49").entries[0], "SCA_CLIENTE");
    EXPECT_EQ(cond("Z98").entries[1], "SCA_SUBGRUPO");
}

// The texts the schema check prepares: each clearing statement once, the
// pruning's and the duplicate scan's queries for ZORVAN, none of them for PDV.
// (The order and every text of a run are pinned by the golden recordings.)
TEST(RecipeStructure, AllStatementTextsCoverEveryStepOnce) {
    // Building a set from the list and matching its size to the list's length proves that no text
    // appears twice.
    const auto texts = allStatementTexts(DatabaseKind::Zorvan);
    const std::set<std::string> unique(texts.begin(), texts.end());
    EXPECT_EQ(unique.size(), texts.size());
    for (const char* text : {
             "UPDATE SCA_LANCAMENTOGERENCIAL SET LGE_CODIGO_LANCAMENTOCONTABIL = NULL WHERE "
             "LGE_CODIGO_LANCAMENTOCONTABIL IS NOT NULL",
             "DELETE FROM SCG_LANCAMENTOCONTABILDETALHE",
             "ALTER SEQUENCE GEN_LCD_PK_LANCAMENTOCONTABILD RESTART WITH 0",
             "UPDATE SCG_PLANOCONTADETALHE SET PCD_CODIGO_CONTAPAI = NULL",
             "DELETE FROM SCA_HISTORICOALTERACAO\r\n WHERE HAL_CODIGO_TABELA <> 175",
             "ALTER SEQUENCE GEN_HAL_PK_HISTORICOALTERACAO RESTART WITH 0",
             "SELECT HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO FROM "
             "SCA_HISTORICOCUSTOLIQUIDO "
             "GROUP BY HCL_CODIGO_ITEMLOCAL, HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO HAVING "
             "COUNT(HCL_PK_HISTORICOCUSTOLIQUIDO) > 1",
         })
        EXPECT_TRUE(unique.contains(text)) << text;
    // The duplicate scan is matched by its opening text and its 841-character length, not by a
    // full literal.
    EXPECT_TRUE(std::any_of(unique.begin(), unique.end(), [](const std::string& t) {
        return t.starts_with("SELECT * FROM ( SELECT  HCL_CODIGO_EMPRESA_MASTER, ") && t.size() == 841;
    }));
    const auto pdv = allStatementTexts(DatabaseKind::Pdv);
    // The PDV list still includes generator restarts, such as the one for GEN_SAN_CONTADOR.
    EXPECT_NE(std::find(pdv.begin(), pdv.end(), "ALTER SEQUENCE GEN_SAN_CONTADOR RESTART WITH 0"), pdv.end());
    // No PDV text may touch the net-cost history table, so the pruning and the duplicate scan stay
    // ZORVAN-only.
    for (const std::string& text : pdv)
        EXPECT_FALSE(text.find("SCA_HISTORICOCUSTOLIQUIDO") != std::string::npos) << text;
}

}  // namespace
}  // namespace quelvora::clearing
