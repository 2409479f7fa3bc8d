// The main window's controls: the standard control of each row of the design
// table, their fonts, hints, names and places.

#include "winapp/MainWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <array>

#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/MarkPictures.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

// The standard control of each kind of design row.
struct ControlKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle = 0;
};
// Not a tab stop: only the log, the kind, the path and the grid are.
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX;
// clang-format off
constexpr ControlKind kKinds[] = {
    {L"BUTTON",        BS_GROUPBOX},                                                      // RadioGroup
    {L"BUTTON",        BS_GROUPBOX | WS_GROUP},                                           // GroupBox
    {L"EDIT",          ES_AUTOHSCROLL | WS_TABSTOP,                     WS_EX_CLIENTEDGE}, // Edit
    {WC_LISTVIEWW,     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | LVS_SHAREIMAGELISTS |
                       WS_TABSTOP,                                      WS_EX_CLIENTEDGE}, // Grid
    {L"EDIT",          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                                                                        WS_EX_CLIENTEDGE}, // Log
    {L"STATIC",        SS_LEFT | SS_NOPREFIX},                                            // Label
    {L"BUTTON",        BS_PUSHBUTTON},                                                    // Button
    {L"STATIC",        SS_ETCHEDHORZ},                                                    // Bevel
    {L"BUTTON",        kCheckBox},                                                        // CheckBox
    // Placed by the window's anchors, not by the status bar's own rule.
    {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER},                // StatusBar
};
// clang-format on
static_assert(std::size(kKinds) == static_cast<std::size_t>(design::Widget::StatusBar) + 1);

const ControlKind& kindOf(const design::ControlRow& row) { return kKinds[static_cast<int>(row.kind)]; }

// Push buttons of this window never take the keyboard focus: each has a key
// instead. The standard button takes the focus on a mouse press, so the
// press is followed here: pushed while the mouse is held inside, clicked
// when it is let go inside. BM_CLICK comes this way too.
LRESULT CALLBACK noFocusButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR) {
    auto inside = [button, lParam] {
        RECT r;
        GetClientRect(button, &r);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return PtInRect(&r, p) != FALSE;
    };
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!IsWindowEnabled(button)) return 0;
            SetCapture(button);
            SendMessageW(button, BM_SETSTATE, TRUE, 0);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == button) SendMessageW(button, BM_SETSTATE, inside() ? TRUE : FALSE, 0);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == button) {
                const bool clicked = inside();
                ReleaseCapture();
                SendMessageW(button, BM_SETSTATE, FALSE, 0);
                if (clicked)
                    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
            }
            return 0;
        case WM_CAPTURECHANGED:
            SendMessageW(button, BM_SETSTATE, FALSE, 0);
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(button, noFocusButton, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

design::Rect scaledRect(const design::Rect& r, UINT dpi) {
    return {scaled(r.left, dpi), scaled(r.top, dpi), scaled(r.width, dpi), scaled(r.height, dpi)};
}

design::Size scaledSize(design::Size s, UINT dpi) { return {scaled(s.width, dpi), scaled(s.height, dpi)}; }

}  // namespace

SIZE MainWindow::designedOuterSize() const {
    // The design's client area with this system's frame: 800 x 600 with the
    // standard frame of 8 pixels a side.
    const design::Size client = scaledSize(design::kClientDesign, dpi_);
    return outerSize(client.width, client.height, kWindowStyle, kWindowExStyle, dpi_);
}

// ---------------------------------------------------------------------------
// Controls

void MainWindow::createControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto create = [&](const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                      int id) {
        return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                               window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    for (std::size_t i = 0; i < std::size(design::kControls); ++i) {
        const design::ControlRow& row = design::kControls[i];
        const ControlKind& kind = kindOf(row);
        const std::wstring caption = row.caption != nullptr ? wide(row.caption) : std::wstring();
        controls_[i] = create(kind.className, caption, kind.style, kind.exStyle, controlId(row.control));
        if (row.kind == design::Widget::Button) SetWindowSubclass(controls_[i], noFocusButton, 0, 0);
        // The kind's items follow their group box: the tab order (the z-order)
        // goes from the log to the selected kind, the path and the grid.
        if (row.control == Control::rg_Banco) {
            for (int item = 0; item < 2; ++item)
                rg_BancoItems_[static_cast<std::size_t>(item)] =
                    create(L"BUTTON", wide(design::kDatabaseKindItems[item]),
                           BS_AUTORADIOBUTTON | WS_TABSTOP | (item == 0 ? WS_GROUP : 0), 0,
                           databaseKindItemId(item));
        }
    }
    Button_SetCheck(rg_BancoItem(0), BST_CHECKED);
    Button_SetCheck(control(Control::cb_Produtos), BST_CHECKED);
    Button_SetCheck(control(Control::cb_Tabelas), BST_CHECKED);
    SetWindowTextW(control(Control::edt_Caminho), wide(settings_.zorvanPath).c_str());

    HWND log = control(Control::mmo_Log);
    // No limit of its own: a long run's log must not stop growing.
    SendMessageW(log, EM_SETLIMITTEXT, 0, 0);

    HWND grid = control(Control::dbg_Tabelas);
    ListView_SetExtendedListViewStyle(grid, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    ListView_SetBkColor(grid, GetSysColor(COLOR_INFOBK));
    ListView_SetTextBkColor(grid, GetSysColor(COLOR_INFOBK));
    ListView_SetTextColor(grid, GetSysColor(COLOR_INFOTEXT));

    // The status bar's one panel, and at its right the run's progress, shown
    // only while an operation counts its steps.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0,
                                control(Control::sbr_Msg), nullptr, instance, nullptr);
    setStatusText({});
}

