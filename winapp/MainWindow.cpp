#include "winapp/MainWindow.h"

#include <windowsx.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "db/DbError.h"
#include "session/DryRunReport.h"
#include "session/RunControl.h"
#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/HistoryViewer.h"
#include "winapp/MarkPictures.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

constexpr wchar_t kWindowClass[] = L"Tfrm_Quelvora";
constexpr UINT kShowSettingsProblems = WM_APP + 1;
constexpr UINT kSyncGrid = WM_APP + 2;

// The column of the grid that shows the mark picture, and the one whose
// numbers are right-aligned: the list view aligns its first column left
// whatever it is told, so both are drawn here.
constexpr int kIdColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kMarkColumn = 2;

// What kind of standard control each row of the design table is, in the
// table's order.
struct ControlKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle = 0;
};
constexpr DWORD kPushButton = BS_PUSHBUTTON;
// Not a tab stop: only the log, the kind, the path and the grid are.
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX;
// clang-format off
constexpr ControlKind kKinds[] = {
    {L"BUTTON",        BS_GROUPBOX},                                                      // rg_Banco
    {L"BUTTON",        BS_GROUPBOX | WS_GROUP},                                           // gbx_Caminho
    {L"EDIT",          ES_AUTOHSCROLL | WS_TABSTOP,                     WS_EX_CLIENTEDGE}, // edt_Caminho
    {WC_LISTVIEWW,     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP,
                                                                        WS_EX_CLIENTEDGE}, // dbg_Tabelas
    {L"EDIT",          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                                                                        WS_EX_CLIENTEDGE}, // mmo_Log
    {L"STATIC",        SS_LEFT | SS_NOPREFIX},                                            // Label1
    {L"BUTTON",        kPushButton},                                 // btn_Remover_Estabelecimento_Zorvan
    {L"BUTTON",        kPushButton},                                 // btn_Remover_Local_99
    {L"BUTTON",        kPushButton},                                 // btn_Remover_Usuario
    {L"BUTTON",        kPushButton},                                 // btn_AbrirSelecao
    {L"BUTTON",        kPushButton},                                 // btn_SalvarSelecao
    {L"STATIC",        SS_ETCHEDHORZ},                               // Bevel1
    {L"BUTTON",        kPushButton},                                 // btnIniciar
    {L"BUTTON",        kCheckBox},                                   // cb_Produtos
    {L"BUTTON",        kCheckBox},                                   // cb_Tabelas
    {L"BUTTON",        kPushButton},                                 // btnFechar
    // Placed by the window's anchors, not by the status bar's own rule.
    {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER},                // sbr_Msg
};
// clang-format on
static_assert(std::size(kKinds) == std::size(design::kControls));

bool isPushButton(design::Control control) {
    const ControlKind& kind = kKinds[static_cast<int>(control)];
    return kind.style == kPushButton && std::wstring_view(kind.className) == L"BUTTON";
}

// The frame's controls are the design's of the same name.
design::Control designControl(FrameControl control) {
    switch (control) {
        case FrameControl::btnIniciar:
            return design::Control::btnIniciar;
        case FrameControl::btnFechar:
            return design::Control::btnFechar;
        case FrameControl::btn_Remover_Estabelecimento_Zorvan:
            return design::Control::btn_Remover_Estabelecimento_Zorvan;
        case FrameControl::btn_Remover_Local_99:
            return design::Control::btn_Remover_Local_99;
        case FrameControl::btn_Remover_Usuario:
            return design::Control::btn_Remover_Usuario;
        case FrameControl::dbg_Tabelas:
            return design::Control::dbg_Tabelas;
        case FrameControl::mmo_Log:
            return design::Control::mmo_Log;
        case FrameControl::rg_Banco:
            return design::Control::rg_Banco;
        case FrameControl::gbx_Caminho:
            return design::Control::gbx_Caminho;
    }
    return design::Control::None;
}

// The frame control of a design button, if it is one.
std::optional<FrameControl> frameControl(design::Control control) {
    for (int i = 0; i < kFrameControlCount; ++i) {
        const auto frame = static_cast<FrameControl>(i);
        if (designControl(frame) == control) return frame;
    }
    return std::nullopt;
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// An edit box where Space is typed as text rather than taken as a command.
bool isTextEntry(HWND window) {
    if (window == nullptr) return false;
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (CompareStringOrdinal(className, -1, L"EDIT", -1, TRUE) != CSTR_EQUAL) return false;
    return (GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY) == 0;
}

// Push buttons of this window never take the keyboard focus: each has a key
// instead. The standard button takes the focus on a mouse press, so the
// press is followed here: pushed while the mouse is held inside, clicked
// when it is let go inside. BM_CLICK comes this way too.
LRESULT CALLBACK noFocusButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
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

std::uint64_t milliseconds() { return GetTickCount64(); }

}  // namespace

