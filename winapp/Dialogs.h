#pragma once

#include <windows.h>

#include <string>

namespace quelvora::win {

// The dialogs of the window, as modal dialog boxes of standard controls, so
// that a screen reader reads their texts and buttons. Texts are UTF-8.

// The controls of every dialog beside its buttons (IDYES, IDNO, IDOK,
// IDCANCEL), for the tests that read and answer them.
inline constexpr int kDialogTextId = 1000;
inline constexpr int kDialogIconId = 1001;
inline constexpr int kDialogEditId = 1002;

// Confirmation box "Confirma": question icon, "&Sim" (default) and "&Não".
// True on "&Sim"; Esc and the title bar's close answer "&Não".
bool confirmBox(HWND owner, const std::string& text);
// The same box with "&Não" as the default button, for a question whose
// careless Enter must change nothing.
bool confirmBoxDefaultNo(HWND owner, const std::string& text);

// Input box with one edit line, "OK" and "Cancelar"; returns the typed text, or
// the default answer when cancelled.
std::string inputBox(HWND owner, const std::string& caption, const std::string& prompt,
                     const std::string& defaultAnswer);

// Plain message box captioned with the application title, "OK".
void messageBox(HWND owner, const std::string& text);

// The application's error box: application title, error icon, "OK". The text
// is shown as given; the caller adds the full stop.
void errorBox(HWND owner, const std::string& text);

}  // namespace quelvora::win
