/*
 * Shows the run history in a modal dialog built at run time from an empty template. showHistory
 * fills a Viewer with the folder's runs, the DPI and a font, and passes it to viewerProcedure as
 * the dialog's creation parameter. On WM_INITDIALOG the procedure stores that pointer in
 * DWLP_USER, and setUp creates the controls, fills the list, sizes and centres the dialog, then
 * selects the first row. Each newly selected row shows its record through showRun, and layOut
 * places the controls again on every resize. The undo button ends the dialog and leaves the chosen
 * run's number in the Viewer for showHistory to return.
 */
#include "winapp/HistoryViewer.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/WideText.h"
#include "window/HistoryViewerDesign.h"

namespace quelvora::win {

namespace {

namespace history = design::history;

// State shared between showHistory and the dialog procedure. It lives on showHistory's stack for
// the whole modal loop, so the pointer kept in DWLP_USER stays valid until the dialog ends.
struct Viewer {
    explicit Viewer(const std::string& folder) : runs(folder) {}
    history::RunList runs;
    // Set only by the undo button, as the selected row plus one; stays empty when the dialog is
    // closed any other way.
    std::optional<int> chosenUndo;
    HFONT font = nullptr;
    UINT dpi = 96;
};

// Creates a child control at zero size with the given ID and font, and layOut gives every control
// its place later. The font is set without a redraw because nothing is shown yet.
HWND child(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
           int id, HFONT font) {
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                   0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Puts the run's record text in the edit box, and enables the undo button only when that run can
// be undone.
void showRun(HWND dialog, const Viewer& viewer, int row) {
    SetWindowTextW(GetDlgItem(dialog, kHistoryRecordId), displayText(viewer.runs.record(row)).c_str());
    EnableWindow(GetDlgItem(dialog, kHistoryUndoId), viewer.runs.undoable(row));
}

// Inserts the designed columns, then one item per run. The first cell is the item's own text, and
// the other cells are subitem texts of the same row.
void fillList(HWND dialog, const Viewer& viewer) {
    HWND list = GetDlgItem(dialog, kHistoryListId);
    for (int c = 0; c < static_cast<int>(history::kColumnCount); ++c) {
        std::wstring title = wide(history::kColumns[c].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        // The list view aligns its first column left whatever it is told.
        column.fmt = history::kColumns[c].rightAligned && c > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = title.data();
        column.iSubItem = c;
        ListView_InsertColumn(list, c, &column);
    }
    for (int row = 0; row < viewer.runs.size(); ++row) {
        const auto cells = viewer.runs.row(row);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            std::wstring text = wide(cells[static_cast<std::size_t>(c)]);
            if (c == 0) {
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = row;
                item.pszText = text.data();
                ListView_InsertItem(list, &item);
            } else {
                ListView_SetItemText(list, row, c, text.data());
            }
        }
    }
    // As wide as the widest cell, and never narrower than the title (the
    // header's own autosize leaves "Operação" and "Falhas" cut).
    for (int c = 0; c < static_cast<int>(history::kColumnCount); ++c) {
        // Autosize first fits the widest cell; the title's width is then measured separately and
        // is used instead when it is larger.
        ListView_SetColumnWidth(list, c, LVSCW_AUTOSIZE);
        const int title = columnTitleWidth(list, wide(history::kColumns[c].title));
        if (ListView_GetColumnWidth(list, c) < title) ListView_SetColumnWidth(list, c, title);
    }
}

// Places the notice at the top at its wrapped height and the buttons at the bottom right, then
// splits the height left over: two fifths to the list and three fifths to the record. At 96 DPI, a
// 600 x 400 client with no notice gives margin 8, buttons at y 366 and room 342. The list is 136
// high at y 8, and the record is 206 high at y 152, ending one margin above the buttons.
void layOut(HWND dialog, const Viewer& viewer) {
    auto s = [&viewer](int designed) { return scaled(designed, viewer.dpi); };
    RECT client;
    GetClientRect(dialog, &client);
    const int margin = s(8);
    const int width = std::max(0, static_cast<int>(client.right) - 2 * margin);
    int y = margin;
    HWND notice = GetDlgItem(dialog, kDialogTextId);
    if (IsWindowVisible(notice)) {
        const int length = GetWindowTextLengthW(notice);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        // GetWindowTextW returns the number of characters copied, so the string drops the NUL slot
        // it was sized with.
        text.resize(static_cast<std::size_t>(GetWindowTextW(notice, text.data(), length + 1)));
        RECT r{0, 0, width, 0};
        HDC dc = GetDC(notice);
        HGDIOBJ old = SelectObject(dc, viewer.font);
        // With DT_CALCRECT and a fixed width, DrawTextW only measures: it sets r.bottom to the
        // height the wrapped notice needs in the viewer's font, and that becomes the label's
        // height.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(notice, dc);
        SetWindowPos(notice, nullptr, margin, y, width, r.bottom, SWP_NOZORDER);
        y += r.bottom + margin;
    }
    const int buttonWidth = s(80);
    const int buttonHeight = s(26);
    const int buttonTop = client.bottom - margin - buttonHeight;
    SetWindowPos(GetDlgItem(dialog, IDCANCEL), nullptr, client.right - margin - buttonWidth, buttonTop,
                 buttonWidth, buttonHeight, SWP_NOZORDER);
    const int undoWidth = s(160);
    // The undo button sits one margin to the left of "Fechar". For a 600-pixel client at 96 DPI,
    // "Fechar" starts at x 512 and undo at x 344.
    SetWindowPos(GetDlgItem(dialog, kHistoryUndoId), nullptr, client.right - 2 * margin - buttonWidth - undoWidth,
                 buttonTop, undoWidth, buttonHeight, SWP_NOZORDER);
    // The list above, the record below, as the Qt viewer's splitter starts.
    const int room = std::max(0, buttonTop - margin - y - margin);
    const int listHeight = room * 2 / 5;
    SetWindowPos(GetDlgItem(dialog, kHistoryListId), nullptr, margin, y, width, listHeight, SWP_NOZORDER);
    SetWindowPos(GetDlgItem(dialog, kHistoryRecordId), nullptr, margin, y + listHeight + margin, width,
                 room - listHeight, SWP_NOZORDER);
}

// Builds the dialog once, from WM_INITDIALOG. The notice label is created even when the notice is
// empty and then hidden, so layOut can tell from its visibility whether to reserve room for it.
void setUp(HWND dialog, Viewer& viewer) {
    SetWindowTextW(dialog, wide(history::kCaption).c_str());
    const std::string& notice = viewer.runs.notice();
    HWND noticeLabel =
        child(dialog, L"STATIC", displayText(notice), SS_LEFT | SS_NOPREFIX, 0, kDialogTextId, viewer.font);
    if (notice.empty()) ShowWindow(noticeLabel, SW_HIDE);
    HWND list = child(dialog, WC_LISTVIEWW, L"",
                      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
                      WS_EX_CLIENTEDGE, kHistoryListId, viewer.font);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    HWND record = child(
        dialog, L"EDIT", L"",
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
        WS_EX_CLIENTEDGE, kHistoryRecordId, viewer.font);
    // A long run's record is longer than an edit box holds by default.
    SendMessageW(record, EM_SETLIMITTEXT, 0, 0);
    HWND undo = child(dialog, L"BUTTON", wide(history::kUndo), BS_PUSHBUTTON | WS_TABSTOP, 0, kHistoryUndoId,
                      viewer.font);
    // Stays disabled until showRun enables it for a selected run that can be undone.
    EnableWindow(undo, FALSE);
    child(dialog, L"BUTTON", wide(history::kClose), BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDCANCEL, viewer.font);
    // Makes Enter press "Fechar" rather than undo.
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    setAccessibleName(list, history::kListName);
    setAccessibleName(record, history::kRecordName);
    fillList(dialog, viewer);

    // The designed client area, centred on the owner.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const SIZE outer = outerSize(scaled(history::kWidth, viewer.dpi), scaled(history::kHeight, viewer.dpi),
                                 style, exStyle, viewer.dpi);
    RECT around{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    // A missing, hidden or minimised owner gives no useful rectangle, so the dialog is centred on
    // the work area instead.
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    else
        GetWindowRect(owner, &around);
    SetWindowPos(dialog, nullptr, around.left + (around.right - around.left - outer.cx) / 2,
                 around.top + (around.bottom - around.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // layOut reads the client rectangle, so it runs only after the dialog has its designed size.
    layOut(dialog, viewer);
    if (viewer.runs.size() > 0) {
        constexpr UINT kCurrent = LVIS_SELECTED | LVIS_FOCUSED;
        // Selecting the newest run sends LVN_ITEMCHANGED, which shows its record and sets the undo
        // button's state before the user does anything.
        ListView_SetItemState(list, 0, kCurrent, kCurrent);
    }
    SetFocus(list);
}

INT_PTR CALLBACK viewerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the Viewer, so every handler that uses it checks first.
    // WM_GETMINMAXINFO, which can come earlier, falls back to 96 DPI.
    auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            setUp(dialog, *reinterpret_cast<Viewer*>(lParam));
            return FALSE;  // the focus is set
        case WM_SIZE:
            if (viewer != nullptr) layOut(dialog, *viewer);
            return TRUE;
        case WM_GETMINMAXINFO: {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            // The dialog cannot be dragged smaller than 400 x 300 design pixels at its DPI.
            limits.ptMinTrackSize = {scaled(400, viewer != nullptr ? viewer->dpi : 96),
                                     scaled(300, viewer != nullptr ? viewer->dpi : 96)};
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<NMHDR*>(lParam);
            if (viewer == nullptr || header.idFrom != kHistoryListId || header.code != LVN_ITEMCHANGED)
                return FALSE;
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Only a row that becomes selected counts, so deselecting the previous row shows
            // nothing.
            if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
                !(change.uOldState & LVIS_SELECTED))
                showRun(dialog, *viewer, change.iItem);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kHistoryUndoId && viewer != nullptr) {
                const int row = ListView_GetNextItem(GetDlgItem(dialog, kHistoryListId), -1, LVNI_SELECTED);
                // A row that cannot be undone leaves the dialog open.
                if (!viewer->runs.undoable(row)) return TRUE;
                // Rows count from 0 with the newest first, so the third row (index 2) gives run 3.
                viewer->chosenUndo = row + 1;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            // "Fechar", Esc and the title bar's close.
            if (LOWORD(wParam) != IDCANCEL) return FALSE;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Returns the chosen run number, or nothing when the dialog closes without an undo. The font is
// created before the dialog and deleted only after it returns, when no control uses it any more.
std::optional<int> showHistory(HWND owner, const std::string& folder) {
    Viewer viewer(folder);
    viewer.dpi = windowDpi(owner);
    viewer.font = makeMessageFont(viewer.dpi);
    // DLGTEMPLATE, then empty menu, class and title arrays; DWORD-aligned.
    std::vector<DWORD> memory(16, 0);
    // Sixty-four zeroed bytes cover the 18-byte DLGTEMPLATE and its three empty word arrays. With
    // no items and a zero position and size, setUp creates and places everything.
    auto* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(memory.data());
    // WS_THICKFRAME makes the dialog resizable, and each WM_SIZE is answered with layOut.
    dialogTemplate->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFOREGROUND;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, viewerProcedure,
                            reinterpret_cast<LPARAM>(&viewer));
    DeleteObject(viewer.font);
    return viewer.chosenUndo;
}

}  // namespace quelvora::win
