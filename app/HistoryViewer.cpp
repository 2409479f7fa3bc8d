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

template <typename T>
QString column(const std::optional<T>& value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

}  // namespace

HistoryViewer::HistoryViewer(const std::string& folder, QWidget* parent)
    : QDialog(parent), history_(readRunHistory(folder)), folder_(folder) {
    setWindowTitle(QStringLiteral("Histórico de execuções"));
    resize(900, 600);

    lbl_Aviso = new QLabel(this);
    lbl_Aviso->setWordWrap(true);
    lbl_Aviso->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grd_Execucoes = new QTableWidget(this);
    grd_Execucoes->setColumnCount(8);
    grd_Execucoes->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Início"),
                                              QStringLiteral("Operação"), QStringLiteral("Banco de dados"),
                                              QStringLiteral("Resultado"), QStringLiteral("Linhas"),
                                              QStringLiteral("Falhas"), QStringLiteral("Ensaio")});
    grd_Execucoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Execucoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_Execucoes->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_Execucoes->verticalHeader()->hide();
    grd_Execucoes->horizontalHeader()->setStretchLastSection(false);
    grd_Execucoes->setAccessibleName(QStringLiteral("Execuções"));

    mmo_Registro = new QPlainTextEdit(this);
    mmo_Registro->setReadOnly(true);
    mmo_Registro->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo_Registro->setAccessibleName(QStringLiteral("Registro da execução"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grd_Execucoes);
    splitter->addWidget(mmo_Registro);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Aviso);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    fillList();
    connect(grd_Execucoes, &QTableWidget::currentCellChanged, this, [this](int row) { showRun(row); });
    if (!history_.runs.empty()) grd_Execucoes->selectRow(0);
}

void HistoryViewer::fillList() {
    QStringList notices;
    for (const std::string& problem : history_.problems) notices << qs(problem);
    if (history_.runs.empty() && history_.problems.empty())
        notices << (folder_.empty() ? QStringLiteral("Nenhuma execução registrada (sem pasta de estado).")
                                    : QStringLiteral("Nenhuma execução registrada em ") + qs(folder_) +
                                          QStringLiteral("."));
    lbl_Aviso->setText(notices.join(QLatin1Char('\n')));
    lbl_Aviso->setVisible(!notices.isEmpty());

    grd_Execucoes->setRowCount(static_cast<int>(history_.runs.size()));
    for (int row = 0; row < grd_Execucoes->rowCount(); ++row) {
        const RecordedRun& run = history_.runs[static_cast<std::size_t>(row)];
        const QString cells[] = {QString::number(row + 1),
                                 qs(run.startTime),
                                 qs(run.operation),
                                 qs(run.database),
                                 qs(runOutcomeText(run.outcome)),
                                 column(run.rowsAffected),
                                 column(run.failures),
                                 run.dryRun ? QStringLiteral("sim") : QStringLiteral("não")};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0 || c == 5 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grd_Execucoes->setItem(row, c, item);
        }
    }
    grd_Execucoes->resizeColumnsToContents();
}

void HistoryViewer::showRun(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= history_.runs.size()) {
        mmo_Registro->clear();
        return;
    }
    const RunText text = readRunText(history_.runs[static_cast<std::size_t>(row)]);
    QString shown = qs(text.text);
    if (!text.problem.empty()) shown = qs(text.problem);
    if (text.cut) shown += QStringLiteral("\n[registro longo demais: o restante não é mostrado]\n");
    mmo_Registro->setPlainText(shown);
}

}  // namespace quelvora
