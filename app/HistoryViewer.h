#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "window/HistoryViewerDesign.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quelvora {

// The run history, read-only: the runs of the record files of the state
// folder, newest first, with the columns of "quelvora-cli history", and the
// selected run's whole record below them. Nothing in it writes.
class HistoryViewer : public QDialog {
    Q_OBJECT
public:
    explicit HistoryViewer(const std::string& folder, QWidget* parent = nullptr);

    // The list of runs and the selected run's record.
    QTableWidget* grd_Execucoes = nullptr;
    QPlainTextEdit* mmo_Registro = nullptr;
    // What could not be read, or that there is nothing; hidden otherwise.
    QLabel* lbl_Aviso = nullptr;
    // Enabled while the selected run can be undone.
    QPushButton* btn_Desfazer = nullptr;

    // The run chosen with btn_Desfazer (1 the newest); none otherwise.
    std::optional<int> chosenUndo() const { return chosenUndo_; }

private:
    void fillList();

    design::history::RunList runs_;
    std::optional<int> chosenUndo_;
};

}  // namespace quelvora
