/*
 * Holds the two recipe lists that the clearing run walks, checks their shape at compile time, and
 * builds the statement texts of the release steps. A recipe is a run of rows. Its labelled first
 * row carries a condition over catalog marks, and the rows below it, numbered on, are its steps,
 * which run in order when that condition held at the label. recipesFor hands ClearSelectedTables
 * one list. There C rows go to ClearTable, R, A, D and K rows go through releaseStatement to
 * RunCommandNoCommit, and N and S rows go to the two net-cost routines. The PDV list is written in
 * a shorter form and expanded into RecipeRow at compile time. allStatementTexts lists, without
 * repeats, the texts that the rows of a list lead to, built by the same functions.
 */
#include "clearing/Recipes.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "clearing/ClearTable.h"
#include "clearing/NetCostHistory.h"
#include "db/Statement.h"

namespace quelvora::clearing {
namespace {

using enum StepKind;

// The PDV recipes are clear steps only, each on the mark of one entry.
struct PdvRecipeRow {
    // Label such as "P23" on the row that opens a recipe. It is empty on the rows that continue
    // the recipe above, and expandPdv gives those rows an empty Condition.
    std::string_view recipe;
    // Catalog table whose mark decides the recipe; expandPdv wraps it in one(). It is empty and
    // never read on continuation rows. In P23, P24 and P25 it differs from the table of step 1:
    // the mark of PDV_PREVENDA, for one, starts by clearing PDV_GRADEITENSPREVENDA.
    std::string_view entry;
    // Position within the recipe: 1 on the labelled row, then up by one on each continuation row.
    // wellFormed rejects the expanded list at compile time if a number is out of sequence.
    int step;
    // Table that the clear step empties; it reaches ClearTable as its table argument.
    std::string_view table;
    // Generator that ClearTable restarts after the delete, or dash on rows that give none. PDV
    // rows carry no suffix, so each clear step deletes the whole table.
    std::string_view generator;
};

// clang-format off
constexpr PdvRecipeRow kPdvTable[] = {
// Recipe, condition (entry marked), step, table, generator.
    {"P1",  "PDV_EMPRESA",                 1, "PDV_EMPRESA",                 dash},
    {"P2",  "PDV_ESTABELECIMENTORESUMIDO", 1, "PDV_ESTABELECIMENTORESUMIDO", dash},
    {"P3",  "PDV_CLIENTERESUMIDO",         1, "PDV_CLIENTERESUMIDO",         dash},
    {"P4",  "PDV_CLIENTEINAD",             1, "PDV_CLIENTEINAD",             dash},
    {"P5",  "PDV_DEPENDENTE",              1, "PDV_DEPENDENTE",              dash},
    {"P6",  "PDV_ITENSRESUMIDO",           1, "PDV_ITENSRESUMIDO",           dash},
    {"P7",  "PDV_MIXITENS",                1, "PDV_MIXITENS",                dash},
    {"P8",  "PDV_CODIGOBARRAS",            1, "PDV_CODIGOBARRAS",            dash},
    {"P9",  "PDV_TIPOGRADE",               1, "PDV_TIPOGRADE",               dash},
    {"P10", "PDV_ITEMTIPOGRADE",           1, "PDV_ITEMTIPOGRADE",           dash},
    {"P11", "PDV_PRECOCLIENTE",            1, "PDV_PRECOCLIENTE",            dash},
    {"P12", "PDV_ADMCARTAO",               1, "PDV_ADMCARTAO",               dash},
    {"P13", "PDV_OPCARTAO",                1, "PDV_OPCARTAO",                dash},
    {"P14", "PDV_USUARIORESUMIDO",         1, "PDV_USUARIORESUMIDO",         dash},
    {"P15", "PDV_VENDEDORRESUMIDO",        1, "PDV_VENDEDORRESUMIDO",        dash},
    {"P16", "PDV_PONTOVENDA",              1, "PDV_PONTOVENDA",              dash},
    {"P17", "PDV_TOTALIZADORPARCIAL",      1, "PDV_TOTALIZADORPARCIAL",      dash},
    {"P18", "PDV_PLACA",                   1, "PDV_PLACA",                   dash},
    {"P19", "PDV_TANQUE",                  1, "PDV_TANQUE",                  dash},
    {"P20", "PDV_BICO",                    1, "PDV_BICO",                    dash},
    {"P21", "PDV_TURNO",                   1, "PDV_TURNO",                   dash},
    {"P22", "PDV_DICIONARIO",              1, "PDV_DICIONARIO",              dash},
    {"P23", "PDV_PREVENDA",                1, "PDV_GRADEITENSPREVENDA",      dash},
    {"",    "",                            2, "PDV_ITENSPREVENDA",           "GEN_ITP_CONTADOR"},
    {"",    "",                            3, "PDV_PREVENDA",                dash},
    {"P24", "PDV_VENDA",                   1, "PDV_GRADEITENSVENDA",         dash},
    {"",    "",                            2, "PDV_MULTIPLOSCARTOES",        "GEN_MCA_CONTADOR"},
    {"",    "",                            3, "PDV_PARCELAVENDA",            dash},
    {"",    "",                            4, "PDV_ITENSVENDA",              "GEN_ITV_CONTADOR"},
    {"",    "",                            5, "PDV_VENDA",                   "GEN_VEN_CONTADOR"},
    {"P25", "PDV_VENDAMESA",               1, "PDV_MESA",                    "GEN_MES_PK_MESA"},
    {"",    "",                            2, "PDV_ITENSVENDAMESA",          dash},
    {"",    "",                            3, "PDV_VENDAMESA",               "GEN_PK_VENDAMESA"},
    {"P26", "PDV_MOVBICO",                 1, "PDV_MOVBICO",                 "GEN_MBI_CONTADOR"},
    {"P27", "PDV_IMPFISCAL",               1, "PDV_IMPFISCAL",               "GEN_IMP_CONTADOR"},
    {"P28", "PDV_MOVIMENTACAOECF",         1, "PDV_MOVIMENTACAOECF",         "GEN_MOV_PK_CONTADOR"},
    {"P29", "PDV_REGISTROALTERADO",        1, "PDV_REGISTROALTERADO",        dash},
    {"P30", "PDV_SINTEGRA",                1, "PDV_SINTEGRA",                dash},
    {"P31", "PDV_IMPORTOU",                1, "PDV_IMPORTOU",                dash},
    {"P32", "PDV_LOG",                     1, "PDV_LOG",                     dash},
    {"P33", "PDV_MAPA",                    1, "PDV_MAPA",                    dash},
    {"P34", "PDV_MAPAPISTA",               1, "PDV_MAPAPISTA",               dash},
    {"P35", "PDV_MANUTENCAOBOMBAS",        1, "PDV_MANUTENCAOBOMBAS",        dash},
    {"P36", "PDV_STATUS_ATUALIZACAO",      1, "PDV_STATUS_ATUALIZACAO",      dash},
    {"P37", "PDV_TIPODOC",                 1, "PDV_TIPODOC",                 dash},
    {"P38", "UGE_MOVEXCLUSAO",             1, "UGE_MOVEXCLUSAO",             dash},
    {"P39", "PDV_SANGRIASUPRIMENTO",       1, "PDV_SANGRIASUPRIMENTO",       "GEN_SAN_CONTADOR"},
};

// Recipes for every database kind but Pdv, run top to bottom. Within a recipe, the R, A and D rows
// come before the C rows that empty tables, and ClearingRun runs them in that order, so moving a
// row changes what is still present when each statement runs. anyOf conditions hold when either of
// their two entries is marked, allOf when all are. A ";" end is appended to a release statement as
// written. A C row's end is the suffix ClearTable gives its delete, as the WHERE of Z42. Z20 is
// the one row with no table.
constexpr RecipeRow kZorvanTable[] = {
// Recipe, condition, step, kind, table, column or generator, end.
    {"Z1",  one("SCG_LANCAMENTOCONTABIL"),                                            1,  R, "SCA_LANCAMENTOGERENCIAL",         "LGE_CODIGO_LANCAMENTOCONTABIL",   ""},
    {"",    {},                                                                       2,  C, "SCG_LANCAMENTOCONTABILDETALHE",   "GEN_LCD_PK_LANCAMENTOCONTABILD",  ""},
    {"",    {},                                                                       3,  C, "SCG_LANCAMENTOCONTABIL",          "GEN_LCO_PK_LANCAMENTOCONTABIL",   ""},
    {"",    {},                                                                       4,  C, "SCG_LOTECONTABIL",                "GEN_LCO_PK_LOTECONTABIL",         ""},
    {"Z2",  one("SCG_LANCAMENTOPADRAO"),                                              1,  C, "SCG_LANCAMENTOPADRAO",            "GEN_LPA_LANCAMENTOPAD",           ""},
    {"Z3",  one("SCG_PLANOCONTA"),                                                    1,  A, "SCG_PLANOCONTADETALHE",           "PCD_CODIGO_CONTAPAI",             ""},
    {"",    {},                                                                       2,  R, "SCG_PLANOCONTADETALHE",           "PCD_CODIGO_AGLUTINACAO_SPED",     ""},
    {"",    {},                                                                       3,  R, "SCA_EVENTOANALITICO",             "EAN_CODIGO_PLANOCONTADETALHE",    ""},
    {"",    {},                                                                       4,  R, "SCA_CLIENTE",                     "CLI_CODIGO_CONTACONTABIL",        ""},
    {"",    {},                                                                       5,  R, "SCA_FORNECEDOR",                  "FOR_CODIGO_CONTACONTABIL",        ""},
    {"",    {},                                                                       6,  A, "SCA_EMPRESAMASTER",               "EMM_CODIGO_PLANOCONTA",           ""},
    {"",    {},                                                                       7,  A, "SCA_EMPRESAMASTER",               "EMM_AGLUTINACAO_PLANO_BALANCO",   ""},
    {"",    {},                                                                       8,  A, "SCA_EMPRESAMASTER",               "EMM_AGLUTINACAO_PLANO_DRE",       ""},
    {"",    {},                                                                       9,  C, "SCG_PLANOCONTADETALHE",           "GEN_PCD_PK_PLANOCONTADETALHE",    ""},
    {"",    {},                                                                       10, C, "SCG_PLANOCONTA",                  "GEN_PCO_PK_PLANOCONTA",           ""},
    {"Z4",  one("SCA_LANCAMENTOGERENCIAL"),                                           1,  R, "SCA_CUPOMFISCAL",                 "CUP_CODIGO_LANCAMENTOGERENCIAL",  ""},
    {"",    {},                                                                       2,  C, "SCA_LANCAMENTOGERENCIALDETALHE",  "GEN_LGD_PK_LANCAMENTOGERENCIALD", ""},
    {"",    {},                                                                       3,  C, "SCA_LANCAMENTOGERENCIAL",         "GEN_LGE_PK_LANCAMENTOGERENCIAL",  ""},
    {"Z5",  one("SCA_APURACAO_CIAP"),                                                 1,  C, "SCA_APURACAO_CIAP",               "GEN_SCA_APURACAO_CIAP_ID",        ""},
    {"Z6",  one("SCA_APURACAO_ICMS"),                                                 1,  C, "SCA_APURACAO_OBRIGACOESRECOLHER", "GEN_AOR_PK_APURACAO_OBRIGRECOLH", ""},
    {"",    {},                                                                       2,  C, "SCA_APURACAO_ICMS_AJUSTEDETALHE", "GEN_AAD_PK_AJUSTEAPURACAODETALH", ""},
    {"",    {},                                                                       3,  C, "SCA_APURACAO_ICMS_AJUSTEDOCTOS",  "GEN_SCA_APURICMS_AJUSTEDOCS_ID",  ""},
    {"",    {},                                                                       4,  C, "SCA_APURACAO_ICMS_AJUSTE",        "GEN_AIA_PK_APURACAOICMSAJUSTE",   ""},
    {"",    {},                                                                       5,  C, "SCA_APURACAO_IPI_AJUSTES",        "GEN_AIA_PK_APURACAO_IPI_AJUSTES", ""},
    {"",    {},                                                                       6,  C, "SCA_APURACAO_ICMSST",             "GEN_AIS_PK_APURACAO_ICMSST",      ""},
    {"",    {},                                                                       7,  C, "SCA_APURACAO_IPI",                "GEN_AIP_PK_APURACAOIPI",          ""},
    {"",    {},                                                                       8,  C, "SCA_APURACAO_ICMS",               "GEN_APU_PK_APURACAO",             ""},
    {"Z7",  one("SCA_PISCOFINS_BLCP_REGAPURACAO"),                                    1,  C, "SCA_PISCOFINS_BLCP_P199",         "GEN_SCA_PISCOFINS_BLCP_P199_ID",  ""},
    {"",    {},                                                                       2,  C, "SCA_PISCOFINS_BLCP_P110",         "GEN_SCA_PISCOFINS_BLCP_P110_ID",  ""},
    {"",    {},                                                                       3,  C, "SCA_PISCOFINS_BLCP_P100",         "GEN_SCA_PISCOFINS_BLCP_P100_ID",  ""},
    {"",    {},                                                                       4,  C, "SCA_PISCOFINS_BLCP_P210",         "GEN_SCA_PISCOFINS_BLCP_P210_ID",  ""},
    {"",    {},                                                                       5,  C, "SCA_PISCOFINS_BLCP_REGAPURACAO",  "GEN_SCA_PISCOFINS_BLCP_REGAP_ID", ""},
    {"",    {},                                                                       6,  C, "SCA_PISCOFINS_BLCP_P200",         "GEN_SCA_PISCOFINS_BLCP_P200_ID",  ""},
    {"",    {},                                                                       7,  C, "SCA_PISCOFINS_CODIGOATIVIDADE",   dash,                              ""},
    {"",    {},                                                                       8,  C, "SCA_PISCOFINS_EXCESSAO_ISENCAO",  "GEN_SCA_PISCOFINS_EXC_ISE_ID",    ""},
    {"",    {},                                                                       9,  C, "SCA_PISCOFINS_RECEITABRUTA",      "GEN_SCA_PISCOFINS_RECBRUTA_ID",   ""},
    {"",    {},                                                                       10, C, "SCA_PISCOFINS_REGISTROS_BLOCOF",  "GEN_SCA_PISCOFINS_REG_BLOCOF_ID", ""},
    {"",    {},                                                                       11, C, "SCA_PISCOFINS_REGISTROS_BLOCOFP", "GEN_SCA_PISCOFINS_RG_BLOCOFP_ID", ""},
    {"Z8",  anyOf("SCA_CONTAAPAGAR", "SCA_CONTAARECEBER"),                            1,  R, "SCA_BAIXACONTAARECEBER",          "BCR_CODIGO_BAIXACHEQUEPERMUTA",   ""},
    {"",    {},                                                                       2,  R, "SCA_BAIXACONTAAPAGAR",            "BCP_CODIGO_BAIXACHEQUEPERMUTA",   ""},
    {"",    {},                                                                       3,  C, "SCA_BAIXACHEQUEPERMUTA",          "GEN_BCP_PK_BAIXAPERMUTA",         ""},
    {"Z9",  one("SCA_CONTAAPAGAR"),                                                   1,  R, "SCA_CONTAAPAGAR",                 "CPA_CODIGO_PARCELAREFINANCIADA",  ""},
    {"",    {},                                                                       2,  R, "SCA_BAIXACONTAAPAGAR",            "BCP_CODIGO_PARCELAREFINANCIADA",  ""},
    {"",    {},                                                                       3,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_CONTASAPAGAR",         ";"},
    {"",    {},                                                                       4,  C, "SCA_RATEIOBAIXACONTAAPAGAR",      "GEN_RBP_PK_RATEIOBAIXACONTAAPAG", ""},
    {"",    {},                                                                       5,  C, "SCA_PARCELAREFINANCIADASCP",      "GEN_PRP_PK_PARCELAREFSCP",        ""},
    {"",    {},                                                                       6,  C, "SCA_BAIXACONTAAPAGAR",            "GEN_BCP_PK_BAIXA",                ""},
    {"",    {},                                                                       7,  C, "SCA_PRORROGACAOCONTAAPAGAR",      "GEN_PCA_PK_PRORROGACAOCP",        ""},
    {"",    {},                                                                       8,  C, "SCA_PARCELACONTAAPAGAR",          "GEN_PCP_PK_PARCELACONTAAPAGAR",   ""},
    {"",    {},                                                                       9,  C, "SCA_RATEIOCONTAAPAGAR",           "GEN_RCP_PK_RATEIOCONTAAPAGAR",    ""},
    {"",    {},                                                                       10, C, "SCA_CONTAAPAGAR",                 "GEN_CPA_PK_CONTAAPAGAR",          ""},
    {"Z10", one("SCA_CONTAARECEBER"),                                                 1,  R, "SCA_CONTAARECEBER",               "CRE_CODIGO_PARCELAREFINANCIADA",  ""},
    {"",    {},                                                                       2,  R, "SCA_BAIXACONTAARECEBER",          "BCR_CODIGO_PARCELAREFINANCIADA",  ""},
    {"",    {},                                                                       3,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_CONTASARECEBER",       ";"},
    {"",    {},                                                                       4,  C, "SCA_DESCONTOTITULO",              "GEN_DTI_PK_DESCONTOTITULO",       ""},
    {"",    {},                                                                       5,  C, "SCA_RATEIOBAIXACONTAARECEBER",    "GEN_RBR_PK_RATEIOBAIXACONTAAREC", ""},
    {"",    {},                                                                       6,  C, "SCA_CONTAFUNCIONARIO",            "GEN_CFU_PK_CONTAFUNCIONARIO",     ""},
    {"",    {},                                                                       7,  C, "SCA_COMISSAOPARCELACR",           dash,                              ""},
    {"",    {},                                                                       8,  C, "SCA_BAIXACONTAARECEBER",          "GEN_BCR_PK_BAIXASCR",             ""},
    {"",    {},                                                                       9,  C, "SCA_BAIXAAUTOMATICASCR",          "GEN_BAU_PK_BAIXAAUTOMATICA",      ""},
    {"",    {},                                                                       10, C, "SCA_PEDIDOREMESSATITULO",         "GEN_SCA_PEDIDOREMESSATITULO_ID",  ""},
    {"",    {},                                                                       11, C, "SCA_PARCELAREFINANCIADASCR",      "GEN_PRR_PK_PARCELAREFSCR",        ""},
    {"",    {},                                                                       12, C, "SCA_PRORROGACAOCONTAARECEBER",    "GEN_PCR_PK_PRORROGACAOCR",        ""},
    {"",    {},                                                                       13, C, "SCA_PARCELACONTAARECEBER",        "GEN_PCR_PK_PARCELACR",            ""},
    {"",    {},                                                                       14, C, "SCA_RATEIOCONTAARECEBER",         "GEN_RCR_PK_RATEIOCR",             ""},
    {"",    {},                                                                       15, C, "SCA_CONTAARECEBER",               "GEN_CRE_PK_CONTAARECEBER",        ""},
    {"",    {},                                                                       16, C, "SCA_FATURACONTASARECEBER",        "GEN_FCR_PK_FATURACR",             ""},
    {"Z11", one("SCA_CONTACORRENTE"),                                                 1,  R, "SCA_FATURACONTACORRENTE",         "FCC_CODIGO_LANC_DESCONTO_AUTO",   ""},
    {"",    {},                                                                       2,  R, "SCA_CONTACORRENTE",               "CCO_CODIGO_FATURACTACORRENTE",    ""},
    {"",    {},                                                                       3,  C, "SCA_FATURACONTACORRENTE",         "GEN_FCC_PK_FATURACTACORRENTE",    ""},
    {"",    {},                                                                       4,  C, "SCA_CONTACORRENTE",               "GEN_CCO_PK_CONTACORRENTE",        ""},
    {"Z12", one("SCA_CONTACORRENTEFORNECEDOR"),                                       1,  C, "SCA_CONTACORRENTEFORNECEDOR",     "GEN_CCF_PK_CONTACORRENTEFOR",     ""},
    {"",    {},                                                                       2,  C, "SCA_FATURACONTACORRENTEFOR",      "GEN_FCF_PK_FATURACTACORRENTEFOR", ""},
    {"Z13", one("SCA_PAGTOANTECIPADO"),                                               1,  C, "SCA_PAGTOANTECIPADO",             "GEN_PAN_PK_PAGTOANTECIPADO",      ""},
    {"Z14", one("SCA_LIBERACAO"),                                                     1,  C, "SCA_LIBERACAO",                   dash,                              ""},
    {"Z15", one("SCA_MAPACOMISSAO"),                                                  1,  C, "SCA_ITENSMAPACOMISSAO",           "GEN_IMC_ITENSMAPACOMISSAO",       ""},
    {"",    {},                                                                       2,  C, "SCA_MAPACOMISSAO",                "GEN_MCO_PK_MAPACOMISSAO",         ""},
    {"Z16", one("SCA_ITEMGASTOVENDA"),                                                1,  C, "SCA_ITEMGASTOVENDA",              "GEN_IGV_PK_ITEMGASTOVENDA",       ""},
    {"Z17", one("SCA_FRETESAPAGAR"),                                                  1,  C, "SCA_FRETESAPAGAR",                "GEN_FPA_PK_FRETESAPAGAR",         ""},
    {"Z18", one("SCA_CIAPMOVIMENTACAO"),                                              1,  C, "SCA_CIAPOUTROSCREDITOS",          "GEN_COC_PK_CIAPOUTROSCREDITOS",   ""},
    {"",    {},                                                                       2,  C, "SCA_CIAPDOCUMENTOITEM",           "GEN_CDI_PK_CIAPDOCUMENTOITEM",    ""},
    {"",    {},                                                                       3,  C, "SCA_CIAPDOCUMENTO",               "GEN_CID_PK_CIAPDOCUMENTO",        ""},
    {"",    {},                                                                       4,  C, "SCA_CIAPMOVIMENTACAO",            "GEN_CIM_PK_CIAPMOVIMENTACAO",     ""},
    {"Z19", one("SCA_PREVENDA"),                                                      1,  R, "SCA_CUPOMFISCAL",                 "CUP_CODIGO_PREVENDA",             ";"},
    {"",    {},                                                                       2,  C, "SCA_GRADEITEMPREVENDA",           "GEN_GIP_PK_GRADEITEMPREVENDA",    ""},
    {"",    {},                                                                       3,  C, "SCA_ITEMPREVENDA",                "GEN_IPV_PK_ITEMPREVENDA",         ""},
    {"",    {},                                                                       4,  C, "SCA_PREVENDA",                    "GEN_PVE_PK_PREVENDA",             ""},
    {"Z20", anyOf("SCA_NOTAFISCALENTRADA", "SCA_NOTAFISCALSAIDA"),                    1,  N, dash,                              dash,                              ""},
    {"Z21", allOf("SCA_NOTAFISCALENTRADA", "SCA_NOTAFISCALSAIDA", "SCA_CUPOMFISCAL"), 1,  C, "SCA_DOCTO_FISCAL_REFERENCIADO",   "GEN_SCA_DOCTO_FISCAL_REFEREN_ID", ""},
    {"Z22", allOf("SCA_NOTAFISCALENTRADA", "SCA_NOTAFISCALSAIDA"),                    1,  C, "SCA_DOCTO_ARRECAD_REFERENCIADO",  "GEN_SCA_DOCTO_ARREC_REFER_ID",    ""},
    {"Z23", one("SCA_CUPOMFISCAL"),                                                   1,  R, "SCA_NOTAFISCALSAIDA",             "NFS_RETORNO_CODIGO_CUPOMFISCAL",  ";"},
    {"",    {},                                                                       2,  C, "SCA_COMISSAOVENDITEMCUPOM",       "GEN_CVC_PK_COMISSAOITEMCUPOM",    ""},
    {"",    {},                                                                       3,  C, "SCA_GRADEITEMCUPOMFISCAL",        "GEN_GIC_PK_GRADEITEMCUPOM",       ""},
    {"",    {},                                                                       4,  C, "SCA_ITEMCUPOMFISCAL",             "GEN_ICU_PK_ITEMCUPOMFISCAL",      ""},
    {"",    {},                                                                       5,  C, "SCA_CUPOMFISCAL",                 "GEN_CUP_PK_CUPOMFISCAL",          ""},
    {"Z24", allOf("SCA_NOTAFISCALENTRADA", "SCA_NOTAFISCALSAIDA"),                    1,  C, "SCA_PROCESSO_REFERENCIADO",       "GEN_SCA_PROCESSO_REFERENCIAD_ID", ""},
    {"Z25", allOf("SCA_NOTAFISCALENTRADA", "SCA_NOTAFISCALSAIDA"),                    1,  C, "SCA_AJUSTES_DOC_FISCAL",          "GEN_SCA_AJUSTES_DOC_FISCAL_ID",   ""},
    {"",    {},                                                                       2,  C, "SCA_OBSERVACAO_LANCTO_FISCAL",    "GEN_SCA_OBS_LANCTO_FISCAL_ID",    ""},
    {"Z26", one("SCA_NOTAFISCALSAIDA"),                                               1,  R, "SCA_DEVOLUCAOSAIDA",              "DSA_CODIGO_NF_PEDIDO",            ";"},
    {"",    {},                                                                       2,  R, "SCA_NOTAFISCALSAIDA",             "NFS_RETORNO_CODIGO_NFSAIDA",      ";"},
    {"",    {},                                                                       3,  R, "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_NOTAFISCAL_SAIDA",     ";"},
    {"",    {},                                                                       4,  D, "SCA_CONHECIMENTONFENTRADA",       "CNE_CODIGO_NFSAIDA",              ""},
    {"",    {},                                                                       5,  R, "SCA_SAIDA",                       "SAI_CODIGO_NF_PEDIDO",            ";"},
    {"",    {},                                                                       6,  R, "SCA_SAIDA",                       "SAI_CODIGO_NFSAIDA",              ";"},
    {"",    {},                                                                       7,  R, "SCA_NUMEROSERIEITEM",             "NSI_CODIGO_ITEMNFSAIDA",          ";"},
    {"",    {},                                                                       8,  R, "SCA_NUMEROSERIEITEM",             "NSI_CODIGO_ITEMNFEMITIDAENTRADA", ";"},
    {"",    {},                                                                       9,  R, "SCA_SERVICOORDEMSERVICO",         "SOS_CODIGO_NOTAFISCALSAIDA",      ";"},
    {"",    {},                                                                       10, R, "SCA_ITEMORDEMSERVICO",            "IOS_CODIGO_NOTAFISCALSAIDA",      ";"},
    {"",    {},                                                                       11, R, "SCA_DOCTO_FISCAL_REFERENCIADO",   "DFR_REF_CODIGO_NOTAFISCALSAIDA",  ";"},
    {"",    {},                                                                       12, R, "SCA_DOCTO_ARRECAD_REFERENCIADO",  "DAR_CODIGO_NOTAFISCALSAIDA",      ";"},
    {"",    {},                                                                       13, R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_NOTAFISCALSAIDA",      ";"},
    {"",    {},                                                                       14, R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMNOTAFISCALSAIDA",  ";"},
    {"",    {},                                                                       15, R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_NOTAFISCALSAIDA",      ";"},
    {"",    {},                                                                       16, R, "SCA_MANIFESTO_CARGA_ELET",        "MDN_CODIGO_NOTAFISCAL",           ";"},
    {"",    {},                                                                       17, R, "SCA_CONTROLEPOSSEITEM",           "CPI_CODIGO_NFSAIDA",              ";"},
    {"",    {},                                                                       18, C, "SCA_PRAZOS_INFORMADOS",           "GEN_SCA_PRAZOS_INFORMADOS_ID",    ""},
    {"",    {},                                                                       19, C, "SCA_OBSERVACAOCORPONOTA",         "GEN_OCN_PK_OBSERVCORPONOTA",      ""},
    {"",    {},                                                                       20, C, "SCA_NUMEROSERIEITEMNF",           "GEN_NSN_PK_NRSERIEITEMNF",        ""},
    {"",    {},                                                                       21, C, "SCA_COMISSAOVENDITEMNFSAIDA",     "GEN_CVI_PK_COMVENDITEMNFSA",      ""},
    {"",    {},                                                                       22, C, "SCA_GRADEITEMNFSAIDA",            "GEN_GIN_PK_GRADEITEMNFSAIDA",     ""},
    {"",    {},                                                                       23, C, "SCA_XMLNFSAIDA",                  dash,                              ""},
    {"",    {},                                                                       24, C, "SCA_ITEMNFSAIDA",                 "GEN_INS_PK_ITEMNFSAIDA",          ""},
    {"",    {},                                                                       25, C, "SCA_NOTAFISCALSAIDA",             "GEN_NFS_PK_NOTAFISCALSAIDA",      ""},
    {"Z27", one("SCA_NOTAFISCALENTRADA"),                                             1,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_NF_ENTRADA",           ";"},
    {"",    {},                                                                       2,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEM_NFENTRADA",       ";"},
    {"",    {},                                                                       3,  R, "SCA_TABELAPRECOITEMEMPRESA",      "TPI_CODIGO_NFENTRADA",            ";"},
    {"",    {},                                                                       4,  R, "SCA_NUMEROSERIEITEM",             "NSI_CODIGO_ITEMNF",               ";"},
    {"",    {},                                                                       5,  R, "SCA_NOTAFISCALSAIDA",             "NFS_DEVOLUCAO_CODIGO_NFENTRADA",  ";"},
    {"",    {},                                                                       6,  R, "SCA_DOCTO_FISCAL_REFERENCIADO",   "DFR_REF_CODIGO_NOTAFISCALENTRAD", ";"},
    {"",    {},                                                                       7,  R, "SCA_DOCTO_ARRECAD_REFERENCIADO",  "DAR_CODIGO_NOTAFISCALENTRADA",    ";"},
    {"",    {},                                                                       8,  D, "SCA_OBSERVACAO_LANCTO_FISCAL",    "OLF_CODIGO_NOTAFISCALENTRADA",    ";"},
    {"",    {},                                                                       9,  D, "SCA_MARKUPITEMEMP",               "MIE_CODIGO_NFENTRADA",            ";"},
    {"",    {},                                                                       10, R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_DESMEMBRAMENTO",       ";"},
    {"",    {},                                                                       11, R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMDESMEMBRAMENTO",   ";"},
    {"",    {},                                                                       12, R, "SCA_VINCULO_INE_IOC",             "VII_CODIGO_ITEMNFENTRADA",        ";"},
    {"",    {},                                                                       13, R, "SCA_VINCULO_INE_IOC",             "VII_CODIGO_NOTAFISCALENTRADA",    ";"},
    {"",    {},                                                                       14, R, "SCA_ITEMORDEMCOMPRA",             "IOC_CODIGO_NFENTRADA",            ";"},
    {"",    {},                                                                       15, C, "SCA_DESMEMBRAMENTO_ITEM_ENTRADA", "GEN_DIE_DESMEMBRAMENTOITEMENT",   ""},
    {"",    {},                                                                       16, C, "SCA_DESMEMBRAMENTO",              "GEN_DES_DESMEMBRAMENTO",          ""},
    {"",    {},                                                                       17, C, "SCA_OPERACAO_NFE",                "GEN_OPE_OPERACAO_NFE",            ""},
    {"",    {},                                                                       18, C, "SCA_ITEMNFENTRADA_TANQUE",        "GEN_SCA_MOVIMENTACAO_TANQUE_ID",  ""},
    {"",    {},                                                                       19, C, "SCA_GRADEITEMNFENTRADA",          "GEN_GIE_PK_GRADEITEMNFENT",       ""},
    {"",    {},                                                                       20, C, "SCA_ITEMNFENTRADA",               "GEN_INE_PK_ITEMNFENTRADA",        ""},
    {"",    {},                                                                       21, C, "SCA_CONHECIMENTONFENTRADA",       "GEN_CNE_PK_CONHECIMENTONFE",      ""},
    {"",    {},                                                                       22, C, "SCA_NOTAFISCALENTRADA",           "GEN_NFE_PK_NFENTRADA",            ""},
    {"Z28", one("SCA_SINTEGRAPDV"),                                                   1,  C, "SCA_SINTEGRAPDV",                 "GEN_SIP_PK_SINTEGRAPDV",          ""},
    {"Z29", one("SCA_NOTIFICA_PDV"),                                                  1,  C, "SCA_NOTIFICA_PDV",                "GEN_NPD_PK_NOTIFICA_PDV",         ""},
    {"Z30", one("SCA_BASES_DADOS_PDV"),                                               1,  C, "SCA_BASES_DADOS_PDV",             "GEN_SCA_BASES_DADOS_PDV_ID",      ""},
    {"Z31", one("SCA_TROCADEMERCADORIA"),                                             1,  R, "SCA_NUMEROSERIEITEM",             "NSI_CODIGO_TROCAITEMENVIADO",     ";"},
    {"",    {},                                                                       2,  R, "SCA_CONTROLEENTREGA",             "CEN_CODIGO_TROCAMERCADORIA",      ";"},
    {"",    {},                                                                       3,  C, "SCA_TROCAITEMDEVOLVIDO",          "GEN_TID_PK_TROCAITEMDEVOLVIDO",   ""},
    {"",    {},                                                                       4,  C, "SCA_TROCAITEMENVIADO",            "GEN_TIE_PK_TROCAITEMENVIADO",     ""},
    {"",    {},                                                                       5,  C, "SCA_TROCADEMERCADORIA",           "GEN_TRM_PK_TROCADEMERCADORIA",    ""},
    {"Z32", one("SCA_PRODUCAO"),                                                      1,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_PRODUCAO",             ";"},
    {"",    {},                                                                       2,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_PRODUCAOITENS",        ";"},
    {"",    {},                                                                       3,  C, "SCA_PRODUCAOATUALIZACAO",         "GEN_SCA_PRODUCAOATUALIZACAO_ID",  ""},
    {"",    {},                                                                       4,  C, "SCA_PRODUCAOREQUISICAOITENS",     "GEN_PRE_PK_PRODUCAOREQITENS",     ""},
    {"",    {},                                                                       5,  C, "SCA_PRODUCAOREQUISICAO",          "GEN_PRE_PK_PRODUCAOREQUISICAO",   ""},
    {"",    {},                                                                       6,  C, "SCA_GRADEITEMPRODUCAO",           "GEN_GIP_PK_GRADEITEMPRODUCAO",    ""},
    {"",    {},                                                                       7,  C, "SCA_PRODUCAOITENS",               "GEN_PIT_PK_PRODUCAOITENS",        ""},
    {"",    {},                                                                       8,  C, "SCA_PRODUCAO",                    "GEN_PRO_PK_PRODUCAO",             ""},
    {"Z33", one("SCA_DEVOLUCAOSAIDA"),                                                1,  C, "SCA_ITEMDEVOLUCAOSAIDA",          "GEN_IDS_PK_ITEMDEVOLUCAOSAID",    ""},
    {"",    {},                                                                       2,  C, "SCA_DEVOLUCAOSAIDA",              "GEN_DSA_PK_DEVOLUCAOSAIDA",       ""},
    {"Z34", one("SCA_INVENTARIO"),                                                    1,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_INVENTARIO",           ";"},
    {"",    {},                                                                       2,  R, "SCA_TABELAPRECOITEMEMPRESA",      "TPI_CODIGO_INVENTARIO",           ";"},
    {"",    {},                                                                       3,  C, "SCA_ITEMINVENTARIO",              "GEN_IIN_PK_ITEMINVENTARIO",       ""},
    {"",    {},                                                                       4,  C, "SCA_INVENTARIO",                  "GEN_INV_PK_INVENTARIO",           ""},
    {"Z35", one("SCA_ORCAMENTO"),                                                     1,  R, "SCA_SAIDA",                       "SAI_CODIGO_ORCAMENTO",            ";"},
    {"",    {},                                                                       2,  R, "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_ORCAMENTO",            ";"},
    {"",    {},                                                                       3,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_ORCAMENTO",            ";"},
    {"",    {},                                                                       4,  C, "SCA_APROVACAOORCAMENTO",          "GEN_APO_PK_APROVACAOORCAMENTO",   ""},
    {"",    {},                                                                       5,  C, "SCA_MULTIPLOSCARTOES",            "GEN_SCA_MULTIPLOSCARTOES_ID",     ""},
    {"",    {},                                                                       6,  C, "SCA_HISTORICO_ORC_PED",           "GEN_SCA_HISTORICO_ORC_PED_ID",    ""},
    {"",    {},                                                                       7,  C, "SCA_HISTORICOSITORCAMENTO",       "GEN_HSO_PK_HISTSITORCAMENTO",     ""},
    {"",    {},                                                                       8,  C, "SCA_GRADEITEMORCAMENTO",          "GEN_GIO_PK_GRADEITEMORCA",        ""},
    {"",    {},                                                                       9,  C, "SCA_ITEMORCAMENTO",               "GEN_IOR_PK_ITEMORCAMENTO",        ""},
    {"",    {},                                                                       10, C, "SCA_ORCAMENTO",                   "GEN_ORC_PK_ORCAMENTO",            ""},
    {"",    {},                                                                       11, K, "SCA_ORCAMENTO",                   dash,                              ""},
    {"Z36", one("SCA_ORDEMSERVICO"),                                                  1,  R, "SCA_SAIDA",                       "SAI_CODIGO_OS",                   ";"},
    {"",    {},                                                                       2,  R, "SCA_ORDEMSERVICO",                "ORS_CODIGO_OS_ORIGINAL",          ";"},
    {"",    {},                                                                       3,  C, "SCA_OBSERVACAOORDEMSERVICO",      "GEN_OOS_PK_OBSERVACAO_OS",        ""},
    {"",    {},                                                                       4,  C, "SCA_SERVICOORDEMSERVICO",         "GEN_SOS_PK_SERVICO_OS",           ""},
    {"",    {},                                                                       5,  C, "SCA_ITEMORDEMSERVICO",            "GEN_IOS_PK_ITEM_OS",              ""},
    {"",    {},                                                                       6,  C, "SCA_DADOSORDEMSERVICO",           "GEN_DOS_PK_DADOS_OS",             ""},
    {"",    {},                                                                       7,  C, "SCA_CHECKLISTORDEMSERVICO",       "GEN_COS_PK_CHECKLIST_OS",         ""},
    {"",    {},                                                                       8,  C, "SCA_ORDEMSERVICO",                "GEN_ORS_PK_ORDEMSERVICO",         ""},
    {"",    {},                                                                       9,  K, "SCA_ORDEMSERVICO",                dash,                              ""},
    {"Z37", one("SCA_ORDEMEXPEDICAO"),                                                1,  C, "SCA_ITEMORDEMEXPEDICAO",          "GEN_IOX_PK_ITEMORDEMEXPEDICAO",   ""},
    {"",    {},                                                                       2,  C, "SCA_ORDEMEXPEDICAO",              "GEN_OEX_PK_ORDEMEXPEDICAO",       ""},
    {"Z38", one("SCA_MESARESTAURANTE"),                                               1,  C, "SCA_MESARESTAURANTE_PAGTOS",      "GEN_MRP_PK_MESAREST_PAGTOS",      ""},
    {"",    {},                                                                       2,  C, "SCA_MESARESTAURANTE_RESERVA",     "GEN_MRR_PK_MESAREST_RESERVA",     ""},
    {"",    {},                                                                       3,  C, "SCA_MESARESTAURANTE_SAIDA",       "GEN_MRS_PK_MESAREST_SAIDA",       ""},
    {"",    {},                                                                       4,  C, "SCA_MESARESTAURANTE",             "GEN_MRE_PK_MESARESTAURANTE",      ""},
    {"Z39", one("SCA_SAIDA"),                                                         1,  R, "SCA_NUMEROSERIEITEM",             "NSI_CODIGO_ITEMSAIDA",            ";"},
    {"",    {},                                                                       2,  R, "SCA_CONTROLEENTREGA",             "CEN_CODIGO_SAIDA",                ";"},
    {"",    {},                                                                       3,  R, "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_SAIDA",                ";"},
    {"",    {},                                                                       4,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_SAIDA",                ";"},
    {"",    {},                                                                       5,  C, "SCA_COMISSAOVENDITEMSAIDA",       "GEN_CVS_PK_COMISSAOITEMSAIDA",    ""},
    {"",    {},                                                                       6,  C, "SCA_GRADEITEMSAIDA",              "GEN_GIS_PK_GRADEITEMSAIDA",       ""},
    {"",    {},                                                                       7,  C, "SCA_ITEMSAIDA",                   "GEN_ISA_PK_ITEMSAIDA",            ""},
    {"",    {},                                                                       8,  C, "SCA_ITEMHISTORICOPLACA",          "GEN_IHP_PK_ITEMHISTOPLACA",       ""},
    {"",    {},                                                                       9,  C, "SCA_HISTORICOPLACA",              "GEN_HPL_PK_HISTORICOPLACA",       ""},
    {"",    {},                                                                       10, C, "SCA_SAIDA",                       "GEN_SAI_PK_SAIDA",                ""},
    {"",    {},                                                                       11, K, "SCA_SAIDA",                       dash,                              ""},
    {"Z40", one("SCA_CONTROLEENTREGA"),                                               1,  C, "SCA_ITEMLIBERACAOENTREGA",        "GEN_ILE_PK_ITEMLIBENTREGA",       ""},
    {"",    {},                                                                       2,  C, "SCA_LIBERACAOENTREGA",            "GEN_LEN_PK_LIBERACAOENTREGA",     ""},
    {"",    {},                                                                       3,  C, "SCA_ITEMCONTROLEENTREGA",         "GEN_ICE_PK_ITEMCONTRENTREGA",     ""},
    {"",    {},                                                                       4,  C, "SCA_CONTROLEENTREGA",             "GEN_CEN_PK_CONTROLEENTREGA",      ""},
    {"Z41", one("SCA_HISTORICOBACKUP"),                                               1,  C, "SCA_HISTORICOBACKUP",             "GEN_HBA_PK_HISTORICOBACKUP",      ""},
    {"Z42", one("SCA_HISTORICOALTERACAO"),                                            1,  C, "SCA_HISTORICOALTERACAO",          "GEN_HAL_PK_HISTORICOALTERACAO",   " WHERE HAL_CODIGO_TABELA <> 175"},
    {"Z43", one("SCA_ARMAZENAMENTO_ARQUIVOS"),                                        1,  C, "SCA_ARMAZENAMENTO_ARQUIVOS",      "GEN_SCA_ARMAZENAMENTO_ARQUIVOS",  ""},
    {"Z44", one("SCA_HISTORICOSINTEGRA"),                                             1,  C, "SCA_HISTORICOSINTEGRA",           "GEN_HSI_PK_HISTORICOSINTEGRA",    ""},
    {"Z45", one("SCA_HISTORICOREMESSABANCO"),                                         1,  C, "SCA_HISTORICOREMESSABANCO",       "GEN_HRB_PK_HISTORICOREMESSABCO",  ""},
    {"Z46", one("SCA_LANCAMENTO"),                                                    1,  A, "SCA_SANGRIASUPRIMENTOCAIXA",      "SSC_CODIGO_LANCAMENTO_DEBITO",    ";"},
    {"",    {},                                                                       2,  A, "SCA_SANGRIASUPRIMENTOCAIXA",      "SSC_CODIGO_LANCAMENTO_CREDITO",   ";"},
    {"",    {},                                                                       3,  A, "SCA_BAIXACHEQUEPERMUTA",          "BCP_CODIGO_LANCBANCARIO_PAGAR",   ";"},
    {"",    {},                                                                       4,  A, "SCA_BAIXACHEQUEPERMUTA",          "BCP_CODIGO_LANCBANCARIO_RECEBER", ";"},
    {"",    {},                                                                       5,  R, "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_LANCAMENTOBANCARIO",   ";"},
    {"",    {},                                                                       6,  R, "SCA_SAIDA",                       "SAI_CODIGO_LANCAMENTOBANCARIO",   ";"},
    {"",    {},                                                                       7,  R, "SCA_CUPOMFISCAL",                 "CUP_CODIGO_LANCAMENTOBANCARIO",   ";"},
    {"",    {},                                                                       8,  R, "SCA_TROCADEMERCADORIA",           "TRM_CODIGO_LANCAMENTOBANCARIO",   ";"},
    {"",    {},                                                                       9,  C, "SCA_LANCAMENTO",                  "GEN_LAN_PK_LANCAMENTO",           ""},
    {"Z47", one("SCA_RESERVAPRODUTO"),                                                1,  C, "SCA_GRADEITEMRESERVA",            "GEN_GIR_PK_GRADEITEMRESERVA",     ""},
    {"",    {},                                                                       2,  C, "SCA_ITEMRESERVAPRODUTO",          "GEN_IRP_PK_ITEMRESERVAPRODUTO",   ""},
    {"",    {},                                                                       3,  C, "SCA_RESERVAPRODUTO",              "GEN_RPR_PK_RESERVAPRODUTO",       ""},
    {"Z48", one("SCA_ORDEMCOMPRA"),                                                   1,  R, "SCA_ORDEMCOMPRA",                 "ORD_COLETAPRECO",                 ";"},
    {"",    {},                                                                       2,  R, "SCA_VINCULO_INE_IOC",             "VII_CODIGO_ITEMORDEMCOMPRA",      ";"},
    {"",    {},                                                                       3,  R, "SCA_VINCULO_INE_IOC",             "VII_CODIGO_ORDEMCOMPRA",          ";"},
    {"",    {},                                                                       4,  C, "SCA_PREVISAOPAGAMENTOOC",         "GEN_SCA_PREVISAOPAGAMENTOOC",     ""},
    {"",    {},                                                                       5,  C, "SCA_COTACAOITEMEMPRESACONC",      "GEN_CIC_PK_COTACAOITEMEMPCO",     ""},
    {"",    {},                                                                       6,  C, "SCA_COTACAOITEM",                 "GEN_CIT_PK_COTACAOITEM",          ""},
    {"",    {},                                                                       7,  C, "SCA_RATEIO_COMPRAS",              "GEN_RAC_PK_RATEIOCOMPRAS",        ""},
    {"",    {},                                                                       8,  C, "SCA_PEDIDOCOMPRA",                "GEN_SCE_PK_PEDIDOCOMPRA",         ""},
    {"",    {},                                                                       9,  C, "SCA_ITEMPEDIDOCOMPRA",            "GEN_IPC_PK_ITEMPEDIDOCOMPRA",     ""},
    {"",    {},                                                                       10, C, "SCA_FORNECEDORCOLETA",            "GEN_SCE_PK_FORNECEDORCOLETA",     ""},
    {"",    {},                                                                       11, C, "SCA_COLETAPRECO",                 "GEN_SCE_PK_COLETAPRECO",          ""},
    {"",    {},                                                                       12, C, "SCA_ITEMCOLETAPRECO",             "GEN_SCE_PK_ITEMCOLETAPRECO",      ""},
    {"",    {},                                                                       13, C, "SCA_ITEMCOLETAFOR",               "GEN_SCE_PK_ITEMCOLETAFOR",        ""},
    {"",    {},                                                                       14, C, "SCA_GRADEITEMORDEMCOMPRA",        "GEN_GIN_PK_GRADEITEMORDEMCOMPRA", ""},
    {"",    {},                                                                       15, C, "SCA_ITEMORDEMCOMPRA",             "GEN_SCA_IOC_PK_ITEMORDEMCOMPRA",  ""},
    {"",    {},                                                                       16, C, "SCA_ORDEMCOMPRA",                 "GEN_SCA_ORD_PK_ORDEMCOMPRA",      ""},
    {"Z49",  anyOf("SCA_CLIENTE", "SCA_OCORRENCIAS"),    1,  C, "SCA_OCORRENCIAS",                 "GEN_SCE_PK_OCORRENCIA",           ""},
    {"Z50",  one("SCA_CLIENTE"),                         1,  R, "SCA_CLIENTE",                     "CLI_CODIGO_CLIENTE_AOSCUIDADOS",  ";"},
    {"",     {},                                         2,  A, "SCA_CONFIGURACAO",                "CON_UGE_RODUVI_CODIGOCLIENTE",    ";"},
    {"",     {},                                         3,  D, "SCA_TABELAPRECOITEMEMPRESA",      "TPI_CODIGO_CLIENTE",              ";"},
    {"",     {},                                         4,  D, "SCA_MARKUPITEMEMP",               "MIE_CODIGO_CLIENTE",              ";"},
    {"",     {},                                         5,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_CLIENTE",              ";"},
    {"",     {},                                         6,  R, "SCA_CONVENIOCLIENTE",             "CCL_CODIGO_CLIENTE",              ";"},
    {"",     {},                                         7,  R, "SCA_CLIENTE",                     "CLI_CODIGO_CONVENIO",             ";"},
    {"",     {},                                         8,  C, "SCA_IMOVEISCLIENTE",              "GEN_ICL_PK_IMOVEISCLIENTE",       ""},
    {"",     {},                                         9,  C, "SCA_ENDERECOREFCLIENTE",          "GEN_ERC_PK_ENDERECOREFCL",        ""},
    {"",     {},                                         10, C, "SCA_REFERENCIACLIENTE",           "GEN_RCL_PK_REFERENCIACL",         ""},
    {"",     {},                                         11, C, "SCA_CONJUGECLIENTE",              "GEN_CCE_PK_CONJUGECLIENTE",       ""},
    {"",     {},                                         12, C, "SCA_ENDERECODEPCLIENTE",          "GEN_EDC_PK_ENDERECODEPCL",        ""},
    {"",     {},                                         13, C, "SCA_DEPENDENTECLIENTE",           "GEN_DCL_PK_DEPENDENTECL",         ""},
    {"",     {},                                         14, C, "SCA_COMPLEMENTOCLIENTE",          "GEN_CCL_PK_COMPLEMENTOCLIENTE",   ""},
    {"",     {},                                         15, C, "SCA_HISTORICOSITUACAOCLIENTE",    "GEN_HSC_PK_HISTSITUACAOCLIENTE",  ""},
    {"",     {},                                         16, C, "SCA_OBSERVACAOCLIENTE",           "GEN_OCL_PK_OBSERVACAOCLIENTE",    ""},
    {"",     {},                                         17, C, "SCA_ENDERECOCLIENTE",             "GEN_ECL_PK_ENDERECOCLIENTE",      ""},
    {"",     {},                                         18, C, "SCA_CONTATOCLIENTE",              "GEN_CCI_PK_CONTATOCLIENTE",       ""},
    {"",     {},                                         19, C, "SCA_CLIENTEEMPRESAMASTER",        "GEN_CEM_EMPRESAMASTER",           ""},
    {"",     {},                                         20, C, "SCA_PLACACLIENTE",                "GEN_PCL_PLACACLIENTE",            ""},
    {"",     {},                                         21, C, "SCA_OBJETOCONTRATOCLIENTE",       "GEN_OCC_PK_OBJCONTRATOCLIENTE",   ""},
    {"",     {},                                         22, C, "SCA_CLIENTE",                     dash,                              ""},
    {"Z51",  one("SCA_FORNECEDOR"),                      1,  A, "SCA_OPERADORACARTAO",             "OCA_CODIGO_FORNECEDOR",           ";"},
    {"",     {},                                         2,  R, "SCA_ARMAZENAMENTO_ARQUIVOS",      "ARQ_CODIGO_FORNECEDOR",           ";"},
    {"",     {},                                         3,  R, "SCA_OBSERVACAOCLIENTE",           "OCL_CODIGO_FORNECEDOR",           ";"},
    {"",     {},                                         4,  R, "SCA_CONFIGURACAO",                "CON_SFT_GUIA_IMP_RETIDO_FORN",    ";"},
    {"",     {},                                         5,  R, "SCA_CONFIGURACAO",                "CON_SFT_GUIA_ST_FORNECEDOR",      ";"},
    {"",     {},                                         6,  R, "SCA_UNIDADEFEDERATIVA",           "UFE_FORNEC_ICMS_INTERESTADUAL",   ";"},
    {"",     {},                                         7,  R, "SCA_UNIDADEFEDERATIVA",           "UFE_FORNEC_ICMS_FCP",             ";"},
    {"",     {},                                         8,  C, "SCA_ITEMFORNECEDOR",              "GEN_IFO_PK_ITEMFORNECEDOR",       ""},
    {"",     {},                                         9,  C, "SCA_ITEMFORNECEDORXML",           "GEN_IFX_PK_ITEMFORNECEDORXML",    ""},
    {"",     {},                                         10, C, "SCA_CONTATOFORNECEDOR",           "GEN_CFO_PK_CONTATOFORNECEDOR",    ""},
    {"",     {},                                         11, C, "SCA_ENDERECOFORNECEDOR",          "GEN_EFO_PK_ENDERECOFORNECEDOR",   ""},
    {"",     {},                                         12, C, "SCA_RATEIOFORNECEDOR",            "GEN_RFO_PK_RATEIOFORNECEDOR",     ""},
    {"",     {},                                         13, C, "SCA_FORNECEDOR",                  dash,                              ""},
    {"Z52",  one("SCA_FECHAMENTOCAIXA"),                 1,  R, "SCA_SAIDA",                       "SAI_CODIGO_FECHAMENTOCAIXA",      ";"},
    {"",     {},                                         2,  R, "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_FECHAMENTOCAIXA",      ";"},
    {"",     {},                                         3,  R, "SCA_CUPOMFISCAL",                 "CUP_CODIGO_FECHAMENTOCAIXA",      ";"},
    {"",     {},                                         4,  C, "SCA_CONTAFUNCIONARIO",            "GEN_CFU_PK_CONTAFUNCIONARIO",     ""},
    {"",     {},                                         5,  C, "SCA_DOCSFECHAMENTOCAIXA",         "GEN_DFC_PK_DOCSFECHAMCAIXA",      ""},
    {"",     {},                                         6,  C, "SCA_SANGRIASUPRIMENTOCAIXA",      "GEN_SSC_PK_SANGRIASUPRIMENTO",    ""},
    {"",     {},                                         7,  C, "SCA_FECHAMENTOCAIXA",             "GEN_FCA_PK_FECHAMENTOCAIXA",      ""},
    {"Z53",  one("SCA_TRANSFERENCIA"),                   1,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_TRANSFERENCIA",        ";"},
    {"",     {},                                         2,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMTRANSFERENCIA",    ";"},
    {"",     {},                                         3,  R, "SCA_TRANSFERENCIA",               "TRA_CODIGO_TRANSF_ORIGINAL",      ";"},
    {"",     {},                                         4,  C, "SCA_GRADEITEMTRANSFERENCIA",      "GEN_GIT_PK_GRADEITEMTRANSF",      ""},
    {"",     {},                                         5,  C, "SCA_ITEMTRANSFERENCIA",           "GEN_ITR_PK_ITEMTRANSFERENCIA",    ""},
    {"",     {},                                         6,  C, "SCA_TRANSFERENCIA",               "GEN_TRA_PK_TRANSFERENCIA",        ""},
    {"Z54",  one("SCA_REQUISICAO"),                      1,  S, "SCA_HISTORICOCUSTOLIQUIDO",       dash,                              ""},
    {"",     {},                                         2,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_REQUISICAO",           ";"},
    {"",     {},                                         3,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMREQUISICAO",       ";"},
    {"",     {},                                         4,  C, "SCA_GRADEMATPRIMAITEMREQUISICAO", dash,                              ""},
    {"",     {},                                         5,  C, "SCA_MATPRIMAITEMREQUISICAO",      dash,                              ""},
    {"",     {},                                         6,  C, "SCA_GRADEITEMREQUISICAO",         "GEN_GIR_PK_GRADEITREQUISICAO",    ""},
    {"",     {},                                         7,  C, "SCA_ITEMREQUISICAO",              "GEN_IRE_PK_ITEMREQUISICAO",       ""},
    {"",     {},                                         8,  C, "SCA_REQUISICAO",                  "GEN_REQ_PK_REQUISICAO",           ""},
    {"Z55",  one("SCA_REDUCAOZ"),                        1,  C, "SCA_REDUCAOZ_TOTALIZADORES",      "GEN_PK_REDUCAOZ_TOTALIZADORES",   ""},
    {"",     {},                                         2,  C, "SCA_REDUCAOZ",                    "GEN_RDZ_PK_REDUCAOZ",             ""},
    {"",     {},                                         3,  C, "SCA_TOTALIZADORREDUCAOZ",         "GEN_PK_TOTALIZADORREDUCAOZ",      ""},
    {"Z56",  one("SCA_EQUIPAMENTOECF"),                  1,  C, "SCA_EQUIPAMENTOECF",              "GEN_ECF_PK_EQUIPAMENTOECF",       ""},
    {"Z57",  one("SCA_APROVACAOREMOTA"),                 1,  C, "SCA_APROVACAOREMOTA",             "GEN_ARE_PK_APROVACAOREMOTA",      ""},
    {"Z58",  one("SCA_SENHA"),                           1,  R, "SCA_CLIENTE",                     "CLI_CODIGO_USUARIO",              ";"},
    {"",     {},                                         2,  C, "SCA_CONTABANCARIAPORUSUARIO",     dash,                              ""},
    {"",     {},                                         3,  C, "SCA_FAVORITOS",                   "GEN_SCA_FAVORITOS_ID",            ""},
    {"",     {},                                         4,  C, "SCA_FAVORITOS_GRUPO",             "GEN_SCA_FAVORITOS_GRUPO_ID",      ""},
    {"",     {},                                         5,  C, "SCA_SENHAEMPRESA",                "GEN_SEN_PK_SENHAEMPRESA",         ""},
    {"",     {},                                         6,  C, "SCA_SENHAESTABELECIMENTO",        "GEN_SEN_PK_SENHAESTABELECIMENTO", ""},
    {"",     {},                                         7,  C, "SCA_SENHASISTEMA",                "GEN_SEN_PK_SENHASISTEMA",         ""},
    {"",     {},                                         8,  C, "SCA_MAPASENHA",                   dash,                              ""},
    {"",     {},                                         9,  C, "SCA_SENHA",                       "GEN_SEN_CODIGO",                  ""},
    {"Z59",  one("SCA_ORCAMENTOFINANCEIRO"),             1,  C, "SCA_ORCAMENTOFINANCEIRO",         "GEN_ORF_PK_ORCAMENTOFINANCEIRO",  ""},
    {"Z60",  one("SCA_LOGENVIOEMAIL"),                   1,  C, "SCA_LOGENVIOEMAIL",               "GEN_LEE_PK_LOGENVIOEMAIL",        ""},
    {"Z61",  one("SCA_CHAVEPRIMARIA"),                   1,  C, "SCA_CHAVEPRIMARIA",               dash,                              ""},
    {"Z62",  one("SCA_CHEQUE"),                          1,  C, "SCA_CHEQUE",                      "GEN_CHE_PK_CHEQUE",               ""},
    {"Z63",  one("SCA_DOCTO_FISCAL_REFERENCIADO"),       1,  C, "SCA_DOCTO_ARRECAD_REFERENCIADO",  "GEN_SCA_DOCTO_ARREC_REFER_ID",    ""},
    {"",     {},                                         2,  C, "SCA_DOCTO_FISCAL_REFERENCIADO",   "GEN_SCA_DOCTO_FISCAL_REFEREN_ID", ""},
    {"Z64",  one("SCA_SALDOITEMEMPRESA"),                1,  C, "SCA_SALDOITEMFISICAJURIDICA",     dash,                              ""},
    {"",     {},                                         2,  C, "SCA_HISTORICOSALDOITEM",          "GEN_HSI_PK_HISTSALDOITEM",        ""},
    {"",     {},                                         3,  C, "SCA_SALDOITEMTIPOGRADE",          "GEN_SIT_PK_SALDOITEMTIPOGR",      ""},
    {"",     {},                                         4,  C, "SCA_SALDOITEMEMPRESA",            "GEN_SIE_PK_SALDOITEMEMPRESA",     ""},
    {"Z65",  one("SCA_TABELAPRECOITEMEMPRESA"),          1,  C, "SCA_TABELAPRECOITEMEMPRESA",      "GEN_TPI_PK_TABELAPRITEMEMP",      ""},
    {"Z66",  one("SCA_TABELAPRECOPROMOITEMEMP"),         1,  C, "SCA_TABELAPRECOPROMOITEMEMP",     "GEN_TPP_PK_TABPRECPROMOITEM",     ""},
    {"Z67",  one("SCA_LIMITEDESCONTOACRESCIMO"),         1,  C, "SCA_LIMITEDESCONTOACRESCIMO",     "GEN_LDA_PK_LIMITEDESCONTOACRESC", ""},
    {"Z68",  one("SCA_PMPFITEM"),                        1,  C, "SCA_PMPFITEM",                    "GEN_PMP_PK_PMPFITEM",             ""},
    {"Z69",  one("SCA_HISTORICOCUSTOLIQUIDO"),           1,  C, "SCA_HISTORICOCUSTOLIQUIDO",       "GEN_HCL_PK_HISTORICOCUSTO",       ""},
    {"Z70",  one("SCA_TRIBUTACAOFEDERAL"),               1,  C, "SCA_TRIBUTACAOFEDERAL",           "GEN_SCA_TRIBUTACAOFEDERAL_ID",    ""},
    {"Z71",  one("SCA_ITEMTRIBITEMEMPRESA"),             1,  C, "SCA_ITEMTRIBITEMEMPRESA",         "GEN_ITI_PK_ITEMTRIBITEMEMP",      ""},
    {"Z72",  one("SCA_ITEMEMPRESAXMATPRIMA"),            1,  C, "SCA_ITEMEMPRESAXMATPRIMA",        "GEN_IEP_PK_ITEMEMPXMATPRIMA",     ""},
    {"Z73",  one("SCA_DESMEMBRAMENTO_ITEM_ENTRADA"),     1,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_DESMEMBRAMENTO",       ";"},
    {"",     {},                                         2,  R, "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMDESMEMBRAMENTO",   ";"},
    {"",     {},                                         3,  C, "SCA_DESMEMBRAMENTO",              "GEN_DES_DESMEMBRAMENTO",          ""},
    {"",     {},                                         4,  C, "SCA_DESMEMBRAMENTO_ITEM_ENTRADA", "GEN_DIE_DESMEMBRAMENTOITEMENT",   ""},
    {"Z74",  one("SCA_KITITEMEMPRESA"),                  1,  C, "SCA_KITITEMEMPRESA",              "GEN_KIE_PK_KITITEMEMPRESA",       ""},
    {"Z75",  one("SCA_ITEMVINCULADOEMPRESA"),            1,  C, "SCA_ITEMVINCULADOEMPRESA",        "GEN_IVE_PK_ITEMVINCULADOEMP",     ""},
    {"Z76",  one("SCA_ITEMSIMILAREMPRESA"),              1,  C, "SCA_ITEMSIMILAREMPRESA",          "GEN_ISE_PK_ITEMSIMILAREMP",       ""},
    {"Z77",  one("SCA_ITEMPORCLIENTE"),                  1,  C, "SCA_ITEMPORCLIENTE",              "GEN_IPC_PK_ITEMPORCLIENTE",       ""},
    {"Z78",  one("SCA_VENDA_PERMITIDA_ITEM"),            1,  C, "SCA_VENDA_PERMITIDA_ITEM",        "GEN_SCA_VENDA_PERMITIDA_ITEM_ID", ""},
    {"Z79",  one("SCA_MVAITEM"),                         1,  C, "SCA_MVAITEM",                     "GEN_MIT_PK_MVAITEM",              ""},
    {"Z80",  one("SCA_PERCCOMISSAOITEMEMPRESA"),         1,  C, "SCA_PERCCOMISSAOITEMEMPRESA",     "GEN_PCI_PK_PERCCOMTEMEMP",        ""},
    {"Z81",  one("SCA_ITEMFORNECEDOR"),                  1,  C, "SCA_ITEMFORNECEDOR",              "GEN_IFO_PK_ITEMFORNECEDOR",       ""},
    {"Z82",  one("SCA_ITEMFORNECEDORXML"),               1,  C, "SCA_ITEMFORNECEDORXML",           "GEN_IFX_PK_ITEMFORNECEDORXML",    ""},
    {"Z83",  one("SCA_NUMEROSERIEITEM"),                 1,  C, "SCA_NUMEROSERIEITEM",             "GEN_NSI_PK_NUMEROSERIEITEM",      ""},
    {"Z84",  one("SCA_PERCIPIITEMEMPRESA"),              1,  C, "SCA_PERCIPIITEMEMPRESA",          "GEN_PII_PK_PERCIPIITEMEMP",       ""},
    {"Z85",  one("SCA_CONVERSORUNIDADE"),                1,  C, "SCA_CONVERSORUNIDADE",            "GEN_COU_PK_CONVERSORUNIDADE",     ""},
    {"Z86",  one("SCA_MARKUPITEMEMP"),                   1,  C, "SCA_MARKUPITEMEMP",               "GEN_MIE_PK_MARKUPITEMEMP",        ""},
    {"Z87",  one("SCA_PERCDESCONTOITEMEMPRESA"),         1,  C, "SCA_PERCDESCONTOITEMEMPRESA",     "GEN_PDI_PK_PERCDESITEMEMP",       ""},
    {"Z88",  one("SCA_PERCICMSDESTAQUEITEMEMP"),         1,  C, "SCA_PERCICMSDESTAQUEITEMEMP",     "GEN_PID_PK_PERCICMDEITEMEMP",     ""},
    {"Z89",  one("SCA_CODIGOBARRAS"),                    1,  C, "SCA_CODIGOBARRAS",                dash,                              ""},
    {"Z90",  one("SCA_ITEM"),                            1,  C, "SCA_ITEM_FCI",                    dash,                              ""},
    {"",     {},                                         2,  C, "SCA_CONTROLEPOSSEITEM",           dash,                              ""},
    {"",     {},                                         3,  C, "SCA_ITEMLOCALEMPRESA",            "GEN_ILE_PK_ITEMLOCALEMPRESA",     ""},
    {"",     {},                                         4,  C, "SCA_ITEMEMPRESA",                 "GEN_IEM_PK_ITEMEMPRESA",          ""},
    {"",     {},                                         5,  C, "SCA_ITEMCST",                     "GEN_ICS_PK_ITEMCST",              ""},
    {"",     {},                                         6,  C, "SCA_ITEMVEICULO",                 dash,                              ""},
    {"",     {},                                         7,  C, "SCA_ITEM",                        "GEN_ITE_PK_ITEM",                 ""},
    {"Z91",  one("SCA_FUNCIONARIO"),                     1,  D, "SCA_PERCCOMISSAOITEMEMPRESA",     "PCI_CODIGO_VENDEDOR",             ";"},
    {"",     {},                                         2,  R, "SCA_CLIENTE",                     "CLI_CODIGO_VENDEDOR_EXTERNO",     ";"},
    {"",     {},                                         3,  R, "SCA_CLIENTE",                     "CLI_CODIGO_VENDEDOR",             ";"},
    {"",     {},                                         4,  A, "SCA_SENHA",                       "SEN_CODIGO_FUNCIONARIO",          ";"},
    {"",     {},                                         5,  A, "SCA_SENHA",                       "SEN_CODIGO_RESPONSAVEL_PRODUCAO", ";"},
    {"",     {},                                         6,  C, "SCA_FUNCIONARIO",                 dash,                              ""},
    {"Z92",  one("SCA_ENDERECOCORREIO"),                 1,  C, "SCA_ENDERECOCORREIO",             "GEN_ECO_PK_ENDERECOCORREIO",      ""},
    {"Z93",  one("SCA_BAIRRO"),                          1,  C, "SCA_BAIRRO",                      "GEN_BAI_PK_BAIRRO",               ""},
    {"Z94",  one("SCA_CIDADE"),                          1,  A, "SCA_EMPRESAMASTER",               "EMM_CODIGO_CIDADE",               ";"},
    {"",     {},                                         2,  A, "SCA_EMPRESAMASTER",               "EMM_CONTADOR_CODIGO_CIDADE",      ";"},
    {"",     {},                                         3,  C, "SCA_CIDADE",                      "GEN_CID_PK_CIDADE",               ""},
    {"Z95",  one("SCA_LIMITECOMPRAGRUPO"),               1,  C, "SCA_LIMITECOMPRAGRUPO",           "GEN_LIMITECOMPRAGRUPO",           ""},
    {"Z96",  one("SCA_LIMITECOMPRASUBGRUPO"),            1,  C, "SCA_LIMITECOMPRASUBGRUPO",        "GEN_LIMITECOMPRASUBGRUPO",        ""},
    {"Z97",  one("SCA_GRADEPRECO"),                      1,  C, "SCA_GRADEPRECO",                  "GEN_GPR_PK_GRADEPRECO",           ""},
    {"Z98",  anyOf("SCA_GRUPOPRODUTOS", "SCA_SUBGRUPO"), 1,  C, "SCA_SUBGRUPOXGRUPO",              dash,                              ""},
    {"Z99",  one("SCA_GRUPOPRODUTOS"),                   1,  C, "SCA_GRUPOPRODUTOS",               "GEN_GPR_PK_GRUPOPRODUTOS",        ""},
    {"Z100", one("SCA_SUBGRUPO"),                        1,  C, "SCA_SUBGRUPO",                    "GEN_SGR_PK_SUBGRUPO",             ""},
    {"Z101", one("SCA_MARCA"),                           1,  C, "SCA_MARCA",                       "GEN_MAR_PK_MARCA",                ""},
    {"Z102", one("SCA_SERVICO"),                         1,  C, "SCA_SERVICO",                     dash,                              ""},
    {"Z103", one("SCA_ORDEMCARREGAMENTO"),               1,  C, "SCA_ORDEMCARREGAMENTO",           "GEN_OCA_PK_ORDEMCARREGAMENTO",    ""},
    {"Z104", one("SCA_REGIAO"),                          1,  C, "SCA_REGIAO",                      "GEN_REG_PK_REGIAO",               ""},
    {"Z105", one("SCA_CARTACORRECAO"),                   1,  C, "SCA_ITEMCARTACORRECAO",           "GEN_SCE_ICC_PK_ITMCARTACORRECAO", ""},
    {"",     {},                                         2,  C, "SCA_CARTACORRECAO",               "GEN_SCE_CAC_PK_CARTACORRECAO",    ""},
    {"",     {},                                         3,  C, "SCA_ITENSCORRECAO",               "GEN_SCE_ICO_PK_ITEMCORRECAO",     ""},
    {"Z106", one("SCA_TIPOEMISSAO_NOTAFISCAL"),          1,  R, "SCA_EMPRESA",                     "EMP_SFT_OS_TIPOEMISSAO_NF",       ";"},
    {"",     {},                                         2,  C, "SCA_TIPOEMISSAO_NOTAFISCAL",      "GEN_SCA_TIPOEMISSAO_NOTAFISC_ID", ""},
    {"Z107", one("SCA_SERIENOTAFISCAL"),                 1,  A, "SCA_LAYOUTNOTAFISCAL",            "LNF_CODIGO_SERIE_NOTAFISCAL",     ";"},
    {"",     {},                                         2,  A, "SCA_LAYOUTCTR",                   "LNF_CODIGO_SERIE_NOTAFISCAL",     ";"},
    {"",     {},                                         3,  A, "SCA_MANIFESTOCARGA",              "MCA_CODIGO_SERIE",                ";"},
    {"",     {},                                         4,  A, "SCA_TIPOEMISSAO_NOTAFISCAL",      "TEN_CODIGO_SERIE",                ";"},
    {"",     {},                                         5,  C, "SCA_SERIENOTAFISCAL",             "GEN_SNF_PK_SERIENOTAFISCAL",      ""},
    {"Z108", one("SCA_UNIDADE"),                         1,  C, "SCA_UNIDADE",                     "GEN_UNI_PK_UNIDADE",              ""},
    {"Z109", one("SCA_UNIDADE_XML"),                     1,  C, "SCA_UNIDADE_XML",                 "GEN_UNX_UNIDADE_XML",             ""},
    {"Z110", one("SCA_MD5_ECF"),                         1,  C, "SCA_MD5_ECF",                     "GEN_SCA_MD5_ECF_ID",              ""},
    {"Z111", one("SCA_EMPRESACONCORRENTE"),              1,  C, "SCA_EMPRESACONCORRENTE",          "GEN_ECO_PK_EMPCONCORRENTE",       ""},
    {"Z112", one("SCA_FERIADO"),                         1,  C, "SCA_FERIADO",                     "GEN_FER_PK_FERIADO",              ""},
    {"Z113", one("SCA_CONTROLA_ORDENACAO"),              1,  C, "SCA_CONTROLA_ORDENACAO",          dash,                              ""},
    {"Z114", one("SCA_INSTALACAO"),                      1,  C, "SCA_INSTALACAO",                  dash,                              ""},
    {"Z115", one("SCA_INSTALACAOGLOBAL"),                1,  C, "SCA_INSTALACAOGLOBAL",            dash,                              ""},
    {"Z116", one("SCA_ZORVAN_LIBERACOES"),               1,  C, "SCA_ZORVAN_LIBERACOES",           dash,                              ""},
    {"Z117", one("SCA_MENU_DINAMICO"),                   1,  C, "SCA_MENU_DINAMICO",               dash,                              ""},
    {"Z118", one("SCA_VERIFICACOESPDVONLINE"),           1,  C, "SCA_VERIFICACOESPDVONLINE",       dash,                              ""},
};
// clang-format on

constexpr auto expandPdv() {
    // Value-initialized so that the array is usable in a constant expression before each slot is
    // assigned below; its size follows kPdvTable, so adding a PDV row needs no other change here.
    std::array<RecipeRow, std::size(kPdvTable)> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PdvRecipeRow& p = kPdvTable[i];
        // Each PDV row becomes a clear step. Label, step, table and generator carry over, the kind
        // is always C and the end stays empty. Labelled rows get one(entry) and continuation rows
        // an empty Condition, as wellFormed requires. For example {"", "", 2, "PDV_ITENSPREVENDA",
        // "GEN_ITP_CONTADOR"} becomes step 2 of recipe P23, with no condition, table
        // PDV_ITENSPREVENDA and that generator.
        rows[i] = {p.recipe, p.recipe.empty() ? Condition{} : one(p.entry), p.step, C, p.table, p.generator,
                   {}};
    }
    // Returned by value into kPdvRecipes; the string_views inside still point at the literals of
    // kPdvTable, which live for the whole program.
    return rows;
}
// A namespace-scope constexpr array: built at compile time and kept in static storage, so the span
// pdvRecipes returns stays valid for the program's life.
constexpr auto kPdvRecipes = expandPdv();

// A labelled row opens a recipe at step 1 with a condition; every other row
// continues the recipe above it with the next step number.
constexpr bool wellFormed(std::span<const RecipeRow> rows) {
    // An empty list, or one whose first row has no label, is rejected. ClearSelectedTables starts
    // with recipeRuns false, so steps ahead of the first label would never run and nothing would
    // report it.
    if (rows.empty() || rows.front().recipe.empty()) return false;
    // Step number the next row must carry; each labelled row resets it to 1.
    int expected = 1;
    for (const RecipeRow& row : rows) {
        const bool opens = !row.recipe.empty();
        if (opens) expected = 1;
        // Trace: Z1's rows carry 1 to 4, leaving expected at 5. Z2's label resets it to 1, its
        // step 1 matches, and expected becomes 2. A continuation row numbered 6 after step 4, or a
        // labelled row numbered anything but 1, fails the build.
        if (row.step != expected++) return false;
        // A labelled row must carry a condition and a continuation row must not. So a recipe's
        // condition sits only on its first row, the one place where ClearSelectedTables evaluates
        // it.
        if (opens != (row.condition.form != Condition::Form::None)) return false;
        // Each of the first count entries must hold a name. conditionHolds reads entry 0 for
        // Single, entries 0 and 1 for Or, and entries up to count for And.
        for (int i = 0; i < row.condition.count; ++i)
            if (row.condition.entries[static_cast<std::size_t>(i)].empty()) return false;
        // columnOrGenerator holds a column for R, A and D rows and a generator for C rows.
        const bool hasColumn = !row.columnOrGenerator.empty();
        switch (row.kind) {
            case R:
            case A:
            case D:
                // Release rows need a column, and their end may only be empty or ";".
                // releaseStatement appends the end right after "IS NOT NULL" or after the column,
                // so a longer suffix such as a WHERE would be glued onto the statement as it
                // stands.
                if (!hasColumn || (row.end != "" && row.end != ";")) return false;
                break;
            case K:
            case N:
            case S:
                // K, N and S rows take neither a column nor an end. releaseStatement builds K from
                // the table alone, and N and S run fixed texts, so a value here would be ignored
                // without notice.
                if (hasColumn || !row.end.empty()) return false;
                break;
            // Clear steps may have a generator or not, and any suffix, as Z42's WHERE shows.
            case C:
                break;
        }
        // Only the net-cost pruning may lack a table: PruneNetCostHistory takes the session alone.
        // Every other kind feeds row.table into a statement or into ClearTable.
        if (row.kind != N && row.table.empty()) return false;
    }
    return true;
}

// Number of recipes, that is, of labelled rows; continuation rows are steps of the recipe above
// them.
constexpr int recipeCount(std::span<const RecipeRow> rows) {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const RecipeRow& r) { return !r.recipe.empty(); }));
}

// Both lists are checked while compiling, so a malformed row stops the build instead of
// misbehaving during a run.
static_assert(wellFormed(kPdvRecipes));
static_assert(wellFormed(kZorvanTable));
// The recipe counts are pinned. Adding or removing a recipe means changing these numbers too. This
// catches a label, and its condition, dropped or added together with a renumbering of steps, which
// wellFormed alone would accept.
static_assert(recipeCount(kPdvRecipes) == 39);
static_assert(recipeCount(kZorvanTable) == 118);

// Joins the parts into one string. The first pass sums their sizes so reserve allocates once, and
// the second appends them in order. For example {"DELETE FROM ", "T", " WHERE ", "C", " IS NOT
// NULL", ";"} sums to 12+1+7+1+12+1 = 34 characters. An empty list gives an empty string.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string text;
    text.reserve(size);
    for (std::string_view p : parts) text += p;
    return text;
}

}  // namespace

// Spans over the static arrays: no copy is made, and callers may keep them for the program's life.
std::span<const RecipeRow> pdvRecipes() { return kPdvRecipes; }
std::span<const RecipeRow> zorvanRecipes() { return kZorvanTable; }
// Only DatabaseKind::Pdv selects the PDV list; every other kind gets kZorvanTable.
// ClearSelectedTables calls this once per run with the host's kind, so the list stays fixed for
// the whole run.
std::span<const RecipeRow> recipesFor(DatabaseKind kind) {
    return kind == DatabaseKind::Pdv ? pdvRecipes() : zorvanRecipes();
}

// Text of an R row. The WHERE limits the update to rows that hold a value, and the column appears
// twice, so it must be a plain column name. Z91 step 3 ("SCA_CLIENTE", "CLI_CODIGO_VENDEDOR", ";")
// gives "UPDATE SCA_CLIENTE SET CLI_CODIGO_VENDEDOR = NULL WHERE CLI_CODIGO_VENDEDOR IS NOT
// NULL;".
std::string setNullWhereNotNull(std::string_view table, std::string_view column, std::string_view end) {
    return concat({"UPDATE ", table, " SET ", column, " = NULL WHERE ", column, " IS NOT NULL", end});
}

// Text of an A row. There is no WHERE, so every row of the table gets NULL in the column, rows
// already NULL included. Z3 step 6 gives "UPDATE SCA_EMPRESAMASTER SET EMM_CODIGO_PLANOCONTA =
// NULL", with no ";" because its end is empty.
std::string setNullAll(std::string_view table, std::string_view column, std::string_view end) {
    return concat({"UPDATE ", table, " SET ", column, " = NULL", end});
}

// Text of a D row. It removes the whole rows that hold a value in the column, not just the value.
// Z26 step 4 gives "DELETE FROM SCA_CONHECIMENTONFENTRADA WHERE CNE_CODIGO_NFSAIDA IS NOT NULL".
std::string deleteWhereNotNull(std::string_view table, std::string_view column, std::string_view end) {
    return concat({"DELETE FROM ", table, " WHERE ", column, " IS NOT NULL", end});
}

// Text of a K row. It sets CPR_CHAVE to 1 on the SCA_CHAVEPRIMARIA rows whose CPR_NOME_TABELA
// equals the table name, placed between single quotes as it stands; no end is appended. With no
// matching row it changes nothing. Z35 step 11 gives "... WHERE CPR_NOME_TABELA =
// 'SCA_ORCAMENTO'". Each K row in the list follows the C row that empties the same table, and Z61,
// further down, empties SCA_CHAVEPRIMARIA itself.
std::string resetKeyCounter(std::string_view table) {
    return concat({"UPDATE SCA_CHAVEPRIMARIA SET CPR_CHAVE = 1 WHERE CPR_NOME_TABELA = '", table, "'"});
}

// Maps a release row to its statement by kind. C, N and S rows fall through to an empty string,
// since their work goes through ClearTable and the net-cost routines. runStep and
// allStatementTexts call this for R, A, D and K rows only.
std::string releaseStatement(const RecipeRow& row) {
    switch (row.kind) {
        case R:
            return setNullWhereNotNull(row.table, row.columnOrGenerator, row.end);
        case A:
            return setNullAll(row.table, row.columnOrGenerator, row.end);
        case D:
            return deleteWhereNotNull(row.table, row.columnOrGenerator, row.end);
        case K:
            return resetKeyCounter(row.table);
        case C:
        case N:
        case S:
            break;
    }
    return {};
}

// Distinct statement texts that the rows of kind's list lead to, in order of first appearance,
// built by the same functions the run uses with each row's own values. Texts whose values are read
// only at run time, such as a restart at a table's largest remaining key, are not in it.
std::vector<std::string> allStatementTexts(DatabaseKind kind) {
    std::vector<std::string> texts;
    // Texts already added. A repeat is kept once, at its first place: for example, the ";" R row
    // for HCL_CODIGO_DESMEMBRAMENTO appears in both Z27 and Z73.
    std::unordered_set<std::string> seen;
    auto add = [&](std::string text) {
        // insert copies the text into seen and reports whether it was new. Only then is the
        // argument moved into texts, so texts keeps the order of first appearance while seen
        // answers the repeat test.
        if (seen.insert(text).second) texts.push_back(std::move(text));
    };
    // expandPdv makes every PDV row a C row, so for DatabaseKind::Pdv only the C branch below
    // contributes.
    for (const RecipeRow& row : recipesFor(kind)) {
        switch (row.kind) {
            case R:
            case A:
            case D:
            case K:
                // Release rows contribute the single statement that runStep would send for them,
                // with the row's end included, so texts differing only by a trailing ";" count as
                // two.
                add(releaseStatement(row));
                break;
            case C:
                // A clear step gives its existence query, its row-count query and its delete with
                // the row's end as suffix. Rows clearing the same table with the same end collapse
                // here: the clears of SCA_CONTAFUNCIONARIO in Z10 and Z52 yield one set.
                add(tableExistsQuery(row.table));
                add(rowCountQuery(row.table));
                add(deleteAllStatement(row.table, row.end));
                // Generator texts are added only when a generator is given; a blank one adds none,
                // matching ClearTable leaving a blank generator out.
                if (!isBlank(row.columnOrGenerator)) {
                    // The generator's existence query comes before the key query and the restart,
                    // in the order that ResetGenerator's header describes.
                    add(generatorExistsQuery(row.columnOrGenerator));
                    // The key column of a table that keeps rows is read at run time.
                    if (!isBlank(row.end)) add(integerKeyQuery(row.table));
                    // The restart appears with restartGeneratorStatement's default value of 0,
                    // whatever the key query finds at run time.
                    add(restartGeneratorStatement(row.columnOrGenerator));
                }
                break;
            case N:
                // The pruning's four fixed texts. Their parameters are bound per group at run
                // time, so each text appears once however many groups are pruned.
                add(std::string(net_cost_texts::kGroupList));
                add(std::string(net_cost_texts::kRowsWithGradePrice));
                add(std::string(net_cost_texts::kRowsWithoutGradePrice));
                add(std::string(net_cost_texts::kSingleDeletion));
                break;
            case S:
                // The requisition duplicate scan, added once however many S rows the list holds.
                add(std::string(net_cost_texts::kRequisitionDuplicates));
                // The delete text built from "0" and "1899-12-30"; during a run,
                // ScanRequisitionCostDuplicates builds its deletes from the item-location and date
                // of each scanned row.
                add(requisitionDuplicateDelete("0", "1899-12-30"));
                break;
        }
    }
    return texts;
}

}  // namespace quelvora::clearing
