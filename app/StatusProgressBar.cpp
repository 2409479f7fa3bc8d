/*
 * Caches the style's drawing of the bar in a pixmap keyed on value, maximum, size, pixel ratio and
 * enabled state. It draws the bar again only when that key changes, so most paints are a single
 * pixmap copy.
 */
#include "app/StatusProgressBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace quelvora {

void StatusProgressBar::paintEvent(QPaintEvent*) {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QString key = QStringLiteral("%1/%2/%3x%4/%5/%6")
                            .arg(value())
                            .arg(maximum())
                            .arg(width())
                            .arg(height())
                            .arg(devicePixelRatioF())
                            .arg(isEnabled());
    if (key != pictureKey_) {
        // The pixmap is sized in device pixels and tagged with the ratio, so the cached picture
        // stays sharp on high-density screens.
        picture_ = QPixmap(size() * devicePixelRatioF());
        picture_.setDevicePixelRatio(devicePixelRatioF());
        // Filled with the window colour first, so whatever the style leaves unpainted shows the
        // background, not leftover pixels.
        picture_.fill(palette().color(QPalette::Window));
        QPainter painter(&picture_);
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
        pictureKey_ = key;
    }
    QPainter(this).drawPixmap(0, 0, picture_);
}

}  // namespace quelvora
