#pragma once

#include <QPixmap>
#include <QProgressBar>
#include <QString>

namespace quelvora {

// The status bar repaints itself whole whenever its message changes (its
// layout asks for it), once per statement of a run, and with it whatever sits
// in it. This progress bar paints from a picture of itself, drawn again only
// when what it shows changes, so that a repaint costs one copy.
class StatusProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QString pictureKey_;
};

}  // namespace quelvora
