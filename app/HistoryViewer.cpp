/*
 * Builds a read-only dialog over a design::history::RunList read from the given folder. It shows a
 * notice label, a table of runs, the selected run's record and an undo button. fillList copies
 * every run into the table once, at construction. Moving the current row shows that run's record
 * and enables undo only where the list says the run can be undone. Undo stores the run's one-based
 * number and accepts the dialog, while Close rejects it without a number.
 */
#include "app/HistoryViewer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvora {

namespace {

// fromUtf8 shows each invalid byte of a damaged record as U+FFFD.
QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HistoryViewer::HistoryViewer(const std::string& folder, QWidget* parent) : QDialog(parent), runs_(folder) {
    setWindowTitle(QString::fromUtf8(design::history::kCaption));
    resize(design::history::kWidth, design::history::kHeight);

    lbl_Aviso = new QLabel(this);
    lbl_Aviso->setWordWrap(true);
    lbl_Aviso->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grd_Execucoes = new QTableWidget(this);
    QStringList titles;
    for (const design::history::Column& column : design::history::kColumns) titles << QString::fromUtf8(column.title);
    grd_Execucoes->setColumnCount(static_cast<int>(titles.size()));
    grd_Execucoes->setHorizontalHeaderLabels(titles);
    grd_Execucoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Execucoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_Execucoes->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_Execucoes->verticalHeader()->hide();
    grd_Execucoes->horizontalHeader()->setStretchLastSection(false);
    grd_Execucoes->setAccessibleName(QString::fromUtf8(design::history::kListName));

    mmo_Registro = new QPlainTextEdit(this);
    mmo_Registro->setReadOnly(true);
    mmo_Registro->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo_Registro->setAccessibleName(QString::fromUtf8(design::history::kRecordName));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grd_Execucoes);
    splitter->addWidget(mmo_Registro);

    auto* buttons = new QDialogButtonBox(this);
    btn_Desfazer = buttons->addButton(QString::fromUtf8(design::history::kUndo), QDialogButtonBox::ActionRole);
    btn_Desfazer->setEnabled(false);
    connect(btn_Desfazer, &QPushButton::clicked, this, [this] {
        // Rows count from 0 with the newest first, so the stored number is one-based: the top row
        // gives 1.
        chosenUndo_ = grd_Execucoes->currentRow() + 1;
        accept();
    });
    buttons->addButton(QString::fromUtf8(design::history::kClose), QDialogButtonBox::RejectRole);
    // The close button's RejectRole makes the box emit rejected, which closes the dialog with
    // chosenUndo_ left empty.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Aviso);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    fillList();
    // Connected only after the list is filled, so only selections made from here on load a record;
    // the slot uses just the new row of the signal's arguments.
    connect(grd_Execucoes, &QTableWidget::currentCellChanged, this,
            [this](int row) {
                mmo_Registro->setPlainText(qs(runs_.record(row)));
                btn_Desfazer->setEnabled(runs_.undoable(row));
            });
    // Selecting the newest run fills the record pane and sets undo for it; an empty list leaves
    // the pane blank and undo disabled.
    if (runs_.size() > 0) grd_Execucoes->selectRow(0);
}

void HistoryViewer::fillList() {
    const QString notice = qs(runs_.notice());
    lbl_Aviso->setText(notice);
    // The notice label takes no room when there is nothing to report.
    lbl_Aviso->setVisible(!notice.isEmpty());

    grd_Execucoes->setRowCount(runs_.size());
    for (int row = 0; row < runs_.size(); ++row) {
        const auto cells = runs_.row(row);
        // Cells are read by column index, one per title in design::history::kColumns, which also
        // says which columns align right.
        for (int c = 0; c < grd_Execucoes->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(qs(cells[static_cast<std::size_t>(c)]));
            if (design::history::kColumns[c].rightAligned) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grd_Execucoes->setItem(row, c, item);
        }
    }
    grd_Execucoes->resizeColumnsToContents();
}

}  // namespace quelvora
