// The Qt window as the window model's skin and as the operations' host:
// what each of them asks it to show or to ask.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QUrl>

#include "app/Accessibility.h"
#include "app/Dialogs.h"
#include "app/HistoryViewer.h"
#include "app/uQuelvora.h"

namespace quelvora {

namespace {

QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

// ---------------------------------------------------------------------------
// What the model shows

void Tfrm_Quelvora::showKind(DatabaseKind kind) {
    // Selecting the item here must not run rg_BancoClick.
    const QSignalBlocker blocker(rg_BancoItems);
    rg_BancoItem(kind == DatabaseKind::Zorvan ? 0 : 1)->setChecked(true);
}

void Tfrm_Quelvora::showPath(const std::string& path) { edt_Caminho->setText(qs(path)); }

void Tfrm_Quelvora::showControl(Control control, bool visible) {
    if (QWidget* shown = widget(control)) shown->setVisible(visible);
}

void Tfrm_Quelvora::checkControl(Control control, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(widget(control))) box->setChecked(checked);
}

void Tfrm_Quelvora::showCaption(const std::string& caption) { setWindowTitle(qs(caption)); }

void Tfrm_Quelvora::showProgress(int value, int maximum, bool first) {
    // QProgressBar repaints itself at once on a new value; with its updates
    // held it only marks itself for painting, and the status panel's repaint
    // in RefreshWindow, which follows before the statement, paints it along.
    pgb_Progresso->setUpdatesEnabled(false);
    pgb_Progresso->setRange(0, maximum);
    pgb_Progresso->setValue(value);
    pgb_Progresso->setUpdatesEnabled(true);
    if (first) pgb_Progresso->show();
}

void Tfrm_Quelvora::hideProgress() { pgb_Progresso->hide(); }

void Tfrm_Quelvora::showFacts(const std::string& line) {
    lbl_Resumo->setText(qs(line));
    lbl_Resumo->setToolTip(qs(line));
    lbl_Resumo->setVisible(!line.empty());
}

bool Tfrm_Quelvora::confirmDefaultNo(const std::string& text) { return confirmBoxDefaultNo(this, qs(text)); }

bool Tfrm_Quelvora::openFolder(const std::string& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(qs(folder)));
}

std::optional<int> Tfrm_Quelvora::showHistory(const std::string& folder) {
    HistoryViewer viewer(folder, this);
    viewer.exec();
    return viewer.chosenUndo();
}

void Tfrm_Quelvora::runOperation(const operations::Operation& row, std::optional<std::int32_t> code) {
    operate(row, code);
}

// ---------------------------------------------------------------------------
// RefreshWindow and the OperationHost

void Tfrm_Quelvora::RefreshWindow() {
    raise();
    // Only the status text changed since the last statement: painting the
    // status bar at once and letting the message handling paint whatever else
    // changed (new log lines) shows the same as a whole-window repaint, at a
    // fraction of its cost in runs of many small statements.
    sbr_MsgPanel->repaint();
    QCoreApplication::processEvents();
}

void Tfrm_Quelvora::refreshWindow() { RefreshWindow(); }

void Tfrm_Quelvora::processMessages() { QCoreApplication::processEvents(); }

void Tfrm_Quelvora::setStatusText(const std::string& text) {
    setStatusMessage(sbr_MsgPanel, qs(text), qs(design::kStatusCaption));
}

void Tfrm_Quelvora::clearLog() { mmo_Log->clear(); }

void Tfrm_Quelvora::appendLog(const std::string& text) { mmo_Log->appendPlainText(toDisplayText(qs(text))); }

void Tfrm_Quelvora::setControlEnabled(Control control, bool enabled) {
    // A group box takes what it holds with it.
    if (QWidget* changed = widget(control)) changed->setEnabled(enabled);
}

bool Tfrm_Quelvora::controlAvailable(Control control, DatabaseKind kind) {
    return operations::controlAvailable(operations_, control, kind);
}

void Tfrm_Quelvora::setBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::string Tfrm_Quelvora::databasePath() { return edt_Caminho->text().toStdString(); }

DatabaseKind Tfrm_Quelvora::databaseKind() { return model_.kind(); }

bool Tfrm_Quelvora::confirm(const std::string& text) { return confirmBox(this, qs(text)); }

std::string Tfrm_Quelvora::inputBox(const std::string& caption, const std::string& prompt,
                                    const std::string& defaultAnswer) {
    return quelvora::inputBox(this, qs(caption), qs(prompt), qs(defaultAnswer)).toStdString();
}

void Tfrm_Quelvora::showMessage(const std::string& text) { messageBox(this, qs(text)); }

std::optional<std::string> Tfrm_Quelvora::chooseFile(FileChoice choice, const std::string& caption,
                                                     const std::string& filter, const std::string& start) {
    const std::optional<QString> file =
        fileDialog(this, choice == FileChoice::Open ? FileDialog::Open : FileDialog::Save, qs(caption),
                   qs(filter), qs(start));
    return file ? std::optional(file->toStdString()) : std::nullopt;
}

void Tfrm_Quelvora::progress(int done, int total) { model_.progress(done, total); }

}  // namespace quelvora
