/*
 * Builds, as plain SQL text, the statement lists for three removals: the two establishment scripts
 * (release, then deletion), the "99" location script and the user script. Each is drawn from a
 * constexpr table of rows. A row is either a short form filled in from column fields or a whole
 * statement with {NAME} placeholders, which Expand fills through a lookup that belongs to its
 * script: the code alone, the code plus a catalogue of sub-selects, the location literal plus
 * fragments, or the user and generic codes. Each public builder converts its numbers to text once
 * and returns one string per row in table order, so the vector's order is the order the statements
 * run in and its size is the number of steps. An unknown name throws std::out_of_range and an
 * unclosed brace throws std::logic_error, both while the list is being built, before any statement
 * is returned.
 */
#include "removals/Scripts.h"

#include <iterator>
#include <stdexcept>

namespace quelvora {
namespace {

// Replaces every {NAME} in text by lookup(NAME), itself expanded again, so
// that nested names (a sub-select built from simpler ones) come out whole.
template <typename Lookup>
std::string Expand(std::string_view text, const Lookup& lookup) {
    // The result is built in a fresh string. Literal text between placeholders is copied
    // unchanged, so runs of blanks, semicolons and any '}' with no '{' before it pass through as
    // written. For example, Expand("A = {code}") with lookup("code") giving "7" yields "A = 7".
    std::string out;
    // Reserving the input length is only a first estimate: a tag grows into a whole sub-select
    // while {code} shrinks to a few digits, and the string grows further as needed.
    out.reserve(text.size());
    // pos marks the first character of text not yet copied into out. It only moves forward, each
    // time to just past a closing brace.
    std::size_t pos = 0;
    // The empty string never enters the loop, so it comes back empty; text with no braces at all
    // leaves at the first search and is copied whole by the tail append.
    while (pos < text.size()) {
        // Each pass searches for the next opening brace from pos. When there is none, the rest of
        // the text is literal.
        const std::size_t open = text.find('{', pos);
        if (open == std::string_view::npos) break;
        // A name ends at the first '}' after its '{', so names cannot hold braces. Text such as
        // "{a{b}" yields the name "a{b", which none of the lookups here knows, so it throws.
        const std::size_t close = text.find('}', open);
        // An opening brace without a closing one can only come from a table row, so it is reported
        // as a std::logic_error. The statement list being built is abandoned before the caller
        // receives any of it.
        if (close == std::string_view::npos) throw std::logic_error("unterminated name in script text");
        // Copies the literal run from pos up to, but not including, the opening brace.
        out.append(text.substr(pos, open - pos));
        // The looked-up text is expanded again with the same lookup before it is appended, so a
        // name may lead to others at any depth: IEM-CCU names CCU, which names code. Every name
        // reached this way must resolve, and no chain may lead back to its own start, or the
        // recursion would not end. The returned view must stay valid during the call; each lookup
        // here returns a view into a static table or into a string the caller owns.
        out += Expand(lookup(text.substr(open + 1, close - open - 1)), lookup);
        // Moves past the closing brace. When that brace was the last character, pos equals
        // text.size() and the loop ends.
        pos = close + 1;
    }
    // Appends whatever follows the last placeholder. When the text ends in a placeholder,
    // substr(pos) at pos == size is an empty view and nothing is added.
    out.append(text.substr(pos));
    return out;
}

// Compile-time check used by the static_asserts under the tables: row i, counted from 0, must
// carry number i + 1. Inserting, removing or moving a row without renumbering the others stops the
// build, which keeps the row numbers cited in this file's comments equal to the position each
// statement runs in.
template <typename Row, std::size_t N>
constexpr bool NumberedFromOne(const Row (&rows)[N]) {
    // Accepts any row type with a number member comparable to int. The three row types here
    // (release::Row, deletion::Row and ScriptRow) all qualify, and N is the table's length, known
    // at compile time.
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].number != static_cast<int>(i + 1)) return false;
    // Reached only when every row matched its position. A table numbered 1, 2, 3 passes; one
    // numbered 1, 3, 4 fails at index 1.
    return true;
}

// ---------------------------------------------------------------------------
// ReleaseEstablishmentReferences
// R1: UPDATE {T} SET {C} = NULL WHERE {W} IN (SELECT {K} FROM {S} WHERE {F} = {code})
// R2: UPDATE {T} SET {C} = NULL WHERE {W} = {code}
// Whole rows carry their own text; rows 14, 16 and 17 have extra blanks
// before "= NULL" and must keep them.

