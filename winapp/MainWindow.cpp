/*
 * Hosts the application's main window. The constructor registers the window class, creates the
 * window with the object as its creation parameter, builds and lays out the controls at the
 * window's DPI, and centres the window on the work area. windowProcedure finds the object through
 * GWLP_USERDATA and passes each message to handleMessage, which routes commands, grid
 * notifications, sizing, colours and closing to the members here and to the window model. run()
 * pumps messages through preTranslate for key preview and Alt shortcuts. Event handlers run their
 * bodies inside handle, which turns exceptions into error boxes and carries out a close that
 * arrived while an operation ran.
 */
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

// An edit box where Space is typed as text rather than taken as a command.
bool isTextEntry(HWND window) {
    // Compares the class name ordinally and ignoring case. A longer name is cut at the buffer's
    // size, so only an exact "EDIT" class matches, and a read-only edit box does not count as text
    // entry.
    if (window == nullptr) return false;
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (CompareStringOrdinal(className, -1, L"EDIT", -1, TRUE) != CSTR_EQUAL) return false;
    return (GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY) == 0;
}

}  // namespace

// The session and the model are given the member settings_, not the parameter. The model receives
// this object twice, along with the catalog CDS_TABELAS.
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
    // Passing this as the creation parameter lets windowProcedure set window_ during WM_NCCREATE,
    // so window_ is still null afterwards only when creation failed.
    CreateWindowExW(kWindowExStyle, kWindowClass, caption.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("Não foi possível criar a janela principal");
    // The DPI is read before the controls exist, so their fonts and sizes suit the monitor the
    // window opened on.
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
    // Sizing the window sends WM_SIZE, which now lays out the controls because they exist. The
    // explicit layOut and column fit then follow the final size.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    layOut();
    fitGridColumns();
    // The observer is set last, once the grid exists to show catalog changes. The destructor
    // clears it first, so the catalog never calls into a window being torn down.
    CDS_TABELAS.setObserver([this](CatalogTable::Change change, int row) { catalogChanged(change, row); });
    menuChanged();
}

MainWindow::~MainWindow() {
    CDS_TABELAS.setObserver({});
    // DestroyWindow ends in WM_NCDESTROY, which clears window_ and the stored pointer, so no later
    // message reaches this object.
    if (window_ != nullptr) DestroyWindow(window_);
    // Restores the arrow cursor, because a busy state left at teardown would leave the wait cursor
    // on screen.
    if (busy_) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DeleteObject(font_);
    DeleteObject(boldFont_);
    DeleteObject(infoBrush_);
    if (markPictures_ != nullptr) ImageList_Destroy(markPictures_);
    if (rowHeightPictures_ != nullptr) ImageList_Destroy(rowHeightPictures_);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no stored pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // After WM_NCDESTROY the handle is dead. Clearing window_ is what the destructor and the
    // closing paths test.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception may cross the system's frames back to the message loop.
    try {
        return self->handleMessage(message, wParam, lParam);
    } catch (...) {
        // The failure is recorded as unexpected, and the message is answered with 0.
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
            // WM_SIZE also arrives during CreateWindowExW, before createControls runs; a null
            // first control slot identifies that case.
            if (controls_[0] == nullptr) return 0;
            layOut();
            // Every control painted afresh: wine's and some systems' moved
            // buttons stay blank until the window is shown again otherwise.
            RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return 0;
        case WM_GETMINMAXINFO: {
            auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE outer = designedOuterSize();
            // The window cannot be dragged smaller than its designed size at the current DPI.
            limits.ptMinTrackSize = {outer.cx, outer.cy};
            return 0;
        }
        case WM_DPICHANGED:
            // The high word of wParam carries the vertical DPI, and lParam points to the suggested
            // new window rectangle.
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
                // A disabled box draws gray. Otherwise the log text is black and the path box uses
                // the hint text colour, and the returned brush paints the rest of the background.
                SetTextColor(dc, !IsWindowEnabled(from)              ? GetSysColor(COLOR_GRAYTEXT)
                                 : from == control(Control::mmo_Log) ? RGB(0, 0, 0)
                                                                     : GetSysColor(COLOR_INFOTEXT));
                return reinterpret_cast<LRESULT>(infoBrush_);
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        }
        case WM_SETCURSOR:
            // While busy_ is set, the wait cursor replaces whatever cursor the control under the
            // mouse would set.
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_CONTEXTMENU:
            showContextMenu(lParam);
            return 0;
        case WM_CLOSE:
            // Closing goes through closeRequested, so a close during an operation is only
            // remembered.
            closeRequested();
            return 0;
        case WM_DESTROY:
            // Only a window whose loop is driven by run() posts WM_QUIT; a window destroyed
            // without run leaves the caller's loop running.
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
    // Context menu entries are matched first and for any notification code, because menu commands
    // arrive with code 0.
    for (const MenuEntry& entry : model_.contextMenu())
        if (menuCommandId(entry) == id) return model_.choose(entry.item, entry.careRow);
    if (notification != BN_CLICKED) return;
    for (int item = 0; item < 2; ++item) {
        if (id != databaseKindItemId(item)) continue;
        // A radio button reports BN_CLICKED even when its item is already chosen. Only a checked
        // item that differs from the current index changes the database kind.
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
    // Only the tables grid's notifications are handled; notifications from any other control
    // return 0.
    if (header.hwndFrom != control(Control::dbg_Tabelas)) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW:
            // The grid asks for each cell's text as it draws it, and gridText supplies it.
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
            // -1 tells the owner-data list that no item matches, so typing in the grid moves no
            // selection.
            return -1;
        default:
            return 0;
    }
}

