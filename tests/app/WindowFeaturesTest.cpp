// The window's additions beside the fixed flows, through the real window on
// generated databases: the progress bar, interruption by Esc and by the
// context menu, the dry run, the run record and the backup before a run.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ModalAnswerer.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "db/Statement.h"
#include "refdb/ReferenceDatabase.h"
#include "session/Session.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QtMessageHandler qtTestHandler = nullptr;
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support "))) return;
    qtTestHandler(type, context, message);
}

const QString kEndOfRun = QStringLiteral("Fim de Processamento...");

}  // namespace

class WindowFeaturesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::string zorvanTemplate_;
    std::string pdvTemplate_;
    std::unique_ptr<Tfrm_Quelvora> w_;
    int copies_ = 0;

    QString log() const { return w_->mmo_Log->toPlainText(); }
    QStringList logLines() const { return log().split(QLatin1Char('\n')); }
    QString status() const { return w_->sbr_MsgPanel->text(); }

    // A fresh copy of a generated database.
    std::string copyOf(const std::string& source) {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(source, path);
        return path;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        qtTestHandler = qInstallMessageHandler(dropRaiseWarnings);
        dir_ = std::make_unique<test::TempDir>();
        const std::string settingsPath = dir_->file("quelvora.conf");
        std::ofstream(settingsPath) << "selection_path = " << dir_->file("Quelvora.CDS") << "\n";
        qputenv("QUELVORA_SETTINGS", QByteArray::fromStdString(settingsPath));
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        pdvTemplate_ = dir_->file("pdv-modelo.fdb");
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {3, 600});
        refdb::buildReferenceDatabase(pdvTemplate_, DatabaseKind::Pdv, {3, 300});
    }

    void init() {
        w_ = std::make_unique<Tfrm_Quelvora>(loadSettings());
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cleanup() { w_.reset(); }

    // Hidden outside runs; during a removal it counts the statement being
    // sent of those the script sends, at the right of the status message.
    void progressBarDuringARemoval() {
        Tfrm_Quelvora& w = *w_;
        QProgressBar* bar = w.pgb_Progresso;
        QVERIFY(bar != nullptr);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->parentWidget(), static_cast<QWidget*>(w.sbr_Msg));
        w.edt_Caminho->setText(qs(copyOf(zorvanTemplate_)));

        QStringList seen;
        bool rightOfMessage = true;
        db::setTraceHook([&](db::TraceKind kind, const std::string&) {
            if (kind != db::TraceKind::Execute) return;
            seen << (bar->isVisible() ? QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum())
                                      : QStringLiteral("hidden"));
            rightOfMessage = rightOfMessage && bar->geometry().left() >= w.sbr_MsgPanel->geometry().right();
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(seen, (QStringList{"1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7"}));
        QVERIFY(rightOfMessage);
        QVERIFY(!bar->isVisible());
        QCOMPARE(status(), kEndOfRun);
    }
};

QTEST_MAIN(WindowFeaturesTest)
#include "WindowFeaturesTest.moc"