namespace release {

// The form decides which Row fields Statement reads and which SQL shape it writes. WholeStatement
// rows bypass the builders and supply their own text.
enum Form { R1, R2, WholeStatement };

// One release statement. R2 reads T, C and W; R1 also reads K, S and F; WholeStatement reads only
// statement. Fields a form does not use are left empty.
struct Row {
    // The 1-based position checked by NumberedFromOne. It never reaches the SQL.
    int number;
    Form form;
    // Column fields are pasted as written, with no quoting, so a table-qualified name such as
    // SCA_DEVOLUCAOSAIDA.DSA_CODIGO_SAIDA reaches the SQL unchanged. C and W are separate because
    // some rows set one column while matching on another. Row 11 nulls SEN_FATURAMENTO_LOCAL where
    // SEN_FATURAMENTO_ESTAB equals the code. It must run before row 42 nulls SEN_FATURAMENTO_ESTAB
    // for those rows, or row 11 would match nothing.
    std::string_view T, C, W, K, S, F;
    // Defaults to empty so the brace-initialised short rows can leave it out. Only Whole sets it.
    std::string_view statement = {};
};

// Builds a WholeStatement row. Its text may use only {code}, the one name the release lookup
// knows.
constexpr Row Whole(int number, std::string_view statement) {
    // All six column fields are empty because Statement never reads them for this form.
    return {number, WholeStatement, "", "", "", "", "", "", statement};
}

// clang-format off
constexpr Row kRows[] = {
    {1,   R1,  "SCA_CONTAARECEBER",      "CRE_CODIGO_PAGTOANTECIPADO",              "CRE_CODIGO_PAGTOANTECIPADO",       "PAN_PK_PAGTOANTECIPADO",     "SCA_PAGTOANTECIPADO",     "PAN_CODIGO_EMPRESA"},
    {2,   R1,  "SCA_NOTAFISCALSAIDA",    "NFS_RETORNO_CODIGO_NFSAIDA",              "NFS_RETORNO_CODIGO_NFSAIDA",       "NFS_PK_NOTAFISCALSAIDA",     "SCA_NOTAFISCALSAIDA",     "NFS_CODIGO_EMPRESA"},
    {3,   R2,  "SCA_NOTAFISCALSAIDA",    "NFS_RETORNO_CODIGO_CUPOMFISCAL",          "NFS_CODIGO_EMPRESA",               "",                           "",                        ""},
    {4,   R1,  "SCA_SAIDA",              "SAI_CODIGO_NF_PEDIDO",                    "SAI_CODIGO_NF_PEDIDO",             "NFS_PK_NOTAFISCALSAIDA",     "SCA_NOTAFISCALSAIDA",     "NFS_CODIGO_EMPRESA"},
    {5,   R1,  "SCA_CONTAAPAGAR",        "CPA_NR_NOTAFISCAL",                       "CPA_NR_NOTAFISCAL",                "NFE_PK_NOTAFISCALENTRADA",   "SCA_NOTAFISCALENTRADA",   "NFE_CODIGO_EMPRESA"},
    {6,   R1,  "SCA_DEVOLUCAOSAIDA",     "SCA_DEVOLUCAOSAIDA.DSA_CODIGO_SAIDA",     "DSA_CODIGO_SAIDA",                 "SAI_PK_SAIDA",               "SCA_SAIDA",               "SAI_CODIGO_EMPRESA"},
    {7,   R1,  "SCA_TROCADEMERCADORIA",  "SCA_TROCADEMERCADORIA.TRM_CODIGO_SAIDA",  "TRM_CODIGO_SAIDA",                 "SAI_PK_SAIDA",               "SCA_SAIDA",               "SAI_CODIGO_EMPRESA"},
    {8,   R1,  "SCA_EMPRESA",            "EMP_SFT_LOCAL_ENVIO_SALDO_SITE",          "EMP_SFT_LOCAL_ENVIO_SALDO_SITE",   "LAR_PK_LOCALARMAZENAMENTO",  "SCA_LOCALARMAZENAMENTO",  "LAR_CODIGO_EMPRESA"},
    {9,   R1,  "SCA_EMPRESA",            "EMP_SCE_LOCAL_TRANSF_AUTOM",              "EMP_SCE_LOCAL_TRANSF_AUTOM",       "LAR_PK_LOCALARMAZENAMENTO",  "SCA_LOCALARMAZENAMENTO",  "LAR_CODIGO_EMPRESA"},
    {10,  R1,  "SCA_EMPRESA",            "EMP_SCE_CODIGO_LOCALEMPRODUCAO",          "EMP_SCE_CODIGO_LOCALEMPRODUCAO",   "LAR_PK_LOCALARMAZENAMENTO",  "SCA_LOCALARMAZENAMENTO",  "LAR_CODIGO_EMPRESA"},
    {11,  R2,  "SCA_SENHA",              "SEN_FATURAMENTO_LOCAL",                   "SEN_FATURAMENTO_ESTAB",            "",                           "",                        ""},
    {12,  R2,  "SCA_EMPRESA",            "EMP_CODIGO_EMPRESA_PARA_BAIXA",           "EMP_CODIGO_EMPRESA_PARA_BAIXA",    "",                           "",                        ""},
    {13,  R1,  "SCA_LANCAMENTO",         "LAN_CODIGO_QUEBRA_FECH_CAIXA",            "LAN_CODIGO_QUEBRA_FECH_CAIXA",     "FCA_PK_FECHAMENTOCAIXA",     "SCA_FECHAMENTOCAIXA",     "FCA_CODIGO_EMPRESA"},
    Whole(14, "UPDATE SCA_CONFIGURACAO SET CON_SGF_BAIXA_CENTRO_CUSTO  = NULL WHERE CON_SGF_BAIXA_CENTRO_CUSTO IN (SELECT CCU_PK_CENTROCUSTO FROM SCA_CENTROCUSTO WHERE CCU_CODIGO_EMPRESA = {code})"),
    {15,  R1,  "SCA_CONFIGURACAO",       "CON_SCE_INTEG_KP_REQ_CCUSTO",             "CON_SCE_INTEG_KP_REQ_CCUSTO",      "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    Whole(16, "UPDATE SCA_CONFIGURACAO SET CON_SGD_FATURA_CENTROCUSTO  = NULL WHERE CON_SGD_FATURA_CENTROCUSTO IN (SELECT CCU_PK_CENTROCUSTO FROM SCA_CENTROCUSTO WHERE CCU_CODIGO_EMPRESA = {code})"),
    Whole(17, "UPDATE SCA_CONFIGURACAO SET CON_UGE_RODUVI_CCUSTO_CMV   = NULL WHERE CON_UGE_RODUVI_CCUSTO_CMV IN (SELECT CCU_PK_CENTROCUSTO FROM SCA_CENTROCUSTO WHERE CCU_CODIGO_EMPRESA = {code})"),
    {18,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_INSS_DESPESA",                 "EMP_CCUSTO_INSS_DESPESA",          "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {19,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_DESP_DESCONTOTITULO",          "EMP_CCUSTO_DESP_DESCONTOTITULO",   "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {20,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_BONIFICACAO_BRINDE",           "EMP_CCUSTO_BONIFICACAO_BRINDE",    "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {21,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_DESPESACARTAO",                "EMP_CCUSTO_DESPESACARTAO",         "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {22,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_ICMSST_DESPESA",               "EMP_CCUSTO_ICMSST_DESPESA",        "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {23,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_IPI_DESPESA",                  "EMP_CCUSTO_IPI_DESPESA",           "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {24,  R1,  "SCA_EMPRESA",            "EMP_SGF_IMPORTA_CENTROCUSTO",             "EMP_SGF_IMPORTA_CENTROCUSTO",      "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {25,  R1,  "SCA_EMPRESA",            "EMP_SFT_PERDAVENDA_COD_CCUSTO",           "EMP_SFT_PERDAVENDA_COD_CCUSTO",    "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {26,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_NOTACREDITO_MANUAL",           "EMP_CCUSTO_NOTACREDITO_MANUAL",    "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {27,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_BAIXA_DOC_ORIG_CC",            "EMP_CCUSTO_BAIXA_DOC_ORIG_CC",     "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {28,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_BAIXA_DOC_ORIG_RECAN",         "EMP_CCUSTO_BAIXA_DOC_ORIG_RECAN",  "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {29,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_IRRF_DESPESA",                 "EMP_CCUSTO_IRRF_DESPESA",          "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {30,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_DESC_OBTIDO_COMPRA",           "EMP_CCUSTO_DESC_OBTIDO_COMPRA",    "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {31,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_ICMS_DESPESA",                 "EMP_CCUSTO_ICMS_DESPESA",          "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {32,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_DESC_CONCEDIDO_VENDA",         "EMP_CCUSTO_DESC_CONCEDIDO_VENDA",  "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {33,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_RECEITA_POR_CLIENTE",          "EMP_CCUSTO_RECEITA_POR_CLIENTE",   "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {34,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_JUROS_CTACORRENTE",            "EMP_CCUSTO_JUROS_CTACORRENTE",     "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {35,  R1,  "SCA_EMPRESA",            "EMP_GEC_CCUSTO_RATEIO_BAIXA",             "EMP_GEC_CCUSTO_RATEIO_BAIXA",      "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {36,  R1,  "SCA_EMPRESA",            "EMP_CCUSTO_ISS_DESPESA",                  "EMP_CCUSTO_ISS_DESPESA",           "CCU_PK_CENTROCUSTO",         "SCA_CENTROCUSTO",         "CCU_CODIGO_EMPRESA"},
    {37,  R2,  "SCA_FUNCIONARIO",        "FUN_CODIGO_EMPRESA",                      "FUN_CODIGO_EMPRESA",               "",                           "",                        ""},
    {38,  R2,  "SCA_CONTA",              "CON_CODIGO_EMPRESA",                      "CON_CODIGO_EMPRESA",               "",                           "",                        ""},
    {39,  R2,  "SCA_PLANOPAGAMENTO",     "PPA_CODIGO_EMPRESA",                      "PPA_CODIGO_EMPRESA",               "",                           "",                        ""},
    {40,  R2,  "SCA_SENHA",              "SEN_CODIGO_EMPRESA",                      "SEN_CODIGO_EMPRESA",               "",                           "",                        ""},
    {41,  R2,  "SCA_SENHA",              "SEN_CODIGO_EMP_RESERVA_TRANSF",           "SEN_CODIGO_EMP_RESERVA_TRANSF",    "",                           "",                        ""},
    {42,  R2,  "SCA_SENHA",              "SEN_FATURAMENTO_ESTAB",                   "SEN_FATURAMENTO_ESTAB",            "",                           "",                        ""},
};
// clang-format on
static_assert(std::size(kRows) == 42 && NumberedFromOne(kRows));

// Turns one row into SQL, with the establishment code already in text form. Each call builds a new
// string from the row alone, so the same row and code always give the same text.
std::string Statement(const Row& row, const std::string& code) {
    // Both short forms begin with "UPDATE ". The whole-statement path never uses out and returns
    // its own expanded text.
    std::string out("UPDATE ");
    // Each short form returns from inside its case, so control leaves the switch only for
    // WholeStatement rows.
    switch (row.form) {
        case R1:
            // R1 example: row 1 with code "7" gives "UPDATE SCA_CONTAARECEBER SET
            // CRE_CODIGO_PAGTOANTECIPADO = NULL WHERE CRE_CODIGO_PAGTOANTECIPADO IN (SELECT
            // PAN_PK_PAGTOANTECIPADO FROM SCA_PAGTOANTECIPADO WHERE PAN_CODIGO_EMPRESA = 7)". The
            // sub-select finds the establishment's keys in table S. RemoveEstablishment runs these
            // statements before the deletion script, while the rows they search in S still exist.
            return out.append(row.T)
                .append(" SET ")
                .append(row.C)
                .append(" = NULL WHERE ")
                .append(row.W)
                .append(" IN (SELECT ")
                .append(row.K)
                .append(" FROM ")
                .append(row.S)
                .append(" WHERE ")
                .append(row.F)
                .append(" = ")
                .append(code)
                .append(")");
        // R2 compares W with the code directly, with no sub-select. Row 3 with code "7" gives
        // "UPDATE SCA_NOTAFISCALSAIDA SET NFS_RETORNO_CODIGO_CUPOMFISCAL = NULL WHERE
        // NFS_CODIGO_EMPRESA = 7". Rows 12 and 37 to 42 null the very column they test, so their W
        // repeats C.
        case R2:
            return out.append(row.T)
                .append(" SET ")
                .append(row.C)
                .append(" = NULL WHERE ")
                .append(row.W)
                .append(" = ")
                .append(code);
        // Only WholeStatement rows reach this point; they drop out of the switch to the expansion
        // below.
        case WholeStatement:
            break;
    }
    // A whole row keeps its own spacing, and each {code} becomes the number. With code "7", row 14
    // ends "... WHERE CCU_CODIGO_EMPRESA = 7)".
    return Expand(row.statement, [&](std::string_view name) -> std::string_view {
        // Any other name is a table error. It throws std::out_of_range, which ends
        // ReleaseEstablishmentStatements before it returns anything.
        if (name != "code") throw std::out_of_range("unknown name in release row");
        // Returns a view of the caller's code text, which lives longer than this Expand call.
        return code;
    });
}

}  // namespace release

// ---------------------------------------------------------------------------
// DeleteEstablishmentData
// D: DELETE FROM {T} WHERE {C} = {code}
// S: DELETE FROM {T} WHERE {C} IN ({Q}), {Q} a sub-select of the catalogue
// N: DELETE FROM {T} WHERE NOT EXISTS (SELECT DISTINCT IEM_CODIGO_ITEM FROM
//    SCA_ITEMEMPRESA WHERE IEM_CODIGO_ITEM = {C})
// Whole rows: 30 (runs of two and three blanks, trailing semicolon), 33, 48
// (two blanks after IN), 140, 199.

namespace deletion {

// D deletes rows that carry the code in column C. S deletes rows whose C is in a catalogue
// sub-select. N deletes rows whose item has no SCA_ITEMEMPRESA row left, whatever the
// establishment. WholeStatement uses the row's own text.
enum Form { D, S, N, WholeStatement };

// One deletion statement. D and N read T and C, S also reads Q, and WholeStatement reads only
// statement.
struct Row {
    // The 1-based position checked by NumberedFromOne. It never reaches the SQL.
    int number;
    Form form;
    // T and C are pasted as written, table-qualified or not. Q holds a kSubSelects tag without
    // braces, such as "IEM-CCU", and Statement adds the braces. Q is empty for D and N rows, which
    // never read it.
    std::string_view T, C, Q;
    // Defaults to empty so short rows can leave it out. Only Whole sets it.
    std::string_view statement = {};
};

// Builds a WholeStatement row. Its text may use {code} and any catalogue tag, because it is
// expanded by ExpandWithCatalogue.
constexpr Row Whole(int number, std::string_view statement) {
    // Leaves T, C and Q empty, since Statement reads none of them for this form.
    return {number, WholeStatement, "", "", "", statement};
}

// clang-format off
constexpr Row kRows[] = {
    {1,    S,  "SCA_REDUCAOZ_TOTALIZADORES",      "RZT_CODIGO_REDUCAOZ",                                       "RDZ"},
    {2,    D,  "SCA_REDUCAOZ",                    "RDZ_CODIGO_EMPRESA",                                        ""},
    {3,    S,  "SCA_LANCAMENTOGERENCIALDETALHE",  "LCG_CODIGO_LANCAMENTOGERENCIAL",                            "LGE"},
    {4,    D,  "SCA_LANCAMENTOGERENCIAL",         "LGE_CODIGO_EMPRESA",                                        ""},
    {5,    D,  "SCA_ITEMPREVENDA",                "IPV_CODIGO_EMPRESA",                                        ""},
    {6,    D,  "SCA_PREVENDA",                    "PVE_CODIGO_EMPRESA",                                        ""},
    {7,    D,  "SCA_FRETESAPAGAR",                "FPA_CODIGO_EMPRESA",                                        ""},
    {8,    D,  "SCA_PISCOFINS_REGISTROS_BLOCOF",  "RBF_CODIGO_EMPRESA",                                        ""},
    {9,    D,  "SCA_PAGTOANTECIPADO",             "PAN_CODIGO_EMPRESA",                                        ""},
    {10,   S,  "SCA_ITEMLIBERACAOENTREGA",        "ILE_CODIGO_LIBERACAOENTREGA",                               "LEN"},
    {11,   S,  "SCA_ITEMLIBERACAOENTREGA",        "ILE_CODIGO_ITEMCONTRENTREGA",                               "ICE-IEM-CCU"},
    {12,   D,  "SCA_LIBERACAOENTREGA",            "LEN_CODIGO_EMPRESA",                                        ""},
    {13,   S,  "SCA_ITEMCONTROLEENTREGA",         "SCA_ITEMCONTROLEENTREGA.ICE_CODIGO_CONTROLEENTREGA",        "CEN"},
    {14,   S,  "SCA_ITEMCONTROLEENTREGA",         "SCA_ITEMCONTROLEENTREGA.ICE_CODIGO_ITEMEMPRESA",            "IEM-CCU"},
    {15,   D,  "SCA_CONTROLEENTREGA",             "CEN_CODIGO_EMPRESA",                                        ""},
    {16,   S,  "SCA_OBSERVACAO_LANCTO_FISCAL",    "OLF_CODIGO_NOTAFISCALSAIDA",                                "NFS"},
    {17,   S,  "SCA_XMLNFSAIDA",                  "SCA_XMLNFSAIDA.XNF_PK_NFSAIDA",                             "NFS"},
    {18,   S,  "SCA_DOCTO_FISCAL_REFERENCIADO",   "DFR_CODIGO_NOTAFISCALSAIDA",                                "NFS"},
    {19,   S,  "SCA_COMISSAOVENDITEMNFSAIDA",     "SCA_COMISSAOVENDITEMNFSAIDA.CIV_CODIGO_NOTAFISCALSAIDA",    "NFS"},
    {20,   S,  "SCA_AJUSTES_DOC_FISCAL",          "ADF_CODIGO_ITEMNFSAIDA",                                    "INS"},
    {21,   S,  "SCA_ITEMNFSAIDA",                 "INS_CODIGO_NFSAIDA",                                        "NFS"},
    {22,   S,  "SCA_ITEMNFSAIDA",                 "INS_CODIGO_CENTROCUSTO",                                    "CCU"},
    {23,   S,  "SCA_OBSERVACAOCORPONOTA",         "OCN_CODIGO_NOTAFISCALSAIDA",                                "NFS"},
    {24,   S,  "SCA_RATEIOBAIXACONTAARECEBER",    "SCA_RATEIOBAIXACONTAARECEBER.RBR_CODIGO_CONTAARECEBER",     "CRE"},
    {25,   S,  "SCA_RATEIOBAIXACONTAARECEBER",    "RBR_CODIGO_CENTROCUSTO",                                    "CCU"},
    {26,   S,  "SCA_RATEIOCONTAARECEBER",         "RCR_CODIGO_CONTAARECEBER",                                  "CRE"},
    {27,   S,  "SCA_RATEIOCONTAARECEBER",         "RCR_CODIGO_CENTROCUSTO",                                    "CCU"},
    {28,   S,  "SCA_BAIXACONTAARECEBER",          "SCA_BAIXACONTAARECEBER.BCR_CODIGO_DOCUMENTO",               "CRE"},
    {29,   S,  "SCA_PRORROGACAOCONTAARECEBER",    "SCA_PRORROGACAOCONTAARECEBER.PCR_CODIGO_PARCELA",           "PCR-CRE"},
    Whole(30, "DELETE FROM SCA_PEDIDOREMESSATITULO WHERE SCA_PEDIDOREMESSATITULO.PRT_CODIGO_PARCELA IN (SELECT PCR_PK_PARCELACONTAARECEBER FROM SCA_PARCELACONTAARECEBER  WHERE SCA_PARCELACONTAARECEBER.PCR_CODIGO_CONTAARECEBER IN   (SELECT CRE_PK_CONTAARECEBER FROM SCA_CONTAARECEBER WHERE CRE_CODIGO_EMPRESA = {code}));"),
    {31,   S,  "SCA_PARCELACONTAARECEBER",        "SCA_PARCELACONTAARECEBER.PCR_CODIGO_CONTAARECEBER",         "CRE"},
    {32,   D,  "SCA_CONTAARECEBER",               "CRE_CODIGO_EMPRESA",                                        ""},
    Whole(33, "UPDATE SCA_CONTACORRENTE SET CCO_CODIGO_FATURACTACORRENTE = NULL WHERE CCO_CODIGO_EMPRESA = {code}"),
    {34,   D,  "SCA_FATURACONTACORRENTE",         "FCC_CODIGO_EMPRESA",                                        ""},
    {35,   D,  "SCA_CONTACORRENTE",               "CCO_CODIGO_EMPRESA",                                        ""},
    {36,   S,  "SCA_GRADEITEMCUPOMFISCAL",        "GIC_CODIGO_CUPOMFISCAL",                                    "CUP"},
    {37,   D,  "SCA_ITEMCUPOMFISCAL",             "ICU_CODIGO_EMPRESA",                                        ""},
    {38,   S,  "SCA_ITEMCUPOMFISCAL",             "ICU_CODIGO_CUPOMFISCAL",                                    "CUP"},
    {39,   S,  "SCA_ITEMCUPOMFISCAL",             "ICU_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {40,   S,  "SCA_ITEMCUPOMFISCAL",             "ICU_CODIGO_ITEMEMPRESA",                                    "IEM"},
    {41,   S,  "SCA_ITEMCUPOMFISCAL",             "SCA_ITEMCUPOMFISCAL.ICU_CODIGO_ITEMLOCAL",                  "ILE-LAR"},
    {42,   D,  "SCA_CUPOMFISCAL",                 "CUP_CODIGO_EMPRESA",                                        ""},
    {43,   S,  "SCA_CONHECIMENTONFENTRADA",       "SCA_CONHECIMENTONFENTRADA.CNE_CODIGO_NFSAIDA",              "NFS"},
    {44,   S,  "SCA_PRAZOS_INFORMADOS",           "SCA_PRAZOS_INFORMADOS.PRI_CODIGO_NOTAFISCALSAIDA",          "NFS"},
    {45,   S,  "SCA_RATEIOBAIXACONTAAPAGAR",      "SCA_RATEIOBAIXACONTAAPAGAR.RBP_CODIGO_CONTAAPAGAR",         "CPA"},
    {46,   S,  "SCA_RATEIOBAIXACONTAAPAGAR",      "RBP_CODIGO_CENTROCUSTO",                                    "CCU"},
    {47,   S,  "SCA_BAIXACONTAAPAGAR",            "SCA_BAIXACONTAAPAGAR.BCP_CODIGO_DOCUMENTO",                 "CPA"},
    Whole(48, "DELETE FROM SCA_PRORROGACAOCONTAAPAGAR WHERE SCA_PRORROGACAOCONTAAPAGAR.PCA_CODIGO_PARCELA IN  (SELECT PCP_PK_PARCELACONTAAPAGAR FROM SCA_PARCELACONTAAPAGAR INNER JOIN SCA_CONTAAPAGAR ON PCP_CODIGO_CONTAAPAGAR = CPA_PK_CONTAAPAGAR WHERE CPA_CODIGO_EMPRESA = {code})"),
    {49,   S,  "SCA_PARCELACONTAAPAGAR",          "SCA_PARCELACONTAAPAGAR.PCP_CODIGO_CONTAAPAGAR",             "CPA"},
    {50,   S,  "SCA_RATEIOCONTAAPAGAR",           "SCA_RATEIOCONTAAPAGAR.RCP_CODIGO_CONTAAPAGAR",              "CPA"},
    {51,   S,  "SCA_RATEIOCONTAAPAGAR",           "RCP_CODIGO_CENTROCUSTO",                                    "CCU"},
    {52,   D,  "SCA_CONTAAPAGAR",                 "CPA_CODIGO_EMPRESA",                                        ""},
    {53,   S,  "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_TIPO_EMISSAO",                                   "TEN"},
    {54,   D,  "SCA_NOTAFISCALSAIDA",             "NFS_CODIGO_EMPRESA",                                        ""},
    {55,   D,  "SCA_TIPOEMISSAO_NOTAFISCAL",      "TEN_CODIGO_EMPRESA",                                        ""},
    {56,   D,  "SCA_LIMITEDESCONTOACRESCIMO",     "SCA_LIMITEDESCONTOACRESCIMO.LDA_CODIGO_EMPRESA",            ""},
    {57,   D,  "SCA_OBSERVACAOFATURAMENTO",       "SCA_OBSERVACAOFATURAMENTO.OBF_CODIGO_EMPRESA",              ""},
    {58,   D,  "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_EMPRESA",                                        ""},
    {59,   S,  "SCA_OPERACAO_NFE",                "NFE_CODIGO_NOTAFISCALENTRADA",                              "NFE"},
    {60,   S,  "SCA_OBSERVACAO_LANCTO_FISCAL",    "OLF_CODIGO_NOTAFISCALENTRADA",                              "NFE"},
    {61,   S,  "SCA_RATEIOCONTAAPAGAR",           "SCA_RATEIOCONTAAPAGAR.RCP_CODIGO_NFENTRADA",                "NFE"},
    {62,   S,  "SCA_RATEIOCONTAAPAGAR",           "RCP_CODIGO_ITEMNFENTRADA",                                  "INE-IEM-CCU"},
    {63,   S,  "SCA_RATEIOCONTAAPAGAR",           "RCP_CODIGO_ITEMNFENTRADA",                                  "INE-ILE-LAR"},
    {64,   S,  "SCA_AJUSTES_DOC_FISCAL",          "ADF_CODIGO_ITEMNFENTRADA",                                  "INE"},
    {65,   S,  "SCA_NUMEROSERIEITEM",             "SCA_NUMEROSERIEITEM.NSI_CODIGO_ITEMNF",                     "INE"},
    {66,   S,  "SCA_NUMEROSERIEITEMNF",           "SCA_NUMEROSERIEITEMNF.NSN_CODIGO_ITEMNF",                   "INE"},
    {67,   D,  "SCA_HISTORICOCUSTOLIQUIDO",       "SCA_HISTORICOCUSTOLIQUIDO.HCL_CODIGO_EMPRESA",              ""},
    {68,   S,  "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {69,   S,  "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMLOCAL",                                      "ILE-LAR"},
    {70,   S,  "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEMEMPRESA",                                    "IEM"},
    {71,   D,  "SCA_ITEMNFENTRADA",               "INE_CODIGO_EMPRESA",                                        ""},
    {72,   S,  "SCA_ITEMNFENTRADA",               "INE_CODIGO_NFENTRADA",                                      "NFE"},
    {73,   S,  "SCA_ITEMNFENTRADA",               "INE_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {74,   S,  "SCA_ITEMNFENTRADA",               "SCA_ITEMNFENTRADA.INE_CODIGO_ITEMLOCAL",                    "ILE-LAR"},
    {75,   S,  "SCA_CONHECIMENTONFENTRADA",       "SCA_CONHECIMENTONFENTRADA.CNE_CODIGO_NFENTRADA",            "NFE"},
    {76,   S,  "SCA_CONHECIMENTONFENTRADA",       "SCA_CONHECIMENTONFENTRADA.CNE_CODIGO_NFENTRADA_CONHECIME",  "NFE"},
    {77,   D,  "SCA_MARKUPITEMEMP",               "SCA_MARKUPITEMEMP.MIE_CODIGO_EMPRESA",                      ""},
    {78,   S,  "SCA_MARKUPITEMEMP",               "MIE_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {79,   D,  "SCA_TABELAPRECOITEMEMPRESA",      "SCA_TABELAPRECOITEMEMPRESA.TPI_CODIGO_EMPRESA",             ""},
    {80,   D,  "SCA_NOTAFISCALENTRADA",           "NFE_CODIGO_EMPRESA",                                        ""},
    {81,   D,  "SCA_ITEMTRIBITEMEMPRESA",         "SCA_ITEMTRIBITEMEMPRESA.ITI_CODIGO_EMPRESA",                ""},
    {82,   D,  "SCA_ITEMORCAMENTO",               "SCA_ITEMORCAMENTO.IOR_CODIGO_EMPRESA",                      ""},
    {83,   S,  "SCA_HISTORICO_ORC_PED",           "HOP_CODIGO_ORCAMENTO",                                      "ORC"},
    {84,   S,  "SCA_HISTORICOSITORCAMENTO",       "SCA_HISTORICOSITORCAMENTO.HSO_CODIGO_ORCAMENTO",            "ORC"},
    {85,   S,  "SCA_COMISSAOVENDITEMSAIDA",       "SCA_COMISSAOVENDITEMSAIDA.CVS_CODIGO_SAIDA",                "SAI"},
    {86,   S,  "SCA_COMISSAOVENDITEMSAIDA",       "SCA_COMISSAOVENDITEMSAIDA.CVS_CODIGO_ITEM_SAIDA",           "ISA-CCU"},
    {87,   S,  "SCA_RATEIO_COMPRAS",              "RAC_CODIGO_PEDIDOCOMPRA",                                   "PEC"},
    {88,   S,  "SCA_ITEMPEDIDOCOMPRA",            "IPE_CODIGO_PEDIDOCOMPRA",                                   "PEC"},
    {89,   D,  "SCA_PEDIDOCOMPRA",                "PEC_CODIGO_EMPRESA",                                        ""},
    {90,   S,  "SCA_PREVISAOPAGAMENTOOC",         "PPO_CODIGO_ORDEMCOMPRA",                                    "ORD"},
    {91,   S,  "SCA_RATEIO_COMPRAS",              "RAC_CODIGO_ORDEMCOMPRA",                                    "ORD"},
    {92,   S,  "SCA_ITEMORDEMCOMPRA",             "IOC_CODIGO_ORDEMCOMPRA",                                    "ORD"},
    {93,   D,  "SCA_ORDEMCOMPRA",                 "ORD_CODIGO_EMPRESA",                                        ""},
    {94,   S,  "SCA_GRADEITEMSAIDA",              "GIS_CODIGO_SAIDA",                                          "SAI"},
    {95,   D,  "SCA_ITEMSAIDA",                   "SCA_ITEMSAIDA.ISA_CODIGO_EMPRESA",                          ""},
    {96,   S,  "SCA_ITEMSAIDA",                   "SCA_ITEMSAIDA.ISA_CODIGO_SAIDA",                            "SAI"},
    {97,   S,  "SCA_ITEMSAIDA",                   "ISA_CODIGO_CENTROCUSTO",                                    "CCU"},
    {98,   D,  "SCA_CONTACORRENTE",               "SCA_CONTACORRENTE.CCO_CODIGO_EMPRESA",                      ""},
    {99,   S,  "SCA_ITEMORDEMEXPEDICAO",          "SCA_ITEMORDEMEXPEDICAO.IOX_CODIGO_ORDERMEXPEDICAO",         "OEX"},
    {100,  D,  "SCA_ORDEMEXPEDICAO",              "SCA_ORDEMEXPEDICAO.OEX_CODIGO_EMPRESA",                     ""},
    {101,  D,  "SCA_CONTAFUNCIONARIO",            "CFU_CODIGO_EMPRESA",                                        ""},
    {102,  D,  "SCA_TROCAITEMENVIADO",            "SCA_TROCAITEMENVIADO.TIE_CODIGO_EMPRESA",                   ""},
    {103,  S,  "SCA_TROCAITEMENVIADO",            "SCA_TROCAITEMENVIADO.TIE_CODIGO_ITEMEMPRESA",               "IEM-CCU"},
    {104,  D,  "SCA_TROCAITEMDEVOLVIDO",          "SCA_TROCAITEMDEVOLVIDO.TID_CODIGO_EMPRESA",                 ""},
    {105,  S,  "SCA_TROCAITEMDEVOLVIDO",          "SCA_TROCAITEMDEVOLVIDO.TID_CODIGO_ITEMEMPRESA",             "IEM-CCU"},
    {106,  D,  "SCA_TROCADEMERCADORIA",           "SCA_TROCADEMERCADORIA.TRM_CODIGO_EMPRESA",                  ""},
    {107,  D,  "SCA_ITEMDEVOLUCAOSAIDA",          "SCA_ITEMDEVOLUCAOSAIDA.IDS_CODIGO_EMPRESA",                 ""},
    {108,  D,  "SCA_DEVOLUCAOSAIDA",              "SCA_DEVOLUCAOSAIDA.DSA_CODIGO_EMPRESA",                     ""},
    {109,  S,  "SCA_ITEMHISTORICOPLACA",          "IHP_CODIGO_HISTORICOPLACA",                                 "HPL"},
    {110,  D,  "SCA_HISTORICOPLACA",              "HPL_CODIGO_EMPRESA",                                        ""},
    {111,  D,  "SCA_SAIDA",                       "SAI_CODIGO_EMPRESA",                                        ""},
    {112,  S,  "SCA_MULTIPLOSCARTOES",            "SCA_MULTIPLOSCARTOES.MCA_CODIGO_ORCAMENTO",                 "ORC"},
    {113,  S,  "SCA_ITEMORCAMENTO",               "IOR_CODIGO_ORCAMENTO",                                      "ORC"},
    {114,  S,  "SCA_ITEMORCAMENTO",               "IOR_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {115,  D,  "SCA_ORCAMENTO",                   "SCA_ORCAMENTO.ORC_CODIGO_EMPRESA",                          ""},
    {116,  D,  "SCA_TABELAPRECOPROMOITEMEMP",     "SCA_TABELAPRECOPROMOITEMEMP.TPP_CODIGO_EMPRESA",            ""},
    {117,  D,  "SCA_ITEMTRIBITEMEMPRESA",         "SCA_ITEMTRIBITEMEMPRESA.ITI_CODIGO_EMPRESA",                ""},
    {118,  S,  "SCA_ITEMTRIBITEMEMPRESA",         "ITI_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {119,  D,  "SCA_TABELAPRECOITEMEMPRESA",      "SCA_TABELAPRECOITEMEMPRESA.TPI_CODIGO_EMPRESA",             ""},
    {120,  S,  "SCA_TABELAPRECOITEMEMPRESA",      "SCA_TABELAPRECOITEMEMPRESA.TPI_CODIGO_ITEMEMPRESA",         "IEM"},
    {121,  S,  "SCA_TABELAPRECOITEMEMPRESA",      "TPI_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {122,  S,  "SCA_ITEMINVENTARIO",              "SCA_ITEMINVENTARIO.IIN_CODIGO_INVENTARIO",                  "INV"},
    {123,  S,  "SCA_ITEMINVENTARIO",              "SCA_ITEMINVENTARIO.IIN_CODIGO_ITEMEMPRESA",                 "IEM"},
    {124,  S,  "SCA_ITEMINVENTARIO",              "SCA_ITEMINVENTARIO.IIN_CODIGO_ITEMEMPRESA",                 "IEM-CCU"},
    {125,  S,  "SCA_ITEMINVENTARIO",              "SCA_ITEMINVENTARIO.IIN_CODIGO_ITEMLOCAL",                   "ILE-LAR"},
    {126,  D,  "SCA_INVENTARIO",                  "SCA_INVENTARIO.INV_CODIGO_EMPRESA",                         ""},
    {127,  S,  "SCA_INVENTARIO",                  "SCA_INVENTARIO.INV_CODIGO_LOCALARMAZENAMENTO",              "LAR"},
    {128,  S,  "SCA_GRADEITEMREQUISICAO",         "GIR_CODIGO_REQUISICAO",                                     "REQ"},
    {129,  S,  "SCA_ITEMREQUISICAO",              "SCA_ITEMREQUISICAO.IRE_CODIGO_REQUISICAO",                  "REQ"},
    {130,  S,  "SCA_ITEMREQUISICAO",              "IRE_CODIGO_CENTROCUSTO",                                    "CCU"},
    {131,  S,  "SCA_ITEMREQUISICAO",              "IRE_CODIGO_ITEMEMPRESA",                                    "IEM-CCU"},
    {132,  D,  "SCA_REQUISICAO",                  "SCA_REQUISICAO.REQ_CODIGO_EMPRESA",                         ""},
    {133,  S,  "SCA_REQUISICAO",                  "REQ_CODGO_CENTROCUSTO",                                     "CCU"},
    {134,  S,  "SCA_GRADEITEMTRANSFERENCIA",      "GIT_CODIGO_TRANSFERENCIA",                                  "TRA"},
    {135,  S,  "SCA_ITEMTRANSFERENCIA",           "SCA_ITEMTRANSFERENCIA.ITR_CODIGO_TRANSFERENCIA",            "TRA-Q"},
    {136,  S,  "SCA_ITEMTRANSFERENCIA",           "SCA_ITEMTRANSFERENCIA.ITR_CODIGO_ITEMEMPRESA_ORIG",         "IEM"},
    {137,  S,  "SCA_ITEMTRANSFERENCIA",           "SCA_ITEMTRANSFERENCIA.ITR_CODIGO_ITEMEMPRESA_DEST",         "IEM"},
    {138,  S,  "SCA_ITEMTRANSFERENCIA",           "SCA_ITEMTRANSFERENCIA.ITR_CODIGO_ITEMEMPRESA_ORIG",         "IEM-CCU"},
    {139,  S,  "SCA_ITEMTRANSFERENCIA",           "SCA_ITEMTRANSFERENCIA.ITR_CODIGO_ITEMEMPRESA_DEST",         "IEM-CCU"},
    Whole(140, "DELETE FROM SCA_TRANSFERENCIA WHERE ((SCA_TRANSFERENCIA.TRA_CODIGO_EMPRESA_ORIG = {code}) OR (SCA_TRANSFERENCIA.TRA_CODIGO_EMPRESA_DEST = {code}))"),
    {141,  S,  "SCA_HISTORICOSALDOITEM",          "HSI_CODIGO_SALDOITEMEMPRESA",                               "SIE-IEM"},
    {142,  S,  "SCA_HISTORICOSALDOITEM",          "HSI_CODIGO_SALDOITEMEMPRESA",                               "SIE-IEM-CCU"},
    {143,  S,  "SCA_HISTORICOSALDOITEM",          "HSI_CODIGO_SALDOITEMEMPRESA",                               "SIE-ILE-LAR"},
    {144,  S,  "SCA_SALDOITEMEMPRESA",            "SCA_SALDOITEMEMPRESA.SIE_CODIGO_ITEMEMPRESA",               "IEM"},
    {145,  S,  "SCA_SALDOITEMEMPRESA",            "SCA_SALDOITEMEMPRESA.SIE_CODIGO_ITEMEMPRESA",               "IEM-CCU"},
    {146,  S,  "SCA_SALDOITEMEMPRESA",            "SIE_CODIGO_ITEMLOCALEMPRESA",                               "ILE-LAR"},
    {147,  S,  "SCA_SALDOITEMFISICAJURIDICA",     "SCA_SALDOITEMFISICAJURIDICA.SFJ_CODIGO_ITEMEMPRESA",        "IEM"},
    {148,  S,  "SCA_SALDOITEMFISICAJURIDICA",     "SCA_SALDOITEMFISICAJURIDICA.SFJ_CODIGO_ITEMEMPRESA",        "IEM-CCU"},
    {149,  S,  "SCA_ETIQUETAVEICULO_CONTROLE",    "EVC_CODIGO_ITEMEMPRESA",                                    "IEM"},
    {150,  S,  "SCA_SALDOITEMTIPOGRADE",          "SIT_CODIGO_ITEMLOCALEMPRESA",                               "ILE-IEM"},
    {151,  S,  "SCA_ITEMLOCALEMPRESA",            "SCA_ITEMLOCALEMPRESA.ILE_CODIGO_ITEMEMPRESA",               "IEM"},
    {152,  S,  "SCA_ITEMLOCALEMPRESA",            "SCA_ITEMLOCALEMPRESA.ILE_CODIGO_LOCALARMAZENAMENTO",        "LAR"},
    {153,  S,  "SCA_ITEMLOCALEMPRESA",            "SCA_ITEMLOCALEMPRESA.ILE_CODIGO_ITEMEMPRESA",               "IEM-CCU"},
    {154,  D,  "SCA_CONVERSORUNIDADE",            "SCA_CONVERSORUNIDADE.COU_CODIGO_ESTABELECIMENTO",           ""},
    {155,  D,  "SCA_PERCICMSDESTAQUEITEMEMP",     "SCA_PERCICMSDESTAQUEITEMEMP.PID_CODIGO_EMPRESA",            ""},
    {156,  D,  "SCA_ITEMEMPRESAXMATPRIMA",        "SCA_ITEMEMPRESAXMATPRIMA.IEP_CODIGO_EMPRESA",               ""},
    {157,  D,  "SCA_KITITEMEMPRESA",              "SCA_KITITEMEMPRESA.KIE_CODIGO_EMPRESA",                     ""},
    {158,  S,  "SCA_VENDA_PERMITIDA_ITEM",        "SCA_VENDA_PERMITIDA_ITEM.VPI_PK_ITEMEMPRESA",               "IEM"},
    {159,  D,  "SCA_COMPOSICAO_ITEM_ENTRADA",     "SCA_COMPOSICAO_ITEM_ENTRADA.CIE_CODIGO_EMPRESA",            ""},
    {160,  D,  "SCA_PERCDESCONTOITEMEMPRESA",     "PDI_CODIGO_EMPRESA",                                        ""},
    {161,  D,  "SCA_ITEMCUBAGEM",                 "ICU_CODIGO_EMPRESA",                                        ""},
    {162,  D,  "SCA_PERCCOMISSAOITEMEMPRESA",     "PCI_CODIGO_EMPRESA",                                        ""},
    {163,  D,  "SCA_PERCIPIITEMEMPRESA",          "PII_CODIGO_EMPRESA",                                        ""},
    {164,  D,  "SCA_ITEMEMPRESA",                 "IEM_CODIGO_EMPRESA",                                        ""},
    {165,  S,  "SCA_ITEMEMPRESA",                 "IEM_CODIGO_CENTRO_CUSTO",                                   "CCU"},
    {166,  N,  "SCA_CODIGOBARRAS",                "CBA_CODIGO_ITEM",                                           ""},
    {167,  N,  "SCA_ITEMCST",                     "ICS_CODIGO_ITEM",                                           ""},
    {168,  N,  "SCA_MVAITEM",                     "MIT_CODIGO_ITEM",                                           ""},
    {169,  N,  "SCA_PMPFITEM",                    "PMP_CODIGO_ITEM",                                           ""},
    {170,  N,  "SCA_PROMOCAODESCONTOPORQTDE",     "PDQ_CODIGO_ITEM",                                           ""},
    {171,  N,  "SCA_TRIBUTACAOFEDERAL",           "TFE_CODIGO_ITEM",                                           ""},
    {172,  N,  "SCA_ITEMFORNECEDOR",              "IFO_CODIGO_ITEM",                                           ""},
    {173,  N,  "SCA_ITEMFORNECEDORXML",           "IFX_CODIGO_ITEM",                                           ""},
    {174,  N,  "SCA_HISTORICOCUSTOLIQUIDO",       "HCL_CODIGO_ITEM",                                           ""},
    {175,  N,  "SCA_ITEM",                        "ITE_PK_ITEM",                                               ""},
    {176,  D,  "SCA_LOCALARMAZENAMENTO",          "LAR_CODIGO_EMPRESA",                                        ""},
    {177,  D,  "SCA_TRIBUTACAOFEDERAL",           "TFE_CODIGO_EMPRESA",                                        ""},
    {178,  D,  "SCA_TIPOTRIBUTARIO_CONFIG",       "SCA_TIPOTRIBUTARIO_CONFIG.TTC_CODIGO_EMPRESA",              ""},
    {179,  D,  "SCA_NATUREZAOPERACAO_CONFIG",     "SCA_NATUREZAOPERACAO_CONFIG.NOC_CODIGO_EMPRESA",            ""},
    {180,  D,  "SCA_HISTORICOSINTEGRA",           "SCA_HISTORICOSINTEGRA.HSI_CODIGO_EMPRESA",                  ""},
    {181,  S,  "SCA_ITEMORDEMCOMPRA",             "SCA_ITEMORDEMCOMPRA.IOC_CODIGO_ORDEMCOMPRA",                "ORD-Q"},
    {182,  D,  "SCA_ORDEMCOMPRA",                 "SCA_ORDEMCOMPRA.ORD_CODIGO_EMPRESA",                        ""},
    {183,  D,  "SCA_ORDEMCARREGAMENTO",           "SCA_ORDEMCARREGAMENTO.OCA_CODIGO_EMPRESA",                  ""},
    {184,  S,  "SCA_KITITEMEMPRESA",              "KIE_CODIGO_SERVICO",                                        "SER"},
    {185,  S,  "SCA_KITITEMEMPRESA",              "KIE_CODIGO_SERVICO_KIT",                                    "SER"},
    {186,  D,  "SCA_KITITEMEMPRESA",              "KIE_CODIGO_EMPRESA",                                        ""},
    {187,  D,  "SCA_SERVICO",                     "SER_CODIGO_EMPRESA",                                        ""},
    {188,  S,  "SCA_REDUCAOZ_TOTALIZADORES",      "RZT_CODIGO_REDUCAOZ",                                       "RDZ"},
    {189,  D,  "SCA_REDUCAOZ",                    "RDZ_CODIGO_EMPRESA",                                        ""},
    {190,  D,  "SCA_SENHAESTABELECIMENTO",        "SEN_CODIGO_EMPRESA",                                        ""},
    {191,  D,  "SCA_SANGRIASUPRIMENTOCAIXA",      "SSC_CODIGO_EMPRESA",                                        ""},
    {192,  S,  "SCA_DOCSFECHAMENTOCAIXA",         "DFC_CODIGO_FECHAMENTOCAIXA",                                "FCA"},
    {193,  D,  "SCA_FECHAMENTOCAIXA",             "FCA_CODIGO_EMPRESA",                                        ""},
    {194,  D,  "SCA_FATURACONTACORRENTE",         "FCC_CODIGO_EMPRESA",                                        ""},
    {195,  D,  "SCA_EQUIPAMENTOECF",              "ECF_CODIGO_EMPRESA",                                        ""},
    {196,  S,  "SCA_ITEMTIPOGRADE",               "ITG_CODIGO_TIPOGRADE",                                      "TGR"},
    {197,  D,  "SCA_TIPOGRADE",                   "TGR_CODIGO_EMPRESA",                                        ""},
    {198,  D,  "SCA_CENTROCUSTO",                 "CCU_CODIGO_EMPRESA",                                        ""},
    Whole(199, "DELETE FROM SCA_NOTIFICA_PDV"),
    {200,  D,  "SCA_BASES_DADOS_PDV",             "BDP_CODIGO_EMPRESA",                                        ""},
    {201,  S,  "SCA_ITEMCOLETAFOR",               "ICF_CODIGO_ITEM",                                           "ICP-CLP"},
    {202,  S,  "SCA_ITEMCOLETAPRECO",             "ICP_CODIGO_COLETAPRECO",                                    "CLP"},
    {203,  D,  "SCA_COLETAPRECO",                 "CLP_CODIGO_EMPRESA",                                        ""},
    {204,  D,  "SCA_DIASPLANOPAGAMENTO",          "DDP_CODIGO_EMPRESA",                                        ""},
    {205,  D,  "SCA_PISCOFINS_FOLHA",             "PCF_CODIGO_EMPRESA",                                        ""},
    {206,  S,  "SCA_PISCOFINS_DESONERACAO_TIPI",  "PDT_CODIGO_PISCOFINS_DESONERACA",                           "PCD"},
    {207,  D,  "SCA_PISCOFINS_DESONERACAO",       "PCD_CODIGO_EMPRESA",                                        ""},
    {208,  S,  "SCA_ITEMOBJETO_OS",               "IOO_CODIGO_OBJETO_OS",                                      "OBJ"},
    {209,  S,  "SCA_DADOSOBJETO_OS",              "DOO_CODIGO_OBJETO_OS",                                      "OBJ"},
    {210,  S,  "SCA_CHECKLISTOBJETO_OS",          "COO_CODIGO_OBJETO_OS",                                      "OBJ"},
    {211,  D,  "SCA_OBJETO_OS",                   "OBJ_CODIGO_EMPRESA",                                        ""},
    {212,  D,  "SCA_SINTEGRAPDV",                 "SIP_CODIGO_EMPRESA",                                        ""},
    {213,  D,  "SCA_EMPRESA",                     "EMP_CODIGO",                                                ""},
};
// clang-format on
static_assert(std::size(kRows) == 213 && NumberedFromOne(kRows));

// One named entry of the deletion catalogue. Its text carries no outer parentheses; the S form and
// the texts that name a tag write them around the placeholder, as ICE-IEM-CCU does with "IN
// ({IEM-CCU})".
struct SubSelect {
    // Matched exactly, case and hyphens included, against the name between braces. The lookup
    // takes the first entry with an equal tag, so a later duplicate could never be reached.
    std::string_view tag;
    // May contain {code} and other tags, which are expanded recursively. TRA uses {code} twice,
    // and each occurrence receives the number.
    std::string_view text;
};

// Inside a sub-select, {TAG} is the full text of the sub-select with that tag.
// ICE-IEM-CCU has two blanks before its parenthesis.
// clang-format off
constexpr SubSelect kSubSelects[] = {
    {"CCU",          "SELECT CCU_PK_CENTROCUSTO FROM SCA_CENTROCUSTO WHERE CCU_CODIGO_EMPRESA = {code}"},
    {"CEN",          "SELECT SCA_CONTROLEENTREGA.CEN_PK_CONTROLEENTREGA FROM SCA_CONTROLEENTREGA WHERE CEN_CODIGO_EMPRESA = {code}"},
    {"CLP",          "SELECT CLP_PK_COLETAPRECO FROM SCA_COLETAPRECO WHERE CLP_CODIGO_EMPRESA = {code}"},
    {"CPA",          "SELECT CPA_PK_CONTAAPAGAR FROM SCA_CONTAAPAGAR WHERE CPA_CODIGO_EMPRESA = {code}"},
    {"CRE",          "SELECT CRE_PK_CONTAARECEBER FROM SCA_CONTAARECEBER WHERE CRE_CODIGO_EMPRESA = {code}"},
    {"CUP",          "SELECT CUP_PK_CUPOMFISCAL FROM SCA_CUPOMFISCAL WHERE CUP_CODIGO_EMPRESA = {code}"},
    {"FCA",          "SELECT FCA_PK_FECHAMENTOCAIXA FROM SCA_FECHAMENTOCAIXA WHERE FCA_CODIGO_EMPRESA = {code}"},
    {"HPL",          "SELECT HPL_PK_HISTORICOPLACA FROM SCA_HISTORICOPLACA WHERE HPL_CODIGO_EMPRESA = {code}"},
    {"ICE-IEM-CCU",  "SELECT ICE_PK_ITEMCONTROLEENTREGA FROM SCA_ITEMCONTROLEENTREGA WHERE ICE_CODIGO_ITEMEMPRESA IN  ({IEM-CCU})"},
    {"ICP-CLP",      "SELECT ICP_PK_ITEMCOLETAPRECO FROM SCA_ITEMCOLETAPRECO INNER JOIN SCA_COLETAPRECO ON ICP_CODIGO_COLETAPRECO = CLP_PK_COLETAPRECO WHERE CLP_CODIGO_EMPRESA = {code}"},
    {"IEM",          "SELECT IEM_PK_ITEMEMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_EMPRESA = {code}"},
    {"IEM-CCU",      "SELECT IEM_PK_ITEMEMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_CENTRO_CUSTO IN ({CCU})"},
    {"ILE-IEM",      "SELECT ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA WHERE ILE_CODIGO_ITEMEMPRESA IN ({IEM})"},
    {"ILE-LAR",      "SELECT ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA WHERE ILE_CODIGO_LOCALARMAZENAMENTO IN ({LAR})"},
    {"INE",          "SELECT INE_PK_ITEMNFENTRADA FROM SCA_ITEMNFENTRADA WHERE INE_CODIGO_EMPRESA = {code}"},
    {"INE-IEM-CCU",  "SELECT INE_PK_ITEMNFENTRADA FROM SCA_ITEMNFENTRADA WHERE INE_CODIGO_ITEMEMPRESA IN ({IEM-CCU})"},
    {"INE-ILE-LAR",  "SELECT INE_PK_ITEMNFENTRADA FROM SCA_ITEMNFENTRADA WHERE INE_CODIGO_ITEMLOCAL IN ({ILE-LAR})"},
    {"INS",          "SELECT INS_PK_ITEMNFSAIDA FROM SCA_ITEMNFSAIDA WHERE INS_CODIGO_EMPRESA = {code}"},
    {"INV",          "SELECT INV_PK_INVENTARIO FROM SCA_INVENTARIO WHERE INV_CODIGO_EMPRESA = {code}"},
    {"ISA-CCU",      "SELECT ISA_PK_ITEMSAIDA FROM SCA_ITEMSAIDA WHERE ISA_CODIGO_CENTROCUSTO IN ({CCU})"},
    {"LAR",          "SELECT LAR_PK_LOCALARMAZENAMENTO FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO_EMPRESA = {code}"},
    {"LEN",          "SELECT LEN_PK_LIBERACAOENTREGA FROM SCA_LIBERACAOENTREGA WHERE LEN_CODIGO_EMPRESA = {code}"},
    {"LGE",          "SELECT LGE_PK_LANCAMENTOGERENCIAL FROM SCA_LANCAMENTOGERENCIAL WHERE LGE_CODIGO_EMPRESA = {code}"},
    {"NFE",          "SELECT NFE_PK_NOTAFISCALENTRADA FROM SCA_NOTAFISCALENTRADA WHERE NFE_CODIGO_EMPRESA = {code}"},
    {"NFS",          "SELECT NFS_PK_NOTAFISCALSAIDA FROM SCA_NOTAFISCALSAIDA WHERE NFS_CODIGO_EMPRESA = {code}"},
    {"OBJ",          "SELECT OBJ_PK_OBJETO_OS FROM SCA_OBJETO_OS WHERE OBJ_CODIGO_EMPRESA = {code}"},
    {"OEX",          "SELECT SCA_ORDEMEXPEDICAO.OEX_PK_ORDEMEXPEDICAO FROM SCA_ORDEMEXPEDICAO WHERE OEX_CODIGO_EMPRESA = {code}"},
    {"ORC",          "SELECT ORC_PK_ORCAMENTO FROM SCA_ORCAMENTO WHERE ORC_CODIGO_EMPRESA = {code}"},
    {"ORD",          "SELECT ORD_PK_ORDEMCOMPRA FROM SCA_ORDEMCOMPRA WHERE ORD_CODIGO_EMPRESA = {code}"},
    {"ORD-Q",        "SELECT SCA_ORDEMCOMPRA.ORD_PK_ORDEMCOMPRA FROM SCA_ORDEMCOMPRA WHERE ORD_CODIGO_EMPRESA = {code}"},
    {"PCD",          "SELECT PCD_PK_PISCOFINS_DESONERACAO FROM SCA_PISCOFINS_DESONERACAO WHERE PCD_CODIGO_EMPRESA = {code}"},
    {"PCR-CRE",      "SELECT PCR_PK_PARCELACONTAARECEBER FROM SCA_PARCELACONTAARECEBER INNER JOIN SCA_CONTAARECEBER ON PCR_CODIGO_CONTAARECEBER = CRE_PK_CONTAARECEBER WHERE CRE_CODIGO_EMPRESA = {code}"},
    {"PEC",          "SELECT PEC_PK_PEDIDOCOMPRA FROM SCA_PEDIDOCOMPRA WHERE PEC_CODIGO_EMPRESA = {code}"},
    {"RDZ",          "SELECT RDZ_PK_REDUCAOZ FROM SCA_REDUCAOZ WHERE RDZ_CODIGO_EMPRESA = {code}"},
    {"REQ",          "SELECT REQ_PK_REQUISICAO FROM SCA_REQUISICAO WHERE REQ_CODIGO_EMPRESA = {code}"},
    {"SAI",          "SELECT SAI_PK_SAIDA FROM SCA_SAIDA WHERE SAI_CODIGO_EMPRESA = {code}"},
    {"SER",          "SELECT SER_CODIGO FROM SCA_SERVICO WHERE SER_CODIGO_EMPRESA = {code}"},
    {"SIE-IEM",      "SELECT SCA_SALDOITEMEMPRESA.SIE_PK_SALDOITEMEMPRESA FROM SCA_SALDOITEMEMPRESA INNER JOIN SCA_ITEMEMPRESA ON SIE_CODIGO_ITEMEMPRESA = IEM_PK_ITEMEMPRESA WHERE IEM_CODIGO_EMPRESA = {code}"},
    {"SIE-IEM-CCU",  "SELECT SCA_SALDOITEMEMPRESA.SIE_PK_SALDOITEMEMPRESA FROM SCA_SALDOITEMEMPRESA INNER JOIN SCA_ITEMEMPRESA ON SIE_CODIGO_ITEMEMPRESA = IEM_PK_ITEMEMPRESA WHERE IEM_CODIGO_CENTRO_CUSTO IN ({CCU})"},
    {"SIE-ILE-LAR",  "SELECT SCA_SALDOITEMEMPRESA.SIE_PK_SALDOITEMEMPRESA FROM SCA_SALDOITEMEMPRESA INNER JOIN SCA_ITEMLOCALEMPRESA ON SIE_CODIGO_ITEMLOCALEMPRESA = ILE_PK_ITEMLOCALEMPRESA WHERE ILE_CODIGO_LOCALARMAZENAMENTO IN ({LAR})"},
    {"TEN",          "SELECT TEN_PK_TIPOEMISSAO_NOTAFISCAL FROM SCA_TIPOEMISSAO_NOTAFISCAL WHERE TEN_CODIGO_EMPRESA = {code}"},
    {"TGR",          "SELECT TGR_PK_TIPOGRADE FROM SCA_TIPOGRADE WHERE TGR_CODIGO_EMPRESA = {code}"},
    {"TRA",          "SELECT TRA_PK_TRANSFERENCIA FROM SCA_TRANSFERENCIA WHERE ((TRA_CODIGO_EMPRESA_ORIG = {code}) OR (TRA_CODIGO_EMPRESA_DEST = {code}))"},
    {"TRA-Q",        "SELECT TRA_PK_TRANSFERENCIA FROM SCA_TRANSFERENCIA WHERE ((SCA_TRANSFERENCIA.TRA_CODIGO_EMPRESA_ORIG = {code}) OR (SCA_TRANSFERENCIA.TRA_CODIGO_EMPRESA_DEST = {code}))"},
};
// clang-format on
static_assert(std::size(kSubSelects) == 44);

// Expands text with the names the deletion script knows: "code" becomes the establishment number,
// and each catalogue tag becomes its sub-select, itself expanded. With code "5", "{IEM-CCU}"
// becomes "SELECT IEM_PK_ITEMEMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_CENTRO_CUSTO IN (SELECT
// CCU_PK_CENTROCUSTO FROM SCA_CENTROCUSTO WHERE CCU_CODIGO_EMPRESA = 5)".
std::string ExpandWithCatalogue(std::string_view text, const std::string& code) {
    return Expand(text, [&](std::string_view name) -> std::string_view {
        // "code" is checked before the catalogue, so an entry tagged "code" would never be found.
        if (name == "code") return code;
        // A linear search over the 44 entries for each name met. A nested tag costs one more
        // search per level, as in IEM-CCU then CCU.
        for (const SubSelect& s : kSubSelects)
            if (s.tag == name) return s.text;
        // A tag missing from the catalogue, including an S row's empty Q, throws here with the tag
        // in the message. DeleteEstablishmentStatements then stops before returning.
        throw std::out_of_range("unknown sub-select tag: " + std::string(name));
    });
}

// Builds one deletion statement from a row, with the establishment code already in text form. The
// result depends only on the row and the code.
std::string Statement(const Row& row, const std::string& code) {
    // The three short forms share the "DELETE FROM " prefix. Whole rows return their own text,
    // which may be an UPDATE, as row 33 is.
    std::string out("DELETE FROM ");
    switch (row.form) {
        case D:
            // D example: row 2 with code "7" gives "DELETE FROM SCA_REDUCAOZ WHERE
            // RDZ_CODIGO_EMPRESA = 7".
            return out.append(row.T).append(" WHERE ").append(row.C).append(" = ").append(code);
        case S:
            // S wraps the tag in braces and lets the catalogue expansion do the lookup. Row 1 with
            // code "7" gives "DELETE FROM SCA_REDUCAOZ_TOTALIZADORES WHERE RZT_CODIGO_REDUCAOZ IN
            // (SELECT RDZ_PK_REDUCAOZ FROM SCA_REDUCAOZ WHERE RDZ_CODIGO_EMPRESA = 7)". The
            // sub-select reads the parent table, so an S row must run while its parent rows still
            // exist; row 1 therefore comes before row 2, which deletes those SCA_REDUCAOZ rows.
            return out.append(row.T)
                .append(" WHERE ")
                .append(row.C)
                .append(" IN (")
                .append(ExpandWithCatalogue("{" + std::string(row.Q) + "}", code))
                .append(")");
        // N never uses the code. It removes each row of T whose item column C matches no
        // IEM_CODIGO_ITEM in SCA_ITEMEMPRESA; row 175, for instance, gives "DELETE FROM SCA_ITEM
        // WHERE NOT EXISTS (SELECT DISTINCT IEM_CODIGO_ITEM FROM SCA_ITEMEMPRESA WHERE
        // IEM_CODIGO_ITEM = ITE_PK_ITEM)". Rows 166 to 175 all run after row 164 deletes the
        // establishment's SCA_ITEMEMPRESA rows, so items that only this establishment held then
        // pass the test.
        case N:
            return out.append(row.T)
                .append(
                    " WHERE NOT EXISTS (SELECT DISTINCT IEM_CODIGO_ITEM FROM SCA_ITEMEMPRESA WHERE "
                    "IEM_CODIGO_ITEM = ")
                .append(row.C)
                .append(")");
        // Only whole rows drop out of the switch. Row 199 has no placeholder, so it comes back
        // unchanged and deletes every row of SCA_NOTIFICA_PDV.
        case WholeStatement:
            break;
    }
    // Whole rows may use both {code} and tags. Row 140 uses {code} twice, and each occurrence
    // becomes the number.
    return ExpandWithCatalogue(row.statement, code);
}

}  // namespace deletion

// ---------------------------------------------------------------------------
// RemoveLocal99. {local} is the location code as an SQL literal; the other
// names are fragments, which may hold {local} or another fragment. Runs of
// blanks are exact: rows 2, 6, 54 and 58 have doubled blanks and {ILE} runs
// of five; rows 14, 15 and 18 to 29 end in a semicolon.

struct Fragment {
    // Matched exactly against the placeholder name, and only after "local" has been checked, so a
    // fragment named "local" would never be found.
    std::string_view name;
    // Every fragment except RCV is a parenthesised sub-select, which is why rows write "IN {LAR}"
    // without parentheses of their own. RCV is a parenthesised condition placed after WHERE.
    // Fragments nest: CPA_P names NFE_P, which names SERIE_P, and LAR and ILE name {local}.
    std::string_view text;
};

// clang-format off
constexpr Fragment kLocal99Fragments[] = {
    {"RCV",      "((CRE_NR_SAIDA IS NOT NULL) OR (CRE_CODIGO_TROCAMERCADORIAS IS NOT NULL) OR (CRE_CODIGO_DEVOLUCAOSAIDA_NTCR IS NOT NULL))"},
    {"ORC_PVE",  "(SELECT ORC_PK_ORCAMENTO FROM SCA_ORCAMENTO WHERE ORC_ORIGEM_EMISSAO = 'PVE')"},
    {"PVE_P",    "(SELECT PVE_PK_PREVENDA FROM SCA_PREVENDA WHERE PVE_ORIGEM_PEDIDO = 'P')"},
    {"LAR",      "(SELECT LAR_PK_LOCALARMAZENAMENTO FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = {local})"},
    {"ILE",      "(SELECT SCA_ITEMLOCALEMPRESA.ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA     INNER JOIN SCA_LOCALARMAZENAMENTO ON ILE_CODIGO_LOCALARMAZENAMENTO = LAR_PK_LOCALARMAZENAMENTO     WHERE LAR_CODIGO = {local})"},
    {"SERIE_P",  "(SELECT SNF_PK_SERIENOTAFISCAL FROM SCA_SERIENOTAFISCAL WHERE SNF_SERIE = 'P')"},
    {"NFE_P",    "(SELECT NFE_PK_NOTAFISCALENTRADA FROM SCA_NOTAFISCALENTRADA WHERE NFE_CODIGO_SERIE = {SERIE_P})"},
    {"CPA_P",    "(SELECT CPA_PK_CONTAAPAGAR FROM SCA_CONTAAPAGAR WHERE CPA_NR_NOTAFISCAL IN {NFE_P})"},
};
// clang-format on

struct ScriptRow {
    // The 1-based position checked by NumberedFromOne. ScriptRow serves both the location script
    // and the user script.
    int number;
    // A full SQL statement with placeholders. The names it may use depend on which builder expands
    // it: Local99Statements knows local and the fragments, and UserStatements knows user and
    // generic.
    std::string_view statement;
};

// clang-format off
constexpr ScriptRow kLocal99Rows[] = {
    {1,   "DELETE FROM SCA_RATEIOBAIXACONTAARECEBER WHERE SCA_RATEIOBAIXACONTAARECEBER.RBR_CODIGO_CONTAARECEBER IN (SELECT CRE_PK_CONTAARECEBER FROM SCA_CONTAARECEBER WHERE {RCV})"},
    {2,   "DELETE FROM SCA_BAIXACONTAARECEBER WHERE SCA_BAIXACONTAARECEBER.BCR_CODIGO_DOCUMENTO IN  (SELECT CRE_PK_CONTAARECEBER FROM SCA_CONTAARECEBER WHERE {RCV})"},
    {3,   "DELETE FROM SCA_PRORROGACAOCONTAARECEBER WHERE SCA_PRORROGACAOCONTAARECEBER.PCR_CODIGO_PARCELA IN (SELECT PCR_PK_PARCELACONTAARECEBER FROM SCA_PARCELACONTAARECEBER INNER JOIN SCA_CONTAARECEBER ON PCR_CODIGO_CONTAARECEBER = CRE_PK_CONTAARECEBER WHERE {RCV})"},
    {4,   "DELETE FROM SCA_PARCELACONTAARECEBER WHERE SCA_PARCELACONTAARECEBER.PCR_CODIGO_CONTAARECEBER IN (SELECT CRE_PK_CONTAARECEBER FROM SCA_CONTAARECEBER WHERE {RCV})"},
    {5,   "DELETE FROM SCA_CONTAARECEBER WHERE {RCV}"},
    {6,   "DELETE FROM SCA_CONTACORRENTE WHERE ((SCA_CONTACORRENTE.CCO_CODIGO_SAIDA IS NOT NULL) OR (SCA_CONTACORRENTE.CCO_CODIGO_TROCAMERCADORIAS IS NOT NULL) OR  (SCA_CONTACORRENTE.CCO_CODIGO_DEVOLUCAOSAIDA IS NOT NULL))"},
    {7,   "UPDATE SCA_NOTAFISCALSAIDA SET SCA_NOTAFISCALSAIDA.NFS_CODIGO_SAIDA = NULL WHERE NFS_CODIGO_SAIDA IS NOT NULL"},
    {8,   "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE SCA_HISTORICOCUSTOLIQUIDO.HCL_CODIGO_SAIDA IS NOT NULL"},
    {9,   "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE SCA_HISTORICOCUSTOLIQUIDO.HCL_CODIGO_ORDEMEXPEDICAO IS NOT NULL"},
    {10,  "DELETE FROM SCA_ITENSMAPACOMISSAO WHERE IMC_CODIGO_COMISSAOITEMSAIDA IN (SELECT CVS_PK_COMISSAOVENDITEMSAIDA FROM SCA_COMISSAOVENDITEMSAIDA WHERE CVS_CODIGO_SAIDA IS NOT NULL)"},
    {11,  "DELETE FROM SCA_COMISSAOVENDITEMSAIDA"},
    {12,  "DELETE FROM SCA_ITEMGASTOVENDA WHERE IGV_ORIGEM_CODIGO_SAIDA IS NOT NULL"},
    {13,  "DELETE FROM SCA_ITEMSAIDA"},
    {14,  "DELETE FROM SCA_TROCAITEMDEVOLVIDO;"},
    {15,  "DELETE FROM SCA_TROCAITEMENVIADO;"},
    {16,  "DELETE FROM SCA_ITEMCONTROLEENTREGA WHERE SCA_ITEMCONTROLEENTREGA.ICE_CODIGO_CONTROLEENTREGA IN (SELECT SCA_CONTROLEENTREGA.CEN_PK_CONTROLEENTREGA FROM SCA_CONTROLEENTREGA WHERE CEN_CODIGO_TROCAMERCADORIA IS NOT NULL)"},
    {17,  "DELETE FROM SCA_ITEMCONTROLEENTREGA WHERE SCA_ITEMCONTROLEENTREGA.ICE_CODIGO_CONTROLEENTREGA IN (SELECT SCA_CONTROLEENTREGA.CEN_PK_CONTROLEENTREGA FROM SCA_CONTROLEENTREGA WHERE CEN_CODIGO_SAIDA IS NOT NULL)"},
    {18,  "DELETE FROM SCA_CONTROLEENTREGA WHERE SCA_CONTROLEENTREGA.CEN_CODIGO_TROCAMERCADORIA IS NOT NULL;"},
    {19,  "DELETE FROM SCA_CONTROLEENTREGA WHERE SCA_CONTROLEENTREGA.CEN_CODIGO_SAIDA IS NOT NULL;"},
    {20,  "DELETE FROM SCA_TROCADEMERCADORIA;"},
    {21,  "DELETE FROM SCA_ITEMORDEMEXPEDICAO;"},
    {22,  "DELETE FROM SCA_ORDEMEXPEDICAO;"},
    {23,  "DELETE FROM SCA_ITEMDEVOLUCAOSAIDA;"},
    {24,  "DELETE FROM SCA_DEVOLUCAOSAIDA;"},
    {25,  "DELETE FROM SCA_ITEMHISTORICOPLACA;"},
    {26,  "DELETE FROM SCA_HISTORICOPLACA;"},
    {27,  "UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_SAIDA = NULL WHERE CUP_CODIGO_SAIDA IS NOT NULL;"},
    {28,  "UPDATE SCA_PREVENDA SET PVE_CODIGO_SAIDA = NULL WHERE PVE_CODIGO_SAIDA IS NOT NULL;"},
    {29,  "DELETE FROM SCA_SAIDA;"},
    {30,  "DELETE FROM SCA_MULTIPLOSCARTOES WHERE MCA_CODIGO_ORCAMENTO IN {ORC_PVE}"},
    {31,  "DELETE FROM SCA_ITEMORCAMENTO WHERE IOR_CODIGO_ORCAMENTO IN {ORC_PVE}"},
    {32,  "DELETE FROM SCA_HISTORICOSITORCAMENTO WHERE SCA_HISTORICOSITORCAMENTO.HSO_CODIGO_ORCAMENTO IN {ORC_PVE}"},
    {33,  "UPDATE SCA_NOTAFISCALSAIDA SET SCA_NOTAFISCALSAIDA.NFS_CODIGO_ORCAMENTO = NULL WHERE NFS_CODIGO_ORCAMENTO IN {ORC_PVE}"},
    {34,  "UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_ORCAMENTO = NULL WHERE CUP_CODIGO_ORCAMENTO IN {ORC_PVE}"},
    {35,  "DELETE FROM SCA_ORCAMENTO WHERE ORC_ORIGEM_EMISSAO = 'PVE'"},
    {36,  "DELETE FROM SCA_ITEMPREVENDA WHERE IPV_CODIGO_PREVENDA IN {PVE_P}"},
    {37,  "UPDATE SCA_CUPOMFISCAL SET CUP_CODIGO_PREVENDA = NULL WHERE CUP_CODIGO_PREVENDA IN {PVE_P}"},
    {38,  "DELETE FROM SCA_PREVENDA WHERE PVE_ORIGEM_PEDIDO = 'P'"},
    {39,  "DELETE FROM SCA_ITEMORCAMENTO WHERE IOR_CODIGO_ORCAMENTO IN (SELECT ORC_PK_ORCAMENTO FROM SCA_ORCAMENTO WHERE ORC_CODIGO_LOCAL IN {LAR})"},
    {40,  "DELETE FROM SCA_HISTORICOSITORCAMENTO WHERE SCA_HISTORICOSITORCAMENTO.HSO_CODIGO_ORCAMENTO IN (SELECT ORC_PK_ORCAMENTO FROM SCA_ORCAMENTO WHERE ORC_CODIGO_LOCAL IN {LAR})"},
    {41,  "DELETE FROM SCA_ORCAMENTO WHERE ORC_CODIGO_LOCAL IN {LAR}"},
    {42,  "DELETE FROM SCA_ETIQUETAVEICULO_CONTROLE WHERE EVC_CODIGO_ITEMLOCAL IN {ILE}"},
    {43,  "DELETE FROM SCA_ITEMINVENTARIO WHERE SCA_ITEMINVENTARIO.IIN_CODIGO_INVENTARIO IN (SELECT INV_PK_INVENTARIO FROM SCA_INVENTARIO WHERE INV_CODIGO_LOCALARMAZENAMENTO IN {LAR})"},
    {44,  "DELETE FROM SCA_INVENTARIO WHERE SCA_INVENTARIO.INV_CODIGO_LOCALARMAZENAMENTO IN {LAR}"},
    {45,  "DELETE FROM SCA_ITEMREQUISICAO WHERE SCA_ITEMREQUISICAO.IRE_CODIGO_LOCAL IN {LAR}"},
    {46,  "DELETE FROM SCA_REQUISICAO WHERE SCA_REQUISICAO.REQ_PK_REQUISICAO NOT IN (SELECT DISTINCT IRE_CODIGO_REQUISICAO FROM SCA_ITEMREQUISICAO)"},
    {47,  "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE SCA_HISTORICOCUSTOLIQUIDO.HCL_CODIGO_ITEMLOCAL IN {ILE}"},
    {48,  "DELETE FROM SCA_SALDOITEMFISICAJURIDICA WHERE SCA_SALDOITEMFISICAJURIDICA.SFJ_CODIGO_ITEMLOCALEMPRESA IN (SELECT SCA_ITEMLOCALEMPRESA.ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA INNER JOIN SCA_LOCALARMAZENAMENTO ON ILE_CODIGO_LOCALARMAZENAMENTO = LAR_PK_LOCALARMAZENAMENTO WHERE LAR_CODIGO = {local})"},
    {49,  "DELETE FROM SCA_HISTORICOSALDOITEM WHERE SCA_HISTORICOSALDOITEM.HSI_CODIGO_SALDOITEMEMPRESA IN (SELECT SCA_SALDOITEMEMPRESA.SIE_PK_SALDOITEMEMPRESA FROM SCA_SALDOITEMEMPRESA INNER JOIN SCA_ITEMLOCALEMPRESA ON SCA_SALDOITEMEMPRESA.SIE_CODIGO_ITEMLOCALEMPRESA = ILE_PK_ITEMLOCALEMPRESA INNER JOIN SCA_LOCALARMAZENAMENTO ON ILE_CODIGO_LOCALARMAZENAMENTO = LAR_PK_LOCALARMAZENAMENTO WHERE LAR_CODIGO = {local})"},
    {50,  "DELETE FROM SCA_SALDOITEMEMPRESA WHERE SCA_SALDOITEMEMPRESA.SIE_CODIGO_ITEMLOCALEMPRESA IN {ILE}"},
    {51,  "DELETE FROM SCA_RATEIOBAIXACONTAAPAGAR WHERE SCA_RATEIOBAIXACONTAAPAGAR.RBP_CODIGO_CONTAAPAGAR IN {CPA_P}"},
    {52,  "DELETE FROM SCA_RATEIOCONTAAPAGAR WHERE SCA_RATEIOCONTAAPAGAR.RCP_CODIGO_CONTAAPAGAR IN {CPA_P}"},
    {53,  "DELETE FROM SCA_BAIXACONTAAPAGAR WHERE SCA_BAIXACONTAAPAGAR.BCP_CODIGO_DOCUMENTO IN {CPA_P}"},
    {54,  "DELETE FROM SCA_PRORROGACAOCONTAAPAGAR WHERE SCA_PRORROGACAOCONTAAPAGAR.PCA_CODIGO_PARCELA IN (SELECT PCP_PK_PARCELACONTAAPAGAR FROM SCA_PARCELACONTAAPAGAR  INNER JOIN SCA_CONTAAPAGAR ON SCA_PARCELACONTAAPAGAR.PCP_CODIGO_CONTAAPAGAR = CPA_PK_CONTAAPAGAR  WHERE CPA_NR_NOTAFISCAL IN {NFE_P})"},
    {55,  "DELETE FROM SCA_CONHECIMENTONFENTRADA WHERE SCA_CONHECIMENTONFENTRADA.CNE_CODIGO_NFENTRADA IN {NFE_P}"},
    {56,  "DELETE FROM SCA_PARCELACONTAAPAGAR WHERE SCA_PARCELACONTAAPAGAR.PCP_CODIGO_CONTAAPAGAR IN {CPA_P}"},
    {57,  "DELETE FROM SCA_CONTAAPAGAR WHERE SCA_CONTAAPAGAR.CPA_NR_NOTAFISCAL IN {NFE_P}"},
    {58,  "DELETE FROM SCA_HISTORICOCUSTOLIQUIDO WHERE SCA_HISTORICOCUSTOLIQUIDO.HCL_CODIGO_NF_ENTRADA  IN {NFE_P}"},
    {59,  "DELETE FROM SCA_ITEMNFENTRADA WHERE INE_CODIGO_NFENTRADA IN {NFE_P}"},
    {60,  "DELETE FROM SCA_NOTAFISCALENTRADA WHERE NFE_CODIGO_SERIE = {SERIE_P}"},
    {61,  "DELETE FROM SCA_ITEMLOCALEMPRESA WHERE SCA_ITEMLOCALEMPRESA.ILE_PK_ITEMLOCALEMPRESA IN {ILE}"},
    {62,  "DELETE FROM SCA_LOCALARMAZENAMENTO WHERE LAR_CODIGO = {local}"},
};
// clang-format on
static_assert(std::size(kLocal99Rows) == 62 && NumberedFromOne(kLocal99Rows));

// ---------------------------------------------------------------------------
// RemoveUser. {generic} serves only row 5, which hands the user's clients
// over before the user row goes.

// clang-format off
constexpr ScriptRow kUserRows[] = {
    {1,  "DELETE FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = {user}"},
    {2,  "DELETE FROM SCA_SENHAESTABELECIMENTO WHERE SEN_CODIGO_SENHA = {user}"},
    {3,  "DELETE FROM SCA_SENHAEMPRESA WHERE SEN_CODIGO_SENHA = {user}"},
    {4,  "DELETE FROM SCA_MAPASENHA WHERE MSE_CODIGO_SENHA = {user}"},
    {5,  "UPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = {generic} WHERE CLI_CODIGO_USUARIO = {user}"},
    {6,  "DELETE FROM SCA_CONTABANCARIAPORUSUARIO WHERE CBU_CODIGOUSUARIO = {user}"},
    {7,  "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = {user}"},
};
// clang-format on
static_assert(std::size(kUserRows) == 7 && NumberedFromOne(kUserRows));

}  // namespace

// Builds the 42 release statements in table order for one establishment code; RunScript runs them
// in that order, one progress step each. RemoveEstablishment calls this once to count the steps
// and again to run them. The result depends only on code, so both calls agree on the count.
std::vector<std::string> ReleaseEstablishmentStatements(std::int32_t code) {
    // Converted once and shared by every row. The value is an int32_t, so the text holds only an
    // optional '-' and digits: -3 becomes "-3" and 0 becomes "0".
    const std::string codeText = std::to_string(code);
    std::vector<std::string> out;
    // Exactly one statement is built per row, so this reserve is the final size.
    out.reserve(std::size(release::kRows));
    // If release::Statement throws, no vector is returned and the removal runs none of these
    // statements.
    for (const release::Row& row : release::kRows) out.push_back(release::Statement(row, codeText));
    return out;
}

// Builds the 213 deletion statements in table order. The order carries meaning: S rows find their
// targets through parent tables that later D rows delete, and N rows depend on SCA_ITEMEMPRESA
// having already been cleared.
std::vector<std::string> DeleteEstablishmentStatements(std::int32_t code) {
    // Converted once, exactly as for the release script, so both scripts name the establishment
    // with the same text.
    const std::string codeText = std::to_string(code);
    std::vector<std::string> out;
    // One statement per row, so the final size is 213.
    out.reserve(std::size(deletion::kRows));
    // Any unknown tag or unclosed brace throws during this loop, so a bad row stops the whole
    // list.
    for (const deletion::Row& row : deletion::kRows) out.push_back(deletion::Statement(row, codeText));
    return out;
}

// Expands one catalogue tag for an establishment, without outer parentheses. ("IEM", 5) gives
// "SELECT IEM_PK_ITEMEMPRESA FROM SCA_ITEMEMPRESA WHERE IEM_CODIGO_EMPRESA = 5". The tag "code"
// gives only "5", and an unknown tag throws std::out_of_range.
std::string EstablishmentSubSelect(std::string_view tag, std::int32_t code) {
    // Wrapping the tag in braces makes it a placeholder, so it goes through the same lookup the
    // deletion rows use.
    return deletion::ExpandWithCatalogue("{" + std::string(tag) + "}", std::to_string(code));
}

// Builds the 62 statements of the location removal. localLiteral is placed as it is wherever
// {local} appears; no quoting happens here, so the caller passes a ready SQL literal, as
// RemoveLocal99 does with db::quotedStr. Rows 48, 49 and 62 name {local} directly, rows 39 to 45
// and 47, 50 and 61 reach it through LAR or ILE, and the other rows make no reference to the
// location.
std::vector<std::string> Local99Statements(const std::string& localLiteral) {
    // The lookup captures localLiteral by reference. It is used only inside this call, while that
    // string is alive.
    const auto lookup = [&](std::string_view name) -> std::string_view {
        // Checked before the fragments, so {local} always means the literal the caller passed.
        if (name == "local") return localLiteral;
        // A linear search over the eight fragments for each name met.
        for (const Fragment& f : kLocal99Fragments)
            if (f.name == name) return f.text;
        // An unknown fragment throws with its name before any statement is returned.
        throw std::out_of_range("unknown fragment: " + std::string(name));
    };
    // Statements are kept in table order, which RunScript follows.
    std::vector<std::string> out;
    // One statement per row, so the final size is 62.
    out.reserve(std::size(kLocal99Rows));
    // Each row is expanded on its own; nested fragments such as CPA_P are expanded in full inside
    // every row that names them.
    for (const ScriptRow& row : kLocal99Rows) out.push_back(Expand(row.statement, lookup));
    // RemoveLocal99 sets its total steps to this vector's size before running it.
    return out;
}

// Builds the 7 statements of the user removal. generic is 64-bit because it comes from
// queryInteger, and std::to_string renders it without loss. With user 12 and generic 1, row 5
// reads "UPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = 1 WHERE CLI_CODIGO_USUARIO = 12". RemoveUser
// refuses the case generic == user before it calls this.
std::vector<std::string> UserStatements(std::int32_t user, std::int64_t generic) {
    // Both numbers are converted once, and every occurrence of a name receives the same text.
    const std::string userText = std::to_string(user);
    const std::string genericText = std::to_string(generic);
    // The lookup returns views of the two strings above, which outlive every Expand call in this
    // function.
    const auto lookup = [&](std::string_view name) -> std::string_view {
        // {user} appears in all seven rows.
        if (name == "user") return userText;
        // {generic} appears only in row 5.
        if (name == "generic") return genericText;
        // Any other name is a table error and throws before the list is returned.
        throw std::out_of_range("unknown name in user row");
    };
    std::vector<std::string> out;
    // One statement per row, so the final size is 7.
    out.reserve(std::size(kUserRows));
    // Rows are expanded in table order, which is the order RemoveUser runs them in.
    for (const ScriptRow& row : kUserRows) out.push_back(Expand(row.statement, lookup));
    // RemoveUser sets its total steps to this vector's size, so each statement is one step of its
    // progress.
    return out;
}

}  // namespace quelvora