Tfrm_Quelvora::Tfrm_Quelvora(const Settings& settings, std::span<const operations::Operation> operations)
    : settings_(settings),
      operations_(operations),
      // As Firebird's own tools: ISC_USER, ISC_PASSWORD and ISC_ROLE before the settings.
      session_(*this, settings_, resolveCredentials(settings_, {}, credentialEnvironment())),
      runs_(session_),
      backupBeforeRun_(settings.backupBeforeRun) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly for a second window

    infoBrush_ = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    const std::wstring caption = wide(design::kWindowCaption);
    CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Não foi possível criar a janela principal");
    dpi_ = windowDpi(window_);
    createControls();
    applyFonts();
    createGridColumns();
    createHints();
    nameControls();

    // The client area as designed, at the centre of the primary monitor's
    // work area.
    const design::Size client = scaledSize(design::kClientDesign, dpi_);
    const SIZE outer = outerSize(client.width, client.height, WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT | WS_EX_APPWINDOW,
                                 dpi_);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
    fitGridColumns();
    CDS_TABELAS.setObserver([this](CatalogTable::Change change, int row) { catalogChanged(change, row); });
    session_.control().addObserver(this);
}

Tfrm_Quelvora::~Tfrm_Quelvora() {
    CDS_TABELAS.setObserver({});
    if (window_ != nullptr) DestroyWindow(window_);
    if (busy_) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DeleteObject(font_);
    DeleteObject(boldFont_);
    DeleteObject(infoBrush_);
    if (markPictures_ != nullptr) ImageList_Destroy(markPictures_);
}

// ---------------------------------------------------------------------------
// Controls

void Tfrm_Quelvora::createControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto create = [&](const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, int id) {
        return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    for (std::size_t i = 0; i < std::size(design::kControls); ++i) {
        const design::ControlRow& row = design::kControls[i];
        const ControlKind& kind = kKinds[i];
        const std::wstring caption = row.caption != nullptr ? wide(row.caption) : std::wstring();
        controls_[i] = create(kind.className, caption, kind.style, kind.exStyle, controlId(row.control));
        if (isPushButton(row.control)) SetWindowSubclass(controls_[i], noFocusButton, 0, 0);
        // The kind's items follow their group box: the tab order (the z-order)
        // goes from the log to the selected kind, the path and the grid.
        if (row.control == design::Control::rg_Banco) {
            for (int item = 0; item < 2; ++item)
                rg_BancoItems_[static_cast<std::size_t>(item)] =
                    create(L"BUTTON", wide(design::kDatabaseKindItems[item]),
                           BS_AUTORADIOBUTTON | WS_TABSTOP | (item == 0 ? WS_GROUP : 0), 0, databaseKindItemId(item));
        }
    }
    Button_SetCheck(rg_BancoItem(0), BST_CHECKED);
    Button_SetCheck(control(design::Control::cb_Produtos), BST_CHECKED);
    Button_SetCheck(control(design::Control::cb_Tabelas), BST_CHECKED);
    SetWindowTextW(control(design::Control::edt_Caminho), wide(settings_.zorvanPath).c_str());

    HWND log = control(design::Control::mmo_Log);
    // No limit of its own: a long run's log must not stop growing.
    SendMessageW(log, EM_SETLIMITTEXT, 0, 0);

    HWND grid = control(design::Control::dbg_Tabelas);
    ListView_SetExtendedListViewStyle(grid, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    ListView_SetBkColor(grid, GetSysColor(COLOR_INFOBK));
    ListView_SetTextBkColor(grid, GetSysColor(COLOR_INFOBK));
    ListView_SetTextColor(grid, GetSysColor(COLOR_INFOTEXT));

    // The status bar's one panel, and at its right the run's progress, shown
    // only while an operation counts its steps.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0,
                                control(design::Control::sbr_Msg), nullptr, instance, nullptr);
    setStatusText({});
}

