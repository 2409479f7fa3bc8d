#pragma once

// The main window without its toolkit: what each of its events does and what
// it shows then. The Qt window (app/) and the Windows one (winapp/) make
// their controls from the design table, hand their events to the model and
// show what it tells them, through the operation host and the skin below.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/CatalogTable.h"
#include "catalog/DatabaseKind.h"
#include "operations/Operations.h"
#include "operations/RunService.h"
#include "session/OperationHost.h"
#include "session/RunControl.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/StateFolder.h"

namespace quelvora {

// The context menu's entries, in its order; Manutencao stands for each
// database-care row of the operation table.
enum class MenuItem { Interromper, Simular, CopiaSeguranca, Manutencao, AbrirRegistros, Historico };

// One entry of the context menu as it shows now.
struct MenuEntry {
    MenuItem item;
    const char* text;
    const char* key = nullptr;  // shown at its right; the window's key handling takes it ("Esc")
    char altKey = 0;            // its own key with Alt, which works with the menu closed
    std::size_t careRow = 0;    // Manutencao: the row's place in the operation table
    bool separatorBefore = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
};

// What the model asks of the window beside what an operation host does.
class WindowSkin {
public:
    virtual ~WindowSkin() = default;

    // rg_Banco's item of the kind, selected without its click.
    virtual void showKind(DatabaseKind kind) = 0;
    // edt_Caminho's text.
    virtual void showPath(const std::string& path) = 0;
    virtual void showControl(Control control, bool visible) = 0;
    // A check box's mark.
    virtual void checkControl(Control control, bool checked) = 0;
    virtual void showCaption(const std::string& caption) = 0;
    // The run's progress at the right of the status message: value of
    // maximum; first when the bar was hidden until now.
    virtual void showProgress(int value, int maximum, bool first) = 0;
    virtual void hideProgress() = 0;
    // What the run will touch, then how it ended, at the right of the status
    // message; hidden while empty.
    virtual void showFacts(const std::string& line) = 0;
    // Some entry of contextMenu() changed its state.
    virtual void menuChanged() = 0;
    // The question whether to stop a run: "&Não" by default; true on "&Sim".
    virtual bool confirmDefaultNo(const std::string& text) = 0;
    // The folder in the desktop's file manager; false when it could not be opened.
    virtual bool openFolder(const std::string& folder) = 0;
    // The run history viewer, modal; the number of the run the person chose
    // to undo (1 the newest), none when it was closed.
    virtual std::optional<int> showHistory(const std::string& folder) = 0;
    // Runs a row as its context-menu entry does; with a code, the row's
    // input box is not shown.
    virtual void runOperation(const operations::Operation& row, std::optional<std::int32_t> code = {}) = 0;
};

// The window's state and rules. It runs the window's operations through the
// run service, which keeps their record, and hears every run as an observer
// of the session's run control.
class WindowModel : public RunObserver {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The settings, operations, session and catalog are the window's; the
    // host is the window as the session's operation host.
    WindowModel(OperationHost& host, WindowSkin& skin, const Settings& settings,
                std::span<const operations::Operation> operations, Session& session, CatalogTable& catalog,
                Clock clock = std::chrono::steady_clock::now);
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    // The window is up: ZORVAN is chosen, as a click on its item.
    void start();
    // A click on rg_Banco's item of the kind: its path, its buttons, its
    // catalog; for ZORVAN the two group boxes shown, unchecked, their
    // entries unmarked.
    void chooseKind(DatabaseKind kind);
    DatabaseKind kind() const { return kind_; }

    // A click on a control that the model answers: a group box (checked:
    // its mark now), the selection buttons, a double-click on the grid. The
    // operations' buttons and btnFechar are the window's.
    void clicked(Control control, bool checked = false);

    // A key the window sees before its focused control: Esc without
    // modifiers during a run asks whether to stop; Space outside a text
    // entry toggles the current entry's mark.
    enum class Key { Escape, Space };
    void keyPressed(Key key, bool modified, bool inTextEntry);
    // Asks whether to stop the run after its statement in progress; during
    // a run only, once at a time, and not again once asked for.
    void askInterruption();

    // The context menu as it shows now. During a run (from its start to its
    // end as the run control tells them) only Interromper, until a stop is
    // asked for, and the records folder are enabled; outside runs every entry
    // but Interromper, a care entry for the kinds its row serves.
    std::vector<MenuEntry> contextMenu() const;
    // An entry chosen by a click or its key: a checkable one changes its
    // mark, another one runs; a disabled one does nothing.
    void choose(MenuItem item, std::size_t careRow = 0);
    // A checkable entry's mark set (ignored while disabled: shown back).
    void check(MenuItem item, bool checked);
    bool dryRun() const { return dryRun_; }
    bool backupBeforeRun() const { return backupBeforeRun_; }
    // The window's caption: it ends in " [Simulação]" while dry runs are chosen.
    std::string caption() const;

    // The settings file's problems, each on standard error; true when the
    // box that tells them is due (showSettingsProblems, once the window is up).
    bool reportSettingsProblems() const;
    void showSettingsProblems();

    // A click on a row's button or its context-menu entry: the row run as a
    // dry run or with a backup as the menu has them, then the step that
    // after_run names; the listener hears how each ended.
    void run(const operations::Operation& row, operations::RunListener& listener,
             std::optional<std::int32_t> code = {});

    // Undoes run `number` of the history, chosen in the history viewer: the
    // kind and path of its database shown, then the undo row run with that
    // number, its question first.
    void undo(int number);

    // The progress of a run as the operation host hears it: shown at most
    // ten times a second, and always its first and last step.
    void progress(int done, int total);

    // RunObserver: the run's choices are fixed while it goes on; a dry run's
    // totals close its log.
    void runStarted(const RunInfo& info) override;
    void runFinished(const RunSummary& summary) override;

private:
    bool enabled(MenuItem item, std::size_t careRow) const;
    void markGroup(Control box, bool checked);
    void openRecordsFolder();

    OperationHost& host_;
    WindowSkin& skin_;
    const Settings& settings_;
    std::span<const operations::Operation> operations_;
    Session& session_;
    CatalogTable& catalog_;
    Clock clock_;
    // The runs' life and their records in the month's file of the state folder.
    operations::RunService runs_;

    DatabaseKind kind_ = DatabaseKind::Zorvan;
    bool dryRun_ = false;
    bool backupBeforeRun_ = false;
    bool inRun_ = false;  // between the run's start and its end
    bool askingInterruption_ = false;
    bool progressShown_ = false;
    std::chrono::steady_clock::time_point progressShownAt_;
};

}  // namespace quelvora
