// The Windows window's layout through its messages: the controls at their
// design rectangles and anchors, the grid's columns and rows at every DPI,
// and the paints after a resize.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"
#include "window/MainWindowDesign.h"

using namespace quelvora;
using quelvora::test::WindowTest;

namespace {

RECT clientRectOf(HWND control, HWND window) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct Box {
    int left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Box& b) {
        return out << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
    }
};

Box boxOf(HWND control, HWND window) {
    const RECT r = clientRectOf(control, window);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(WindowTest, ControlsSitAtTheirDesignAndFollowTheAnchors) {
    RECT client;
    GetClientRect(w_->handle(), &client);
    ASSERT_EQ(client.right, 784);
    ASSERT_EQ(client.bottom, 562);
    // At 96 DPI every control at the design's rectangle; the edit box and
    // the kind's items inside their group boxes.
    const struct {
        HWND control;
        Box designed;
        Box grown;  // the client area 200 wider and 100 higher
    } cases[] = {
        {c(C::rg_Banco), {8, 8, 345, 41}, {8, 8, 345, 41}},
        {w_->rg_BancoItem(1), {8 + 176, 8 + 17, 160, 17}, {8 + 176, 8 + 17, 160, 17}},
        {c(C::gbx_Caminho), {360, 8, 418, 41}, {360, 8, 618, 41}},
        {c(C::edt_Caminho), {360 + 9, 8 + 14, 402, 21}, {360 + 9, 8 + 14, 602, 21}},
        {c(C::dbg_Tabelas), {8, 56, 345, 397}, {8, 56, 345, 497}},
        {c(C::mmo_Log), {360, 48, 419, 321}, {360, 48, 619, 421}},
        {c(C::btn_Remover_Estabelecimento_Zorvan), {360, 392, 417, 31}, {360, 492, 417, 31}},
        {c(C::btn_Remover_Usuario), {360, 452, 417, 31}, {360, 552, 417, 31}},
        {c(C::btn_AbrirSelecao), {8, 452, 185, 31}, {8, 552, 185, 31}},
        {c(C::btn_SalvarSelecao), {192, 452, 161, 31}, {192, 552, 161, 31}},
        {c(C::Bevel1), {9, 495, 770, 2}, {9, 595, 770, 2}},
        {c(C::btnIniciar), {8, 502, 346, 33}, {8, 602, 346, 33}},
        {c(C::cb_Produtos), {361, 512, 73, 17}, {361, 612, 73, 17}},
        {c(C::cb_Tabelas), {441, 512, 64, 17}, {441, 612, 64, 17}},
        {c(C::btnFechar), {520, 502, 260, 33}, {720, 602, 260, 33}},
        {c(C::sbr_Msg), {0, 543, 784, 19}, {0, 643, 984, 19}},
    };
    for (const auto& expected : cases) EXPECT_EQ(boxOf(expected.control, w_->handle()), expected.designed);
    const Box label = boxOf(c(C::Label1), w_->handle());
    EXPECT_EQ(label.left, 360);
    EXPECT_EQ(label.top, 374);

    resizeClient(984, 662);
    for (const auto& expected : cases) EXPECT_EQ(boxOf(expected.control, w_->handle()), expected.grown);
    EXPECT_EQ(boxOf(c(C::Label1), w_->handle()).top, 474);

    // Never below the designed client area.
    resizeClient(500, 400);
    GetClientRect(w_->handle(), &client);
    EXPECT_EQ(client.right, 784);
    EXPECT_EQ(client.bottom, 562);
    EXPECT_EQ(boxOf(c(C::btnFechar), w_->handle()), (Box{520, 502, 260, 33}));
}

TEST_F(WindowTest, GridColumnsFitTheirTitlesWithoutAHorizontalBar) {
    HWND grid = c(C::dbg_Tabelas);
    HWND header = ListView_GetHeader(grid);
    RECT client;
    GetClientRect(grid, &client);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        wchar_t title[32] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = 32;
        Header_GetItem(header, i, &item);
        SCOPED_TRACE(win::utf8(title));
        // The header draws a title between margins of three edges a side.
        EXPECT_GE(item.cxy, ListView_GetStringWidth(grid, title) + 6 * GetSystemMetrics(SM_CXEDGE));
        total += item.cxy;
    }
    // The catalog's rows need the vertical bar, inside the client area.
    EXPECT_TRUE(GetWindowLongPtrW(grid, GWL_STYLE) & WS_VSCROLL);
    EXPECT_LE(total, client.right);
    EXPECT_FALSE(GetWindowLongPtrW(grid, GWL_STYLE) & WS_HSCROLL);
    // The names keep the rest of the width.
    EXPECT_GE(ListView_GetColumnWidth(grid, 1), 220);
}

// Every row holds a whole mark picture and the grid line below it, at 96
// DPI and after a move to a monitor of another DPI.
TEST_F(WindowTest, GridRowsHoldTheMarkPicturesAtEveryDpi) {
    HWND grid = c(C::dbg_Tabelas);
    for (const UINT dpi : {96u, 120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT window;
        GetWindowRect(w_->handle(), &window);
        SendMessageW(w_->handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&window));
        w_->processMessages();
        RECT row{};
        ASSERT_TRUE(ListView_GetItemRect(grid, 0, &row, LVIR_BOUNDS));
        EXPECT_GE(row.bottom - row.top, MulDiv(16, static_cast<int>(dpi), 96) + 1);
    }
}

// Counts the paints of a control.
LRESULT CALLBACK countPaints(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR paints) {
    if (message == WM_PAINT) ++*reinterpret_cast<int*>(paints);
    return DefSubclassProc(control, message, wParam, lParam);
}

// A resize paints every control again, the buttons moved by their anchors
// among them (they stayed blank until the window was minimised and restored).
TEST_F(WindowTest, EveryControlIsPaintedAfterAResize) {
    std::vector<std::pair<HWND, int>> paints;
    for (const design::ControlRow& row : design::kControls)
        if (IsWindowVisible(c(row.control))) paints.emplace_back(c(row.control), 0);
    for (int item = 0; item < 2; ++item) paints.emplace_back(w_->rg_BancoItem(item), 0);
    for (auto& [control, count] : paints)
        SetWindowSubclass(control, countPaints, 1, reinterpret_cast<DWORD_PTR>(&count));
    for (const auto& size : {std::pair{900, 700}, std::pair{1000, 650}, std::pair{800, 600}}) {
        for (auto& entry : paints) entry.second = 0;
        resizeClient(size.first, size.second);
        UpdateWindow(w_->handle());
        for (const auto& [control, count] : paints) {
            wchar_t name[64] = {};
            GetWindowTextW(control, name, 64);
            EXPECT_GT(count, 0) << size.first << " x " << size.second << ": " << win::utf8(name) << " ("
                                << GetDlgCtrlID(control) << ")";
        }
    }
    for (const auto& entry : paints) RemoveWindowSubclass(entry.first, countPaints, 1);
}

}  // namespace