void Tfrm_Quelvora::createGridColumns() {
    HWND grid = control(design::Control::dbg_Tabelas);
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

void Tfrm_Quelvora::fitGridColumns() {
    // The header draws a title between margins of three edges a side, wider
    // than the Qt header's: at the designed widths "Limpar" would show cut.
    // A column widens to its title; the names' column gives the room back
    // when the three would no longer fit beside the vertical bar, which the
    // catalog's rows always need.
    HWND grid = control(design::Control::dbg_Tabelas);
    RECT client;
    GetClientRect(grid, &client);
    int room = client.right;
    if (!(GetWindowLongPtrW(grid, GWL_STYLE) & WS_VSCROLL)) room -= GetSystemMetrics(SM_CXVSCROLL);
    std::array<int, std::size(design::kGridColumns)> widths{};
    int total = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::wstring title = wide(design::kGridColumns[i].title);
        const int titleWidth = ListView_GetStringWidth(grid, title.c_str()) + 6 * GetSystemMetrics(SM_CXEDGE);
        widths[i] = std::max(scaled(design::kGridColumns[i].width, dpi_), titleWidth);
        total += widths[i];
    }
    if (total > room) widths[kNameColumn] = std::max(0, widths[kNameColumn] - (total - room));
    for (std::size_t i = 0; i < widths.size(); ++i) ListView_SetColumnWidth(grid, static_cast<int>(i), widths[i]);
}

void Tfrm_Quelvora::createHints() {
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

void Tfrm_Quelvora::nameControls() {
    // Controls without a caption of their own are named for screen readers
    // through the system's accessibility annotations.
    for (std::size_t i = 0; i < std::size(design::kControls); ++i)
        if (design::kControls[i].accessibleName != nullptr)
            setAccessibleName(controls_[i], design::kControls[i].accessibleName);
    setAccessibleName(progress_, design::kProgressName);
}

void Tfrm_Quelvora::applyFonts() {
    HFONT oldFont = font_;
    HFONT oldBold = boldFont_;
    // Tahoma of height 11; the label "Outras Operações:" bold of height 13.
    font_ = makeTahoma(11, false, dpi_);
    boldFont_ = makeTahoma(13, true, dpi_);
    auto setFont = [](HWND window, HFONT font) { SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); };
    for (std::size_t i = 0; i < controls_.size(); ++i)
        setFont(controls_[i], design::kControls[i].control == design::Control::Label1 ? boldFont_ : font_);
    for (HWND item : rg_BancoItems_) setFont(item, font_);
    if (hints_ != nullptr) setFont(hints_, font_);
    DeleteObject(oldFont);
    DeleteObject(oldBold);

    if (markPictures_ != nullptr) ImageList_Destroy(markPictures_);
    markPictures_ = makeMarkPictures(dpi_);
}

