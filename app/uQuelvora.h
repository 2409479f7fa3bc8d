#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include "app/AnchorLayout.h"
#include "catalog/CatalogTable.h"
#include "operations/Operations.h"
#include "operations/RunService.h"
#include "session/OperationHost.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/StateFolder.h"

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
// starts the operations and shows what they report; the work itself lives in
// the session, the catalog and the operations.
class Tfrm_Quelvora : public QWidget,
                      public OperationHost,
                      public RunObserver,
                      public operations::RunListener {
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
    // The window's context menu, beside the fixed controls.
    QAction* act_Interromper = nullptr;     // during a run; also Esc
    QAction* act_Simular = nullptr;         // checkable, Alt+M: every operation as a dry run
    QAction* act_AbrirRegistros = nullptr;  // opens the run records' folder
    QAction* act_CopiaSeguranca = nullptr;  // checkable: a backup before every run
    QAction* act_Historico = nullptr;       // the run history, outside runs
    // The database-care operations of the table, in its order, each with its row.
    std::vector<std::pair<QAction*, const operations::Operation*>> act_Manutencao;
    // The two mark pictures, already transparent.
    QPixmap imgExcluir;
    QPixmap imgNaoExcluir;

    // Runs an operation's row as its button or its context-menu entry does:
    // as a dry run or with a backup as the context menu says, then the step
    // that after_run names.
    void operate(const operations::Operation& operation);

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
    void btnIniciarClick();
    void btn_Remover_Estabelecimento_ZorvanClick();
    void btn_Remover_Local_99Click();
    void btn_Remover_UsuarioClick();
    void btnFecharClick();
    void btn_AbrirSelecaoClick();
    void btn_SalvarSelecaoClick();
    void cb_ProdutosClick();
    void cb_TabelasClick();
    void dbg_TabelasDblClick();
    // Opens the folder of the run records in the desktop's file manager.
    void AbrirPastaRegistros();
    // Shows the runs of the records and each one's record, read-only.
    void AbrirHistorico();
    // Esc during a run, or the context menu: asks whether to stop after the
    // statement in progress.
    void AskInterruption();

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
    void setControlEnabled(FrameControl control, bool enabled) override;
    bool controlAvailable(FrameControl control, DatabaseKind kind) override;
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

    // RunObserver: the progress bar goes with the run; a dry run's totals
    // follow its log entries.
    void runStarted(const RunInfo& info) override;
    void runFinished(const RunSummary& summary) override;

    // RunListener: a run that failed gets the error box; no step after a run
    // once a close was asked for.
    void runEnded(const operations::Operation& operation, const operations::RunOutcome& outcome) override;
    bool closing() override { return closePending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The controls as designed (WindowControls.cpp).
    void createControls();
    // Binds each control's event to its handler.
    void connectHandlers();
    void catalogChanged(CatalogTable::Change change, int row);
    void currentRowChanged(int row);
    // Runs a handler's body: an error that leaves it goes to the error box;
    // a close asked for during an operation is carried out once it is over.
    template <typename Body>
    void handle(Body&& body);
    // The row of an operation's button, run as operate(row) does.
    void operate(FrameControl button);
    void showDryRun(bool on);
    void createCareActions();
    void createActions();

    Settings settings_;
    std::span<const operations::Operation> operations_;
    Session session_;
    // The runs' life and their records in the month's file of the state folder.
    operations::RunService runs_;
    CatalogTable CDS_TABELAS;
    CatalogModel* DS_TABELAS = nullptr;
    QButtonGroup* rg_BancoItems = nullptr;
    AnchorLayout layout_;
    bool shown_ = false;
    bool busy_ = false;
    bool closePending_ = false;
    bool syncingCursor_ = false;
    bool askingInterruption_ = false;
    bool unexpectedError_ = false;
    QElapsedTimer progressShown_;  // since the progress bar's value last changed
};

}  // namespace quelvora
