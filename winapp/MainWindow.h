#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <optional>
#include <span>
#include <string>

#include "catalog/CatalogTable.h"
#include "operations/Operations.h"
#include "operations/RunService.h"
#include "session/OperationHost.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "window/MainWindowDesign.h"
#include "window/WindowModel.h"

namespace quelvora::win {

// The context menu's commands, as WM_COMMAND identifiers of the main window.
enum MenuCommand : int {
    kMenuInterromper = 300,
    kMenuSimular,
    kMenuCopiaSeguranca,
    kMenuAbrirRegistros,
    kMenuHistorico,
    // The database-care entries: this, plus the row's place in the window's
    // operation table.
    kMenuManutencao = 400,
};

// The identifier of a design control (WM_COMMAND, GetDlgItem), and of the
// two items of rg_Banco.
constexpr int controlId(Control control) { return 100 + static_cast<int>(control); }
// The WM_COMMAND identifier of a context-menu entry.
int menuCommandId(const MenuEntry& entry);
constexpr int databaseKindItemId(int index) { return 200 + index; }

// The main window written with the Windows API: the controls of the design
// table as standard controls, the catalog and the database session. It hands
// its messages to the window model, as the Qt window hands its events, and
// shows what the model and the operations report.
class MainWindow : public OperationHost, private WindowSkin, private operations::RunListener {
public:
    explicit MainWindow(const Settings& settings,
                        std::span<const operations::Operation> operations = operations::table());
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return window_; }
    // A control of the design table (none for Control::None); rg_Banco's
    // items by their index.
    HWND control(Control control) const {
        return control == Control::None ? nullptr : controls_[static_cast<std::size_t>(control)];
    }
    HWND rg_BancoItem(int index) const { return rg_BancoItems_[static_cast<std::size_t>(index)]; }
    HWND pgb_Progresso() const { return progress_; }
    HWND hints() const { return hints_; }
    int rg_BancoItemIndex() const { return model_.kind() == DatabaseKind::Zorvan ? 0 : 1; }

    // Shows the window; the first time, FormShow runs and the settings'
    // problems are told once the message loop runs.
    void show(int showCommand);
    // The thread's message loop until the window is gone and WM_QUIT comes.
    int run();
    // Key preview and keyboard navigation, for every message the thread's
    // loops take before it is dispatched; true when it was handled here.
    bool preTranslate(MSG& message);

    CatalogTable& catalog() { return CDS_TABELAS; }
    Session& session() { return session_; }
    bool dryRunChosen() const { return model_.dryRun(); }
    bool backupChosen() const { return model_.backupBeforeRun(); }

    // 0, or 1 once an error that no operation expects reached the error box:
    // the program's exit status.
    int exitStatus() const { return unexpectedError_ ? 1 : 0; }

    // The context menu as it shows now; the caller destroys it. Its choice
    // comes back as the window's WM_COMMAND.
    HMENU contextMenu();
    // Runs an operation's row as its button or its context-menu entry does.
    void operate(const operations::Operation& operation, std::optional<std::int32_t> code = {});

    // Event handlers.
    void FormShow();
    void FormKeyDown(WPARAM key);
    void rg_BancoClick();
    void btnFecharClick();
    void dbg_TabelasDblClick();
    // Any other button or check box of the design table.
    void controlClicked(Control which);
    void RefreshWindow();

    // OperationHost.
    void setStatusText(const std::string& text) override;
    void clearLog() override;
    void appendLog(const std::string& text) override;
    void refreshWindow() override;
    void processMessages() override;
    void setControlEnabled(Control which, bool enabled) override;
    bool controlAvailable(Control which, DatabaseKind kind) override;
    void setBusyCursor(bool busy) override;
    std::string databasePath() override;
    DatabaseKind databaseKind() override;
    bool confirm(const std::string& text) override;
    std::string inputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultAnswer) override;
    void showMessage(const std::string& text) override;
    std::optional<std::string> chooseFile(FileChoice choice, const std::string& caption, const std::string& filter,
                                          const std::string& start) override;
    void progress(int done, int total) override;

private:
    // The window's own messages, and its styles.
    static constexpr UINT kShowSettingsProblems = WM_APP + 1;
    static constexpr UINT kSyncGrid = WM_APP + 2;
    static constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
    static constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's outer size for the designed client area at its DPI: its
    // smallest size.
    SIZE designedOuterSize() const;
    // The controls (WindowControls.cpp).
    void createControls();
    void createGridColumns();
    // The grid's columns at their designed widths or their titles' if wider,
    // all three inside the grid.
    void fitGridColumns();
    void createHints();
    void nameControls();
    void applyFonts();
    void layOut();
    void layOutStatusBar();
    void command(int id, int notification);
    LRESULT notify(NMHDR& header);
    LRESULT drawGridCell(NMLVCUSTOMDRAW& draw);
    void gridText(NMLVDISPINFOW& info);
    void showContextMenu(LPARAM where);
    void catalogChanged(CatalogTable::Change change, int row);
    // The grid shows the catalog's rows and current row (kept in step by a
    // posted message: see catalogChanged).
    void syncGrid();
    void dpiChanged(UINT dpi, const RECT& suggested);
    template <typename Body>
    void handle(Body&& body);
    // The row of an operation's button, run as operate(row) does.
    void operate(FrameControl button);
    // RunListener: a run that failed gets the error box; no step after a run
    // once a close was asked for.
    void runEnded(const operations::Operation& operation, const operations::RunOutcome& outcome) override;
    bool closing() override { return closePending_ || window_ == nullptr; }
    void closeRequested();
    bool isOwnWindow(HWND window) const;

    // WindowSkin: what the model shows.
    void showKind(DatabaseKind kind) override;
    void showPath(const std::string& path) override;
    void showControl(Control which, bool visible) override;
    void checkControl(Control which, bool checked) override;
    void showCaption(const std::string& caption) override;
    void showProgress(int value, int maximum, bool first) override;
    void hideProgress() override;
    void showFacts(const std::string& line) override;
    void menuChanged() override;
    bool confirmDefaultNo(const std::string& text) override;
    bool openFolder(const std::string& folder) override;
    std::optional<int> showHistory(const std::string& folder) override;
    void runOperation(const operations::Operation& row, std::optional<std::int32_t> code = {}) override;

    Settings settings_;
    std::span<const operations::Operation> operations_;
    Session session_;
    CatalogTable CDS_TABELAS;
    WindowModel model_;

    HWND window_ = nullptr;
    std::array<HWND, std::size(design::kControls)> controls_{};
    std::array<HWND, 2> rg_BancoItems_{};
    HWND progress_ = nullptr;
    HWND hints_ = nullptr;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HBRUSH infoBrush_ = nullptr;
    HIMAGELIST markPictures_ = nullptr;
    HIMAGELIST rowHeightPictures_ = nullptr;  // the grid's rows' height (applyFonts)
    UINT dpi_ = 96;
    std::wstring gridTextBuffer_;

    bool gridSyncPosted_ = false;
    bool shown_ = false;
    bool quitOnDestroy_ = false;  // the program's own loop: the window's end ends it
    bool busy_ = false;
    bool closePending_ = false;
    bool syncingCursor_ = false;
    bool unexpectedError_ = false;
    // The model's choices as a run takes them.
    bool progressVisible_ = false;
    // The status bar's part beside the message: the run's facts (showFacts).
    std::string facts_;
};

}  // namespace quelvora::win
