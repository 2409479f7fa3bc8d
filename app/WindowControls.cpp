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
#include "window/MainWindowDesign.h"

namespace quelvora {

namespace {

using W = Tfrm_Quelvora;

// The member that holds a control; its type is the control's kind.
template <typename Widget>
using MemberOf = Widget* W::*;
using AnyMember = std::variant<MemberOf<QGroupBox>, MemberOf<QLineEdit>, MemberOf<QTableView>,
                            MemberOf<QPlainTextEdit>, MemberOf<QLabel>, MemberOf<QPushButton>,
                            MemberOf<QFrame>, MemberOf<QCheckBox>, MemberOf<QStatusBar>>;

// The kind of control each widget class stands for.
template <typename Widget>
constexpr bool standsFor(design::Widget kind) {
    using enum design::Widget;
    // The radio group and the plain group box are both built as QGroupBox, so that class matches
    // either kind.
    if constexpr (std::is_same_v<Widget, QGroupBox>) return kind == RadioGroup || kind == GroupBox;
    if constexpr (std::is_same_v<Widget, QLineEdit>) return kind == Edit;
    if constexpr (std::is_same_v<Widget, QTableView>) return kind == Grid;
    if constexpr (std::is_same_v<Widget, QPlainTextEdit>) return kind == Log;
    if constexpr (std::is_same_v<Widget, QLabel>) return kind == Label;
    if constexpr (std::is_same_v<Widget, QPushButton>) return kind == Button;
    if constexpr (std::is_same_v<Widget, QFrame>) return kind == Bevel;
    if constexpr (std::is_same_v<Widget, QCheckBox>) return kind == CheckBox;
    if constexpr (std::is_same_v<Widget, QStatusBar>) return kind == StatusBar;
    // Any other class stands for no kind, so a member of an unlisted type fails the compile-time
    // check below.
    return false;
}

// A design row's widget, by its kind.
QWidget* newWidget(design::Widget kind, QWidget* parent) {
    // Each kind is built as the class that standsFor accepts for it, which is what lets the member
    // casts in createControls rely on the real class.
    switch (kind) {
        case design::Widget::RadioGroup:
        case design::Widget::GroupBox: return new QGroupBox(parent);
        case design::Widget::Edit: return new QLineEdit(parent);
        case design::Widget::Grid: return new QTableView(parent);
        case design::Widget::Log: return new QPlainTextEdit(parent);
        case design::Widget::Label: return new QLabel(parent);
        case design::Widget::Button: return new QPushButton(parent);
        case design::Widget::Bevel: return new QFrame(parent);
        case design::Widget::CheckBox: return new QCheckBox(parent);
        case design::Widget::StatusBar: return new QStatusBar(parent);
    }
    // Reached only for a value outside the enumerators; a plain QWidget then holds that row's
    // place.
    return new QWidget(parent);
}

// The members the window's code names its controls by. A control without
// one (a further operation's button) is reached through widget() alone.
struct Member {
    Control control;
    // A pointer to a window member; the widget type it points to encodes the kind that the
    // control's row must name.
    AnyMember member;
};
using enum Control;
// One entry per named member. The table is constexpr so that the kind check runs at compile time.
constexpr Member kMembers[] = {
    {rg_Banco, &W::rg_Banco},
    {gbx_Caminho, &W::gbx_Caminho},
    {edt_Caminho, &W::edt_Caminho},
    {dbg_Tabelas, &W::dbg_Tabelas},
    {mmo_Log, &W::mmo_Log},
    {Label1, &W::Label1},
    {btn_Remover_Estabelecimento_Zorvan, &W::btn_Remover_Estabelecimento_Zorvan},
    {btn_Remover_Local_99, &W::btn_Remover_Local_99},
    {btn_Remover_Usuario, &W::btn_Remover_Usuario},
    {btn_AbrirSelecao, &W::btn_AbrirSelecao},
    {btn_SalvarSelecao, &W::btn_SalvarSelecao},
    {Bevel1, &W::Bevel1},
    {btnIniciar, &W::btnIniciar},
    {cb_Produtos, &W::cb_Produtos},
    {cb_Tabelas, &W::cb_Tabelas},
    {btnFechar, &W::btnFechar},
    {sbr_Msg, &W::sbr_Msg},
};
// Each member's class is the kind its row names.
constexpr bool membersOfTheirRowsKind() {
    for (const Member& m : kMembers) {
        const bool same = std::visit(
            [&](auto member) {
                using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<W&>().*member)>>;
                return standsFor<Widget>(design::row(m.control).kind);
            },
            m.member);
        if (!same) return false;
    }
    return true;
}
// A member declared with a class other than its row's kind fails the build here rather than
// becoming a wrong static_cast at run time.
static_assert(membersOfTheirRowsKind());

QRect qRect(const design::Rect& r) { return {r.left, r.top, r.width, r.height}; }

// What a row says of its control, by the control's kind.
void setUp(QWidget* widget, const design::ControlRow& control) {
    // Hints pass through toDisplayText so their CR LF breaks show as line breaks in the tool-tip.
    if (control.hint != nullptr) widget->setToolTip(toDisplayText(QString::fromUtf8(control.hint)));
    if (control.accessibleName != nullptr)
        widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
}
// Each class-specific overload sets the caption, then calls the generic overload for the hint and
// the accessible name.
void setUp(QGroupBox* box, const design::ControlRow& control) {
    box->setTitle(QString::fromUtf8(control.caption));
    setUp(static_cast<QWidget*>(box), control);
}
void setUp(QLabel* label, const design::ControlRow& control) {
    label->setText(QString::fromUtf8(control.caption));
    setUp(static_cast<QWidget*>(label), control);
}
void setUp(QPushButton* button, const design::ControlRow& control) {
    button->setText(QString::fromUtf8(control.caption));
    // Push buttons of this window never take the keyboard focus: each has a
    // key instead. No mnemonic '&' in the captions: they stay as designed,
    // and so do the accessible names. A shortcut matches only while its
    // button is enabled.
    button->setFocusPolicy(Qt::NoFocus);
    // altKey holds a key code, combined with Alt for the shortcut; 0 means the button has no
    // shortcut.
    if (control.altKey != 0) button->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(control.altKey)));
    setUp(static_cast<QWidget*>(button), control);
}
void setUp(QCheckBox* box, const design::ControlRow& control) {
    box->setText(QString::fromUtf8(control.caption));
    // Every check box of the window starts checked.
    box->setChecked(true);
    box->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    setUp(static_cast<QWidget*>(box), control);
}

