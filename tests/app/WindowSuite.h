#pragma once

#include <QApplication>
#include <QByteArray>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OffscreenWarnings.h"
#include "app/uQuelvora.h"
#include "catalog/CatalogTable.h"
#include "session/Settings.h"
#include "support/TempDir.h"

namespace quelvora::test {

// What the window suites share: a temporary folder whose settings file
// (named by QUELVORA_SETTINGS) keeps the selection file there too, and a
// fresh window for each test. A suite derives from it and calls setUpSuite
// from initTestCase, openWindow from init, closeWindow from cleanup.
class WindowSuite : public QObject {
protected:
    enum class Focus { Exposed, Active };

    std::unique_ptr<TempDir> dir_;
    std::string selectionPath_;
    std::unique_ptr<Tfrm_Quelvora> w_;

    void setUpSuite() {
        // A deferred close must not end the test run's event handling.
        QApplication::setQuitOnLastWindowClosed(false);
        dropOffscreenWarnings();
        dir_ = std::make_unique<TempDir>();
        selectionPath_ = dir_->file("Quelvora.CDS");
        const std::string settingsPath = dir_->file("quelvora.conf");
        std::ofstream(settingsPath) << "selection_path = " << selectionPath_ << "\n";
        qputenv("QUELVORA_SETTINGS", QByteArray::fromStdString(settingsPath));
    }

    // A new window, shown; Active also waits until it has the keyboard.
    // False (for QVERIFY) when the platform never showed it.
    [[nodiscard]] bool openWindow(Focus focus, const Settings& settings = loadSettings()) {
        w_ = std::make_unique<Tfrm_Quelvora>(settings);
        w_->show();
        if (!QTest::qWaitForWindowExposed(w_.get())) return false;
        if (focus == Focus::Exposed) return true;
        w_->activateWindow();
        return QTest::qWaitForWindowActive(w_.get());
    }

    // The window goes, and with it a selection a test saved.
    void closeWindow() {
        w_.reset();
        std::filesystem::remove(selectionPath_);
    }

    QString log() const { return w_->mmo_Log->toPlainText(); }
    QStringList logLines() const { return log().split(QLatin1Char('\n')); }
    QString status() const { return w_->sbr_MsgPanel->text(); }
    std::string markOf(std::string_view name) const {
        for (const CatalogRecord& r : w_->catalog().records())
            if (r.TABELA_NOME == name) return r.EXCLUIR;
        return "<none>";
    }
    // The controls an operation's frame turns off and on, in its order (the
    // path's edit box for its group).
    std::vector<QWidget*> frameControls() const {
        return {w_->btnIniciar,
                w_->btnFechar,
                w_->btn_Remover_Estabelecimento_Zorvan,
                w_->btn_Remover_Local_99,
                w_->btn_Remover_Usuario,
                w_->dbg_Tabelas,
                w_->mmo_Log,
                w_->rg_Banco,
                w_->edt_Caminho};
    }
};

}  // namespace quelvora::test
