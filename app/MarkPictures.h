#pragma once

#include <QImage>
#include <QPixmap>

namespace quelvora {

// The two 16 x 16 mark bitmaps of the grid's "Limpar" column, as opaque
// images: a green check mark on grey for "S" (imgExcluir), an orange round sign
// with a white bar on white for any other mark (imgNaoExcluir).
QImage excluirBitmap();
QImage naoExcluirBitmap();

// The picture as the grid draws it: every pixel of the bitmap's bottom-left
// colour left unpainted.
QPixmap transparentPicture(const QImage& bitmap);

}  // namespace quelvora
