#pragma once

#include <windows.h>
#include <commctrl.h>

namespace quelvora::win {

// The two 16 x 16 mark pictures of the grid's "Limpar" column, in an image
// list with their masks: index 0 the green check mark on grey for "S"
// (imgExcluir), index 1 the orange round sign with a white bar on white for
// any other mark (imgNaoExcluir). Each bitmap's bottom-left colour is its
// transparent one. At other DPIs than 96 the pictures are scaled pixel for
// pixel. The caller destroys the list.
HIMAGELIST makeMarkPictures(UINT dpi);

inline constexpr int kExcluirPicture = 0;
inline constexpr int kNaoExcluirPicture = 1;

}  // namespace quelvora::win