void Tfrm_Quelvora::layOut() {
    RECT client;
    GetClientRect(window_, &client);
    const design::Size clientNow{client.right, client.bottom};
    const design::Size clientDesign = scaledSize(design::kClientDesign, dpi_);

    // A caption wider in this font than designed widens the label with it,
    // as an auto-sized label does.
    int labelWidth = 0;
    {
        HWND label = control(design::Control::Label1);
        const std::wstring caption = windowText(label);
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
    auto anchored = [&](const design::Rect& designed, design::Control parent, int anchors) {
        if (parent == design::Control::None)
            return design::anchoredRect(designed, clientDesign, clientNow, anchors);
        const design::Rect& outer = placed[static_cast<std::size_t>(parent)];
        const design::Rect inner = design::anchoredRect(
            designed, scaledSize({design::row(parent).design.width, design::row(parent).design.height}, dpi_),
            {outer.width, outer.height}, anchors);
        return design::Rect{outer.left + inner.left, outer.top + inner.top, inner.width, inner.height};
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const design::ControlRow& row = design::kControls[i];
        design::Rect designed = scaledRect(row.design, dpi_);
        if (row.control == design::Control::Label1) designed.width = std::max(designed.width, labelWidth);
        placed[i] = anchored(designed, row.parent, row.anchors);
        place(controls_[i], placed[i]);
    }
    for (int item = 0; item < 2; ++item)
        place(rg_BancoItem(item), anchored(scaledRect(design::databaseKindItemRect(item), dpi_),
                                           design::Control::rg_Banco, AnchorLeft | AnchorTop));
    EndDeferWindowPos(positions);
    layOutStatusBar();
}

void Tfrm_Quelvora::layOutStatusBar() {
    HWND bar = control(design::Control::sbr_Msg);
    RECT r;
    GetClientRect(bar, &r);
    const int progressWidth = scaled(140, dpi_);
    const int margin = scaled(4, dpi_);
    if (progressVisible_) {
        int parts[] = {std::max(0, static_cast<int>(r.right) - progressWidth - 2 * margin), -1};
        SendMessageW(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        SetWindowPos(progress_, nullptr, r.right - progressWidth - margin, margin / 2, progressWidth,
                     std::max(0, static_cast<int>(r.bottom) - margin), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        int parts[] = {-1};
        SendMessageW(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    }
    ShowWindow(progress_, progressVisible_ ? SW_SHOWNA : SW_HIDE);
}

void Tfrm_Quelvora::dpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    applyFonts();
    createGridColumns();
    SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, scaled(600, dpi_));
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
    fitGridColumns();
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CALLBACK Tfrm_Quelvora::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Tfrm_Quelvora*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Tfrm_Quelvora*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception may cross the system's frames back to the message loop.
    try {
        return self->handleMessage(message, wParam, lParam);
    } catch (...) {
        self->unexpectedError_ = true;
        std::fprintf(stderr, "Quelvora: erro inesperado\n");
        errorBox(window, errorBoxText("Erro inesperado"));
        return 0;
    }
}

LRESULT Tfrm_Quelvora::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return notify(*reinterpret_cast<NMHDR*>(lParam));
        case WM_SIZE:
            if (controls_[0] != nullptr) layOut();
            return 0;
        case WM_GETMINMAXINFO: {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            const design::Size client = scaledSize(design::kClientDesign, dpi_);
            const SIZE outer = outerSize(client.width, client.height, WS_OVERLAPPEDWINDOW,
                                         WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, dpi_);
            // The design's client area with this system's frame: 800 x 600
            // with the standard frame of 8 pixels a side.
            limits.ptMinTrackSize = {outer.cx, outer.cy};
            return 0;
        }
        case WM_DPICHANGED:
            dpiChanged(HIWORD(wParam), *reinterpret_cast<RECT*>(lParam));
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            // The path box and the log on the hints' background; the log's
            // text black.
            auto dc = reinterpret_cast<HDC>(wParam);
            auto from = reinterpret_cast<HWND>(lParam);
            if (from == control(design::Control::edt_Caminho) || from == control(design::Control::mmo_Log)) {
                SetBkColor(dc, GetSysColor(COLOR_INFOBK));
                SetTextColor(dc, !IsWindowEnabled(from)                          ? GetSysColor(COLOR_GRAYTEXT)
                                 : from == control(design::Control::mmo_Log) ? RGB(0, 0, 0)
                                                                             : GetSysColor(COLOR_INFOTEXT));
                return reinterpret_cast<LRESULT>(infoBrush_);
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        }
        case WM_SETCURSOR:
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_CONTEXTMENU:
            showContextMenu(lParam);
            return 0;
        case WM_CLOSE:
            closeRequested();
            return 0;
        case WM_DESTROY:
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        case kSyncGrid:
            syncGrid();
            return 0;
        case kShowSettingsProblems:
            showMessage(settingsProblemsMessage(settings_.problems));
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Tfrm_Quelvora::command(int id, int notification) {
    if (id == kMenuInterromper) return AskInterruption();
    if (id == kMenuSimular) {
        if (!runKindFixed_) dryRun_ = !dryRun_;
        return showDryRun();
    }
    if (id == kMenuCopiaSeguranca) {
        // For this window only: the program never writes the settings file.
        if (!runKindFixed_) backupBeforeRun_ = !backupBeforeRun_;
        return;
    }
    if (id == kMenuAbrirRegistros) return AbrirPastaRegistros();
    if (id == kMenuHistorico) return AbrirHistorico();
    if (id >= kMenuManutencao && id < kMenuManutencao + static_cast<int>(operations_.size())) {
        const operations::Operation& row = operations_[static_cast<std::size_t>(id - kMenuManutencao)];
        // As its entry: a care row, outside runs, on the kinds it serves.
        if (row.menuText != nullptr && !session_.running() && row.kinds.has(databaseKind())) operate(row);
        return;
    }
    if (notification != BN_CLICKED) return;
    for (int item = 0; item < 2; ++item) {
        if (id != databaseKindItemId(item)) continue;
        if (Button_GetCheck(rg_BancoItem(item)) == BST_CHECKED && item != kindIndex_) {
            kindIndex_ = item;
            rg_BancoClick();
        }
        return;
    }
    for (std::size_t i = 0; i < std::size(design::kControls); ++i) {
        const design::Control which = design::kControls[i].control;
        if (id != controlId(which)) continue;
        // A handler runs only while its control is enabled.
        if (!IsWindowEnabled(controls_[i])) return;
        using enum design::Control;
        switch (which) {
            case btnFechar:
                return btnFecharClick();
            case btn_AbrirSelecao:
                return btn_AbrirSelecaoClick();
            case btn_SalvarSelecao:
                return btn_SalvarSelecaoClick();
            case cb_Produtos:
                return cb_ProdutosClick();
            case cb_Tabelas:
                return cb_TabelasClick();
            default:
                if (const std::optional<FrameControl> frame = frameControl(which)) operate(*frame);
                return;
        }
    }
}

LRESULT Tfrm_Quelvora::notify(NMHDR& header) {
    if (header.hwndFrom != control(design::Control::dbg_Tabelas)) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW:
            gridText(reinterpret_cast<NMLVDISPINFOW&>(header));
            return 0;
        case NM_CUSTOMDRAW:
            return drawGridCell(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
        case NM_DBLCLK:
            if (IsWindowEnabled(header.hwndFrom)) dbg_TabelasDblClick();
            return 0;
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
            const bool selected = (change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
                                  !(change.uOldState & LVIS_SELECTED);
            // The catalog's cursor follows the grid's current row.
            if (selected && !syncingCursor_ && change.iItem >= 0 && change.iItem != CDS_TABELAS.recNo())
                CDS_TABELAS.setRecNo(change.iItem);
            return 0;
        }
        case LVN_ODFINDITEMW:
            return -1;
        default:
            return 0;
    }
}

void Tfrm_Quelvora::gridText(NMLVDISPINFOW& info) {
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
    const std::size_t length = std::min(gridTextBuffer_.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
    std::copy_n(gridTextBuffer_.data(), length, info.item.pszText);
    info.item.pszText[length] = L'\0';
}

LRESULT Tfrm_Quelvora::drawGridCell(NMLVCUSTOMDRAW& draw) {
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
        SetTextColor(dc, selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_INFOTEXT));
        DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &text,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        // Only "S" is a mark; any other value shows the other picture.
        ImageList_Draw(markPictures_, record.EXCLUIR == "S" ? kExcluirPicture : kNaoExcluirPicture, dc,
                       cell.left + scaled(design::kMarkPictureOffset, dpi_), cell.top, ILD_TRANSPARENT);
    }
    return CDRF_SKIPDEFAULT;
}

void Tfrm_Quelvora::showContextMenu(LPARAM where) {
    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == -1) {  // from the keyboard: at the window's top left
        at = {0, 0};
        ClientToScreen(window_, &at);
    }
    HMENU menu = contextMenu();
    // The choice comes back as the window's WM_COMMAND.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
    DestroyMenu(menu);
}

