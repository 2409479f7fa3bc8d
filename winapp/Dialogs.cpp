/*
 * Builds the modal message, confirmation and input dialogs on Win32 without resource templates.
 * runDialog passes an empty in-memory template and a DialogContent to DialogBoxIndirectParamW; on
 * WM_INITDIALOG the procedure stores the content in DWLP_USER, creates the icon, text, optional
 * edit line and buttons, and layOut sizes and centres them for their texts at the owner's DPI. A
 * button click or Esc ends the dialog with a button id, and for OK on an input dialog the edit
 * text is copied back into the content. Filters written as "Name (*.a *.b);;..." are turned into
 * the common file dialogs' null-separated pairs, and helpers make the DPI-scaled message font and
 * set accessible names.
 */
#include "winapp/Dialogs.h"

#include <commctrl.h>
#include <commdlg.h>
// The accessibility property GUIDs are defined here, once.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "winapp/Dpi.h"
#include "winapp/WideText.h"
#include "window/MainWindowDesign.h"

namespace quelvora::win {

namespace {

// id is both the button's control id and the value the dialog returns when it is clicked.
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
    // Gets BS_DEFPUSHBUTTON and is made the dialog's default through DM_SETDEFID, so Enter answers
    // it; it also takes the focus when there is no edit line.
    int defaultId = IDOK;
    int escapeId = IDCANCEL;  // the answer of Esc and of the title bar's close
    bool input = false;
    std::wstring typed;  // the edit line's text, in and out
    // Made by runDialog before the dialog and deleted after it returns, so it outlives every
    // control that uses it.
    HFONT font = nullptr;
};

// Controls are made at zero size; layOut positions them afterwards. The control id travels in the
// HMENU argument, as child windows take it.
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
    // The owner's DPI when there is an owner, so the dialog matches the window it belongs to;
    // otherwise the dialog's own.
    const UINT dpi = windowDpi(GetWindow(dialog, GW_OWNER) != nullptr ? GetWindow(dialog, GW_OWNER) : dialog);
    auto s = [dpi](int designed) { return scaled(designed, dpi); };
    const int margin = s(12);
    const int iconSize = content.icon != nullptr ? GetSystemMetrics(SM_CXICON) : 0;