bool MainWindow::isOwnWindow(HWND window) const {
    return window_ != nullptr && window != nullptr && (window == window_ || IsChild(window_, window));
}

// Returns true when the message has been consumed and must not be translated or dispatched.
// Messages for other windows are left alone.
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
    // IsDialogMessageW provides Tab and arrow-key navigation between the controls.
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return true;
    return false;
}

int MainWindow::run() {
    quitOnDestroy_ = true;
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on failure, and both end the loop. The loop returns
    // WM_QUIT's exit code.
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
    // FormShow runs only on the first show; later calls just show the window.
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
    // Every handler's body runs here. Operation and database errors only get an error box, while
    // any other exception also marks the run as unexpected and is written to standard error.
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
    // A control with no matching operation does nothing.
    if (const operations::Operation* operation = operations::findControl(operations_, button)) operate(*operation);
}

void MainWindow::operate(const operations::Operation& operation, std::optional<std::int32_t> code) {
    handle([&] {
        // The model gets this object as the receiver whose runEnded reports the outcome, and the
        // code is passed through as given.
        model_.run(operation, *this, code);
    });
}

void MainWindow::runEnded(const operations::Operation&, const operations::RunOutcome& outcome) {
    // A stop ends quietly: its one log entry is the run control's.
    if (outcome.showsError())
        errorBox(window_, errorBoxText(outcome.error));
}

void MainWindow::FormShow() {
    handle([this] {
        model_.start();
        // The path box takes the focus only if the model started without throwing.
        SetFocus(control(Control::edt_Caminho));
    });
}

void MainWindow::rg_BancoClick() {
    handle([this] {
        // Item 1 checked picks the Pdv kind; any other state picks Zorvan.
        model_.chooseKind(Button_GetCheck(rg_BancoItem(1)) == BST_CHECKED ? DatabaseKind::Pdv
                                                                          : DatabaseKind::Zorvan);
    });
}

void MainWindow::dbg_TabelasDblClick() {
    handle([this] { model_.clicked(Control::dbg_Tabelas); });
}

void MainWindow::controlClicked(Control which) {
    // "Fechar" goes through closeRequested, and an operation's button starts that operation. Any
    // other control is passed to the model with its check state, which reads as unchecked for a
    // push button.
    if (which == Control::btnFechar) return btnFecharClick();
    if (operations::findControl(operations_, which) != nullptr) return operate(which);
    handle([&] { model_.clicked(which, Button_GetCheck(control(which)) == BST_CHECKED); });
}

void MainWindow::FormKeyDown(WPARAM key) {
    // Only Esc and Space reach the model. The high bit of GetKeyState shows whether Shift, Ctrl or
    // Alt was held when the key was pressed.
    if (key != VK_ESCAPE && key != VK_SPACE) return;
    const bool modified = (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000) ||
                          (GetKeyState(VK_MENU) & 0x8000);
    // isTextEntry lets the model tell Space typed into an editable box from Space used as a
    // command.
    handle([&] {
        model_.keyPressed(key == VK_ESCAPE ? WindowModel::Key::Escape : WindowModel::Key::Space, modified,
                          isTextEntry(GetFocus()));
    });
}

void MainWindow::btnFecharClick() {
    handle([this] { closeRequested(); });
}

// Reached from WM_CLOSE and from the "Fechar" button through btnFecharClick.
void MainWindow::closeRequested() {
    if (session_.running()) {
        // Never tear the window down under a running operation: remember the
        // close and carry it out when the operation's handler returns.
        closePending_ = true;
        return;
    }
    if (window_ != nullptr) DestroyWindow(window_);
}

}  // namespace quelvora::win
