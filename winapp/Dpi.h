#pragma once

#include <windows.h>

namespace quelvora::win {

// The dots per inch a window is shown at: its monitor's under per-monitor
// awareness (Windows 10 1607 and later), the system's otherwise.
UINT windowDpi(HWND window);

// A length designed at 96 DPI, at the given DPI.
inline int scaled(int designed, UINT dpi) { return MulDiv(designed, static_cast<int>(dpi), 96); }

// Tahoma of the given pixel height at 96 DPI; the caller deletes it.
HFONT makeTahoma(int pixelHeight, bool bold, UINT dpi);

// The outer size of a window whose client area measures width x height.
SIZE outerSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace quelvora::win
