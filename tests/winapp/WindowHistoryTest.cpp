// The Windows window's history viewer through its messages: the runs of the
// state folder, the first run on a new account, and the columns' widths.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "WindowFixture.h"
#include "session/RunRecord.h"
#include "session/Settings.h"
#include "session/StateFolder.h"
#include "support/TempDir.h"
#include "winapp/HistoryViewer.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

using namespace quelvora;
using quelvora::test::DialogScript;
using quelvora::test::textOf;
using quelvora::test::WindowTest;

namespace {

// What the history viewer showed, read while it was open.
struct ViewerSeen {
    std::wstring title;
    // The text of the dialog's text control, which the viewer uses to report that no runs are
    // recorded.
    std::wstring notice;
    bool noticeShown = false;
    bool readOnly = false;
    std::vector<std::wstring> headings;
    std::vector<std::vector<std::wstring>> rows;
    // Index i matches rows[i]; filled by selecting that row in turn.
    std::vector<std::wstring> records;  // per row, once selected
    std::wstring undoCaption;
    // The undo button's enabled state right after each row is selected.
    std::vector<bool> undoEnabled;      // per row, once selected
};

ViewerSeen readViewer(HWND dialog) {
    ViewerSeen seen;
    seen.title = textOf(dialog);
    HWND notice = GetDlgItem(dialog, win::kDialogTextId);
    seen.notice = textOf(notice);
    seen.noticeShown = IsWindowVisible(notice) != FALSE;
    HWND list = GetDlgItem(dialog, win::kHistoryListId);
    HWND record = GetDlgItem(dialog, win::kHistoryRecordId);
    // The record box must be read-only, which the style bit tells without typing into it.
    seen.readOnly = (GetWindowLongPtrW(record, GWL_STYLE) & ES_READONLY) != 0;
    HWND header = ListView_GetHeader(list);
    const int columns = Header_GetItemCount(header);
    for (int i = 0; i < columns; ++i) {
        wchar_t title[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 64;
        // Titles longer than 63 characters come back cut, as do cells beyond 511.
        Header_GetItem(header, i, &item);
        seen.headings.emplace_back(title);
    }
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            wchar_t text[512] = {};
            ListView_GetItemText(list, row, column, text, 512);
            cells.emplace_back(text);
        }
        seen.rows.push_back(cells);
        // Selecting each row in turn and reading the record box and undo button at once relies on
        // the viewer updating them as the selection changes, before this loop reads them.
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        seen.records.push_back(textOf(record));
        seen.undoEnabled.push_back(IsWindowEnabled(GetDlgItem(dialog, win::kHistoryUndoId)) != FALSE);
    }
    seen.undoCaption = textOf(GetDlgItem(dialog, win::kHistoryUndoId));
    return seen;
}

ViewerSeen openHistory(win::MainWindow& window) {
    ViewerSeen seen;
    // The script must exist before the command is sent: the viewer is modal, and the script's
    // timer answers it from inside the viewer's own loop, where the callback copies what it shows
    // before Fechar is clicked.
    DialogScript script;
    script.inspect([&](HWND dialog) { seen = readViewer(dialog); }, L"Fechar");
    // SendMessageW returns only after the viewer has closed, so seen is complete here; if no
    // viewer ever opens, seen stays empty and scriptDone fails.
    SendMessageW(window.handle(), WM_COMMAND, win::kMenuHistorico, 0);
    EXPECT_TRUE(script.scriptDone());
    EXPECT_EQ(script.unexpected, 0);
    return seen;
}

TEST_F(WindowTest, HistoryViewerListsTheRecordedRuns) {
    // Points the state folder at an empty folder of this test alone, so the first look finds no
    // runs.
    const OwnLocalAppData state;
    const std::string folder = stateFolder();
    ASSERT_FALSE(folder.empty());

    const ViewerSeen empty = openHistory(*w_);
    EXPECT_EQ(empty.title, L"Histórico de execuções");
    EXPECT_TRUE(empty.noticeShown);
    EXPECT_EQ(empty.notice, L"Nenhuma execução registrada em " + win::wide(folder) + L".");
    EXPECT_TRUE(empty.rows.empty());

    // Two runs written by the core's record, as a run of either program
    // leaves them.
    // Made plainly: wine does not give the private folder its rights.
    std::filesystem::create_directories(std::filesystem::path(win::wide(folder)));
    {
        // Both runs go through one record into the current month's file, as two runs in the same
        // month would.
        RunRecord record(monthlyRunRecordPath(folder, std::time(nullptr)));
        RunInfo info{"2024-05-02 10:00:00", "ana", "ZORVAN", "C:\\dados\\ZORVAN.FDB", "remove-user", {{"CODE", "5"}},
                     false};
        record.runStarted(info);
        record.backupMade("C:\\dados\\ZORVAN-20240502-100000.fbk");
        StatementRecord statement;
        statement.sql = "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5";
        statement.rowsAffected = 1;
        record.statementDone(statement);
        RunSummary summary;
        summary.statements = 1;
        summary.rowsAffected = 1;
        summary.connected = true;
        record.runFinished(summary);
        // The last field marks this second run as a dry run; its summary reports one failure and
        // no rows.
        info = {"2024-05-02 11:30:00", "ana", "PDV", "C:\\dados\\PDV.FDB", "clear", {}, true};
        record.runStarted(info);
        record.logEntry(LogKind::Failure, "tabela ausente");
        summary = {};
        summary.failures = 1;
        summary.connected = true;
        summary.dryRun = true;
        record.runFinished(summary);
    }

    const ViewerSeen seen = openHistory(*w_);
    EXPECT_FALSE(seen.noticeShown);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.headings, (std::vector<std::wstring>{L"Nº", L"Início", L"Operação", L"Banco de dados", L"Resultado",
                                                        L"Linhas", L"Falhas", L"Ensaio"}));
    // Newest run first: the 11:30 run is row 1, the 10:00 run row 2.
    const std::vector<std::vector<std::wstring>> rowsSeen = {
        {L"1", L"2024-05-02 11:30:00", L"Limpeza de tabelas", L"C:\\dados\\PDV.FDB", L"com falhas", L"0", L"1", L"sim"},
        {L"2", L"2024-05-02 10:00:00", L"Remoção de usuário", L"C:\\dados\\ZORVAN.FDB", L"concluída", L"1", L"0", L"não"},
    };
    EXPECT_EQ(seen.rows, rowsSeen);
    ASSERT_EQ(seen.records.size(), 2u);
    EXPECT_EQ(seen.records[0].rfind(L"=== Quelvora: registro de execução ===\r\ninício: 2024-05-02 11:30:00\r\n", 0),
              0u)
        << win::utf8(seen.records[0]);
    EXPECT_NE(seen.records[0].find(L"\r\nlog: tabela ausente\r\n"), std::wstring::npos);
    // Each row's record holds only its own run: the PDV run's text has none of the first run's
    // SQL.
    EXPECT_EQ(seen.records[0].find(L"SCA_SENHA"), std::wstring::npos);
    EXPECT_NE(seen.records[1].find(L"\r\nparâmetro CODE: 5\r\n"), std::wstring::npos);
    EXPECT_NE(seen.records[1].find(L", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\r\n"),
              std::wstring::npos);
    // Only the run with a backup can be undone.
    EXPECT_EQ(seen.undoCaption, L"Desfazer esta execução");
    // Only the ZORVAN run recorded backupMade, so undo is on for its row (second) and off for the
    // PDV row.
    EXPECT_EQ(seen.undoEnabled, (std::vector<bool>{false, true}));
}

