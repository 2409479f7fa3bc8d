#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "catalog/CatalogTable.h"

namespace quelvora {

// DS_TABELAS: the grid's read-only view of the catalog. Columns "ID"
// (TABELA_ORDEM), "Tabela" (DESCRICAO) and "Limpar" (the mark, drawn as a
// picture; exposed as "S"/"N" to assistive technology).
class CatalogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnId = 0, ColumnTabela = 1, ColumnLimpar = 2, ColumnCount = 3 };

    explicit CatalogModel(const CatalogTable& table, QObject* parent = nullptr);

    // The grid's hint, shown over every cell.
    void setHint(const QString& hint) { hint_ = hint; }

    // Call after every change of the table, with what changed; repaints only
    // what that change touches.
    void refresh(CatalogTable::Change change, int row);

    // True when the row's mark is exactly "S".
    bool isMarked(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const CatalogTable& table_;
    int rows_ = 0;
    int cursorShown_ = -1;  // row whose indicator is drawn
    QString hint_;
};

}  // namespace quelvora
