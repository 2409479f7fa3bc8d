// The main window's controls: a table of what each one is and where it sits,
// then the few set-ups a table row cannot say.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <variant>

#include "app/CatalogModel.h"
#include "app/Dialogs.h"
#include "app/MarkDelegate.h"
#include "app/StatusProgressBar.h"
#include "app/uQuelvora.h"

namespace quelvora {

namespace {

using W = Tfrm_Quelvora;

// The member that holds a control; its type is the control's kind.
template <typename Widget>
using MemberOf = Widget* W::*;
using Member = std::variant<MemberOf<QGroupBox>, MemberOf<QLineEdit>, MemberOf<QTableView>,
                            MemberOf<QPlainTextEdit>, MemberOf<QLabel>, MemberOf<QPushButton>,
                            MemberOf<QFrame>, MemberOf<QCheckBox>, MemberOf<QStatusBar>>;

struct Control {
    Member member;
    QRect design;  // left, top, width, height at 96 DPI, in the parent's client area
    int anchors;
    const char* caption = nullptr;
    QKeyCombination key = {};  // a button's key: buttons never take the focus
    const char* hint = nullptr;
    const char* accessibleName = nullptr;
    MemberOf<QGroupBox> parent = nullptr;  // nullptr: the window
};

constexpr int L = AnchorLeft, T = AnchorTop, R = AnchorRight, B = AnchorBottom;

const char* const kGridHint = "Dê um duplo-clique para alterar a marcação";
const char* const kRemoverEstabelecimentoHint =
    "Esta opção exclui toda a movimentação vinculada ao estabelecimento\r\ninformado, e em seguida "
    "exclui o estabelecimento do sistema.\r\n\r\nEsta opção está em constante desenvolvimento.\r\n"
    "Em alguns bancos podem ocorrer erros devido a tabelas ainda não tratadas.";
const char* const kRemoverLocal99Hint =
    "Esta opção elimina pedidos, trocas, devoluções, saldo em estoque,\r\ncustos, e toda movimentação "
    "vinculada ao local '99'.\r\n\r\no financeiro vinculado a movimentação do local '99' também será "
    "excluída.\r\n\r\nAo final do processamento exclui os locais '99' de todos os estabelecimentos.\r\n\r\n"
    "Pode ser utilizado por empresas que utilizavam o local '99', e que decidiram\r\ncontinuar trabalhando "
    "em um novo banco sem esta informação.";
const char* const kRemoverUsuarioHint =
    "Exclui o usuário informado, com os seus acessos e contas bancárias.\r\n"
    "Os clientes do usuário passam para o usuário genérico.";

// In the order of creation, which is also the order assistive technology
// lists them in.
// clang-format off
constexpr Control kControls[] = {
    // member                                 left, top, width, height   anchors
    {&W::rg_Banco,                            {  8,   8, 345,  41},      L | T,         " Banco de Dados "},
    {&W::gbx_Caminho,                         {360,   8, 418,  41},      L | T | R,     " Caminho "},
    {&W::edt_Caminho,                         {  9,  14, 402,  21},      L | T | R,     nullptr, {}, nullptr,
     "Caminho do banco de dados", &W::gbx_Caminho},
    {&W::dbg_Tabelas,                         {  8,  56, 345, 397},      L | T | B,     nullptr, {}, kGridHint,
     "Tabelas"},
    {&W::mmo_Log,                             {360,  48, 419, 321},      L | T | R | B, nullptr, {}, nullptr,
     "Log de processamento"},
    // Its width grows to fit its caption, as an auto-sized label does.
    {&W::Label1,                              {360, 374, 122,  16},      L | B,         "Outras Operações:"},
    {&W::btn_Remover_Estabelecimento_Zorvan,  {360, 392, 417,  31},      L | B,
     "Remover um Estabelecimento específico do Banco de Dados do ZORVAN",      Qt::ALT | Qt::Key_E,
     kRemoverEstabelecimentoHint},
    {&W::btn_Remover_Local_99,                {360, 422, 417,  31},      L | B,
     "Remover o local '99' (parcial) do Banco de Dados do ZORVAN",             Qt::ALT | Qt::Key_9,
     kRemoverLocal99Hint},
    {&W::btn_Remover_Usuario,                 {360, 452, 417,  31},      L | B,
     "Remover usuário do Banco de dados do ZORVAN",                            Qt::ALT | Qt::Key_U,
     kRemoverUsuarioHint},
    {&W::btn_AbrirSelecao,                    {  8, 452, 185,  31},      L | B,
     "Abrir a última seleção das tabelas",                                     Qt::ALT | Qt::Key_A,
     "Carrega as marcações salvas pela última vez."},
    {&W::btn_SalvarSelecao,                   {192, 452, 161,  31},      L | B,
     "Salvar a seleção das tabelas",                                           Qt::ALT | Qt::Key_S,
     "Salva as marcações atuais das tabelas para uso posterior."},
    {&W::Bevel1,                              {  9, 495, 770,   2},      L | B},
    {&W::btnIniciar,                          {  8, 502, 346,  33},      L | B,
     "Limpar tabelas selecionadas na lista",                                   Qt::ALT | Qt::Key_L,
     "Exclui os dados e inicializa o Generator das tabelas selecionadas.\r\n"},
    {&W::cb_Produtos,                         {361, 512,  73,  17},      L | B,         " Produtos"},
    {&W::cb_Tabelas,                          {441, 512,  64,  17},      L | B,         " Tabelas"},
    {&W::btnFechar,                           {520, 502, 260,  33},      R | B,         "Fechar", Qt::ALT | Qt::Key_F},
    {&W::sbr_Msg,                             {  0, 543, 784,  19},      L | R | B,     nullptr, {}, nullptr,
     "Barra de status"},
};
// clang-format on

// What a row says of its control, by the control's kind.
void setUp(QWidget* widget, const Control& control) {
    if (control.hint != nullptr) widget->setToolTip(toDisplayText(QString::fromUtf8(control.hint)));
    if (control.accessibleName != nullptr)
        widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
}
void setUp(QGroupBox* box, const Control& control) {
    box->setTitle(QString::fromUtf8(control.caption));
    setUp(static_cast<QWidget*>(box), control);
}
void setUp(QLabel* label, const Control& control) {
    label->setText(QString::fromUtf8(control.caption));
    setUp(static_cast<QWidget*>(label), control);
}
void setUp(QPushButton* button, const Control& control) {
    button->setText(QString::fromUtf8(control.caption));
    // Push buttons of this window never take the keyboard focus: each has a
    // key instead. No mnemonic '&' in the captions: they stay as designed,
    // and so do the accessible names. A shortcut matches only while its
    // button is enabled.
    button->setFocusPolicy(Qt::NoFocus);
    if (control.key != QKeyCombination()) button->setShortcut(QKeySequence(control.key));
    setUp(static_cast<QWidget*>(button), control);
}
void setUp(QCheckBox* box, const Control& control) {
    box->setText(QString::fromUtf8(control.caption));
    box->setChecked(true);
    box->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    setUp(static_cast<QWidget*>(box), control);
}

// The tool-tip colours stand in for the "info background" of the path box,
// the grid and the log.
void setInfoBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    widget->setPalette(palette);
}

}  // namespace

