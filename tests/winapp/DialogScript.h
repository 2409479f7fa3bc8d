#pragma once

#include <windows.h>
#include <dlgs.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winapp/Dialogs.h"

namespace quelvora::test {

// What a modal dialog showed when it was answered.
struct SeenDialog {
    std::wstring title;
    std::wstring text;       // message or prompt; a file dialog's proposed name
    LPCWSTR icon = nullptr;  // IDI_QUESTION, IDI_ERROR or none
    std::vector<std::wstring> buttons;
    std::wstring defaultButton;
    bool inputBox = false;
};

// Answers the window's modal dialogs as a user would: a thread timer, which
// the dialog's own message loop runs, finds the dialog, reads what it shows,
// types the scripted text into an input box and clicks the scripted button.
class DialogScript {
public:
    DialogScript() {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 20, tick);
    }
    ~DialogScript() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(const std::wstring& button, std::optional<std::wstring> typed = std::nullopt) {
        Answer a;
        a.button = button;
        a.typed = std::move(typed);
        answers_.push_back(std::move(a));
    }
    // The system's file dialog: the name typed into its file name box and
    // OK, or Cancel without one (by the buttons' identifiers: their
    // captions are the system's).
    void answerFile(std::optional<std::wstring> name) {
        Answer a;
        a.file = true;
        a.typed = std::move(name);
        answers_.push_back(std::move(a));
    }
    // Hands the dialog to `look` (to read its controls, or drive them), then
    // clicks the button.
    void inspect(std::function<void(HWND dialog)> look, const std::wstring& button) {
        Answer a;
        a.button = button;
        a.look = std::move(look);
        answers_.push_back(std::move(a));
    }

    std::vector<SeenDialog> seen;
    // Dialogs that came without a scripted answer (closed with Esc's answer).
    int unexpected = 0;
    bool scriptDone() const { return answers_.empty(); }

private:
    struct Answer {
        std::wstring button;
        std::optional<std::wstring> typed;
        bool file = false;
        std::function<void(HWND)> look;
    };

    static std::wstring text(HWND window) {
        wchar_t buffer[4096] = {};
        GetWindowTextW(window, buffer, 4096);
        return buffer;
    }

    static BOOL CALLBACK findDialog(HWND window, LPARAM found) {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr) current_->answerDialog();
    }

    void answerDialog() {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog == nullptr) return;

        SeenDialog s;
        s.title = text(dialog);
        s.text = text(GetDlgItem(dialog, win::kDialogTextId));
        if (HWND icon = GetDlgItem(dialog, win::kDialogIconId)) {
            const auto shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
            for (LPCWSTR known : {IDI_QUESTION, IDI_ERROR})
                if (shown == LoadIconW(nullptr, known)) s.icon = known;
        }
        s.inputBox = GetDlgItem(dialog, win::kDialogEditId) != nullptr;
        const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        std::vector<HWND> buttons;
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t className[16] = {};
            GetClassNameW(c, className, 16);
            if (CompareStringOrdinal(className, -1, L"BUTTON", -1, TRUE) != CSTR_EQUAL) continue;
            buttons.push_back(c);
            s.buttons.push_back(text(c));
            if (HIWORD(defaultId) == DC_HASDEFID && GetDlgCtrlID(c) == LOWORD(defaultId)) s.defaultButton = text(c);
        }
        seen.push_back(s);

        if (answers_.empty()) {
            ++unexpected;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        if (a.file) {
            // The explorer-style dialog's file name box, or the old one's.
            HWND name = GetDlgItem(dialog, cmb13) != nullptr ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
            seen.back().text = text(name);
            if (a.typed) SetWindowTextW(name, a.typed->c_str());
            const int id = a.typed ? IDOK : IDCANCEL;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            return;
        }
        if (a.look) a.look(dialog);
        if (a.typed) SetWindowTextW(GetDlgItem(dialog, win::kDialogEditId), a.typed->c_str());
        for (HWND b : buttons) {
            if (text(b) == a.button) {
                SendMessageW(b, BM_CLICK, 0, 0);
                return;
            }
        }
        ++unexpected;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

    static inline DialogScript* current_ = nullptr;
    UINT_PTR timer_ = 0;
    std::deque<Answer> answers_;
};

}  // namespace quelvora::test
