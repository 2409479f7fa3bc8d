// With the default settings the selection file is C:\VEXA\ZORVAN\Quelvora.CDS.
// On Linux that means Quelvora.CDS in the per-user data folder: a window
// started from one folder saves it there, and a window started from another
// folder loads it back. Nothing lands in the folder the program started from.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ModalAnswerer.h"
#include "app/uQuelvora.h"
#include "catalog/CatalogTable.h"
#include "session/Settings.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace fs = std::filesystem;

// Two windows, one after the other and each in its own current folder, share one settings file and
// one XDG_DATA_HOME.
class SelectionLocationTest : public QObject {
    Q_OBJECT

private slots:
    void savedFromOneFolderLoadsFromAnother() {
#ifdef _WIN32
        QSKIP("the default path is valid on Windows and used as it is");
#endif
        // Keeps the closing of the first window from ending the application before the second one
        // opens.
        QApplication::setQuitOnLastWindowClosed(false);
        test::TempDir dir;
        for (const char* folder : {"primeira", "segunda", "dados"})
            fs::create_directories(dir.path() / folder);
        const std::string settingsPath = dir.file("quelvora.conf");
        // The file holds only a comment, so every setting takes its default.
        std::ofstream(settingsPath) << "# no selection_path: the default C:\\VEXA\\ZORVAN\\Quelvora.CDS\n";
        // loadSettings() is called with no path below, once this variable names the file.
        qputenv("QUELVORA_SETTINGS", QByteArray::fromStdString(settingsPath));
        // Points the per-user data folder into the temporary tree, so the saved file can be
        // checked at dados/quelvora/Quelvora.CDS.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("dados")));
        const QString startFolder = QDir::currentPath();

        std::vector<CatalogRecord> saved;
        // Each window lives in its own block, so it is destroyed before the file checks that
        // follow.
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.file("primeira"))));
        {
            Tfrm_Quelvora w(loadSettings());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            for (int row : {0, 5, 116}) {
                w.catalog().setRecNo(row);
                w.dbg_TabelasDblClick();
            }
            saved = w.catalog().records();
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"));
            w.btn_SalvarSelecao->click();
            QCOMPARE(answerer.seen.size(), std::size_t{1});
            QCOMPARE(answerer.seen[0].text, QStringLiteral("O arquivo foi salvo com sucesso."));
        }
        QVERIFY(fs::is_regular_file(dir.path() / "dados" / "quelvora" / "Quelvora.CDS"));
        QVERIFY(fs::is_empty(dir.path() / "primeira"));

        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.file("segunda"))));
        {
            Tfrm_Quelvora w(loadSettings());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A fresh window starts with default marks, not the saved ones.
            QVERIFY(w.catalog().records() != saved);
            ModalAnswerer answerer;
            w.btn_AbrirSelecao->click();  // loads without a message
            // No dialog at all: a good file loads without a message.
            QCOMPARE(answerer.seen.size(), std::size_t{0});
            QVERIFY(w.catalog().records() == saved);
        }
        QVERIFY(fs::is_empty(dir.path() / "segunda"));
        // Restores the first working folder, so later code does not run inside the temporary tree.
        QVERIFY(QDir::setCurrent(startFolder));
    }
};

QTEST_MAIN(SelectionLocationTest)
#include "SelectionLocationTest.moc"