void MainWindow::createHints() {
    hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // A width makes the hints' CR LF break lines; they stay up to be read.
    SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, scaled(600, dpi_));
    SendMessageW(hints_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    for (std::size_t i = 0; i < std::size(design::kControls); ++i) {
        if (design::kControls[i].hint == nullptr) continue;
        std::wstring hint = displayText(design::kControls[i].hint);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
        tool.lpszText = hint.data();
        SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::nameControls() {
    // Controls without a caption of their own are named for screen readers
    // through the system's accessibility annotations.
    for (std::size_t i = 0; i < std::size(design::kControls); ++i)
        if (design::kControls[i].accessibleName != nullptr)
            setAccessibleName(controls_[i], design::kControls[i].accessibleName);
    setAccessibleName(progress_, design::kProgressName);
}

void MainWindow::applyFonts() {
    HFONT oldFont = font_;
    HFONT oldBold = boldFont_;
    // Tahoma of height 11; the label "Outras Operações:" bold of height 13.
    font_ = makeTahoma(11, false, dpi_);
    boldFont_ = makeTahoma(13, true, dpi_);
    auto setFont = [](HWND window, HFONT font) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    for (std::size_t i = 0; i < controls_.size(); ++i)
        setFont(controls_[i], design::kControls[i].control == Control::Label1 ? boldFont_ : font_);
    for (HWND item : rg_BancoItems_) setFont(item, font_);
    if (hints_ != nullptr) setFont(hints_, font_);
    DeleteObject(oldFont);
    DeleteObject(oldBold);

    if (markPictures_ != nullptr) ImageList_Destroy(markPictures_);
    markPictures_ = makeMarkPictures(dpi_);
    // A report list view's rows are as high as its text or its small
    // pictures, whichever is higher: an empty list of pictures one pixel
    // wide and as high as a mark and its grid line keeps every mark whole
    // (the text alone makes 13-pixel rows at 96 DPI).
    HIMAGELIST oldRowHeight = rowHeightPictures_;
    rowHeightPictures_ = ImageList_Create(1, scaled(design::kMarkPictureSize, dpi_) + 1, ILC_COLOR24, 0, 1);
    ListView_SetImageList(control(Control::dbg_Tabelas), rowHeightPictures_, LVSIL_SMALL);
    if (oldRowHeight != nullptr) ImageList_Destroy(oldRowHeight);
}

void MainWindow::layOut() {
    RECT client;
    GetClientRect(window_, &client);
    const design::Size clientNow{client.right, client.bottom};
    const design::Size clientDesign = scaledSize(design::kClientDesign, dpi_);

    // A caption wider in this font than designed widens the label with it,
    // as an auto-sized label does.
    int labelWidth = 0;
    {
        HWND label = control(Control::Label1);
        const std::wstring caption = wide(design::row(Control::Label1).caption);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, boldFont_);
        SIZE extent{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        labelWidth = extent.cx;
    }

    std::array<design::Rect, std::size(design::kControls)> placed{};
    HDWP positions = BeginDeferWindowPos(static_cast<int>(placed.size()) + 2);
    auto place = [&positions](HWND window, const design::Rect& r) {
        positions = DeferWindowPos(positions, window, nullptr, r.left, r.top, r.width, r.height,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Anchored to its parent in the design, placed in the window's client area.
    auto anchored = [&](const design::Rect& designed, Control parent, int anchors) {
        if (parent == Control::None) return design::anchoredRect(designed, clientDesign, clientNow, anchors);
        const design::Rect& outer = placed[static_cast<std::size_t>(parent)];
        const design::Rect inner = design::anchoredRect(
            designed, scaledSize({design::row(parent).design.width, design::row(parent).design.height}, dpi_),
            {outer.width, outer.height}, anchors);
        return design::Rect{outer.left + inner.left, outer.top + inner.top, inner.width, inner.height};
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const design::ControlRow& row = design::kControls[i];
        design::Rect designed = scaledRect(row.design, dpi_);
        if (row.control == Control::Label1) designed.width = std::max(designed.width, labelWidth);
        placed[i] = anchored(designed, row.parent, row.anchors);
        place(controls_[i], placed[i]);
    }
    for (int item = 0; item < 2; ++item)
        place(rg_BancoItem(item), anchored(scaledRect(design::databaseKindItemRect(item), dpi_),
                                           Control::rg_Banco, AnchorLeft | AnchorTop));
    EndDeferWindowPos(positions);
    layOutStatusBar();
}

void MainWindow::layOutStatusBar() {
    HWND bar = control(Control::sbr_Msg);
    RECT r;
    GetClientRect(bar, &r);
    const int progressWidth = scaled(140, dpi_);
    const int margin = scaled(4, dpi_);
    // The message, then the run's facts (at most half the bar), then the progress.
    const int right = static_cast<int>(r.right) - (progressVisible_ ? progressWidth + 2 * margin : 0);
    int parts[3];
    int count = 0;
    if (!facts_.empty()) {
        parts[count++] = std::max(0, right / 2);
        parts[count++] = progressVisible_ ? right : -1;
    } else {
        parts[count++] = progressVisible_ ? std::max(0, right) : -1;
    }
    if (progressVisible_) parts[count++] = -1;
    SendMessageW(bar, SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(parts));
    if (!facts_.empty())
        SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(wide(facts_).c_str()));
    if (progressVisible_)
        SetWindowPos(progress_, nullptr, r.right - progressWidth - margin, margin / 2, progressWidth,
                     std::max(0, static_cast<int>(r.bottom) - margin), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(progress_, progressVisible_ ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::dpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    applyFonts();
    createGridColumns();
    SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, scaled(600, dpi_));
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
    fitGridColumns();
}

}  // namespace quelvora::win
