// The Windows window as the window model's skin and as the operations'
// host: what each of them asks it to show or to ask.
#include "winapp/MainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include <optional>
#include <string>

#include "winapp/Dialogs.h"
#include "winapp/Dpi.h"
#include "winapp/HistoryViewer.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

int menuCommandId(const MenuEntry& entry) {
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

// ---------------------------------------------------------------------------
// The context menu, from the model's entries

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
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(menuCommandId(entry)), wide(caption).c_str());
    }
    return menu;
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

void MainWindow::showFacts(const std::string& line) {
    facts_ = line;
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

std::optional<int> MainWindow::showHistory(const std::string& folder) {
    return win::showHistory(window_, folder);
}

void MainWindow::runOperation(const operations::Operation& row, std::optional<std::int32_t> code) {
    operate(row, code);
}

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