// The tool-tip colours stand in for the "info background" of the path box,
// the grid and the log.
void setInfoBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    // Only Base and Text change, so editing areas take the tool-tip colours while frames and
    // scroll bars keep the normal palette.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    widget->setPalette(palette);
}

}  // namespace

QWidget* Tfrm_Quelvora::widget(Control control) const {
    const auto index = static_cast<std::size_t>(control);
    // A control beyond the widget table gives null instead of an out-of-range read.
    return index < widgets_.size() ? widgets_[index] : nullptr;
}

void Tfrm_Quelvora::createControls() {
    // Rows are built in table order, so a parent's row must come before its children's: the child
    // looks its parent up in widgets_.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const design::ControlRow& control = design::kControls[i];
        // Control::None marks a control placed directly on the window.
        QWidget* parent = control.parent == Control::None ? this : widgets_[static_cast<std::size_t>(control.parent)];
        QWidget* widget = newWidget(control.kind, parent);
        widgets_[i] = widget;
        // qobject_cast picks the overload by the widget's real class, and none of these four
        // classes derives from another. Edits, grids, logs, bevels and the status bar get only the
        // hint and accessible name.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            setUp(button, control);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            setUp(box, control);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            setUp(group, control);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            setUp(label, control);
        else
            setUp(widget, control);
    }
    // Members are filled only after every widget exists. Each stored widget is cast to its
    // member's class, which the static_assert above ties to the class newWidget built.
    for (const Member& m : kMembers)
        std::visit(
            [&](auto member) {
                using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                this->*member = static_cast<Widget*>(widgets_[static_cast<std::size_t>(m.control)]);
            },
            m.member);

    // The two radio buttons are children of rg_Banco, with ids 0 and 1 in a group that makes them
    // exclusive; item 0 starts checked.
    rg_BancoItems = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i)
        rg_BancoItems->addButton(new QRadioButton(QString::fromUtf8(design::kDatabaseKindItems[i]), rg_Banco), i);
    rg_BancoItem(0)->setChecked(true);

    edt_Caminho->setText(QString::fromStdString(settings_.zorvanPath));
    setInfoBackground(edt_Caminho);

    // The model reads CDS_TABELAS by reference and takes the grid's tool-tip, already set from the
    // design row, as the hint for every cell.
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
    for (int column = 0; column < CatalogModel::ColumnCount; ++column)
        dbg_Tabelas->setColumnWidth(column, design::kGridColumns[column].width);
    // The vertical header is the narrow row-indicator column: 12 pixels wide, with rows 18 pixels
    // high.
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
    // StrongFocus keeps the read-only log a tab stop.
    mmo_Log->setFocusPolicy(Qt::StrongFocus);
    mmo_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo_Log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setInfoBackground(mmo_Log);
    // After the info background is set, the text colour is forced to black over the tool-tip text
    // colour.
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
    // The panel gets its initial, empty message before it joins the bar.
    setStatusText({});
    // A long statement must not widen the bar: the panel shows what fits.
    sbr_MsgPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sbr_MsgPanel->setMinimumWidth(0);
    sbr_Msg->addWidget(sbr_MsgPanel, 1);
    pgb_Progresso = new StatusProgressBar(sbr_Msg);
    pgb_Progresso->setAccessibleName(QString::fromUtf8(design::kProgressName));
    // "%v de %m" reads, for example, "3 de 10". A range of 0 to 0 shows a busy bar until an
    // operation sets a real maximum.
    pgb_Progresso->setFormat(QStringLiteral("%v de %m"));
    pgb_Progresso->setFixedWidth(140);
    pgb_Progresso->setMaximumHeight(15);
    pgb_Progresso->setRange(0, 0);
    sbr_Msg->addPermanentWidget(pgb_Progresso);
    pgb_Progresso->hide();
    // lbl_Resumo is a second permanent widget after the progress bar, also hidden at first, with
    // text that can be selected by mouse.
    lbl_Resumo = new QLabel(sbr_Msg);
    lbl_Resumo->setAccessibleName(QString::fromUtf8(design::kFactsName));
    lbl_Resumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sbr_Msg->addPermanentWidget(lbl_Resumo);
    lbl_Resumo->hide();

    // Widgets are placed in table order, the same order that built parents first, which
    // AnchorLayout::place requires.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        QRect designed = qRect(design::kControls[i].design);
        // A wider substitute for Tahoma must not cut Label1's caption off.
        if (qobject_cast<QLabel*>(widgets_[i]) != nullptr)
            designed.setWidth(std::max(designed.width(), widgets_[i]->sizeHint().width()));
        layout_.place(widgets_[i], designed, design::kControls[i].anchors);
    }
    for (int i = 0; i < 2; ++i)
        layout_.place(rg_BancoItem(i), qRect(design::databaseKindItemRect(i)), AnchorLeft | AnchorTop);

    // The tab chain runs log, both radio buttons, path edit, grid. Push buttons take no focus and
    // check boxes take click focus only, so none of them is in the chain.
    setTabOrder(mmo_Log, rg_BancoItem(0));
    setTabOrder(rg_BancoItem(0), rg_BancoItem(1));
    setTabOrder(rg_BancoItem(1), edt_Caminho);
    setTabOrder(edt_Caminho, dbg_Tabelas);
}

}  // namespace quelvora