void Tfrm_Quelvora::createControls() {
    std::array<QWidget*, std::size(kControls)> widgets{};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Control& control = kControls[i];
        QWidget* parent = control.parent != nullptr ? static_cast<QWidget*>(this->*control.parent) : this;
        widgets[i] = std::visit(
            [&](auto member) -> QWidget* {
                using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                auto* widget = new Widget(parent);
                this->*member = widget;
                setUp(widget, control);
                return widget;
            },
            control.member);
    }

    rg_BancoItems = new QButtonGroup(this);
    const char* items[] = {"ZORVAN", "PDV"};
    for (int i = 0; i < 2; ++i)
        rg_BancoItems->addButton(new QRadioButton(QString::fromUtf8(items[i]), rg_Banco), i);
    rg_BancoItem(0)->setChecked(true);

    edt_Caminho->setText(QString::fromStdString(settings_.zorvanPath));
    setInfoBackground(edt_Caminho);

    DS_TABELAS = new CatalogModel(CDS_TABELAS, this);
    DS_TABELAS->setHint(dbg_Tabelas->toolTip());
    dbg_Tabelas->setModel(DS_TABELAS);
    dbg_Tabelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_Tabelas->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg_Tabelas->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbg_Tabelas->setShowGrid(true);
    dbg_Tabelas->setWordWrap(false);
    dbg_Tabelas->setTabKeyNavigation(false);
    QHeaderView* titles = dbg_Tabelas->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setHighlightSections(false);
    dbg_Tabelas->setColumnWidth(CatalogModel::ColumnId, 31);
    dbg_Tabelas->setColumnWidth(CatalogModel::ColumnTabela, 234);
    dbg_Tabelas->setColumnWidth(CatalogModel::ColumnLimpar, 40);
    QHeaderView* indicator = dbg_Tabelas->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(16);
    indicator->setDefaultSectionSize(18);
    indicator->setFixedWidth(12);
    indicator->setHighlightSections(false);
    dbg_Tabelas->setItemDelegateForColumn(
        CatalogModel::ColumnLimpar, new MarkDelegate(*DS_TABELAS, imgExcluir, imgNaoExcluir, dbg_Tabelas));
    setInfoBackground(dbg_Tabelas);
    connect(
        dbg_Tabelas->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { currentRowChanged(current.isValid() ? current.row() : -1); });

    mmo_Log->setReadOnly(true);
    // Read-only, but still reachable and readable from the keyboard.
    mmo_Log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mmo_Log->setFocusPolicy(Qt::StrongFocus);
    mmo_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo_Log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setInfoBackground(mmo_Log);
    QPalette logPalette = mmo_Log->palette();
    logPalette.setColor(QPalette::Text, Qt::black);
    mmo_Log->setPalette(logPalette);

    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    Label1->setFont(bold);

    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    // The status bar's one panel, and at its right the run's progress, shown
    // only while an operation counts its steps.
    sbr_MsgPanel = new QLabel(sbr_Msg);
    sbr_MsgPanel->setTextFormat(Qt::PlainText);
    setStatusText({});
    // A long statement must not widen the bar: the panel shows what fits.
    sbr_MsgPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sbr_MsgPanel->setMinimumWidth(0);
    sbr_Msg->addWidget(sbr_MsgPanel, 1);
    pgb_Progresso = new StatusProgressBar(sbr_Msg);
    pgb_Progresso->setAccessibleName(QStringLiteral("Progresso do processamento"));
    pgb_Progresso->setFormat(QStringLiteral("%v de %m"));
    pgb_Progresso->setFixedWidth(140);
    pgb_Progresso->setMaximumHeight(15);
    pgb_Progresso->setRange(0, 0);
    sbr_Msg->addPermanentWidget(pgb_Progresso);
    pgb_Progresso->hide();

    for (std::size_t i = 0; i < widgets.size(); ++i) {
        QRect design = kControls[i].design;
        // A wider substitute for Tahoma must not cut Label1's caption off.
        if (qobject_cast<QLabel*>(widgets[i]) != nullptr)
            design.setWidth(std::max(design.width(), widgets[i]->sizeHint().width()));
        layout_.place(widgets[i], design, kControls[i].anchors);
    }
    for (int i = 0; i < 2; ++i) layout_.place(rg_BancoItem(i), {8 + i * 168, 17, 160, 17}, L | T);

    setTabOrder(mmo_Log, rg_BancoItem(0));
    setTabOrder(rg_BancoItem(0), rg_BancoItem(1));
    setTabOrder(rg_BancoItem(1), edt_Caminho);
    setTabOrder(edt_Caminho, dbg_Tabelas);
}

}  // namespace quelvora
