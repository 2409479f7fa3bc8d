/*
 * Paints the two mark bitmaps on opaque 16 by 16 images, each filled first with its own background
 * colour. transparentPicture turns an image into a pixmap with a colour key: every pixel equal to
 * the bottom-left one becomes fully transparent, which removes the background and leaves the
 * shape.
 */
#include "app/MarkPictures.h"

#include <QPainter>
#include <QPolygon>

namespace quelvora {

namespace {

constexpr int kSize = 16;

QImage blankBitmap(const QColor& background) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

}  // namespace

QImage excluirBitmap() {
    QImage image = blankBitmap(QColor(192, 192, 192));
    QPainter painter(&image);
    // No antialiasing: the transparency key is one exact colour, as in a
    // palette bitmap.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 128, 0));
    // Six vertices outline a thick check: a short stroke down from the left to the bottom point,
    // then a long stroke up to the top right.
    const QPolygon check{{2, 8}, {5, 11}, {13, 3}, {13, 6}, {5, 14}, {2, 11}};
    painter.drawPolygon(check);
    return image;
}

QImage naoExcluirBitmap() {
    QImage image = blankBitmap(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 128, 0));
    painter.drawEllipse(QRect(1, 1, 14, 14));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(4, 7, 8, 2));
    return image;
}

QPixmap transparentPicture(const QImage& bitmap) {
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel, (0, 15) in these bitmaps, lies outside both shapes, so it always
    // holds the background colour.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any shape pixel that exactly equals the background colour is cleared too.
            if (image.pixel(x, y) == key) image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return QPixmap::fromImage(image);
}

}  // namespace quelvora
