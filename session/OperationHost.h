#pragma once

#include <optional>
#include <string>

#include "catalog/DatabaseKind.h"

namespace quelvora {

// The main window's controls, by their names in its design, in the order of
// creation (the order assistive technology lists them in). None: no control,
// the window itself.
enum class Control {
    rg_Banco,
    gbx_Caminho,
    edt_Caminho,
    dbg_Tabelas,
    mmo_Log,
    Label1,
    btn_Remover_Estabelecimento_Zorvan,
    btn_Remover_Local_99,
    btn_Remover_Usuario,
    btn_AbrirSelecao,
    btn_SalvarSelecao,
    Bevel1,
    btnIniciar,
    cb_Produtos,
    cb_Tabelas,
    btnFechar,
    sbr_Msg,
    None,
};
inline constexpr int kControlCount = static_cast<int>(Control::None);
// The operation frame's name for the same controls, as the command line's
// host and the frame's tests use it.
using FrameControl = Control;

// What a log entry is: the failure count, the exit status and the run record
// go by it, never by the entry's text.
enum class LogKind {
    Failure,       // a statement, table, generator, connection or backup that failed
    Information,   // anything told that is no failure
    Count,         // a table's row count before it was emptied
    Separator,     // the line after each table of a clearing run
    Interruption,  // the run stopped at the user's request
    Backup,        // the backup before the run was made
};

// What the operations need of the main window. The window implements it with
// its widgets; tests implement it with scripted answers. All texts UTF-8.
class OperationHost {
public:
    virtual ~OperationHost() = default;

    // Status bar panel 0.
    virtual void setStatusText(const std::string& text) = 0;
    // mmo_Log: clear, and append one entry (CR LF inside make several lines).
    virtual void clearLog() = 0;
    virtual void appendLog(const std::string& text) = 0;
    // RefreshWindow: bring to front, repaint, handle pending messages once.
    virtual void refreshWindow() = 0;
    // Handle pending window messages once, without bringing to front.
    virtual void processMessages() = 0;
    virtual void setControlEnabled(Control control, bool enabled) = 0;
    // Whether the control is enabled outside runs while the kind is selected:
    // the closing steps enable each control the frame disabled by it.
    virtual bool controlAvailable(Control control, DatabaseKind kind) = 0;
    // Hourglass over the whole application (true) or the default cursor.
    virtual void setBusyCursor(bool busy) = 0;

    // The text of edt_Caminho, read afresh each time.
    virtual std::string databasePath() = 0;
    // The selected item of rg_Banco.
    virtual DatabaseKind databaseKind() = 0;
    // False when nothing chose a kind (a care command given only its
    // database): the record names none.
    virtual bool databaseKindKnown() { return true; }

    // Confirmation box "Confirma" (question icon, "&Sim" default, "&Não");
    // true on Yes.
    virtual bool confirm(const std::string& text) = 0;
    // Input box with "OK"/"Cancelar"; returns the typed text, or the default
    // answer when cancelled.
    virtual std::string inputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultAnswer) = 0;
    // Plain message box captioned with the application title, "OK".
    virtual void showMessage(const std::string& text) = 0;

    // A file dialog: an existing file to open (a backup to restore), or the
    // name of a file to write; nothing when cancelled. A dialog to write asks
    // nothing about an existing file: the operation answers that itself.
    // Hosts without dialogs answer nothing.
    enum class FileChoice { Open, Save };
    virtual std::optional<std::string> chooseFile(FileChoice choice, const std::string& caption,
                                                  const std::string& filter, const std::string& start) {
        (void)choice;
        (void)caption;
        (void)filter;
        (void)start;
        return std::nullopt;
    }

    // Progress of a run: done steps of total have finished and the next one
    // starts (removals: statements of the script; clearing: recipes that
    // run, the total revised as recipes come up). Hosts that show no
    // progress leave it alone.
    virtual void progress(int done, int total) {
        (void)done;
        (void)total;
    }
};

}  // namespace quelvora