HMENU Tfrm_Quelvora::contextMenu() {
    const bool running = session_.running();
    HMENU menu = CreatePopupMenu();
    auto add = [menu](int id, const std::string& caption, bool enabled, bool checked) {
        const std::wstring text = wide(caption);
        const UINT flags = MF_STRING | (enabled ? UINT{MF_ENABLED} : UINT{MF_GRAYED}) |
                           (checked ? UINT{MF_CHECKED} : UINT{MF_UNCHECKED});
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(id), text.c_str());
    };
    add(kMenuInterromper, std::string(design::kMenuInterromper) + "\tEsc",
        running && !session_.control().interruptionRequested(), false);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kMenuSimular, std::string(design::kMenuSimular) + "\tAlt+" + design::kMenuSimularAltKey, !runKindFixed_,
        dryRun_);
    add(kMenuCopiaSeguranca, design::kMenuCopiaSeguranca, !runKindFixed_, backupBeforeRun_);
    // The database-care rows of the table, in its order.
    bool careSeparated = false;
    const DatabaseKind kind = databaseKind();
    for (std::size_t i = 0; i < operations_.size(); ++i) {
        const operations::Operation& row = operations_[i];
        if (row.menuText == nullptr) continue;
        if (!careSeparated) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        careSeparated = true;
        add(kMenuManutencao + static_cast<int>(i), row.menuText, !running && row.kinds.has(kind), false);
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    add(kMenuAbrirRegistros, design::kMenuAbrirRegistros, true, false);
    add(kMenuHistorico, design::kMenuHistorico, !running, false);
    return menu;
}

bool Tfrm_Quelvora::isOwnWindow(HWND window) const {
    return window_ != nullptr && window != nullptr && (window == window_ || IsChild(window_, window));
}

bool Tfrm_Quelvora::preTranslate(MSG& message) {
    if (!isOwnWindow(message.hwnd)) return false;
    if (message.message == WM_KEYDOWN) {
        // Key preview: the window sees the key before the focused control,
        // which still gets it.
        FormKeyDown(message.wParam);
    } else if (message.message == WM_SYSKEYDOWN && (HIWORD(message.lParam) & KF_ALTDOWN)) {
        const WPARAM key = message.wParam;
        if (key == static_cast<WPARAM>(design::kMenuSimularAltKey)) {
            command(kMenuSimular, 0);
            return true;
        }
        for (std::size_t i = 0; i < std::size(design::kControls); ++i) {
            const design::ControlRow& row = design::kControls[i];
            if (row.altKey == 0 || key != static_cast<WPARAM>(row.altKey)) continue;
            // A key works only while its button is enabled.
            if (IsWindowEnabled(controls_[i]) && IsWindowVisible(controls_[i])) command(controlId(row.control), BN_CLICKED);
            return true;
        }
    }
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return true;
    return false;
}

