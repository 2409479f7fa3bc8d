/*
 * Each slot writes a settings file into a fresh temporary folder, builds a window from
 * loadSettings of that path, and checks what the session took from it. Problems are reported in
 * one message box after the window shows, and a ModalAnswerer created first catches it. A clean
 * file must raise no box within 300 ms. ScopedEnv sets or clears the Firebird variables so each
 * case sees only its own values.
 */
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ModalAnswerer.h"
#include "app/uQuelvora.h"
#include "session/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

// The window tells at start-up what the settings file held that could not be
// used, and says nothing when there is nothing to tell.
class SettingsProblemsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;

    // Writes the content byte for byte, in binary mode so there is no newline translation, and
    // lets only the owner read and write the file.
    std::string writeSettings(const std::string& content) {
        const std::string path = dir_->file("quelvora.conf");
        std::ofstream(path, std::ios::binary) << content;
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }

private slots:
    // A new TempDir for every slot, so no settings file carries over between tests.
    void init() { dir_ = std::make_unique<test::TempDir>(); }
    void cleanup() { dir_.reset(); }

    void problemsAreShownAfterTheWindow() {
        const std::string path =
            writeSettings("\xEF\xBB\xBFuser_name: bob\nlc_ctype = klingon\nzorvan_path = /z.fdb\n");
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        Tfrm_Quelvora w(loadSettings(path));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE waits because the report box appears only after the window is shown.
        QTRY_COMPARE(answerer.seen.size(), std::size_t{1});
        const test::SeenDialog& box = answerer.seen[0];
        QCOMPARE(box.title, QStringLiteral("ZORVAN - Limpeza do Banco de Dados"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.text,
                 QString::fromStdString("Problemas no arquivo de configuração " + path +
                                        ":\nlinha 1: linha fora do formato \"chave = valor\"; linha "
                                        "ignorada\nlinha 2: conjunto de caracteres desconhecido em "
                                        "lc_ctype: \"klingon\" (use UTF8, UNICODE_FSS, WIN1252 ou "
                                        "ISO8859_1); linha ignorada"));
        QCOMPARE(answerer.unexpected, 0);
        // What could be read is used.
        QCOMPARE(w.edt_Caminho->text(), QStringLiteral("/z.fdb"));
        QCOMPARE(w.session().DB_GERAL.userName(), std::string("SYSDBA"));
        QCOMPARE(w.session().DB_GERAL.lcCtype(), std::string("WIN1252"));
        // Answering OK leaves the window open.
        QVERIFY(w.isVisible());
    }

    void aCleanFileShowsNothing() {
        // A comment line, a lower-case charset name and a '#' inside a value must raise no report.
        const std::string path =
            writeSettings("# comment\nuser_name = bob\nlc_ctype = utf8\npassword = p # q\n");
        ModalAnswerer answerer;
        Tfrm_Quelvora w(loadSettings(path));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 300 ms covers many 20 ms answerer ticks, so any box would have been seen.
        QTest::qWait(300);
        QVERIFY(answerer.seen.empty());
        // The lower-case utf8 is kept upper-cased as UTF8.
        QCOMPARE(w.session().DB_GERAL.lcCtype(), std::string("UTF8"));
    }

    // As Firebird's own tools: ISC_USER, ISC_PASSWORD and ISC_ROLE before the
    // settings file's user_name and password.
    void firebirdVariablesOverTheSettingsFile() {
        const std::string path = writeSettings("user_name = bob\npassword = do-arquivo\n");
        {
            // Each ScopedEnv sets its variable for this block only.
            const test::ScopedEnv user("ISC_USER", "BETO");
            const test::ScopedEnv password("ISC_PASSWORD", "do-ambiente");
            const test::ScopedEnv role("ISC_ROLE", "GERENTE");
            Tfrm_Quelvora w(loadSettings(path));
            QCOMPARE(w.session().DB_GERAL.userName(), std::string("BETO"));
            QCOMPARE(w.session().DB_GERAL.password(), std::string("do-ambiente"));
            QCOMPARE(w.session().DB_GERAL.role(), std::string("GERENTE"));
        }
        // std::nullopt leaves each variable unset, so only the file's values apply.
        const test::ScopedEnv user("ISC_USER", std::nullopt);
        const test::ScopedEnv password("ISC_PASSWORD", std::nullopt);
        const test::ScopedEnv role("ISC_ROLE", std::nullopt);
        Tfrm_Quelvora w(loadSettings(path));
        QCOMPARE(w.session().DB_GERAL.userName(), std::string("bob"));
        QCOMPARE(w.session().DB_GERAL.password(), std::string("do-arquivo"));
        // With no role in the file or the environment, the role is empty.
        QCOMPARE(w.session().DB_GERAL.role(), std::string());
    }
};

QTEST_MAIN(SettingsProblemsTest)
#include "SettingsProblemsTest.moc"
