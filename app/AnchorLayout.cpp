/*
 * Records each placed widget with its design rectangle, its parent's design size and its anchors.
 * apply then recomputes every rectangle from the parent's current size through
 * design::anchoredRect. place must see a parent before its children, because a child's base size
 * is looked up among the widgets already placed, and apply walks them in that same order.
 */
#include "app/AnchorLayout.h"

#include <QWidget>
#include <algorithm>

namespace quelvora {

AnchorLayout::AnchorLayout(QWidget* client, QSize clientDesign)
    : client_(client), clientDesign_(clientDesign) {}

void AnchorLayout::place(QWidget* widget, const QRect& design, int anchors) {
    const QWidget* parent = widget->parentWidget();
    QSize parentDesign = clientDesign_;
    // A widget directly on the client measures from the client's design size; a nested one
    // measures from its parent's design rectangle, found by a linear search.
    if (parent != client_) {
        const auto placed = std::find_if(anchored_.begin(), anchored_.end(),
                                         [parent](const Anchored& a) { return a.widget == parent; });
        Q_ASSERT_X(placed != anchored_.end(), "AnchorLayout::place", "the parent is placed first");
        // If the parent was not placed first and asserts are off, the widget silently measures
        // from the client's design size instead.
        if (placed != anchored_.end()) parentDesign = placed->design.size();
    }
    widget->setGeometry(design);
    anchored_.push_back({widget, design, parentDesign, anchors});
}

void AnchorLayout::apply() const {
    for (const Anchored& a : anchored_) {
        const QSize parentSize = a.widget->parentWidget()->size();
        const design::Rect r = design::anchoredRect(
            {a.design.left(), a.design.top(), a.design.width(), a.design.height()},
            {a.parentDesign.width(), a.parentDesign.height()}, {parentSize.width(), parentSize.height()}, a.anchors);
        a.widget->setGeometry(r.left, r.top, r.width, r.height);
    }
}

}  // namespace quelvora
