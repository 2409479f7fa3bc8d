#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>

#include "app/AnchorLayout.h"
#include "catalog/CatalogTable.h"
#include "operations/Operations.h"
#include "operations/RunService.h"
#include "session/OperationHost.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "window/WindowModel.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;

namespace quelvora {

class CatalogModel;

// The main window: its controls, the catalog and the database session. It
// hands its events to the window model and shows what the model and the
// operations report; the work itself lives below it.
class Tfrm_Quelvora : public QWidget,
                      public OperationHost,
                      private WindowSkin,
                      private operations::RunListener {
    Q_OBJECT
public:
    explicit Tfrm_Quelvora(const Settings& settings, QWidget* parent = nullptr,
                           std::span<const operations::Operation> operations = operations::table());
    ~Tfrm_Quelvora() override;

    // Controls, named as in the window's design.
    QGroupBox* rg_Banco = nullptr;
    QGroupBox* gbx_Caminho = nullptr;
    QLineEdit* edt_Caminho = nullptr;
    QTableView* dbg_Tabelas = nullptr;
    QPlainTextEdit* mmo_Log = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btn_Remover_Estabelecimento_Zorvan = nullptr;
    QPushButton* btn_Remover_Local_99 = nullptr;
    QPushButton* btn_Remover_Usuario = nullptr;
    QPushButton* btn_AbrirSelecao = nullptr;
    QPushButton* btn_SalvarSelecao = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* btnIniciar = nullptr;
    QCheckBox* cb_Produtos = nullptr;
    QCheckBox* cb_Tabelas = nullptr;
    QPushButton* btnFechar = nullptr;
    QStatusBar* sbr_Msg = nullptr;
    // The status bar's only panel, panel 0.
    QLabel* sbr_MsgPanel = nullptr;
    // Beside the panel, at the right: the progress of a run, hidden outside runs.
    QProgressBar* pgb_Progresso = nullptr;
    // Beside the panel: what a run will touch, then how it ended; hidden while empty.
    QLabel* lbl_Resumo = nullptr;
    // The window's context menu, beside the fixed controls: the model's
    // entries, which say when each is enabled.
    QAction* act_Interromper = nullptr;     // also Esc
    QAction* act_Simular = nullptr;         // checkable, Alt+M: every operation as a dry run
    QAction* act_AbrirRegistros = nullptr;  // opens the run records' folder
    QAction* act_CopiaSeguranca = nullptr;  // checkable: a backup before every run
    QAction* act_Historico = nullptr;       // the run history
    // The database-care operations of the table, in its order, each with its row.
    std::vector<std::pair<QAction*, const operations::Operation*>> act_Manutencao;
    // The two mark pictures, already transparent.
    QPixmap imgExcluir;
    QPixmap imgNaoExcluir;

    // Runs an operation's row as its button or its context-menu entry does:
    // as a dry run or with a backup as the context menu says, then the step
    // that after_run names.
    void operate(const operations::Operation& operation, std::optional<std::int32_t> code = {});

    // rg_Banco's items: 0 "ZORVAN", 1 "PDV".
    QRadioButton* rg_BancoItem(int index) const;
    int rg_BancoItemIndex() const;

    CatalogTable& catalog() { return CDS_TABELAS; }
    CatalogModel& catalogModel() { return *DS_TABELAS; }
    Session& session() { return session_; }

    // Event handlers.
    void FormShow();
    void FormKeyDown(QKeyEvent* event);
    void rg_BancoClick();
    void btnFecharClick();
    void dbg_TabelasDblClick();
    // Any other button or check box of the design table.
    void controlClicked(Control control, bool checked);

    void RefreshWindow();

    // 0, or 1 once an error that no operation expects (a fault of the
    // program, memory exhausted) reached the error box: the application's
    // exit status.
    int exitStatus() const { return unexpectedError_ ? 1 : 0; }

    // OperationHost.
    void setStatusText(const std::string& text) override;
    void clearLog() override;
    void appendLog(const std::string& text) override;
    void refreshWindow() override;
    void processMessages() override;
    void setControlEnabled(Control control, bool enabled) override;
    bool controlAvailable(Control control, DatabaseKind kind) override;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The controls as designed (WindowControls.cpp).
    void createControls();
    // The widget of a control of the design table.
    QWidget* widget(Control control) const;
    // Binds each control's event to its handler.
    void connectHandlers();
    // The context menu's actions, one for each of the model's entries.
    void createActions();
    void catalogChanged(CatalogTable::Change change, int row);
    void currentRowChanged(int row);
    // Runs a handler's body: an error that leaves it goes to the error box;
    // a close asked for during an operation is carried out once it is over.
    template <typename Body>
    void handle(Body&& body);
    // The row of an operation's button, run as operate(row) does.
    void operate(FrameControl button);
    // WindowSkin: what the model shows.
    void showKind(DatabaseKind kind) override;
    void showPath(const std::string& path) override;
    void showControl(Control control, bool visible) override;
    void checkControl(Control control, bool checked) override;
    void showCaption(const std::string& caption) override;
    void showProgress(int value, int maximum, bool first) override;
    void hideProgress() override;
    void showFacts(const std::string& line) override;
    void menuChanged() override;
    bool confirmDefaultNo(const std::string& text) override;
    bool openFolder(const std::string& folder) override;
    std::optional<int> showHistory(const std::string& folder) override;
    void runOperation(const operations::Operation& row, std::optional<std::int32_t> code = {}) override;

    // RunListener: a run that failed gets the error box; no step after a run
    // once a close was asked for.
    void runEnded(const operations::Operation& operation, const operations::RunOutcome& outcome) override;
    bool closing() override { return closePending_; }

    Settings settings_;
    std::span<const operations::Operation> operations_;
    Session session_;
    CatalogTable CDS_TABELAS;
    WindowModel model_;
    CatalogModel* DS_TABELAS = nullptr;
    QButtonGroup* rg_BancoItems = nullptr;
    // The context menu's actions in the order of the model's entries.
    std::vector<QAction*> menuActions_;
    // Every control of the design table, at the place of its enumerator.
    std::array<QWidget*, kControlCount> widgets_{};
    AnchorLayout layout_;
    bool shown_ = false;
    bool busy_ = false;
    bool closePending_ = false;
    bool syncingCursor_ = false;
    bool unexpectedError_ = false;
};

}  // namespace quelvora
