/*
 * Presents the catalog table as a three-column read-only model whose row count is cached in rows_
 * and changes only through refresh. refresh turns each table change into the narrowest Qt notice:
 * a full reset for content or row-count changes, dataChanged for one record, and vertical header
 * updates when the cursor moves. data reads records straight from the table, and the mark column
 * carries no display text, only the accessible S/N texts.
 */
#include "app/CatalogModel.h"

#include "window/MainWindowDesign.h"

namespace quelvora {

CatalogModel::CatalogModel(const CatalogTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.recordCount()) {}

void CatalogModel::refresh(CatalogTable::Change change, int row) {
    // The table tells of a change only after it happened, so a change of
    // content is a reset.
    if (change == CatalogTable::Change::Content || table_.recordCount() != rows_) {
        beginResetModel();
        rows_ = table_.recordCount();
        // cursorShown_ follows the table's cursor after a reset, so the next cursor move knows
        // which indicator to clear.
        cursorShown_ = table_.recNo();
        endResetModel();
        return;
    }
    // Record and cursor notices for rows outside the cached count are dropped.
    if (row < 0 || row >= rows_) return;
    if (change == CatalogTable::Change::Record) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    // The cursor moved: only the two row indicators change.
    const int previous = cursorShown_;
    cursorShown_ = row;
    // Example: a cursor move from row 2 to row 5 repaints headers 2 and 5; a move onto the row
    // already shown repaints only that row.
    if (previous >= 0 && previous < rows_ && previous != row) emit headerDataChanged(Qt::Vertical, previous, previous);
    emit headerDataChanged(Qt::Vertical, row, row);
}

bool CatalogModel::isMarked(int row) const {
    return row >= 0 && row < table_.recordCount() &&
           table_.records()[static_cast<std::size_t>(row)].EXCLUIR == "S";
}

int CatalogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CatalogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
    // Checked against the live record count rather than rows_, so a read between a table change
    // and its refresh never runs past the records.
    if (!index.isValid() || index.row() >= table_.recordCount()) return {};
    const CatalogRecord& record = table_.records()[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == ColumnId) return record.TABELA_ORDEM;
            if (index.column() == ColumnTabela) return QString::fromStdString(record.DESCRICAO);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == ColumnId) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return hint_.isEmpty() ? QVariant() : QVariant(hint_);
        case Qt::AccessibleTextRole:
            // The picture says only marked or not: any mark but "S" reads "N".
            if (index.column() == ColumnLimpar)
                return QString::fromUtf8(design::markText(isMarked(index.row())));
            return {};
        case Qt::AccessibleDescriptionRole:
            if (index.column() == ColumnLimpar)
                return QString::fromUtf8(design::markDescription(isMarked(index.row())));
            return {};
        default:
            return {};
    }
}

QVariant CatalogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row indicator: a pointer at the current record, nothing elsewhere.
        if (role == Qt::DisplayRole) return section == table_.recNo() ? QStringLiteral("\u25B8") : QString();
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
        return {};
    }
    if (section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(design::kGridColumns[section].title);
    if (role == Qt::TextAlignmentRole) {
        if (section == ColumnId) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (section == ColumnLimpar) return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quelvora
