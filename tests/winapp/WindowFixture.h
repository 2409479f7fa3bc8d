/*
 * Gives the window tests a gtest fixture and a helper that reads a control's text. Suite setup
 * writes a settings file into one temporary folder and points QUELVORA_SETTINGS and LOCALAPPDATA
 * at that folder, so windows read those settings and keep their run records there unless a test
 * redirects LOCALAPPDATA itself; suite teardown deletes the folder. SetUp gives each test a fresh
 * MainWindow, which a test can replace through open() to pass other settings or operation rows.
 * The helpers send controls the messages a user's clicks and keys would produce, then pump the
 * window's queue so the effects are visible before the next check.
 */
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "operations/Operations.h"
#include "session/Settings.h"
#include "support/TempDir.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

namespace quelvora::test {

// The buffer is sized from GetWindowTextLengthW plus one for the terminator, then cut to the count
// GetWindowTextW copied, so the null never stays in the result and an empty control gives an empty
// string.
inline std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The window's suite: a settings file and run records in a temporary folder
// for the whole suite, a fresh window for each test, and the window's
// controls read and driven through their messages.
class WindowTest : public ::testing::Test {
protected:
    using C = quelvora::Control;

    // Registers the common control classes once for the whole suite, before any window is made;
    // the fixture reads a list view, a status bar and a tooltip through their messages.
    static void SetUpTestSuite() {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        // Kept on the heap so it lives across every test of the suite; OwnLocalAppData's
        // destructor reads it to put the suite's folder back.
        dir_ = new test::TempDir();
        selectionPath_ = dir_->file("Quelvora.CDS");
        settingsPath_ = dir_->file("quelvora.conf");
        // The selection file lies inside the suite's folder, and TearDown deletes it after each
        // test, so the next test's window starts without it.
        std::ofstream(settingsPath_) << "selection_path = " << selectionPath_ << "\n";
        // The settings here, and the run records in the folder too.
        _wputenv_s(L"QUELVORA_SETTINGS", win::wide(settingsPath_).c_str());
        _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Every test starts with the full operation table; a test that calls open() again builds the
    // new window before the assignment releases the old one.
    void SetUp() override { open(loadSettings()); }
    void TearDown() override {
        // The window is destroyed first and the selection file removed after it.
        w_.reset();
        std::filesystem::remove(std::filesystem::path(win::wide(selectionPath_)));
    }

    // Showing and then pumping messages lets the window finish creating and laying out its
    // controls before the test reads any of them.
    void open(const Settings& settings, std::span<const operations::Operation> rows = operations::table()) {
        w_ = std::make_unique<win::MainWindow>(settings, rows);
        w_->show(SW_SHOWNORMAL);
        w_->processMessages();
    }

    HWND c(C control) const { return w_->control(control); }
    void click(HWND control) {
        SendMessageW(control, BM_CLICK, 0, 0);
        w_->processMessages();
    }
    // A key as the keyboard sends it: to the focused control (or the window),
    // through the window's own message handling.
    void key(WPARAM virtualKey, bool alt = false) {
        // Falls back to the main window when nothing has focus.
        HWND target = GetFocus() != nullptr ? GetFocus() : w_->handle();
        const UINT message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        // Low word is a repeat count of 1; with Alt, KF_ALTDOWN shifted into the high word sets
        // the context bit a key pressed with Alt held carries.
        const LPARAM flags = alt ? (LPARAM{KF_ALTDOWN} << 16) | 1 : 1;
        // Posted, not sent, so the keys wait in the queue like real keystrokes and reach the
        // window only when processMessages pumps them.
        PostMessageW(target, message, virtualKey, flags);
        // The release adds bit 30 (the key was down) and bit 31 (it is being released).
        PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, flags | (LPARAM{1} << 30) | (LPARAM{1} << 31));
        w_->processMessages();
    }

    int rows() const { return ListView_GetItemCount(c(C::dbg_Tabelas)); }
    std::wstring cell(int row, int column) const {
        wchar_t buffer[256] = {};
        ListView_GetItemText(c(C::dbg_Tabelas), row, column, buffer, 256);
        return buffer;
    }
    int currentRow() const { return ListView_GetNextItem(c(C::dbg_Tabelas), -1, LVNI_SELECTED); }
    void selectRow(int row) {
        ListView_SetItemState(c(C::dbg_Tabelas), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The marks as a screen reader reads the "Limpar" column.
    std::wstring marks() const {
        std::wstring all;
        // Concatenates column 2 of each row, so rows marked S, N, S read as "SNS".
        for (int row = 0; row < rows(); ++row) all += cell(row, 2);
        return all;
    }
    int marked() const {
        int n = 0;
        for (int row = 0; row < rows(); ++row) n += cell(row, 2) == L"S" ? 1 : 0;
        return n;
    }
    std::string markOf(std::string_view name) const {
        for (const CatalogRecord& r : w_->catalog().records())
            if (r.TABELA_NOME == name) return r.EXCLUIR;
        return "<none>";
    }
    std::wstring status() const {
        wchar_t buffer[1024] = {};
        SendMessageW(c(C::sbr_Msg), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    std::wstring log() const { return textOf(c(C::mmo_Log)); }
    std::wstring hintOf(HWND control) const {
        wchar_t buffer[1024] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = w_->handle();
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = buffer;
        // Finds only a tool registered under the main window with the control's handle as its id;
        // any other leaves the zeroed buffer, an empty string.
        SendMessageW(w_->hints(), TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        return buffer;
    }
    std::vector<HWND> frameControls() const {
        return {c(C::btnIniciar),           c(C::btnFechar),   c(C::btn_Remover_Estabelecimento_Zorvan),
                c(C::btn_Remover_Local_99), c(C::btn_Remover_Usuario), c(C::dbg_Tabelas),
                c(C::mmo_Log),              c(C::rg_Banco),    c(C::edt_Caminho)};
    }
    void resizeClient(int width, int height) {
        RECT r{0, 0, width, height};
        // Turns the wanted client size into the outer window size with the window's current styles
        // and no menu bar, so the client area ends up exactly width by height.
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(w_->handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(w_->handle(), GWL_EXSTYLE)));
        SetWindowPos(w_->handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        w_->processMessages();
    }

    // %LOCALAPPDATA% in a folder of the test's own while this lives, the
    // suite's again after.
    struct OwnLocalAppData {
        test::TempDir folder;
        // On destruction it restores the suite folder's path, not whatever LOCALAPPDATA held
        // before.
        OwnLocalAppData() { _wputenv_s(L"LOCALAPPDATA", folder.path().wstring().c_str()); }
        ~OwnLocalAppData() { _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str()); }
        OwnLocalAppData(const OwnLocalAppData&) = delete;
        OwnLocalAppData& operator=(const OwnLocalAppData&) = delete;
    };

    static inline test::TempDir* dir_ = nullptr;
    static inline std::string selectionPath_;
    static inline std::string settingsPath_;
    std::unique_ptr<win::MainWindow> w_;
};

}  // namespace quelvora::test
