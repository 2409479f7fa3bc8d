#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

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

// The system's file dialog: an existing file to open, or the name of a file
// to write (asking before one is replaced); nothing when cancelled. The
// filter is written as the Qt window's: "Cópias (*.fbk *.gbk);;Todos (*)".
// Start names the folder to open, or a file whose folder it opens with its
// name proposed.
enum class FileDialog { Open, Save };
std::optional<std::string> fileDialog(HWND owner, FileDialog kind, const std::string& caption,
                                      const std::string& filter, const std::string& start);

// The filter as the file dialog takes it: pairs of a shown name and its
// patterns separated by ';', each ended by a NUL, and a NUL after the last.
// Empty when there is none.
std::wstring fileDialogFilter(std::string_view filter);

// The message font of the system at the given DPI; the caller deletes it.
HFONT makeMessageFont(UINT dpi);

// The width a report list view's column needs to show its title whole: the
// header draws it between margins of three edges a side, wider than the
// list's own cells.
int columnTitleWidth(HWND list, const std::wstring& title);

// Names a control for screen readers when it has no caption of its own.
void setAccessibleName(HWND control, const char* name);

}  // namespace quelvora::win
