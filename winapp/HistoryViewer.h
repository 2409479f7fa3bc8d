#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quelvora::win {

// The viewer's controls beside the notice (kDialogTextId, hidden when there
// is nothing to say) and "Fechar" (IDCANCEL), for the tests that read them.
inline constexpr int kHistoryListId = 1010;
inline constexpr int kHistoryRecordId = 1011;
inline constexpr int kHistoryUndoId = 1012;

// The run history, read-only, as a modal dialog box: the runs of the record
// files of the folder, newest first, in a report list view, and the selected
// run's whole record in a read-only edit box below it. Nothing in it writes.
// Returns the run chosen with "Desfazer esta execução" (1 the newest).
std::optional<int> showHistory(HWND owner, const std::string& folder);

}  // namespace quelvora::win
