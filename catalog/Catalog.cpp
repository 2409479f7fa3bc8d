/*
 * Holds two fixed catalogs of tables, one for the PDV kind and one for the ZORVAN kind, each a
 * list of name, description and default mark, plus the named groups of tables switched together.
 * CatalogBuilder fills a CatalogTable from one list, numbering rows from 1. The free functions
 * then read and change each row's EXCLUIR mark, where "S" means marked and anything else unmarked.
 * SetTableMark, IsTableMarked and the group marking find rows by name through the table's locate,
 * so they move its cursor.
 */
#include "catalog/Catalog.h"

#include <algorithm>

#include "platform/Text.h"

namespace quelvora {

namespace {

// PDV: TABELA_NOME, DESCRICAO, default mark.
constexpr CatalogEntry kPdvList[] = {
    {"PDV_EMPRESA", "Empresa", "S"},  // 1
    {"PDV_ESTABELECIMENTORESUMIDO", "Estabelecimentos", "S"},  // 2
    {"PDV_CLIENTERESUMIDO", "Clientes", "S"},  // 3
    {"PDV_CLIENTEINAD", "Clientes Inadimplentes", "S"},  // 4
    {"PDV_DEPENDENTE", "Dependentes", "S"},  // 5
    {"PDV_ITENSRESUMIDO", "Produtos e Serviços", "S"},  // 6
    {"PDV_MIXITENS", "Mix", "S"},  // 7
    {"PDV_CODIGOBARRAS", "Código de Barras", "S"},  // 8
    {"PDV_TIPOGRADE", "Tipos de Grade", "S"},  // 9
    {"PDV_ITEMTIPOGRADE", "Itens do Tipo de Grade", "S"},  // 10
    {"PDV_PRECOCLIENTE", "Preços por Cliente", "S"},  // 11
    {"PDV_ADMCARTAO", "Administradoras de Cartão", "S"},  // 12
    {"PDV_OPCARTAO", "Operadoras de Cartão", "S"},  // 13
    {"PDV_USUARIORESUMIDO", "Usuários", "S"},  // 14
    {"PDV_VENDEDORRESUMIDO", "Vendedores", "S"},  // 15
    {"PDV_PONTOVENDA", "Pontos de Venda", "S"},  // 16
    {"PDV_TOTALIZADORPARCIAL", "Totalizador Parcial ECF", "S"},  // 17
    {"PDV_PLACA", "Placa dos Veículos", "S"},  // 18
    {"PDV_TANQUE", "Tanques", "S"},  // 19
    {"PDV_BICO", "Bico", "S"},  // 20
    {"PDV_TURNO", "Turnos", "S"},  // 21
    {"PDV_DICIONARIO", "Dicionário", "S"},  // 22
    {"PDV_PREVENDA", "Pré-Venda / Itens / Grade", "S"},  // 23
    {"PDV_VENDA", "Cupons Fiscais / Itens / Grade", "S"},  // 24
    {"PDV_VENDAMESA", "Movimentação das Mesas / Itens / Mesas", "S"},  // 25
    {"PDV_MOVBICO", "Abastecimentos do Posto de Combustível", "S"},  // 26
    {"PDV_IMPFISCAL", "Impressoras Fiscais", "S"},  // 27
    {"PDV_MOVIMENTACAOECF", "Movimentação ECF", "S"},  // 28
    {"PDV_REGISTROALTERADO", "Registro de Alterações dos Registros", "S"},  // 29
    {"PDV_SINTEGRA", "Sintegra (Registro 60 M e A)", "S"},  // 30
    {"PDV_IMPORTOU", "Registros de Importação", "S"},  // 31
    {"PDV_LOG", "Log das Liberações", "S"},  // 32
    {"PDV_MAPA", "Mapa de Permissões", "S"},  // 33
    {"PDV_MAPAPISTA", "Mapa de Pista (Posto)", "S"},  // 34
    {"PDV_MANUTENCAOBOMBAS", "Manutenção das Bombas (Posto)", "S"},  // 35
    {"PDV_STATUS_ATUALIZACAO", "Status da Atualização", "S"},  // 36
    {"PDV_TIPODOC", "Tipo de Documento", "S"},  // 37
    {"UGE_MOVEXCLUSAO", "Movimentação de Exclusão", "S"},  // 38
    {"PDV_SANGRIASUPRIMENTO", "Sangria / Suprimento", "S"},  // 39
};

// ZORVAN: TABELA_NOME, DESCRICAO, default mark.
constexpr CatalogEntry kZorvanList[] = {
    {"SCG_LANCAMENTOCONTABIL", "Lançamento Contábil", "S"},  // 1
    {"SCG_LANCAMENTOPADRAO", "Lançamento Padrão", "S"},  // 2
    {"SCG_PLANOCONTA", "Plano de Contas", "S"},  // 3
    {"SCA_LANCAMENTOGERENCIAL", "Lançamento Gerencial", "S"},  // 4
    {"SCA_APURACAO_CIAP", "Apuração do CIAP", "S"},  // 5
    {"SCA_APURACAO_ICMS", "Apuração do ICMS / IPI / ICMS-ST", "S"},  // 6
    {"SCA_PISCOFINS_BLCP_REGAPURACAO", "Apuração do PIS / COFINS", "S"},  // 7
    {"SCA_CONTAAPAGAR", "Contas a Pagar / Parcelas / Rateio / Baixas", "S"},  // 8
    {"SCA_CONTAARECEBER", "Contas a Receber / Parcelas / Rateio / Baixas", "S"},  // 9
    {"SCA_CONTACORRENTE", "Contas Corrente do Cliente", "S"},  // 10
    {"SCA_CONTACORRENTEFORNECEDOR", "Contas Corrente do Fornecedor", "S"},  // 11
    {"SCA_PAGTOANTECIPADO", "Pagamento Antecipado", "S"},  // 12
    {"SCA_LIBERACAO", "Liberação", "N"},  // 13
    {"SCA_MAPACOMISSAO", "Mapa de Comissão", "S"},  // 14
    {"SCA_ITEMGASTOVENDA", "Itens Gastos na Venda", "S"},  // 15
    {"SCA_FRETESAPAGAR", "Fretes a Pagar", "S"},  // 16
    {"SCA_CIAPMOVIMENTACAO", "CIAP", "S"},  // 17
    {"SCA_PREVENDA", "Pré Venda", "S"},  // 18
    {"SCA_CUPOMFISCAL", "Cupom Fiscal", "S"},  // 19
    {"SCA_NOTAFISCALSAIDA", "Nota Fiscal Emitida", "S"},  // 20
    {"SCA_NOTAFISCALENTRADA", "Nota Fiscal de Entrada", "S"},  // 21
    {"SCA_SINTEGRAPDV", "Sintegra PDV", "S"},  // 22
    {"SCA_NOTIFICA_PDV", "Notificações PDV (PDV On Line)", "S"},  // 23
    {"SCA_BASES_DADOS_PDV", "Base de Dados PDV (PDV On Line)", "N"},  // 24
    {"SCA_TROCADEMERCADORIA", "Troca de Mercadorias (Pedido)", "S"},  // 25
    {"SCA_PRODUCAO", "Produção", "S"},  // 26
    {"SCA_DEVOLUCAOSAIDA", "Devolução do Pedido", "S"},  // 27
    {"SCA_INVENTARIO", "Inventário", "S"},  // 28
    {"SCA_ORCAMENTO", "Orçamento", "S"},  // 29
    {"SCA_ORDEMSERVICO", "Ordem de Serviço", "S"},  // 30
    {"SCA_ORDEMEXPEDICAO", "Ordem de Expedição", "S"},  // 31
    {"SCA_MESARESTAURANTE", "Controle de Mesas (Restaurante)", "S"},  // 32
    {"SCA_SAIDA", "Pedido de Venda", "S"},  // 33
    {"SCA_CONTROLEENTREGA", "Controle de Entregas", "S"},  // 34
    {"SCA_HISTORICOBACKUP", "Histórico de Backup", "S"},  // 35
    {"SCA_HISTORICOALTERACAO", "Auditoria", "S"},  // 36
    {"SCA_ARMAZENAMENTO_ARQUIVOS", "Armazenamento de Arquivos", "S"},  // 37
    {"SCA_HISTORICOSINTEGRA", "Histórico de Geração Arquivos Fiscais", "S"},  // 38
    {"SCA_HISTORICOREMESSABANCO", "Histórico de Remessa para Banco", "S"},  // 39
    {"SCA_LANCAMENTO", "Lançamento Bancário", "S"},  // 40
    {"SCA_CLIENTE", "Clientes", "S"},  // 41
    {"SCA_FORNECEDOR", "Fornecedores", "S"},  // 42
    {"SCA_FECHAMENTOCAIXA", "Fechamento de Caixa", "S"},  // 43
    {"SCA_TRANSFERENCIA", "Transferências", "S"},  // 44
    {"SCA_RESERVAPRODUTO", "Reserva Expontânea de Produtos", "S"},  // 45
    {"SCA_REQUISICAO", "Requisição", "S"},  // 46
    {"SCA_EQUIPAMENTOECF", "Equipamento ECF", "N"},  // 47
    {"SCA_REDUCAOZ", "Redução Z", "S"},  // 48
    {"SCA_SENHA", "Usuários e Permissões", "N"},  // 49
    {"SCA_ORDEMCOMPRA", "Ordem de Compra / Pedidos / Coletas", "S"},  // 50
    {"SCA_OCORRENCIAS", "Ocorrência dos Clientes", "S"},  // 51
    {"SCA_APROVACAOREMOTA", "Aprovação Remota", "S"},  // 52
    {"SCA_ORCAMENTOFINANCEIRO", "Orçamento Financeiro", "S"},  // 53
    {"SCA_LOGENVIOEMAIL", "Log de Envio de e-mail", "S"},  // 54
    {"SCA_CHAVEPRIMARIA", "Chave Primária", "N"},  // 55
    {"SCA_CHEQUE", "Cheques Emitidos", "S"},  // 56
    {"SCA_FUNCIONARIO", "Funcionários", "N"},  // 57
    {"SCA_BAIRRO", "Bairros", "N"},  // 58
    {"SCA_CIDADE", "Cidades", "N"},  // 59
    {"SCA_ENDERECOCORREIO", "Endereços", "N"},  // 60
    {"SCA_DOCTO_FISCAL_REFERENCIADO", "Documentos e Guias referenciados", "S"},  // 61
    {"SCA_SALDOITEMEMPRESA", "Saldo em Estoque", "S"},  // 62
    {"SCA_TABELAPRECOITEMEMPRESA", "Preços de Venda", "S"},  // 63
    {"SCA_TABELAPRECOPROMOITEMEMP", "Preços de Venda Promocional", "S"},  // 64
    {"SCA_LIMITEDESCONTOACRESCIMO", "Limite de Desconto / Acréscimo", "S"},  // 65
    {"SCA_PMPFITEM", "PMPF do Produto", "S"},  // 66
    {"SCA_HISTORICOCUSTOLIQUIDO", "Histórico do Custo Líquido", "S"},  // 67
    {"SCA_TRIBUTACAOFEDERAL", "Tributação Federal", "S"},  // 68
    {"SCA_ITEMTRIBITEMEMPRESA", "Tributação Estadual", "S"},  // 69
    {"SCA_ITEMEMPRESAXMATPRIMA", "Composição da Produção", "S"},  // 70
    {"SCA_DESMEMBRAMENTO_ITEM_ENTRADA", "Desmembramento do Produto na Entrada", "S"},  // 71
    {"SCA_KITITEMEMPRESA", "Mix de Produtos para Revenda", "S"},  // 72
    {"SCA_ITEMVINCULADOEMPRESA", "Produto Vinculado", "S"},  // 73
    {"SCA_ITEMSIMILAREMPRESA", "Produto Similar", "S"},  // 74
    {"SCA_ITEMPORCLIENTE", "Produto por Cliente", "S"},  // 75
    {"SCA_VENDA_PERMITIDA_ITEM", "Venda permitida por item", "S"},  // 76
    {"SCA_MVAITEM", "MVA do Produto", "S"},  // 77
    {"SCA_NUMEROSERIEITEM", "Números de Série do Produto", "S"},  // 78
    {"SCA_PERCCOMISSAOITEMEMPRESA", "Percentual de Comissão do Produto", "S"},  // 79
    {"SCA_ITEMFORNECEDOR", "Fornecedores dos Produtos", "S"},  // 80
    {"SCA_ITEMFORNECEDORXML", "Fornecedores dos Produtos (Entrada com XML)", "S"},  // 81
    {"SCA_PERCIPIITEMEMPRESA", "Percentual de IPI", "S"},  // 82
    {"SCA_CONVERSORUNIDADE", "Conversores de Unidade", "S"},  // 83
    {"SCA_MARKUPITEMEMP", "Mark-up dos Produtos", "S"},  // 84
    {"SCA_PERCDESCONTOITEMEMPRESA", "Percentual de Desconto dos Produtos", "S"},  // 85
    {"SCA_PERCICMSDESTAQUEITEMEMP", "Percentual de ICMS para Destaque dos Produtos", "S"},  // 86
    {"SCA_CODIGOBARRAS", "Código de Barras", "S"},  // 87
    {"SCA_ITEM", "Produtos", "S"},  // 88
    {"SCA_LIMITECOMPRAGRUPO", "Limite de Compra por Grupo", "S"},  // 89
    {"SCA_LIMITECOMPRASUBGRUPO", "Limite de Compra por Sub Grupo", "S"},  // 90
    {"SCA_GRADEPRECO", "Grade de Preço", "S"},  // 91
    {"SCA_GRUPOPRODUTOS", "Grupo de Produtos", "S"},  // 92
    {"SCA_SUBGRUPO", "Sub Grupo de Produtos", "S"},  // 93
    {"SCA_MARCA", "Marca", "S"},  // 94
    {"SCA_SERVICO", "Serviços", "S"},  // 95
    {"SCA_OPERACAOBANCARIA", "Operação Bancária", "S"},  // 96
    {"SCA_ORDEMCARREGAMENTO", "Ordem de Carregamento", "S"},  // 97
    {"SCA_REGIAO", "Região", "S"},  // 98
    {"SCA_CARTACORRECAO", "Carta de Correção", "S"},  // 99
    {"SCA_TIPOEMISSAO_NOTAFISCAL", "Tipo de Emissão da Nota Fiscal", "S"},  // 100
    {"SCA_SERIENOTAFISCAL", "Série da Nota Fiscal", "S"},  // 101
    {"SCA_TIPOENDERECO", "Tipo de Endereço", "S"},  // 102
    {"SCA_CONTA", "Conta Bancária / Caixa", "S"},  // 103
    {"SCA_AGENCIA", "Agência Bancária", "S"},  // 104
    {"SCA_BANCO", "Bancos", "S"},  // 105
    {"SCA_TIPOCONTA", "Tipo de Conta", "S"},  // 106
    {"SCA_UNIDADE", "Unidade", "S"},  // 107
    {"SCA_UNIDADE_XML", "Unidade (XML)", "S"},  // 108
    {"SCA_MD5_ECF", "MD5 PDV", "N"},  // 109
    {"SCA_EMPRESACONCORRENTE", "Empresa Concorrente", "S"},  // 110
    {"SCA_FERIADO", "Feriados", "S"},  // 111
    {"SCA_CONTROLA_ORDENACAO", "Controle de Ordenação (Telas)", "N"},  // 112
    {"SCA_INSTALACAO", "Instalação (Por Empresa)", "N"},  // 113
    {"SCA_INSTALACAOGLOBAL", "Instalação (Global)", "N"},  // 114
    {"SCA_ZORVAN_LIBERACOES", "Liberações de Instalação", "N"},  // 115
    {"SCA_MENU_DINAMICO", "Liberação Opções Específicas", "N"},  // 116
    {"SCA_VERIFICACOESPDVONLINE", "Verificações pendências PDV On Line", "S"},  // 117
};

// Switched together by cb_Tabelas, in this order.
constexpr std::string_view kTabelasGroup[] = {
    "SCG_LANCAMENTOPADRAO",
    "SCG_PLANOCONTA",
    "SCA_BASES_DADOS_PDV",
    "SCA_EQUIPAMENTOECF",
    "SCA_SENHA",
    "SCA_FUNCIONARIO",
    "SCA_BAIRRO",
    "SCA_CIDADE",
    "SCA_ENDERECOCORREIO",
    "SCA_OPERACAOBANCARIA",
    "SCA_REGIAO",
    "SCA_TIPOEMISSAO_NOTAFISCAL",
    "SCA_SERIENOTAFISCAL",
    "SCA_TIPOENDERECO",
    "SCA_CONTA",
    "SCA_AGENCIA",
    "SCA_BANCO",
    "SCA_TIPOCONTA",
    "SCA_UNIDADE",
    "SCA_UNIDADE_XML",
    "SCA_MD5_ECF",
    "SCA_EMPRESACONCORRENTE",
    "SCA_FERIADO",
    "SCA_SERVICO",
    "SCA_CLIENTE",
    "SCA_FORNECEDOR",
    "SCA_OCORRENCIAS",
};

// Switched together by cb_Produtos, in this order.
constexpr std::string_view kProdutosGroup[] = {
    "SCA_TABELAPRECOITEMEMPRESA",
    "SCA_TABELAPRECOPROMOITEMEMP",
    "SCA_LIMITEDESCONTOACRESCIMO",
    "SCA_PMPFITEM",
    "SCA_HISTORICOCUSTOLIQUIDO",
    "SCA_TRIBUTACAOFEDERAL",
    "SCA_ITEMTRIBITEMEMPRESA",
    "SCA_ITEMEMPRESAXMATPRIMA",
    "SCA_DESMEMBRAMENTO_ITEM_ENTRADA",
    "SCA_KITITEMEMPRESA",
    "SCA_ITEMVINCULADOEMPRESA",
    "SCA_ITEMSIMILAREMPRESA",
    "SCA_ITEMPORCLIENTE",
    "SCA_VENDA_PERMITIDA_ITEM",
    "SCA_MVAITEM",
    "SCA_NUMEROSERIEITEM",
    "SCA_PERCCOMISSAOITEMEMPRESA",
    "SCA_ITEMFORNECEDOR",
    "SCA_ITEMFORNECEDORXML",
    "SCA_PERCIPIITEMEMPRESA",
    "SCA_CONVERSORUNIDADE",
    "SCA_MARKUPITEMEMP",
    "SCA_PERCDESCONTOITEMEMPRESA",
    "SCA_PERCICMSDESTAQUEITEMEMP",
    "SCA_CODIGOBARRAS",
    "SCA_ITEM",
    "SCA_LIMITECOMPRAGRUPO",
    "SCA_LIMITECOMPRASUBGRUPO",
    "SCA_GRADEPRECO",
    "SCA_GRUPOPRODUTOS",
    "SCA_SUBGRUPO",
    "SCA_MARCA",
    "SCA_UNIDADE",
    "SCA_UNIDADE_XML",
};

}  // namespace

// Views over static arrays, valid for the whole run of the program.
std::span<const CatalogEntry> pdvCatalogList() { return kPdvList; }
std::span<const CatalogEntry> zorvanCatalogList() { return kZorvanList; }
std::span<const std::string_view> tabelasGroup() { return kTabelasGroup; }
std::span<const std::string_view> produtosGroup() { return kProdutosGroup; }

namespace {
// Produtos comes first, so lookups and joined group names follow that order.
constexpr CatalogGroup kCatalogGroups[] = {{"Produtos", kProdutosGroup}, {"Tabelas", kTabelasGroup}};
}  // namespace

std::span<const CatalogGroup> catalogGroups() { return kCatalogGroups; }

// Ignores ASCII case: "produtos" and "TABELAS" both find their group, and any other word gives
// nullptr.
const CatalogGroup* findCatalogGroup(std::string_view word) {
    for (const CatalogGroup& group : kCatalogGroups)
        if (platform::equalsIgnoringAsciiCase(group.name, word)) return &group;
    return nullptr;
}

// Names every group holding the table, comma-joined in group order. SCA_UNIDADE is in both groups
// and gives "Produtos,Tabelas", SCA_ITEM gives "Produtos", and a name in no group gives an empty
// string. The match is exact and case-sensitive.
std::string groupsOfEntry(std::string_view tableName) {
    std::string names;
    for (const CatalogGroup& group : kCatalogGroups) {
        if (std::find(group.members.begin(), group.members.end(), tableName) == group.members.end()) continue;
        // A comma goes only between names, never before the first.
        if (!names.empty()) names += ',';
        names += group.name;
    }
    return names;
}

// Rebuilds from nothing: the table is emptied and the counter reset, so a second call, or one for
// the other kind, keeps no rows of an earlier build. Any kind other than Pdv gets the ZORVAN list.
void CatalogBuilder::BuildCatalog(DatabaseKind kind) {
    table_.clear();
    runningNumber_ = 0;
    // Each entry's mark is copied as the list gives it, so the default marks take effect here.
    for (const CatalogEntry& e : kind == DatabaseKind::Pdv ? pdvCatalogList() : zorvanCatalogList())
        AddCatalogRow(e.tableName, e.description, e.mark);
}

// Numbers rows in call order: after BuildCatalog, the first entry of a list is row 1, and the last
// is row 39 for PDV or row 117 for ZORVAN.
void CatalogBuilder::AddCatalogRow(std::string_view tableName, std::string_view description, std::string_view mark) {
    ++runningNumber_;
    table_.insert({runningNumber_, std::string(tableName), std::string(description), std::string(mark)});
}

// Changes the row found by name; a name not in the table changes nothing.
void SetTableMark(CatalogTable& table, std::string_view tableName, const std::string& mark) {
    if (table.locate(std::string(tableName))) table.setCurrentMark(mark);
}

void ToggleCurrentMark(CatalogTable& table) {
    // A negative record number means no current row, as in an empty table, and nothing changes.
    if (table.recNo() < 0) return;
    // Only "S" turns into "N"; "N" or any other mark turns into "S".
    table.setCurrentMark(table.current().EXCLUIR == "S" ? "N" : "S");
}

// One mark for every group member present in the table, in the group's order; members missing from
// the table are skipped.
void ApplyGroupMark(CatalogTable& table, std::span<const std::string_view> group, bool checked) {
    const std::string mark = checked ? "S" : "N";
    for (std::string_view name : group) SetTableMark(table, name, mark);
}

// Walks every row by record number from 0 and sets the same mark; the cursor ends on the last row,
// and an empty table is left as it is.
void MarkAll(CatalogTable& table, const std::string& mark) {
    for (int i = 0; i < table.recordCount(); ++i) {
        // setCurrentMark writes the row under the cursor, so the cursor is moved first.
        table.setRecNo(i);
        table.setCurrentMark(mark);
    }
}

bool IsTableMarked(CatalogTable& table, std::string_view tableName) {
    // From the first row, as a locate does; a miss leaves the cursor there.
    // One cursor move per test: the run tests hundreds of names.
    if (!table.locate(std::string(tableName))) {
        table.first();
        return false;
    }
    // True only for a mark of exactly "S"; on a hit the cursor stays on the found row.
    return table.current().EXCLUIR == "S";
}

}  // namespace quelvora
