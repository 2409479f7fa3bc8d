// The runs' record through the real window on generated databases: the
// month's file in the state folder, the menu entry that opens that folder,
// and the history viewer of the context menu.
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <string>

#include "FeatureSuite.h"
#include "ModalAnswerer.h"
#include "app/HistoryViewer.h"
#include "app/uQuelvora.h"
#include "db/Statement.h"
#include "session/Session.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using namespace quelvora;
using quelvora::test::kEndOfRun;
using quelvora::test::kExecuting;
using quelvora::test::MenuPicker;
using quelvora::test::ModalAnswerer;
using quelvora::test::openContextMenu;
using quelvora::test::qs;

namespace {

// What the history viewer showed when it was opened from the context menu:
// its caption, headings, rows, the notice, and the record of each row as it
// is selected; then it is closed as a user would.
struct ViewerSeen {
    bool opened = false;
    bool modal = false;
    bool readOnly = false;
    QString title;
    QStringList headings;
    QList<QStringList> rows;
    QString notice;
    QStringList records;  // per row, once selected
};

ViewerSeen openHistoryViewer(QWidget& window) {
    ViewerSeen seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<HistoryViewer*>(QApplication::activeModalWidget());
        if (viewer == nullptr || !viewer->isVisible() || seen.opened) return;
        seen.opened = true;
        seen.modal = viewer->isModal();
        seen.title = viewer->windowTitle();
        seen.readOnly = viewer->mmo_Registro->isReadOnly();
        seen.notice = viewer->lbl_Aviso->isVisible() ? viewer->lbl_Aviso->text() : QString();
        QTableWidget* list = viewer->grd_Execucoes;
        for (int c = 0; c < list->columnCount(); ++c) seen.headings << list->horizontalHeaderItem(c)->text();
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) cells << list->item(r, c)->text();
            seen.rows << cells;
            list->selectRow(r);
            seen.records << viewer->mmo_Registro->toPlainText();
        }
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    look.start();
    MenuPicker picker(QStringLiteral("Histórico de execuções"));
    openContextMenu(window);
    // The menu, the entry and the viewer have all come and gone when the
    // context menu's event returns.
    return seen;
}

}  // namespace

