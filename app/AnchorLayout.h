#pragma once

#include <QRect>
#include <QSize>
#include <vector>

#include "window/MainWindowDesign.h"

class QWidget;

namespace quelvora {

// Widgets laid out at their design rectangles and kept at their design
// distances from the sides of the parent they are anchored to: anchored to
// two opposite sides a widget stretches with its parent, to the right or
// bottom side alone it moves with it, to neither it stays.
class AnchorLayout {
public:
    // client: the top-level widget, whose client area measures clientDesign
    // at design time.
    AnchorLayout(QWidget* client, QSize clientDesign);

    // Puts the widget at design, a rectangle in its parent's client area.
    // Its parent is the client or a widget placed here before it: the parent's
    // design size is the base its anchors measure from.
    void place(QWidget* widget, const QRect& design, int anchors);
    // Lays every placed widget out for its parent's current size.
    void apply() const;

private:
    struct Anchored {
        QWidget* widget;
        QRect design;
        QSize parentDesign;
        int anchors;
    };

    QWidget* client_;
    QSize clientDesign_;
    // Parents come before their children, so a child sees its parent's new
    // size.
    std::vector<Anchored> anchored_;
};

}  // namespace quelvora
