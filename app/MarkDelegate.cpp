/*
 * Paints the mark column's cells: the default drawing first, then the picture for a marked or
 * unmarked row chosen by the model's isMarked. The model and both pixmaps are held by reference,
 * so they must outlive the delegate.
 */
#include "app/MarkDelegate.h"

#include <QPainter>

#include "app/CatalogModel.h"

namespace quelvora {

MarkDelegate::MarkDelegate(const CatalogModel& model, const QPixmap& excluir, const QPixmap& naoExcluir,
                           QObject* parent)
    : QStyledItemDelegate(parent), model_(model), excluir_(excluir), naoExcluir_(naoExcluir) {}

void MarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Other columns, and rows past the model's cached count, keep only the default drawing.
    if (!index.isValid() || index.column() != CatalogModel::ColumnLimpar || index.row() >= model_.rowCount())
        return;
    const QPixmap& picture = model_.isMarked(index.row()) ? excluir_ : naoExcluir_;
    painter->drawPixmap(option.rect.left() + 12, option.rect.top(), picture);
}

}  // namespace quelvora