int Tfrm_Quelvora::run() {
    quitOnDestroy_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Tfrm_Quelvora::show(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    if (shown_) return;
    shown_ = true;
    FormShow();
    // What the settings file held that could not be used is told once the
    // window is on the screen, never silently dropped; on stderr too, as the
    // command line tells it.
    for (const SettingsProblem& problem : settings_.problems)
        std::fprintf(stderr, "Quelvora: %s\n", settingsProblemLine(problem).c_str());
    if (!settings_.problems.empty()) PostMessageW(window_, kShowSettingsProblems, 0, 0);
}

// ---------------------------------------------------------------------------
// Catalog and grid

void Tfrm_Quelvora::catalogChanged(CatalogTable::Change change, int row) {
    // The mark's text changed: a screen reader reads it again.
    if (change == CatalogTable::Change::Record && row >= 0)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control(design::Control::dbg_Tabelas), OBJID_CLIENT, row + 1);
    // A catalog is built a row at a time and a group marked an entry at a
    // time, each a change; the list view spends tens of milliseconds on each
    // change of its current row. The grid catches up once, when the messages
    // that wait are handled.
    if (gridSyncPosted_) return;
    gridSyncPosted_ = true;
    PostMessageW(window_, kSyncGrid, 0, 0);
}

void Tfrm_Quelvora::syncGrid() {
    gridSyncPosted_ = false;
    HWND grid = control(design::Control::dbg_Tabelas);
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

void Tfrm_Quelvora::setKindIndex(int index) {
    kindIndex_ = index;
    for (int item = 0; item < 2; ++item) Button_SetCheck(rg_BancoItem(item), item == index ? BST_CHECKED : BST_UNCHECKED);
}

void Tfrm_Quelvora::showDryRun() {
    const std::string caption = std::string(design::kWindowCaption) + (dryRun_ ? design::kDryRunCaption : "");
    SetWindowTextW(window_, wide(caption).c_str());
}

// ---------------------------------------------------------------------------
// Event handlers

template <typename Body>
void Tfrm_Quelvora::handle(Body&& body) {
    try {
        body();
    } catch (const OperationError& error) {
        errorBox(window_, errorBoxText(error.what()));
    } catch (const db::DbError& error) {
        errorBox(window_, errorBoxText(error.what()));
    } catch (const std::exception& error) {
        // No operation ends this way: told as any error, and in the exit
        // status, as the command line does.
        unexpectedError_ = true;
        std::fprintf(stderr, "Quelvora: erro inesperado: %s\n", error.what());
        errorBox(window_, errorBoxText(error.what()));
    } catch (...) {
        unexpectedError_ = true;
        std::fprintf(stderr, "Quelvora: erro inesperado\n");
        errorBox(window_, errorBoxText("Erro inesperado"));
    }
    // A close that arrived while an operation ran; the frame's closing steps
    // (final commit, disconnect) are done by now.
    if (closePending_ && !session_.running()) {
        closePending_ = false;
        if (window_ != nullptr) DestroyWindow(window_);
    }
}

void Tfrm_Quelvora::operate(FrameControl button) {
    if (const operations::Operation* operation = operations::findControl(operations_, button)) operate(*operation);
}

void Tfrm_Quelvora::operate(const operations::Operation& operation) {
    handle([&] {
        runs_.run(operations::windowRequest(operations_, operation, CDS_TABELAS, settings_, dryRun_, backupBeforeRun_),
                  *this);
    });
}

void Tfrm_Quelvora::runEnded(const operations::Operation&, const operations::RunOutcome& outcome) {
    // A stop ends quietly: its one log entry is the run control's.
    if (outcome.end == operations::RunEnd::Failed || outcome.end == operations::RunEnd::BackupFailed)
        errorBox(window_, errorBoxText(outcome.error));
}

void Tfrm_Quelvora::FormShow() {
    handle([this] {
        // Selecting the item here must not run rg_BancoClick a second time.
        setKindIndex(0);
        rg_BancoClick();
        SetFocus(control(design::Control::edt_Caminho));
    });
}

void Tfrm_Quelvora::rg_BancoClick() {
    handle([this] {
        const bool zorvan = kindIndex_ == 0;
        HWND path = control(design::Control::edt_Caminho);
        SetWindowTextW(path, wide(zorvan ? settings_.zorvanPath : settings_.pdvPath).c_str());
        // The caret after the text, as the Qt window's line edit puts it: left
        // at the start it is drawn over the first character, which then shows
        // as a stray glyph.
        const int length = GetWindowTextLengthW(path);
        SendMessageW(path, EM_SETSEL, static_cast<WPARAM>(length), length);
        ShowWindow(control(design::Control::cb_Produtos), zorvan ? SW_SHOWNA : SW_HIDE);
        ShowWindow(control(design::Control::cb_Tabelas), zorvan ? SW_SHOWNA : SW_HIDE);
        const DatabaseKind kind = zorvan ? DatabaseKind::Zorvan : DatabaseKind::Pdv;
        for (const operations::Operation& operation : operations_)
            if (operation.control) setControlEnabled(*operation.control, operation.buttonKinds.has(kind));
        CatalogBuilder(CDS_TABELAS).BuildCatalog(kind);
        if (zorvan) {
            Button_SetCheck(control(design::Control::cb_Produtos), BST_UNCHECKED);
            cb_ProdutosClick();
            Button_SetCheck(control(design::Control::cb_Tabelas), BST_UNCHECKED);
            cb_TabelasClick();
        }
    });
}

void Tfrm_Quelvora::cb_ProdutosClick() {
    handle([this] {
        ApplyGroupMark(CDS_TABELAS, produtosGroup(),
                       Button_GetCheck(control(design::Control::cb_Produtos)) == BST_CHECKED);
    });
}

void Tfrm_Quelvora::cb_TabelasClick() {
    handle([this] {
        ApplyGroupMark(CDS_TABELAS, tabelasGroup(), Button_GetCheck(control(design::Control::cb_Tabelas)) == BST_CHECKED);
    });
}

void Tfrm_Quelvora::dbg_TabelasDblClick() {
    handle([this] { ToggleCurrentMark(CDS_TABELAS); });
}

void Tfrm_Quelvora::AskInterruption() {
    // Asked from inside the run (its window messages are handled before each
    // statement): the run waits for the answer.
    if (!session_.running() || askingInterruption_ || session_.control().interruptionRequested()) return;
    askingInterruption_ = true;
    const bool stop = confirmBoxDefaultNo(window_, design::kInterruptionQuestion);
    askingInterruption_ = false;
    if (stop) session_.control().requestInterruption();
}

void Tfrm_Quelvora::FormKeyDown(WPARAM key) {
    const bool modified = (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000) ||
                          (GetKeyState(VK_MENU) & 0x8000);
    if (key == VK_ESCAPE && !modified) {
        if (session_.running()) AskInterruption();
        return;
    }
    if (key != VK_SPACE) return;
    // A blank typed into a text entry (the path box) is only text: it must
    // not also change which tables get emptied.
    if (isTextEntry(GetFocus())) return;
    dbg_TabelasDblClick();
}

void Tfrm_Quelvora::btnFecharClick() {
    handle([this] { closeRequested(); });
}

void Tfrm_Quelvora::closeRequested() {
    if (session_.running()) {
        // Never tear the window down under a running operation: remember the
        // close and carry it out when the operation's handler returns.
        closePending_ = true;
        return;
    }
    if (window_ != nullptr) DestroyWindow(window_);
}

void Tfrm_Quelvora::btn_SalvarSelecaoClick() {
    handle([this] { showMessage(saveSelection(selectionFileLocation(settings_), CDS_TABELAS)); });
}

void Tfrm_Quelvora::btn_AbrirSelecaoClick() {
    handle([this] {
        const std::string message = loadSelection(selectionFileLocation(settings_), CDS_TABELAS);
        if (!message.empty()) showMessage(message);
    });
}

void Tfrm_Quelvora::AbrirPastaRegistros() {
    const std::string folder = stateFolder();
    if (folder.empty() || !makePrivateFolder(folder)) {
        showMessage("Não foi possível criar a pasta dos registros" +
                    (folder.empty() ? std::string() : " " + folder) + ".");
        return;
    }
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(window_, L"open", wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) showMessage("Não foi possível abrir a pasta dos registros: " + folder);
}

void Tfrm_Quelvora::AbrirHistorico() {
    // Modal: opened from a run's message handling it would hold the run.
    if (session_.running()) return;
    showHistory(window_, stateFolder());
}

// ---------------------------------------------------------------------------
// What the window hears of each run

void Tfrm_Quelvora::runStarted(const RunInfo&) {
    progressVisible_ = false;
    layOutStatusBar();
    // The kind of run is fixed once it starts.
    runKindFixed_ = true;
}

void Tfrm_Quelvora::runFinished(const RunSummary& summary) {
    progressVisible_ = false;
    layOutStatusBar();
    runKindFixed_ = false;
    // Told where a person starting the program from a terminal sees it; the
    // window's own flows have no place for it.
    if (!runs_.record().written()) std::fprintf(stderr, "Quelvora: %s\n", runs_.record().failure().c_str());
    if (summary.dryRun)
        for (const std::string& line : dryRunTotalsLines(summary)) appendLog(line);
}

// ---------------------------------------------------------------------------
// RefreshWindow and the OperationHost

void Tfrm_Quelvora::RefreshWindow() {
    if (window_ == nullptr) return;
    BringWindowToTop(window_);
    // Only the status text changed since the last statement: painting the
    // status bar at once and letting the message handling paint whatever else
    // changed (new log lines) shows the same as a whole-window repaint.
    RedrawWindow(control(design::Control::sbr_Msg), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    processMessages();
}

void Tfrm_Quelvora::refreshWindow() { RefreshWindow(); }

void Tfrm_Quelvora::processMessages() {
    // Once: what waits now, without waiting for more. A WM_QUIT found here
    // is left for the main loop.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Tfrm_Quelvora::setStatusText(const std::string& text) {
    HWND bar = control(design::Control::sbr_Msg);
    const std::wstring shown = wide(text);
    SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    // The panel's text is its accessible name: a screen reader hears it change.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, bar, OBJID_CLIENT, 1);
}

void Tfrm_Quelvora::clearLog() { SetWindowTextW(control(design::Control::mmo_Log), L""); }

void Tfrm_Quelvora::appendLog(const std::string& text) {
    HWND log = control(design::Control::mmo_Log);
    const int length = GetWindowTextLengthW(log);
    const std::wstring line = (length > 0 ? L"\r\n" : L"") + displayText(text);
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void Tfrm_Quelvora::setControlEnabled(FrameControl which, bool enabled) {
    const design::Control designed = designControl(which);
    if (designed == design::Control::None) return;
    EnableWindow(control(designed), enabled ? TRUE : FALSE);
    // The group boxes take what they hold with them.
    if (designed == design::Control::gbx_Caminho)
        EnableWindow(control(design::Control::edt_Caminho), enabled ? TRUE : FALSE);
    if (designed == design::Control::rg_Banco)
        for (HWND item : rg_BancoItems_) EnableWindow(item, enabled ? TRUE : FALSE);
}

bool Tfrm_Quelvora::controlAvailable(FrameControl which, DatabaseKind kind) {
    return operations::controlAvailable(operations_, which, kind);
}

void Tfrm_Quelvora::setBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

std::string Tfrm_Quelvora::databasePath() { return utf8(windowText(control(design::Control::edt_Caminho))); }

DatabaseKind Tfrm_Quelvora::databaseKind() { return kindIndex_ == 0 ? DatabaseKind::Zorvan : DatabaseKind::Pdv; }

bool Tfrm_Quelvora::confirm(const std::string& text) { return confirmBox(window_, text); }

std::string Tfrm_Quelvora::inputBox(const std::string& caption, const std::string& prompt,
                                    const std::string& defaultAnswer) {
    return win::inputBox(window_, caption, prompt, defaultAnswer);
}

void Tfrm_Quelvora::showMessage(const std::string& text) { messageBox(window_, text); }

std::optional<std::string> Tfrm_Quelvora::chooseFile(FileChoice choice, const std::string& caption,
                                                     const std::string& filter, const std::string& start) {
    return fileDialog(window_, choice == FileChoice::Open ? FileDialog::Open : FileDialog::Save, caption, filter,
                      start);
}

void Tfrm_Quelvora::progress(int done, int total) {
    // Shown as the command line shows it: the step that starts, of the total.
    const int maximum = std::max(total, 1);
    const int value = std::clamp(done + 1, 0, maximum);
    // At most ten times a second, besides the first and the last step: the
    // bar's painting must not cost a run of small statements its speed.
    const bool first = !progressVisible_;
    if (!first && value != maximum && milliseconds() - progressShownAt_ < 100) return;
    progressShownAt_ = milliseconds();
    SendMessageW(progress_, PBM_SETRANGE32, 0, maximum);
    SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    if (first) {
        progressVisible_ = true;
        layOutStatusBar();
    }
}

}  // namespace quelvora::win