    // The text is measured wrapped at 420 designed pixels; DT_CALCRECT fills in right and bottom.
    // The dialog font must be selected into the DC for the measure and the old object put back
    // after.
    RECT textRect{0, 0, s(420), 0};
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, content.font);
    DrawTextW(dc, content.text.c_str(), static_cast<int>(content.text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // All buttons share one width: 80 designed pixels, or the widest caption plus 24 if wider. At
    // 96 DPI a 70-pixel caption gives 94.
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
    // The buttons with gaps only between them: two 80-pixel buttons with an 8-pixel gap take 168.
    const int buttonsWidth =
        static_cast<int>(content.buttons.size()) * (buttonWidth + gap) - gap;
    const int textLeft = margin + (iconSize > 0 ? iconSize + margin : 0);
    // An input dialog's text column is at least 300 designed pixels, so the edit line under it has
    // room.
    const int textWidth = std::max<int>(textRect.right, content.input ? s(300) : 0);
    // The row is as tall as the taller of text and icon; the text is centred vertically in it.
    const int textHeight = std::max<int>(textRect.bottom, iconSize);
    // The client is as wide as the wider of the text row and the button row, each with its
    // margins.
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
    // The buttons are right-aligned under the text.
    int x = clientWidth - margin - buttonsWidth;
    for (const DialogButton& button : content.buttons) {
        SetWindowPos(GetDlgItem(dialog, button.id), nullptr, x, y, buttonWidth, buttonHeight, SWP_NOZORDER);
        x += buttonWidth + gap;
    }
    const int clientHeight = y + buttonHeight + margin;

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    // Turns the client size into the window size for the dialog's styles at that DPI.
    const SIZE outer = outerSize(clientWidth, clientHeight, style, exStyle, dpi);
    RECT around{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    // With no owner, or one hidden or minimised, the dialog is centred on the work area; otherwise
    // on the owner's window rectangle.
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    else
        GetWindowRect(owner, &around);
    const int left = around.left + (around.right - around.left - outer.cx) / 2;
    const int top = around.top + (around.bottom - around.top - outer.cy) / 2;
    SetWindowPos(dialog, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls must exist before layOut, which finds them by id.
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
        // Selects the whole default answer, so typing replaces it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    bool first = true;
    for (const DialogButton& button : content.buttons) {
        // Only the first button starts a group, so the arrow keys move between the buttons.
        const DWORD style = WS_TABSTOP | (first ? WS_GROUP : 0) |
                            (button.id == content.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        child(dialog, L"BUTTON", wide(button.caption), style, button.id, content.font);
        first = false;
    }
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(content.defaultId), 0);
    layOut(dialog, content);
    // The beep matches the icon; an OK box without an icon is silent.
    if (content.icon == IDI_QUESTION) MessageBeep(MB_ICONQUESTION);
    if (content.icon == IDI_ERROR) MessageBeep(MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, content.input ? kDialogEditId : content.defaultId));
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer, which is why WM_COMMAND checks it.
    auto* content = reinterpret_cast<DialogContent*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            setUp(dialog, *reinterpret_cast<DialogContent*>(lParam));
            // FALSE keeps the focus setUp gave, instead of the first tab stop.
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            if (content == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
            int id = LOWORD(wParam);
            // Esc and the title bar's close arrive as IDCANCEL and become the content's escapeId:
            // IDNO in a confirmation, IDOK in an OK box.
            if (id == IDCANCEL) id = content->escapeId;
            const bool isButton = std::any_of(content->buttons.begin(), content->buttons.end(),
                                              [id](const DialogButton& b) { return b.id == id; });
            // Any id that is not one of the dialog's buttons is left to the default handling.
            if (!isButton) return FALSE;
            if (content->input && id == IDOK) {
                HWND edit = GetDlgItem(dialog, kDialogEditId);
                // One extra character for the terminator; the string is then cut to the count
                // actually copied.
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
    // The font follows the owner's DPI, matching what layOut measures with.
    content.font = makeMessageFont(windowDpi(owner));
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, dialogProcedure,
                                                   reinterpret_cast<LPARAM>(&content));
    DeleteObject(content.font);
    return static_cast<int>(answer);
}

// Esc and close answer No whatever the default is; only IDYES gives true.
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

// Esc answers OK; the result is not used.
void okBox(HWND owner, LPCWSTR icon, const std::string& text) {
    DialogContent content;
    content.caption = wide(design::kApplicationTitle);
    content.text = displayText(text);
    content.icon = icon;
    content.buttons = {{IDOK, design::kOk}};
    content.escapeId = IDOK;
    runDialog(owner, content);
}

// The patterns of one filter entry, "Name (*.a *.b)": those between its
// last parentheses, or the entry itself when it has none.
std::wstring filterPatterns(std::wstring_view entry) {
    // rfind, so the last pair of parentheses in the entry wins.
    const std::size_t open = entry.rfind(L'(');
    const std::size_t close = entry.rfind(L')');
    std::wstring_view patterns = entry;
    if (open != std::wstring_view::npos && close != std::wstring_view::npos && close > open)
        patterns = entry.substr(open + 1, close - open - 1);
    std::wstring joined;
    std::size_t at = 0;
    // Splits on spaces, skipping empty runs, and joins with ';': "Bancos (*.FDB *.GDB)" gives
    // "*.FDB;*.GDB".
    while (at < patterns.size()) {
        const std::size_t blank = std::min(patterns.find(L' ', at), patterns.size());
        if (blank > at) joined += (joined.empty() ? L"" : L";") + std::wstring(patterns.substr(at, blank - at));
        at = blank + 1;
    }
    return joined;
}

}  // namespace

// The caller owns the returned font and deletes it.
HFONT makeMessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The message font is given for the system's DPI; scaled to the owner's.
    const UINT systemDpi = windowDpi(nullptr);
    // MulDiv scales the height from the system DPI: -12 at 96 for an owner at 144 becomes -18.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int columnTitleWidth(HWND list, const std::wstring& title) {
    // Six edge widths added to the text width leave room for the header's padding.
    return ListView_GetStringWidth(list, title.c_str()) + 6 * GetSystemMetrics(SM_CXEDGE);
}

// CoCreateInstance needs COM initialised on the calling thread; when it fails the control keeps no
// name set here.
void setAccessibleName(HWND control, const char* name) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return;
    const std::wstring wideName = wide(name);
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                             wideName.c_str());
    services->Release();
}

