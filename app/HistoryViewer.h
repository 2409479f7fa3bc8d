#pragma once

#include <QDialog>
#include <string>

#include "window/HistoryViewerDesign.h"

class QLabel;
class QPlainTextEdit;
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

private:
    void fillList();

    design::history::RunList runs_;
};

}  // namespace quelvora
