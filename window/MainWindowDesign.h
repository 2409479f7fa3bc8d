#pragma once

// The main window as designed, read by both windows (Qt on Linux, the Windows
// API on Windows): what each control is called, where it sits at 96 DPI, how
// it follows a resize, its caption, key, hint and accessible name. No toolkit
// here: each window turns a row into its own control.

#include <algorithm>
#include <span>

#include "session/OperationHost.h"

namespace quelvora {

enum Anchor : int { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

namespace design {

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of a control anchored to the given sides once its parent has
// grown from parentDesign to parentNow: anchored to two opposite sides it
// stretches, to the right or bottom side alone it moves, to neither it stays.
constexpr Rect anchoredRect(const Rect& designed, Size parentDesign, Size parentNow, int anchors) {
    const int dx = parentNow.width - parentDesign.width;
    const int dy = parentNow.height - parentDesign.height;
    Rect r = designed;
    if (anchors & AnchorRight) {
        if (anchors & AnchorLeft)
            r.width += dx;
        else
            r.left += dx;
    }
    if (anchors & AnchorBottom) {
        if (anchors & AnchorTop)
            r.height += dy;
        else
            r.top += dy;
    }
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    return r;
}

// What kind of standard control a row is; each window makes its own of it.
enum class Widget { RadioGroup, GroupBox, Edit, Grid, Log, Label, Button, Bevel, CheckBox, StatusBar };

struct ControlRow {
    Control control;
    Widget kind;
    Rect design;  // at 96 DPI, in the parent's client area
    int anchors;
    const char* caption = nullptr;
    char altKey = 0;  // a button's key with Alt ('L' for Alt+L): buttons never take the focus
    const char* hint = nullptr;
    const char* accessibleName = nullptr;
    Control parent = Control::None;
};

inline constexpr Size kClientDesign{784, 562};

inline constexpr const char* kWindowCaption = "Vexamira Softwares - Limpeza do Banco de Dados";
// The title of the application: caption of the plain message boxes and of the
// error box.
inline constexpr const char* kApplicationTitle = "ZORVAN - Limpeza do Banco de Dados";
// Added to the window's caption while dry runs are chosen.
inline constexpr const char* kDryRunCaption = " [Simulação]";
// The status panel's accessible description; its name is the message.
inline constexpr const char* kStatusCaption = "Mensagem de status";
inline constexpr const char* kFactsName = "Resumo da execução";
inline constexpr const char* kProgressName = "Progresso do processamento";
inline constexpr const char* kInterruptionQuestion = "Interromper o processamento após o comando atual?";

inline constexpr const char* kGridHint = "Dê um duplo-clique para alterar a marcação";
inline constexpr const char* kRemoverEstabelecimentoHint =
    "Esta opção exclui toda a movimentação vinculada ao estabelecimento\r\ninformado, e em seguida "
    "exclui o estabelecimento do sistema.\r\n\r\nEsta opção está em constante desenvolvimento.\r\n"
    "Em alguns bancos podem ocorrer erros devido a tabelas ainda não tratadas.";
inline constexpr const char* kRemoverLocal99Hint =
    "Esta opção elimina pedidos, trocas, devoluções, saldo em estoque,\r\ncustos, e toda movimentação "
    "vinculada ao local '99'.\r\n\r\no financeiro vinculado a movimentação do local '99' também será "
    "excluída.\r\n\r\nAo final do processamento exclui os locais '99' de todos os estabelecimentos.\r\n\r\n"
    "Pode ser utilizado por empresas que utilizavam o local '99', e que decidiram\r\ncontinuar trabalhando "
    "em um novo banco sem esta informação.";
inline constexpr const char* kRemoverUsuarioHint =
    "Exclui o usuário informado, com os seus acessos e contas bancárias.\r\n"
    "Os clientes do usuário passam para o usuário genérico.";

// The table's rows name the controls and anchors without their scopes.
namespace table {
using enum Control;
using enum Widget;
inline constexpr int L = AnchorLeft, T = AnchorTop, R = AnchorRight, B = AnchorBottom;

// clang-format off
inline constexpr ControlRow kControls[] = {
    // control                           kind         left, top, width, height   anchors
    {rg_Banco,                           RadioGroup, {  8,   8, 345,  41},      L | T,         " Banco de Dados "},
    {gbx_Caminho,                        GroupBox,   {360,   8, 418,  41},      L | T | R,     " Caminho "},
    {edt_Caminho,                        Edit,       {  9,  14, 402,  21},      L | T | R,     nullptr, 0, nullptr,
     "Caminho do banco de dados", gbx_Caminho},
    {dbg_Tabelas,                        Grid,       {  8,  56, 345, 397},      L | T | B,     nullptr, 0, kGridHint, "Tabelas"},
    {mmo_Log,                            Log,        {360,  48, 419, 321},      L | T | R | B, nullptr, 0, nullptr,
     "Log de processamento"},
    // Its width grows to fit its caption, as an auto-sized label does.
    {Label1,                             Label,      {360, 374, 122,  16},      L | B,         "Outras Operações:"},
    {btn_Remover_Estabelecimento_Zorvan, Button,     {360, 392, 417,  31},      L | B,
     "Remover um Estabelecimento específico do Banco de Dados do ZORVAN", 'E', kRemoverEstabelecimentoHint},
    {btn_Remover_Local_99,               Button,     {360, 422, 417,  31},      L | B,
     "Remover o local '99' (parcial) do Banco de Dados do ZORVAN",        '9', kRemoverLocal99Hint},
    {btn_Remover_Usuario,                Button,     {360, 452, 417,  31},      L | B,
     "Remover usuário do Banco de dados do ZORVAN",                       'U', kRemoverUsuarioHint},
    {btn_AbrirSelecao,                   Button,     {  8, 452, 185,  31},      L | B,
     "Abrir a última seleção das tabelas",                                'A',
     "Carrega as marcações salvas pela última vez."},
    {btn_SalvarSelecao,                  Button,     {192, 452, 161,  31},      L | B,
     "Salvar a seleção das tabelas",                                      'S',
     "Salva as marcações atuais das tabelas para uso posterior."},
    {Bevel1,                             Bevel,      {  9, 495, 770,   2},      L | B},
    {btnIniciar,                         Button,     {  8, 502, 346,  33},      L | B,
     "Limpar tabelas selecionadas na lista",                              'L',
     "Exclui os dados e inicializa o Generator das tabelas selecionadas.\r\n"},
    {cb_Produtos,                        CheckBox,   {361, 512,  73,  17},      L | B,         " Produtos"},
    {cb_Tabelas,                         CheckBox,   {441, 512,  64,  17},      L | B,         " Tabelas"},
    {btnFechar,                          Button,     {520, 502, 260,  33},      R | B,         "Fechar", 'F'},
    {sbr_Msg,                            StatusBar,  {  0, 543, 784,  19},      L | R | B,     nullptr, 0, nullptr,
     "Barra de status"},
};
// clang-format on
}  // namespace table
using table::kControls;

// Every control has its row, at the place of its enumerator.
constexpr bool rowsInControlOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kControls)); ++i)
        if (static_cast<int>(kControls[i].control) != i) return false;
    return static_cast<int>(std::size(kControls)) == kControlCount;
}
static_assert(rowsInControlOrder());
// A parent comes before its children (a window makes them in the table's
// order) and is a group box.
constexpr bool parentsFirst() {
    for (const ControlRow& r : kControls) {
        if (r.parent == Control::None) continue;
        if (r.parent >= r.control || kControls[static_cast<int>(r.parent)].kind != Widget::GroupBox) return false;
    }
    return true;
}
static_assert(parentsFirst());