// Entries are separated by ";;"; each becomes its display text, a null, its patterns and a null,
// and the list ends with one more null. "A (*.x);;B (*.*)" gives "A (*.x)\0*.x\0B (*.*)\0*.*\0\0".
// Empty entries are skipped, and an empty filter gives an empty string.
std::wstring fileDialogFilter(std::string_view filter) {
    std::wstring pairs;
    const std::wstring all = wide(filter);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = std::min(all.find(L";;", at), all.size());
        const std::wstring entry = all.substr(at, end - at);
        if (!entry.empty()) {
            pairs += entry;
            pairs += L'\0';
            pairs += filterPatterns(entry);
            pairs += L'\0';
        }
        at = end + 2;
    }
    if (!pairs.empty()) pairs += L'\0';
    return pairs;
}

std::optional<std::string> fileDialog(HWND owner, FileDialog kind, const std::string& caption,
                                      const std::string& filter, const std::string& start) {
    namespace fs = std::filesystem;
    const std::wstring title = wide(caption);
    const std::wstring filters = fileDialogFilter(filter);
    // The first pattern's extension, added to a name typed without one.
    std::wstring extension;
    if (const std::size_t dot = filters.find(L"*."); dot != std::wstring::npos) {
        extension = filters.substr(dot + 2, filters.find_first_of(std::wstring(L";\0", 2), dot) - dot - 2);
        if (extension.find_first_of(L"*?") != std::wstring::npos) extension.clear();
    }
    // The path buffer holds 32768 wide characters, which nMaxFile reports to the dialog.
    std::wstring file(32768, L'\0');
    std::wstring folder;
    // A folder becomes the initial folder; anything else gives its parent as the initial folder
    // and its name prefilled, cut to leave room for the terminator.
    if (!start.empty()) {
        const fs::path startPath(wide(start));
        std::error_code error;
        if (fs::is_directory(startPath, error)) {
            folder = startPath.wstring();
        } else {
            folder = startPath.parent_path().wstring();
            const std::wstring name = startPath.filename().wstring();
            std::copy_n(name.begin(), std::min(name.size(), file.size() - 1), file.begin());
        }
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // With no filter entries the dialog gets no filter at all.
    dialog.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // No change of the process's current folder: a relative database path
    // typed later must still mean what it meant. No question about an
    // existing file either: the operation answers it (a restore over the
    // database asks in its confirmation; over another file it is refused).
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   (kind == FileDialog::Open ? OFN_FILEMUSTEXIST : 0);
    const BOOL chosen = kind == FileDialog::Open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    // Cancel or failure gives no path.
    if (!chosen) return std::nullopt;
    // The chosen path ends at the first null; it is returned as UTF-8.
    file.resize(file.find(L'\0'));
    return utf8(file);
}

bool confirmBox(HWND owner, const std::string& text) { return askConfirmation(owner, text, true); }

bool confirmBoxDefaultNo(HWND owner, const std::string& text) { return askConfirmation(owner, text, false); }

// Cancel, Esc and close all return defaultAnswer unchanged; only OK returns what was typed.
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

// The same box as messageBox, with the error icon and beep.
void errorBox(HWND owner, const std::string& text) { okBox(owner, IDI_ERROR, text); }

}  // namespace quelvora::win
