// The main window's grid over the catalog: its columns, the text and pictures
// of its cells, and its rows following the catalog.

#include "winapp/MainWindow.h"

#include <algorithm>
#include <array>

#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/MarkPictures.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

// The column of the grid that shows the mark picture, and the one whose
// numbers are right-aligned: the list view aligns its first column left
// whatever it is told, so both are drawn here.
constexpr int kIdColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kMarkColumn = 2;

}  // namespace

void MainWindow::createGridColumns() {
    HWND grid = control(Control::dbg_Tabelas);
    for (int i = 0; i < static_cast<int>(std::size(design::kGridColumns)); ++i) {
        const design::GridColumn& column = design::kGridColumns[i];
        std::wstring title = wide(column.title);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        c.fmt = column.titleAlignment == design::ColumnAlignment::Right    ? LVCFMT_RIGHT
                : column.titleAlignment == design::ColumnAlignment::Centre ? LVCFMT_CENTER
                                                                           : LVCFMT_LEFT;
        c.cx = scaled(column.width, dpi_);
        c.pszText = title.data();
        c.iSubItem = i;
        if (ListView_GetColumnWidth(grid, i) > 0)
            ListView_SetColumn(grid, i, &c);
        else
            ListView_InsertColumn(grid, i, &c);
    }
}

void MainWindow::fitGridColumns() {
    // The header's margins are wider than the Qt header's: at the designed
    // widths "Limpar" would show cut. A column widens to its title; the names' column gives the room back
    // when the three would no longer fit beside the vertical bar, which the
    // catalog's rows always need.
    HWND grid = control(Control::dbg_Tabelas);
    RECT client;
    GetClientRect(grid, &client);
    int room = client.right;
    if (!(GetWindowLongPtrW(grid, GWL_STYLE) & WS_VSCROLL)) room -= GetSystemMetrics(SM_CXVSCROLL);
    std::array<int, std::size(design::kGridColumns)> widths{};
    int total = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::wstring title = wide(design::kGridColumns[i].title);
        widths[i] = std::max(scaled(design::kGridColumns[i].width, dpi_), columnTitleWidth(grid, title));
        total += widths[i];
    }
    if (total > room) widths[kNameColumn] = std::max(0, widths[kNameColumn] - (total - room));
    for (std::size_t i = 0; i < widths.size(); ++i)
        ListView_SetColumnWidth(grid, static_cast<int>(i), widths[i]);
}

void MainWindow::gridText(NMLVDISPINFOW& info) {
    if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
    const auto& records = CDS_TABELAS.records();
    if (info.item.iItem < 0 || info.item.iItem >= static_cast<int>(records.size())) return;
    const CatalogRecord& record = records[static_cast<std::size_t>(info.item.iItem)];
    switch (info.item.iSubItem) {
        case kIdColumn:
            gridTextBuffer_ = std::to_wstring(record.TABELA_ORDEM);
            break;
        case 1:
            gridTextBuffer_ = wide(record.DESCRICAO);
            break;
        case kMarkColumn:
            // Read by assistive technology; the picture is drawn over it.
            gridTextBuffer_ = wide(design::markText(record.EXCLUIR == "S"));
            break;
        default:
            gridTextBuffer_.clear();
            break;
    }
    const std::size_t length =
        std::min(gridTextBuffer_.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
    std::copy_n(gridTextBuffer_.data(), length, info.item.pszText);
    info.item.pszText[length] = L'\0';
}

LRESULT MainWindow::drawGridCell(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            break;
        default:
            return CDRF_DODEFAULT;
    }
    if (draw.iSubItem != kIdColumn && draw.iSubItem != kMarkColumn) return CDRF_DODEFAULT;
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    const auto& records = CDS_TABELAS.records();
    if (row < 0 || row >= static_cast<int>(records.size())) return CDRF_DODEFAULT;

    HWND grid = draw.nmcd.hdr.hwndFrom;
    RECT cell{};
    cell.top = draw.iSubItem;
    cell.left = draw.iSubItem == kIdColumn ? LVIR_LABEL : LVIR_BOUNDS;
    SendMessageW(grid, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    const bool selected = ListView_GetItemState(grid, row, LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == grid;
    const COLORREF background = !selected ? GetSysColor(COLOR_INFOBK)
                                : focused ? GetSysColor(COLOR_HIGHLIGHT)
                                          : GetSysColor(COLOR_BTNFACE);
    HDC dc = draw.nmcd.hdc;
    HBRUSH brush = CreateSolidBrush(background);
    RECT inside = cell;
    inside.bottom -= 1;  // the grid line below
    FillRect(dc, &inside, brush);
    DeleteObject(brush);
    const CatalogRecord& record = records[static_cast<std::size_t>(row)];
    if (draw.iSubItem == kIdColumn) {
        const std::wstring number = std::to_wstring(record.TABELA_ORDEM);
        RECT text = inside;
        text.right -= scaled(4, dpi_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc,
                     selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_INFOTEXT));
        DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &text,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        // Only "S" is a mark; any other value shows the other picture.
        ImageList_Draw(markPictures_, record.EXCLUIR == "S" ? kExcluirPicture : kNaoExcluirPicture, dc,
                       cell.left + scaled(design::kMarkPictureOffset, dpi_), cell.top, ILD_TRANSPARENT);
    }
    return CDRF_SKIPDEFAULT;
}

void MainWindow::catalogChanged(CatalogTable::Change change, int row) {
    // The mark's text changed: a screen reader reads it again.
    if (change == CatalogTable::Change::Record && row >= 0)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control(Control::dbg_Tabelas), OBJID_CLIENT, row + 1);
    // A catalog is built a row at a time and a group marked an entry at a
    // time, each a change; the list view spends tens of milliseconds on each
    // change of its current row. The grid catches up once, when the messages
    // that wait are handled.
    if (gridSyncPosted_) return;
    gridSyncPosted_ = true;
    PostMessageW(window_, kSyncGrid, 0, 0);
}

void MainWindow::syncGrid() {
    gridSyncPosted_ = false;
    HWND grid = control(Control::dbg_Tabelas);
    if (ListView_GetItemCount(grid) != CDS_TABELAS.recordCount())
        ListView_SetItemCountEx(grid, CDS_TABELAS.recordCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    InvalidateRect(grid, nullptr, FALSE);
    const int row = CDS_TABELAS.recNo();
    const int selected = ListView_GetNextItem(grid, -1, LVNI_SELECTED);
    if (row < 0 || selected == row) return;
    syncingCursor_ = true;
    constexpr UINT kCurrent = LVIS_SELECTED | LVIS_FOCUSED;
    if (selected >= 0) ListView_SetItemState(grid, selected, 0, kCurrent);
    ListView_SetItemState(grid, row, kCurrent, kCurrent);
    ListView_EnsureVisible(grid, row, FALSE);
    syncingCursor_ = false;
}

}  // namespace quelvora::win
