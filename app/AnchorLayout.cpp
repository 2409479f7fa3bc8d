#include "app/AnchorLayout.h"

#include <QWidget>
#include <algorithm>

namespace quelvora {

AnchorLayout::AnchorLayout(QWidget* client, QSize clientDesign)
    : client_(client), clientDesign_(clientDesign) {}

void AnchorLayout::place(QWidget* widget, const QRect& design, int anchors) {
    const QWidget* parent = widget->parentWidget();
    QSize parentDesign = clientDesign_;
    if (parent != client_) {
        const auto placed = std::find_if(anchored_.begin(), anchored_.end(),
                                         [parent](const Anchored& a) { return a.widget == parent; });
        Q_ASSERT_X(placed != anchored_.end(), "AnchorLayout::place", "the parent is placed first");
        if (placed != anchored_.end()) parentDesign = placed->design.size();
    }
    widget->setGeometry(design);
    anchored_.push_back({widget, design, parentDesign, anchors});
}

void AnchorLayout::apply() const {
    for (const Anchored& a : anchored_) {
        const QSize parentSize = a.widget->parentWidget()->size();
        const int dx = parentSize.width() - a.parentDesign.width();
        const int dy = parentSize.height() - a.parentDesign.height();
        int left = a.design.left(), top = a.design.top();
        int width = a.design.width(), height = a.design.height();
        if (a.anchors & AnchorRight) {
            if (a.anchors & AnchorLeft)
                width += dx;
            else
                left += dx;
        }
        if (a.anchors & AnchorBottom) {
            if (a.anchors & AnchorTop)
                height += dy;
            else
                top += dy;
        }
        a.widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    }
}

}  // namespace quelvora
