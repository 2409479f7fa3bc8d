#include "winapp/Dialogs.h"

#include <algorithm>
#include <vector>

#include "operations/MainWindowDesign.h"
#include "winapp/Dpi.h"
#include "winapp/WideText.h"

namespace quelvora::win {

namespace {

struct DialogButton {
    int id;
    const char* caption;
};

// What one dialog shows, and what it answered.
struct DialogContent {
    std::wstring caption;
    std::wstring text;
    LPCWSTR icon = nullptr;  // a system icon (IDI_QUESTION, IDI_ERROR), or none
    std::vector<DialogButton> buttons;
    int defaultId = IDOK;
    int escapeId = IDCANCEL;  // the answer of Esc and of the title bar's close
    bool input = false;
    std::wstring typed;  // the edit line's text, in and out
    HFONT font = nullptr;
};

HWND child(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style, int id, HFONT font) {
    HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Lays the dialog out for its texts at the owner's DPI and centres it on
// the owner (or the screen).
void layOut(HWND dialog, DialogContent& content) {
    const UINT dpi = windowDpi(GetWindow(dialog, GW_OWNER) != nullptr ? GetWindow(dialog, GW_OWNER) : dialog);
    auto s = [dpi](int designed) { return scaled(designed, dpi); };
    const int margin = s(12);
    const int iconSize = content.icon != nullptr ? GetSystemMetrics(SM_CXICON) : 0;

    RECT textRect{0, 0, s(420), 0};
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, content.font);
    DrawTextW(dc, content.text.c_str(), static_cast<int>(content.text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    int buttonWidth = s(80);
    for (const DialogButton& button : content.buttons) {
        const std::wstring caption = wide(button.caption);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
        buttonWidth = std::max(buttonWidth, static_cast<int>(r.right) + s(24));
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);

    const int buttonHeight = s(26);
    const int gap = s(8);
    const int buttonsWidth =
        static_cast<int>(content.buttons.size()) * (buttonWidth + gap) - gap;
    const int textLeft = margin + (iconSize > 0 ? iconSize + margin : 0);
    const int textWidth = std::max<int>(textRect.right, content.input ? s(300) : 0);
    const int textHeight = std::max<int>(textRect.bottom, iconSize);
    int clientWidth = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
    int y = margin;

    if (iconSize > 0) SetWindowPos(GetDlgItem(dialog, kDialogIconId), nullptr, margin, y, iconSize, iconSize, SWP_NOZORDER);
    SetWindowPos(GetDlgItem(dialog, kDialogTextId), nullptr, textLeft, y + (textHeight - textRect.bottom) / 2,
                 textWidth, textRect.bottom, SWP_NOZORDER);
    y += textHeight + margin;
    if (content.input) {
        SetWindowPos(GetDlgItem(dialog, kDialogEditId), nullptr, textLeft, y, clientWidth - textLeft - margin, s(21),
                     SWP_NOZORDER);
        y += s(21) + margin;
    }
    int x = clientWidth - margin - buttonsWidth;
    for (const DialogButton& button : content.buttons) {
        SetWindowPos(GetDlgItem(dialog, button.id), nullptr, x, y, buttonWidth, buttonHeight, SWP_NOZORDER);
        x += buttonWidth + gap;
    }
    const int clientHeight = y + buttonHeight + margin;

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    const SIZE outer = outerSize(clientWidth, clientHeight, style, exStyle, dpi);
    RECT around{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    else
        GetWindowRect(owner, &around);
    const int left = around.left + (around.right - around.left - outer.cx) / 2;
    const int top = around.top + (around.bottom - around.top - outer.cy) / 2;
    SetWindowPos(dialog, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void setUp(HWND dialog, DialogContent& content) {
    SetWindowTextW(dialog, content.caption.c_str());
    if (content.icon != nullptr) {
        HWND icon = child(dialog, L"STATIC", L"", SS_ICON, kDialogIconId, content.font);
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, content.icon)), 0);
    }
    // No prefix: database error texts may hold '&'.
    child(dialog, L"STATIC", content.text, SS_LEFT | SS_NOPREFIX, kDialogTextId, content.font);
    if (content.input) {
        HWND edit = child(dialog, L"EDIT", content.typed, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kDialogEditId,
                          content.font);
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    bool first = true;
    for (const DialogButton& button : content.buttons) {
        const DWORD style = WS_TABSTOP | (first ? WS_GROUP : 0) |
                            (button.id == content.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        child(dialog, L"BUTTON", wide(button.caption), style, button.id, content.font);
        first = false;
    }
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(content.defaultId), 0);
    layOut(dialog, content);
    if (content.icon == IDI_QUESTION) MessageBeep(MB_ICONQUESTION);
    if (content.icon == IDI_ERROR) MessageBeep(MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, content.input ? kDialogEditId : content.defaultId));
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* content = reinterpret_cast<DialogContent*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            setUp(dialog, *reinterpret_cast<DialogContent*>(lParam));
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            if (content == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
            int id = LOWORD(wParam);
            if (id == IDCANCEL) id = content->escapeId;
            const bool isButton = std::any_of(content->buttons.begin(), content->buttons.end(),
                                              [id](const DialogButton& b) { return b.id == id; });
            if (!isButton) return FALSE;
            if (content->input && id == IDOK) {
                HWND edit = GetDlgItem(dialog, kDialogEditId);
                std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                typed.resize(static_cast<std::size_t>(GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
                content->typed = typed;
            }
            EndDialog(dialog, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// A modal dialog box from a template of its own, without controls: they are
// made in WM_INITDIALOG, sized for their texts.
int runDialog(HWND owner, DialogContent& content) {
    // DLGTEMPLATE, then empty menu, class and title arrays; DWORD-aligned.
    std::vector<DWORD> memory(16, 0);
    auto* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(memory.data());
    dialogTemplate->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    dialogTemplate->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const UINT dpi = windowDpi(owner);
    // The message font is given for the system's DPI; scaled to the owner's.
    const UINT systemDpi = windowDpi(nullptr);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
    content.font = CreateFontIndirectW(&metrics.lfMessageFont);
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, dialogProcedure,
                                                   reinterpret_cast<LPARAM>(&content));
    DeleteObject(content.font);
    return static_cast<int>(answer);
}

bool askConfirmation(HWND owner, const std::string& text, bool yesIsDefault) {
    DialogContent content;
    content.caption = wide(design::kConfirmCaption);
    content.text = displayText(text);
    content.icon = IDI_QUESTION;
    content.buttons = {{IDYES, design::kYes}, {IDNO, design::kNo}};
    content.defaultId = yesIsDefault ? IDYES : IDNO;
    content.escapeId = IDNO;
    return runDialog(owner, content) == IDYES;
}

void okBox(HWND owner, LPCWSTR icon, const std::string& text) {
    DialogContent content;
    content.caption = wide(design::kApplicationTitle);
    content.text = displayText(text);
    content.icon = icon;
    content.buttons = {{IDOK, design::kOk}};
    content.escapeId = IDOK;
    runDialog(owner, content);
}

}  // namespace

bool confirmBox(HWND owner, const std::string& text) { return askConfirmation(owner, text, true); }

bool confirmBoxDefaultNo(HWND owner, const std::string& text) { return askConfirmation(owner, text, false); }

std::string inputBox(HWND owner, const std::string& caption, const std::string& prompt,
                     const std::string& defaultAnswer) {
    DialogContent content;
    content.caption = wide(caption);
    content.text = displayText(prompt);
    content.buttons = {{IDOK, design::kOk}, {IDCANCEL, design::kCancel}};
    content.escapeId = IDCANCEL;
    content.input = true;
    content.typed = wide(defaultAnswer);
    if (runDialog(owner, content) != IDOK) return defaultAnswer;
    return utf8(content.typed);
}

void messageBox(HWND owner, const std::string& text) { okBox(owner, nullptr, text); }

void errorBox(HWND owner, const std::string& text) { okBox(owner, IDI_ERROR, text); }

}  // namespace quelvora::win
