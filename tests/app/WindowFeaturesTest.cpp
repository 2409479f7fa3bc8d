// The window during a run, through the real window on generated databases:
// the progress bar, interruption by Esc and by the context menu, the dry
// run, and the scripted sequence the Windows window goes through too.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeatureSuite.h"
#include "ModalAnswerer.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "db/Statement.h"
#include "session/Session.h"
#include "support/TestDatabase.h"
#include "support/WindowScenario.h"

using namespace quelvora;
using quelvora::test::kEndOfRun;
using quelvora::test::kExecuting;
using quelvora::test::MenuPicker;
using quelvora::test::ModalAnswerer;
using quelvora::test::openContextMenu;
using quelvora::test::qs;
using quelvora::test::snapshot;

class WindowFeaturesTest : public test::FeatureSuite {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFeatureSuite(); }

    void init() { QVERIFY(openWindow(Focus::Active)); }
    void cleanup() { closeWindow(); }

    void progressBarDuringARemoval_data() {
        QTest::addColumn<int>("statementMilliseconds");
        QTest::newRow("statements slow enough to watch") << 120;
        QTest::newRow("fast statements") << 0;
    }

    // Hidden outside runs; during a removal it counts the statement being
    // sent of those the script sends, at the right of the status message.
    // Steps slower than a tenth of a second are each shown; faster ones are
    // shown at most ten times a second, always the first and the last.
    void progressBarDuringARemoval() {
        QFETCH(int, statementMilliseconds);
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
            if (statementMilliseconds > 0) QThread::msleep(static_cast<unsigned long>(statementMilliseconds));
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(rightOfMessage);
        QVERIFY(!bar->isVisible());
        QCOMPARE(status(), kEndOfRun);
        QCOMPARE(seen.size(), 7);
        if (statementMilliseconds > 0) {
            QCOMPARE(seen, (QStringList{"1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7"}));
            return;
        }
        QCOMPARE(seen.first(), QStringLiteral("1/7"));
        QCOMPARE(seen.last(), QStringLiteral("7/7"));
        for (qsizetype i = 1; i < seen.size(); ++i) {
            const int shown = seen[i].section(QLatin1Char('/'), 0, 0).toInt();
            QVERIFY2(shown >= seen[i - 1].section(QLatin1Char('/'), 0, 0).toInt() && shown <= i + 1,
                     qPrintable(seen.join(QLatin1Char(' '))));
        }
    }

    void interruption_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Esc, Sim") << false << "&Sim" << true;
        QTest::newRow("Esc, Não") << false << "&Não" << false;
        QTest::newRow("menu, Sim") << true << "&Sim" << true;
    }

    // Esc or the context menu during an establishment removal asks whether to
    // stop; on Sim the run stops after the statement the status bar shows,
    // with the usual closing steps, one log entry and no error box; what was
    // sent before stays committed.
    void interruption() {
        QFETCH(bool, byMenu);
        QFETCH(QString, answer);
        QFETCH(bool, stops);
        Tfrm_Quelvora& w = *w_;
        const std::string path = copyOf(zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));

        std::vector<std::string> executed;
        std::string lastEvent;
        db::setTraceHook([&](db::TraceKind kind, const std::string& sql) {
            if (kind == db::TraceKind::Execute) executed.push_back(sql);
            lastEvent = kind == db::TraceKind::Commit ? "COMMIT" : sql;
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("2"));
        answerer.answer(QStringLiteral("&Sim"));
        answerer.answer(answer);
        std::unique_ptr<MenuPicker> picker;
        QString shownWhenAsked;
        std::size_t executedWhenAsked = 0;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (executedWhenAsked != 0 || executed.size() < 5 || !status().startsWith(kExecuting)) return;
            executedWhenAsked = executed.size();
            shownWhenAsked = status().mid(kExecuting.size());
            if (byMenu) {
                picker = std::make_unique<MenuPicker>(QStringLiteral("Interromper o processamento"));
                openContextMenu(w);
            } else {
                QTest::keyClick(w.focusWidget() != nullptr ? w.focusWidget() : &w, Qt::Key_Escape);
            }
        });
        user.start();
        w.btn_Remover_Estabelecimento_Zorvan->click();
        user.stop();
        db::setTraceHook({});

        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QCOMPARE(answerer.seen.size(), std::size_t{3});  // no error box
        const test::SeenDialog& question = answerer.seen[2];
        QCOMPARE(question.title, QStringLiteral("Confirma"));
        QCOMPARE(question.text, QStringLiteral("Interromper o processamento após o comando atual?"));
        QCOMPARE(question.defaultButton, QStringLiteral("&Não"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QVERIFY(executedWhenAsked >= 5);
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(!w.session().DB_GERAL.connected());
        if (!stops) {
            QVERIFY(!log().contains(QStringLiteral("interrompido")));
            QVERIFY(executed.size() > executedWhenAsked + 10);
            return;
        }
        // The statement the status bar showed when asked is sent and
        // committed; nothing after it.
        QCOMPARE(executed.size(), executedWhenAsked + 1);
        QCOMPARE(qs(executed.back()), shownWhenAsked);
        QCOMPARE(lastEvent, std::string("COMMIT"));
        QCOMPARE(log(), QStringLiteral("Processamento interrompido pelo usuário após o comando:\n") +
                            shownWhenAsked);
        QCOMPARE(test::Probe(path).scalar("SELECT COUNT(*) FROM SCA_EMPRESA WHERE EMP_CODIGO = 2"), 1LL);
    }

    // Outside a run Esc asks nothing, and the menu's entry is disabled.
    void noInterruptionOutsideARun() {
        Tfrm_Quelvora& w = *w_;
        ModalAnswerer answerer;
        QTest::keyClick(w.focusWidget() != nullptr ? w.focusWidget() : &w, Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(answerer.seen.empty());
        MenuPicker picker(QStringLiteral("Interromper o processamento"));
        openContextMenu(w);
        QCOMPARE(picker.menusSeen, 1);
        QVERIFY(!picker.entryEnabled);
        QVERIFY(answerer.seen.empty());
        QVERIFY(log().isEmpty() && status().isEmpty());
    }

    void dryRun_data() {
        QTest::addColumn<bool>("pdv");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("answers");  // button captions; "OK=text" types first
        QTest::newRow("ZORVAN clearing, every entry") << false << "btnIniciar" << QStringList{"&Sim"};
        QTest::newRow("PDV clearing, every entry") << true << "btnIniciar" << QStringList{"&Sim"};
        QTest::newRow("establishment 2")
            << false << "btn_Remover_Estabelecimento_Zorvan" << QStringList{"OK=2", "&Sim"};
        QTest::newRow("location '99'") << false << "btn_Remover_Local_99" << QStringList{"&Sim", "OK"};
        QTest::newRow("user 5") << false << "btn_Remover_Usuario" << QStringList{"OK=5", "&Sim"};
    }

    // With "Simular" checked (by its key), every operation asks as usual,
    // logs as usual and then the rows per table and the total, and leaves
    // every table's rows and every generator as they were; the caption says
    // so while it is checked and is the usual one again once unchecked.
    void dryRun() {
        QFETCH(bool, pdv);
        QFETCH(QString, button);
        QFETCH(QStringList, answers);
        Tfrm_Quelvora& w = *w_;
        if (pdv) w.rg_BancoItem(1)->click();
        const std::string path = copyOf(pdv ? pdvTemplate_ : zorvanTemplate_);
        w.edt_Caminho->setText(qs(path));
        MarkAll(w.catalog(), "S");
        const auto before = snapshot(path);

        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        QVERIFY(w.act_Simular->isChecked());
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados [Simulação]"));

        ModalAnswerer answerer;
        for (const QString& a : answers) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq < 0)
                answerer.answer(a);
            else
                answerer.answer(a.left(eq), a.mid(eq + 1));
        }
        if (button == "btnIniciar")
            w.btnIniciar->click();
        else if (button == "btn_Remover_Estabelecimento_Zorvan")
            w.btn_Remover_Estabelecimento_Zorvan->click();
        else if (button == "btn_Remover_Local_99")
            w.btn_Remover_Local_99->click();
        else
            w.btn_Remover_Usuario->click();
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QCOMPARE(status(), kEndOfRun);

        QCOMPARE(snapshot(path), before);

        // The totals close the log, after the run's own entries.
        const QStringList lines = logLines();
        const qsizetype heading = lines.lastIndexOf(QStringLiteral("Ensaio: linhas por tabela:"));
        QVERIFY2(heading >= 0, qPrintable(log()));
        QCOMPARE(lines[lines.size() - 2],
                 QStringLiteral(
                     "Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas."));
        QCOMPARE(lines.last(),
                 QStringLiteral("Ensaio: não são desfeitos os generators incrementados pelos comandos ou "
                                "por triggers nem o que triggers gravaram em transações autônomas."));
        const QString total = lines[lines.size() - 3];
        QVERIFY2(total.startsWith(QStringLiteral("Ensaio: total de linhas afetadas: ")), qPrintable(total));
        QVERIFY2(total.mid(34).toLongLong() > 0, qPrintable(total));
        long long sum = 0;
        for (qsizetype i = heading + 1; i < lines.size() - 3; ++i) {
            QVERIFY2(lines[i].startsWith(QStringLiteral("  ")), qPrintable(lines[i]));
            sum += lines[i].section(QStringLiteral(": "), -1).toLongLong();
        }
        QCOMPARE(sum, total.mid(34).toLongLong());

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        QVERIFY(!w.act_Simular->isChecked());
        QCOMPARE(w.windowTitle(), QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados"));
    }

    // A dry run that could not connect sent nothing: the log says so, and
    // not that a transaction was undone.
    void dryRunWithoutConnection() {
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(dir_->file("NADA.FDB")));
        w.act_Simular->setChecked(true);
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        QCOMPARE(answerer.unexpected, 0);
        const QStringList lines = logLines();
        QCOMPARE(lines.last(),
                 QStringLiteral("Ensaio: sem conexão com o banco de dados; nenhum comando foi enviado."));
        QVERIFY2(!log().contains(QStringLiteral("transação desfeita")), qPrintable(log()));
        QVERIFY2(!log().contains(QStringLiteral("linhas por tabela")), qPrintable(log()));
        w.act_Simular->setChecked(false);
    }

    // The scripted sequence both windows go through: what this window asked
    // and showed is the transcript the Windows window gives too.
    void sameScenarioAsTheWindowsWindow() {
        namespace sc = test::scenario;
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(sc::kPath));
        std::vector<std::string> transcript;
        for (const sc::Step& step : sc::steps()) {
            ModalAnswerer answerer;
            for (const sc::Answer& a : step.answers)
                answerer.answer(qs(a.button), a.typed ? std::optional<QString>(qs(*a.typed)) : std::nullopt);
            switch (step.click) {
                case sc::Click::Pdv:
                    w.rg_BancoItem(1)->click();
                    break;
                case sc::Click::RemoveUser:
                    w.btn_Remover_Usuario->click();
                    break;
                case sc::Click::RemoveLocal99:
                    w.btn_Remover_Local_99->click();
                    break;
                case sc::Click::Clear:
                    w.btnIniciar->click();
                    break;
            }
            QVERIFY(answerer.scriptDone());
            QCOMPARE(answerer.unexpected, 0);
            for (const test::SeenDialog& seen : answerer.seen)
                transcript.push_back("diálogo: " + sc::firstLine(seen.text.toStdString()));
            if (step.click == sc::Click::Pdv) w.edt_Caminho->setText(qs(sc::kPath));
            transcript.push_back("log: " + sc::firstLine(log().toStdString()));
            transcript.push_back("status: " + status().toStdString());
        }
        for (std::size_t i = 0; i < std::max(transcript.size(), sc::expected().size()); ++i) {
            const std::string got = i < transcript.size() ? transcript[i] : "<nada>";
            const std::string want = i < sc::expected().size() ? sc::expected()[i] : "<nada>";
            QVERIFY2(got == want, qPrintable(QStringLiteral("linha %1: %2 (esperado: %3)")
                                                 .arg(i)
                                                 .arg(qs(got), qs(want))));
        }
    }
};

QTEST_MAIN(WindowFeaturesTest)
#include "WindowFeaturesTest.moc"
