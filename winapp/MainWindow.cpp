#include "winapp/MainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "db/DbError.h"
#include "session/RunControl.h"
#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/HistoryViewer.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

// The window class keeps the name of the form as designed.
constexpr wchar_t kWindowClass[] = L"Tfrm_Quelvora";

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

// The WM_COMMAND identifier of a context-menu entry.
int menuId(const MenuEntry& entry) {
    switch (entry.item) {
        case MenuItem::Interromper:
            return kMenuInterromper;
        case MenuItem::Simular:
            return kMenuSimular;
        case MenuItem::CopiaSeguranca:
            return kMenuCopiaSeguranca;
        case MenuItem::Manutencao:
            return kMenuManutencao + static_cast<int>(entry.careRow);
        case MenuItem::AbrirRegistros:
            return kMenuAbrirRegistros;
        case MenuItem::Historico:
            return kMenuHistorico;
    }
    return 0;
}

}  // namespace

MainWindow::MainWindow(const Settings& settings, std::span<const operations::Operation> operations)
    : settings_(settings),
      operations_(operations),
      // As Firebird's own tools: ISC_USER, ISC_PASSWORD and ISC_ROLE before the settings.
      session_(*this, settings_, resolveCredentials(settings_, {}, credentialEnvironment())),
      model_(*this, *this, settings_, operations_, session_, CDS_TABELAS) {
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
    const std::wstring caption = wide(model_.caption());
    CreateWindowExW(kWindowExStyle, kWindowClass, caption.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Não foi possível criar a janela principal");
    dpi_ = windowDpi(window_);
    createControls();
    applyFonts();
    createGridColumns();
    createHints();
    nameControls();

    // The client area as designed, at the centre of the primary monitor's
    // work area.
    const SIZE outer = designedOuterSize();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
    fitGridColumns();
    CDS_TABELAS.setObserver([this](CatalogTable::Change change, int row) { catalogChanged(change, row); });
    menuChanged();
}

MainWindow::~MainWindow() {
    CDS_TABELAS.setObserver({});
    if (window_ != nullptr) DestroyWindow(window_);
    if (busy_) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DeleteObject(font_);
    DeleteObject(boldFont_);
    DeleteObject(infoBrush_);
    if (markPictures_ != nullptr) ImageList_Destroy(markPictures_);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
            const SIZE outer = designedOuterSize();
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
            if (from == control(Control::edt_Caminho) || from == control(Control::mmo_Log)) {
                SetBkColor(dc, GetSysColor(COLOR_INFOBK));
                SetTextColor(dc, !IsWindowEnabled(from)              ? GetSysColor(COLOR_GRAYTEXT)
                                 : from == control(Control::mmo_Log) ? RGB(0, 0, 0)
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
            model_.showSettingsProblems();
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void MainWindow::command(int id, int notification) {
    for (const MenuEntry& entry : model_.contextMenu())
        if (menuId(entry) == id) return model_.choose(entry.item, entry.careRow);
    if (notification != BN_CLICKED) return;
    for (int item = 0; item < 2; ++item) {
        if (id != databaseKindItemId(item)) continue;
        if (Button_GetCheck(rg_BancoItem(item)) == BST_CHECKED && item != rg_BancoItemIndex())
            rg_BancoClick();
        return;
    }
    for (const design::ControlRow& row : design::kControls) {
        if (id != controlId(row.control)) continue;
        // A handler runs only while its control is enabled.
        if (IsWindowEnabled(control(row.control))) controlClicked(row.control);
        return;
    }
}

LRESULT MainWindow::notify(NMHDR& header) {
    if (header.hwndFrom != control(Control::dbg_Tabelas)) return 0;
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

void MainWindow::showContextMenu(LPARAM where) {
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

HMENU MainWindow::contextMenu() {
    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& entry : model_.contextMenu()) {
        if (entry.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        std::string caption = entry.text;
        if (entry.key != nullptr) caption += std::string("\t") + entry.key;
        if (entry.altKey != 0) caption += std::string("\tAlt+") + entry.altKey;
        const UINT flags = MF_STRING | (entry.enabled ? UINT{MF_ENABLED} : UINT{MF_GRAYED}) |
                           (entry.checked ? UINT{MF_CHECKED} : UINT{MF_UNCHECKED});
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(menuId(entry)), wide(caption).c_str());
    }
    return menu;
}

bool MainWindow::isOwnWindow(HWND window) const {
    return window_ != nullptr && window != nullptr && (window == window_ || IsChild(window_, window));
}

bool MainWindow::preTranslate(MSG& message) {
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

int MainWindow::run() {
    quitOnDestroy_ = true;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void MainWindow::show(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    if (shown_) return;
    shown_ = true;
    FormShow();
    // Told once the message loop runs and the window is on the screen.
    if (model_.reportSettingsProblems()) PostMessageW(window_, kShowSettingsProblems, 0, 0);
}

// ---------------------------------------------------------------------------
// Event handlers

template <typename Body>
void MainWindow::handle(Body&& body) {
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

void MainWindow::operate(FrameControl button) {
    if (const operations::Operation* operation = operations::findControl(operations_, button)) operate(*operation);
}

void MainWindow::operate(const operations::Operation& operation) {
    handle([&] {
        model_.run(operation, *this);
    });
}

void MainWindow::runEnded(const operations::Operation&, const operations::RunOutcome& outcome) {
    // A stop ends quietly: its one log entry is the run control's.
    if (outcome.end == operations::RunEnd::Failed || outcome.end == operations::RunEnd::BackupFailed)
        errorBox(window_, errorBoxText(outcome.error));
}

void MainWindow::FormShow() {
    handle([this] {
        model_.start();
        SetFocus(control(Control::edt_Caminho));
    });
}

void MainWindow::rg_BancoClick() {
    handle([this] {
        model_.chooseKind(Button_GetCheck(rg_BancoItem(1)) == BST_CHECKED ? DatabaseKind::Pdv
                                                                          : DatabaseKind::Zorvan);
    });
}

void MainWindow::dbg_TabelasDblClick() {
    handle([this] { model_.clicked(Control::dbg_Tabelas); });
}

void MainWindow::controlClicked(Control which) {
    if (which == Control::btnFechar) return btnFecharClick();
    if (operations::findControl(operations_, which) != nullptr) return operate(which);
    handle([&] { model_.clicked(which, Button_GetCheck(control(which)) == BST_CHECKED); });
}

void MainWindow::FormKeyDown(WPARAM key) {
    if (key != VK_ESCAPE && key != VK_SPACE) return;
    const bool modified = (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000) ||
                          (GetKeyState(VK_MENU) & 0x8000);
    handle([&] {
        model_.keyPressed(key == VK_ESCAPE ? WindowModel::Key::Escape : WindowModel::Key::Space, modified,
                          isTextEntry(GetFocus()));
    });
}

void MainWindow::btnFecharClick() {
    handle([this] { closeRequested(); });
}

void MainWindow::closeRequested() {
    if (session_.running()) {
        // Never tear the window down under a running operation: remember the
        // close and carry it out when the operation's handler returns.
        closePending_ = true;
        return;
    }
    if (window_ != nullptr) DestroyWindow(window_);
}

// ---------------------------------------------------------------------------
// What the model shows

void MainWindow::showKind(DatabaseKind kind) {
    for (int item = 0; item < 2; ++item)
        Button_SetCheck(rg_BancoItem(item),
                        item == (kind == DatabaseKind::Zorvan ? 0 : 1) ? BST_CHECKED : BST_UNCHECKED);
}

void MainWindow::showPath(const std::string& path) {
    HWND box = control(Control::edt_Caminho);
    SetWindowTextW(box, wide(path).c_str());
    // The caret after the text, as the Qt window's line edit puts it: left
    // at the start it is drawn over the first character, which then shows
    // as a stray glyph.
    const int length = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(length), length);
}

void MainWindow::showControl(Control which, bool visible) {
    ShowWindow(control(which), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::checkControl(Control which, bool checked) {
    Button_SetCheck(control(which), checked ? BST_CHECKED : BST_UNCHECKED);
}

void MainWindow::showCaption(const std::string& caption) { SetWindowTextW(window_, wide(caption).c_str()); }

void MainWindow::showProgress(int value, int maximum, bool first) {
    SendMessageW(progress_, PBM_SETRANGE32, 0, maximum);
    SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    if (!first) return;
    progressVisible_ = true;
    layOutStatusBar();
}

void MainWindow::hideProgress() {
    progressVisible_ = false;
    layOutStatusBar();
}

void MainWindow::menuChanged() {
    // The menu is made when it opens, from the model's entries.
}

bool MainWindow::confirmDefaultNo(const std::string& text) { return confirmBoxDefaultNo(window_, text); }

bool MainWindow::openFolder(const std::string& folder) {
    return reinterpret_cast<INT_PTR>(
               ShellExecuteW(window_, L"open", wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

void MainWindow::showHistory(const std::string& folder) { win::showHistory(window_, folder); }

void MainWindow::runOperation(const operations::Operation& row) { operate(row); }

// ---------------------------------------------------------------------------
// RefreshWindow and the OperationHost

void MainWindow::RefreshWindow() {
    if (window_ == nullptr) return;
    BringWindowToTop(window_);
    // Only the status text changed since the last statement: painting the
    // status bar at once and letting the message handling paint whatever else
    // changed (new log lines) shows the same as a whole-window repaint.
    RedrawWindow(control(Control::sbr_Msg), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    processMessages();
}

void MainWindow::refreshWindow() { RefreshWindow(); }

void MainWindow::processMessages() {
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

void MainWindow::setStatusText(const std::string& text) {
    HWND bar = control(Control::sbr_Msg);
    const std::wstring shown = wide(text);
    SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    // The panel's text is its accessible name: a screen reader hears it change.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, bar, OBJID_CLIENT, 1);
}

void MainWindow::clearLog() { SetWindowTextW(control(Control::mmo_Log), L""); }

void MainWindow::appendLog(const std::string& text) {
    HWND log = control(Control::mmo_Log);
    const int length = GetWindowTextLengthW(log);
    const std::wstring line = (length > 0 ? L"\r\n" : L"") + displayText(text);
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void MainWindow::setControlEnabled(Control which, bool enabled) {
    if (which == Control::None) return;
    EnableWindow(control(which), enabled ? TRUE : FALSE);
    // The group boxes take what they hold with them.
    for (const design::ControlRow& row : design::kControls)
        if (row.parent == which) EnableWindow(control(row.control), enabled ? TRUE : FALSE);
    if (which == Control::rg_Banco)
        for (HWND item : rg_BancoItems_) EnableWindow(item, enabled ? TRUE : FALSE);
}

bool MainWindow::controlAvailable(Control which, DatabaseKind kind) {
    return operations::controlAvailable(operations_, which, kind);
}

void MainWindow::setBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

std::string MainWindow::databasePath() { return utf8(windowText(control(Control::edt_Caminho))); }

DatabaseKind MainWindow::databaseKind() { return model_.kind(); }

bool MainWindow::confirm(const std::string& text) { return confirmBox(window_, text); }

std::string MainWindow::inputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultAnswer) {
    return win::inputBox(window_, caption, prompt, defaultAnswer);
}

void MainWindow::showMessage(const std::string& text) { messageBox(window_, text); }

std::optional<std::string> MainWindow::chooseFile(FileChoice choice, const std::string& caption,
                                                  const std::string& filter, const std::string& start) {
    return fileDialog(window_, choice == FileChoice::Open ? FileDialog::Open : FileDialog::Save, caption, filter,
                      start);
}

void MainWindow::progress(int done, int total) { model_.progress(done, total); }

}  // namespace quelvora::win
