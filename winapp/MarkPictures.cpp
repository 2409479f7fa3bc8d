#include "winapp/MarkPictures.h"

#include <initializer_list>

#include "winapp/Dpi.h"
#include "window/MainWindowDesign.h"

namespace quelvora::win {

namespace {

constexpr int kSize = design::kMarkPictureSize;

// Draws a 16 x 16 bitmap with GDI, which paints without antialiasing: the
// transparency key stays one exact colour, as in a palette bitmap.
template <typename Draw>
HBITMAP bitmap(HDC screen, COLORREF background, Draw draw) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, kSize, kSize);
    HGDIOBJ old = SelectObject(dc, picture);
    HBRUSH fill = CreateSolidBrush(background);
    const RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    draw(dc);
    SelectObject(dc, oldPen);
    SelectObject(dc, old);
    DeleteDC(dc);
    return picture;
}

void withBrush(HDC dc, COLORREF colour, auto paint) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    paint();
    SelectObject(dc, old);
    DeleteObject(brush);
}

HBITMAP excluirBitmap(HDC screen) {
    return bitmap(screen, RGB(192, 192, 192), [](HDC dc) {
        withBrush(dc, RGB(0, 128, 0), [dc] {
            const POINT check[] = {{2, 8}, {5, 11}, {13, 3}, {13, 6}, {5, 14}, {2, 11}};
            Polygon(dc, check, 6);
        });
    });
}

HBITMAP naoExcluirBitmap(HDC screen) {
    return bitmap(screen, RGB(255, 255, 255), [](HDC dc) {
        // With the null pen GDI's right and bottom edges are exclusive, and
        // one pixel less than a pen's.
        withBrush(dc, RGB(255, 128, 0), [dc] { Ellipse(dc, 1, 1, 16, 16); });
        withBrush(dc, RGB(255, 255, 255), [dc] { Rectangle(dc, 4, 7, 13, 10); });
    });
}

// The bitmap at the DPI, pixel for pixel, and the colour of its bottom-left
// pixel.
HBITMAP scaledBitmap(HDC screen, HBITMAP source, int size, COLORREF& key) {
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP result = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, result);
    key = GetPixel(from, 0, kSize - 1);
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, size, size, from, 0, 0, kSize, kSize, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    return result;
}

}  // namespace

HIMAGELIST makeMarkPictures(UINT dpi) {
    const int size = scaled(kSize, dpi);
    HIMAGELIST pictures = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    for (HBITMAP picture : {excluirBitmap(screen), naoExcluirBitmap(screen)}) {
        COLORREF key = 0;
        HBITMAP atDpi = scaledBitmap(screen, picture, size, key);
        ImageList_AddMasked(pictures, atDpi, key);
        DeleteObject(atDpi);
        DeleteObject(picture);
    }
    ReleaseDC(nullptr, screen);
    return pictures;
}

}  // namespace quelvora::win