// Takes the file URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class WindowRecordTest : public test::FeatureSuite {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFeatureSuite(); }

    void init() { QVERIFY(openWindow(Focus::Active)); }
    void cleanup() { closeWindow(); }

    // Every run, real or dry, appends its record to the month's file in the
    // state folder; the password of the settings never appears in it. The
    // menu entry opens that folder.
    void runRecordInTheStateFolder() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        const QString password = QStringLiteral("Senha-Muito-Secreta-7319");
        Settings settings = loadSettings();
        settings.password = password.toStdString();
        QVERIFY(openWindow(Focus::Exposed, settings));
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        w.act_Simular->setChecked(true);
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());

        const QString folder = QString::fromStdString(state.file("quelvora"));
        const QString file = folder + QStringLiteral("/quelvora-") +
                             QDate::currentDate().toString(QStringLiteral("yyyy-MM")) +
                             QStringLiteral(".log");
        QFile record(file);
        QVERIFY2(record.open(QIODevice::ReadOnly), qPrintable(file));
        const QString text = QString::fromUtf8(record.readAll());
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(text.count(QStringLiteral("=== Quelvora: registro de execução ===\n")), 2);
        QVERIFY(text.contains(QStringLiteral("operação: remove-user\n")));
        QVERIFY(text.contains(QStringLiteral("operação: clear\n")));
        QVERIFY(text.contains(QStringLiteral("banco de dados: ") + qs(path) + QStringLiteral("\n")));
        QVERIFY(text.contains(QStringLiteral(", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n")));
        QVERIFY(text.contains(QStringLiteral("ensaio (nada gravado): não\n")));
        QVERIFY(text.contains(QStringLiteral("ensaio (nada gravado): sim\n")));
        QVERIFY(text.contains(QStringLiteral("\nlog: SCG_LANCAMENTOCONTABILDETALHE ( 2 )\n")));
        QVERIFY(text.contains(QStringLiteral("\ncomando não enviado (reinício de generator no ensaio): ")));
        QVERIFY(!text.contains(password));
        QVERIFY(!text.contains(QStringLiteral("7319")));

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        MenuPicker picker(QStringLiteral("Abrir pasta dos registros"));
        openContextMenu(w);
        QTRY_COMPARE(catcher.urls.size(), 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.front(), QUrl::fromLocalFile(folder));
        w.act_Simular->setChecked(false);
    }

    // The context menu's history lists the runs of the state folder, newest
    // first, and shows the selected run's whole record, read-only; with no
    // record yet it says so. No file manager is asked for anything.
    void historyFromTheContextMenu() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        QVERIFY(openWindow(Focus::Exposed));
        Tfrm_Quelvora& w = *w_;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

        const ViewerSeen empty = openHistoryViewer(w);
        QVERIFY(empty.opened);
        QVERIFY(empty.rows.isEmpty());
        QCOMPARE(empty.notice, QStringLiteral("Nenhuma execução registrada em ") +
                                   qs(state.file("quelvora")) + QStringLiteral("."));

        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        qint64 userRows = 0;
        {
            // Gone before the viewer opens: it would close any dialog.
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
            answerer.answer(QStringLiteral("&Sim"));
            w.btn_Remover_Usuario->click();
            userRows = w.session().control().summary().rowsAffected;
            w.act_Simular->setChecked(true);
            answerer.answer(QStringLiteral("&Sim"));
            w.btnIniciar->click();
            w.act_Simular->setChecked(false);
            QCOMPARE(answerer.unexpected, 0);
            QVERIFY(answerer.scriptDone());
        }

        const ViewerSeen seen = openHistoryViewer(w);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.urls.isEmpty());
        QVERIFY(seen.opened);
        QVERIFY(seen.modal);
        QVERIFY(seen.readOnly);
        QCOMPARE(seen.title, QStringLiteral("Histórico de execuções"));
        QCOMPARE(seen.headings, (QStringList{"Nº", "Início", "Operação", "Banco de dados", "Resultado",
                                             "Linhas", "Falhas", "Ensaio"}));
        QVERIFY(seen.notice.isEmpty());
        QCOMPARE(seen.rows.size(), 2);
        QCOMPARE(seen.rows[0].mid(2),
                 (QStringList{"Limpeza de tabelas", qs(path), "concluída", seen.rows[0][5], "0", "sim"}));
        QCOMPARE(seen.rows[1].mid(2),
                 (QStringList{"Remoção de usuário", qs(path), "concluída", QString::number(userRows), "0", "não"}));
        QCOMPARE(seen.rows[0][0], QStringLiteral("1"));
        QCOMPARE(seen.rows[1][0], QStringLiteral("2"));
        QCOMPARE(seen.records.size(), 2);
        QVERIFY2(seen.records[0].startsWith(QStringLiteral("=== Quelvora: registro de execução ===\n")),
                 qPrintable(seen.records[0]));
        QVERIFY(seen.records[0].contains(QStringLiteral("\noperação: clear\n")));
        QVERIFY(seen.records[0].contains(QStringLiteral("\nensaio (nada gravado): sim\n")));
        QVERIFY(seen.records[1].contains(QStringLiteral("\nparâmetro CODE: 5\n")));
        QVERIFY(seen.records[1].contains(
            QStringLiteral(", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\n")));
        QVERIFY(seen.records[1].endsWith(QStringLiteral("interrompido: não\n")));
    }

    // During a run the history's entry is off (the viewer is modal, and would
    // hold the run); it is on again after.
    void historyOffDuringARun() {
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(copyOf(zorvanTemplate_)));
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        std::unique_ptr<MenuPicker> picker;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (picker || !status().startsWith(kExecuting)) return;
            picker = std::make_unique<MenuPicker>(QStringLiteral("Histórico de execuções"));
            openContextMenu(w);
        });
        user.start();
        db::setTraceHook([&](db::TraceKind, const std::string&) { QThread::msleep(50); });
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        user.stop();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->menusSeen, 1);
        QVERIFY(!picker->entryEnabled);
        QVERIFY(w.act_Historico->isEnabled());
    }
};

QTEST_MAIN(WindowRecordTest)
#include "WindowRecordTest.moc"