// The first run on a new account: the state folder and its parents do not
// exist yet. A run whose connection is refused leaves its record there all
// the same, and the history viewer lists it.
TEST_F(WindowTest, FirstRunMakesTheStateFolderAndTheHistoryListsIt) {
    test::TempDir account;
    // A path under an empty temporary folder, so none of Usuário, AppData or Local exists yet.
    const std::filesystem::path local = account.path() / L"Usuário" / L"AppData" / L"Local";
    _wputenv_s(L"LOCALAPPDATA", local.wstring().c_str());
    // Puts the suite's folder back when the test ends, even when an ASSERT returns early.
    struct Restore {
        ~Restore() { _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str()); }
    } restore;
    ASSERT_FALSE(std::filesystem::exists(account.path() / L"Usuário"));

    // The window is opened again only after LOCALAPPDATA has changed.
    open(loadSettings());
    DialogScript script;
    script.answer(L"&Sim");
    key('L', true);
    EXPECT_TRUE(script.scriptDone());
    EXPECT_EQ(script.unexpected, 0);
    // The refused run still leaves the state folder made, parents included.
    EXPECT_TRUE(std::filesystem::is_directory(local / L"Quelvora"));

    const ViewerSeen seen = openHistory(*w_);
    EXPECT_FALSE(seen.noticeShown);
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][2], L"Limpeza de tabelas");
    // The run used the settings' default database path, which the history row shows whole.
    EXPECT_EQ(seen.rows[0][3], L"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
}

// The history viewer's columns show their titles whole, with and without
// runs to list.
TEST_F(WindowTest, HistoryColumnsAreAsWideAsTheirTitles) {
    // A test folder of its own, so the first check sees an empty list.
    const OwnLocalAppData state;
    const std::string folder = stateFolder();
    ASSERT_FALSE(folder.empty());
    auto check = [&] {
        DialogScript script;
        int columns = 0;
        script.inspect(
            [&](HWND dialog) {
                HWND list = GetDlgItem(dialog, win::kHistoryListId);
                HWND header = ListView_GetHeader(list);
                columns = Header_GetItemCount(header);
                for (int i = 0; i < columns; ++i) {
                    wchar_t title[64] = {};
                    HDITEMW item{};
                    item.mask = HDI_TEXT | HDI_WIDTH;
                    item.pszText = title;
                    item.cchTextMax = 64;
                    Header_GetItem(header, i, &item);
                    // The header draws a title between margins of three edges a side.
                    EXPECT_GE(item.cxy,
                              ListView_GetStringWidth(list, title) + 6 * GetSystemMetrics(SM_CXEDGE))
                        << win::utf8(title);
                }
            },
            L"Fechar");
        SendMessageW(w_->handle(), WM_COMMAND, win::kMenuHistorico, 0);
        EXPECT_TRUE(script.scriptDone());
        // Counted inside the callback and checked after the viewer closes, which also proves the
        // callback ran.
        EXPECT_EQ(columns, 8);
    };
    // First with no runs listed, so the widths cannot come from the rows' contents.
    check();

    std::filesystem::create_directories(std::filesystem::path(win::wide(folder)));
    {
        RunRecord record(monthlyRunRecordPath(folder, std::time(nullptr)));
        RunInfo info{"2024-05-02 10:00:00", "ana", "ZORVAN", "C:\\dados\\ZORVAN.FDB", "sweep", {}, false};
        record.runStarted(info);
        RunSummary summary;
        summary.connected = true;
        record.runFinished(summary);
    }
    // Again with one run, whose cells are shorter than some titles.
    check();
}

}  // namespace