constexpr const ControlRow& row(Control control) { return kControls[static_cast<int>(control)]; }

// rg_Banco's items, index 0 and 1, in the group box's client area.
inline constexpr const char* kDatabaseKindItems[] = {"ZORVAN", "PDV"};
constexpr Rect databaseKindItemRect(int index) { return {8 + index * 168, 17, 160, 17}; }

// The grid's columns, left to right.
enum class ColumnAlignment { Left, Centre, Right };
struct GridColumn {
    const char* title;
    int width;
    ColumnAlignment titleAlignment;
};
inline constexpr GridColumn kGridColumns[] = {
    {"ID", 31, ColumnAlignment::Right},
    {"Tabela", 234, ColumnAlignment::Left},
    {"Limpar", 40, ColumnAlignment::Centre},
};
// What assistive technology reads for a mark cell: the picture says only
// marked or not, so any mark but "S" reads "N".
constexpr const char* markText(bool marked) { return marked ? "S" : "N"; }
constexpr const char* markDescription(bool marked) {
    return marked ? "Marcada para limpar" : "Não marcada para limpar";
}
// The mark picture's left edge, right of the cell's, and its size: a grid
// row is at least as high, and one pixel more for the grid line below it.
inline constexpr int kMarkPictureOffset = 12;
inline constexpr int kMarkPictureSize = 16;

// The window's context menu beside the fixed controls.
inline constexpr const char* kMenuInterromper = "Interromper o processamento";
inline constexpr const char* kMenuSimular = "Simular (nada será gravado)";
inline constexpr char kMenuSimularAltKey = 'M';
inline constexpr const char* kMenuCopiaSeguranca = "Fazer cópia de segurança antes de executar";
inline constexpr const char* kMenuAbrirRegistros = "Abrir pasta dos registros";
inline constexpr const char* kMenuHistorico = "Histórico de execuções";

// Dialog texts beside the operations' own.
inline constexpr const char* kConfirmCaption = "Confirma";
inline constexpr const char* kYes = "&Sim";
inline constexpr const char* kNo = "&Não";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Cancelar";

}  // namespace design
}  // namespace quelvora
