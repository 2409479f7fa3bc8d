#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace quelvora {

class CatalogModel;

// dbg_TabelasDrawColumnCell for the "Limpar" column: after the cell's normal
// drawing, the mark picture with its top-left corner 12 pixels right of the
// cell's left edge, at the cell's top edge.
class MarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MarkDelegate(const CatalogModel& model, const QPixmap& excluir, const QPixmap& naoExcluir,
                 QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const CatalogModel& model_;
    const QPixmap& excluir_;
    const QPixmap& naoExcluir_;
};

}  // namespace quelvora
