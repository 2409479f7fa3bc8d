/*
 * Drives the main window through Qt Test: each slot gets a window opened in init and closed in
 * cleanup, and starts from kind 0 with its default path and marks. Tests act through clicks, key
 * presses and direct handler calls. They then read the outcome back from the catalog records, the
 * grid model, the log and the status text. Dialogs raised by a click are answered by a
 * ModalAnswerer created before that click. Its seen list keeps each dialog in the order it
 * appeared, and its unexpected count must stay zero.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ModalAnswerer.h"
#include "WindowSuite.h"
#include "app/CatalogModel.h"
#include "app/Dialogs.h"
#include "app/MarkPictures.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "removals/Removals.h"
#include "session/Session.h"
#include "support/FrameTexts.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

// Default paths that edt_Caminho shows for kind 0 and kind 1; the tests compare against them after
// each kind switch.
const QString kZorvanPath = QStringLiteral("C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
const QString kPdvPath = QStringLiteral("C:\\VEXA\\PDV\\BD\\PDV.FDB");

// Converts catalog std::string fields to QString so they can be compared with Qt text.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Flips a mark between "S" and "N"; any other value, empty included, becomes "S".
std::string toggled(const std::string& mark) { return mark == "S" ? "N" : "S"; }

}  // namespace

// Each slot works on the window that w_ points to, opened by init; dir_ and selectionPath_ name
// files in the test's temporary folder.
class MainWindowTest : public test::WindowSuite {
    Q_OBJECT

private:
    // Counts records whose EXCLUIR is exactly "S", the same field the grid's mark column shows.
    int markedCount() const {
        int n = 0;
        for (const CatalogRecord& r : w_->catalog().records()) n += r.EXCLUIR == "S" ? 1 : 0;
        return n;
    }

private slots:
    // setUpSuite runs once before all slots, while init and cleanup bracket every slot.
    void initTestCase() { setUpSuite(); }
    // Qt Test skips the slot's body if this QVERIFY fails, so no test runs without a window.
    void init() { QVERIFY(openWindow(Focus::Active)); }
    void cleanup() { closeWindow(); }

    // At start-up the current record has TABELA_ORDEM 51 but sits at grid row 50, one less, since
    // grid rows count from zero.
    void startUpState() {
        Tfrm_Quelvora& w = *w_;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados"));
        QCOMPARE(w.edt_Caminho->text(), kZorvanPath);
        QCOMPARE(w.focusWidget(), w.edt_Caminho);
        QVERIFY(w.cb_Produtos->isVisible() && !w.cb_Produtos->isChecked());
        QVERIFY(w.cb_Tabelas->isVisible() && !w.cb_Tabelas->isChecked());
        QCOMPARE(w.rg_BancoItemIndex(), 0);
        QCOMPARE(w.dbg_Tabelas->model()->rowCount(), 117);
        QCOMPARE(markedCount(), 51);
        QCOMPARE(w.catalog().current().TABELA_ORDEM, 51);
        QCOMPARE(w.catalog().current().TABELA_NOME, std::string("SCA_OCORRENCIAS"));
        QCOMPARE(w.dbg_Tabelas->currentIndex().row(), 50);
        // QVERIFY2 names the failing control by its objectName.
        for (QWidget* c : frameControls()) QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(status().isEmpty());

        // Assistive technology reads every mark cell as "S" or "N".
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.dbg_Tabelas);
        // cellAt below needs the table interface; the check stops the loop from dereferencing
        // null.
        QVERIFY(grid != nullptr && grid->tableInterface() != nullptr);
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Tabelas"));
        const auto& records = w.catalog().records();
        for (int row = 0; row < static_cast<int>(records.size()); ++row) {
            QAccessibleInterface* cell = grid->tableInterface()->cellAt(row, CatalogModel::ColumnLimpar);
            QVERIFY(cell != nullptr);
            // Each cell's accessible name must match the record's EXCLUIR text, row for row.
            QCOMPARE(cell->text(QAccessible::Name), qs(records[static_cast<std::size_t>(row)].EXCLUIR));
        }
        for (QWidget* unlabelled : std::initializer_list<QWidget*>{w.edt_Caminho, w.mmo_Log, w.sbr_MsgPanel})
            QVERIFY(!unlabelled->accessibleName().isEmpty());

        // Tab order: the log, the selected kind, the path, the grid, round again;
        // buttons and check boxes are no tab stops.
        w.mmo_Log->setFocus();
        // Starting from the log, each Tab must land on the next widget listed; the last entry
        // brings focus back to the log and closes the cycle.
        const std::initializer_list<QWidget*> chain{w.rg_BancoItem(0), w.edt_Caminho, w.dbg_Tabelas,
                                                    w.mmo_Log};
        for (QWidget* next : chain) {
            // The key goes to whichever widget holds focus now, so each step rests on the one
            // before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The window grows 200 by 100 past its design size, and widgets anchored right or bottom move
    // or grow by that much. For example, btnFechar sits at 720, 602 here and at 520, 502 in the
    // 784 x 562 minimum.
    void anchorsFollowTheWindowSize() {
        Tfrm_Quelvora& w = *w_;
        w.resize(984, 662);  // 200 wider, 100 higher than designed
        // QTRY_COMPARE waits because the resize may be applied later than the call.
        QTRY_COMPARE(w.size(), QSize(984, 662));
        const struct {
            QWidget* widget;
            QRect expected;
        } cases[] = {
            {w.rg_Banco, {8, 8, 345, 41}},           {w.gbx_Caminho, {360, 8, 618, 41}},
            {w.edt_Caminho, {9, 14, 602, 21}},       {w.dbg_Tabelas, {8, 56, 345, 497}},
            {w.mmo_Log, {360, 48, 619, 421}},        {w.btn_Remover_Usuario, {360, 552, 417, 31}},
            {w.btn_AbrirSelecao, {8, 552, 185, 31}}, {w.Bevel1, {9, 595, 770, 2}},
            {w.btnIniciar, {8, 602, 346, 33}},       {w.cb_Tabelas, {441, 612, 64, 17}},
            {w.btnFechar, {720, 602, 260, 33}},      {w.sbr_Msg, {0, 643, 984, 19}},
        };
        // Geometries are relative to each parent, which is why edt_Caminho starts at 9, 14 inside
        // gbx_Caminho.
        for (const auto& c : cases) QCOMPARE(c.widget->geometry(), c.expected);
        QCOMPARE(w.Label1->pos(), QPoint(360, 474));  // its width follows the caption

        w.resize(500, 400);  // below the minimum
        // A request below the minimum is clamped to 784 x 562, which is 984 - 200 by 662 - 100.
        QTRY_COMPARE(w.size(), QSize(784, 562));
        QCOMPARE(w.btnFechar->geometry(), QRect(520, 502, 260, 33));
    }

    // The test dirties the kind-0 state first, so switching back must rebuild it from defaults and
    // not keep it.
    void kindSwitchRebuildsAndResets() {
        Tfrm_Quelvora& w = *w_;
        w.cb_Tabelas->click();
        w.edt_Caminho->setText(QStringLiteral("/outro/caminho.fdb"));

        // Kind 1 hides both group boxes, disables the two kind-0-only removal buttons and loads 39
        // rows, all of them marked.
        w.rg_BancoItem(1)->click();
        QCOMPARE(w.edt_Caminho->text(), kPdvPath);
        QVERIFY(!w.cb_Produtos->isVisible() && !w.cb_Tabelas->isVisible());
        QVERIFY(w.cb_Tabelas->isChecked());  // hidden boxes keep their state
        QVERIFY(!w.btn_Remover_Estabelecimento_Zorvan->isEnabled());
        QVERIFY(!w.btn_Remover_Local_99->isEnabled());
        QVERIFY(w.btn_Remover_Usuario->isEnabled());
        QCOMPARE(w.dbg_Tabelas->model()->rowCount(), 39);
        QCOMPARE(markedCount(), 39);

        // Back on kind 0, the path, boxes, row count, marks and current row are all back to the
        // start-up values.
        w.rg_BancoItem(0)->click();
        QCOMPARE(w.edt_Caminho->text(), kZorvanPath);
        QVERIFY(w.cb_Produtos->isVisible() && !w.cb_Produtos->isChecked());
        QVERIFY(w.cb_Tabelas->isVisible() && !w.cb_Tabelas->isChecked());
        QVERIFY(w.btn_Remover_Estabelecimento_Zorvan->isEnabled() && w.btn_Remover_Local_99->isEnabled());
        QCOMPARE(w.dbg_Tabelas->model()->rowCount(), 117);
        QCOMPARE(markedCount(), 51);
        QCOMPARE(w.dbg_Tabelas->currentIndex().row(), 50);
    }

    void spaceAndDoubleClickToggle() {
        Tfrm_Quelvora& w = *w_;
        QTableView* grid = w.dbg_Tabelas;
        QAbstractItemModel* model = grid->model();
        // Scrolling to the top puts the visualRect of rows 0 and 3 inside the viewport.
        grid->scrollToTop();

        // A click on a row makes it the catalog's current record.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model->index(0, 1)).center());
        // The click also moves focus into the grid, so the key presses that follow reach it.
        QCOMPARE(w.focusWidget(), grid);
        QCOMPARE(w.catalog().recNo(), 0);
        const std::string first = w.catalog().current().EXCLUIR;
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(w.catalog().current().EXCLUIR, toggled(first));
        // The model's accessible text for the mark column follows the record at once.
        QCOMPARE(model->index(0, CatalogModel::ColumnLimpar).data(Qt::AccessibleTextRole).toString(),
                 qs(toggled(first)));
        // A second Space restores the first mark, because toggling undoes itself.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(w.catalog().current().EXCLUIR, first);

        const QPoint row3 = grid->visualRect(model->index(3, CatalogModel::ColumnLimpar)).center();
        const std::string fourth = w.catalog().records()[3].EXCLUIR;
        // A double-click reaches the grid as a press, a release and then the
        // double-click event itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row3);
        // Only the double-click event toggles. The single click before it just makes row 3
        // current, so the mark ends up flipped once.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row3);
        QCOMPARE(w.catalog().recNo(), 3);
        QCOMPARE(w.catalog().current().EXCLUIR, toggled(fourth));

        // The read-only log is no text entry: Space toggles there.
        w.mmo_Log->setFocus();
        // Space here acts on the catalog's current record, row 3, even though the grid has lost
        // focus, and flips it back.
        QTest::keyClick(w.mmo_Log, Qt::Key_Space);
        QCOMPARE(w.catalog().current().EXCLUIR, fourth);
        // The log gains no blank from the key.
        QVERIFY(w.mmo_Log->toPlainText().isEmpty());

        // In the path box Space is a blank, nothing more.
        w.edt_Caminho->setFocus();
        // The cursor goes to the end, so the blank is added after the path.
        w.edt_Caminho->end(false);
        const auto marks = w.catalog().records();
        QTest::keyClick(w.edt_Caminho, Qt::Key_Space);
        QCOMPARE(w.edt_Caminho->text(), kZorvanPath + QLatin1Char(' '));
        // Comparing whole record vectors shows that no mark changed anywhere.
        QVERIFY(w.catalog().records() == marks);
    }

    // cb_Tabelas adds 27 marks (51 to 78) and cb_Produtos 32 more (110). Unchecking cb_Produtos
    // drops to 76, two below 78, because the two shared names are cleared as well.
    void groupCheckBoxes() {
        Tfrm_Quelvora& w = *w_;
        w.cb_Tabelas->click();
        QCOMPARE(markedCount(), 51 + 27);
        for (std::string_view name : tabelasGroup()) QCOMPARE(markOf(name), std::string("S"));
        // Checking cb_Tabelas leaves the current record where it was, and checking cb_Produtos
        // moves it to SCA_UNIDADE_XML. In both cases the grid's current row follows recNo.
        QCOMPARE(w.catalog().current().TABELA_NOME, std::string("SCA_OCORRENCIAS"));
        QCOMPARE(w.dbg_Tabelas->currentIndex().row(), w.catalog().recNo());

        w.cb_Produtos->click();
        QCOMPARE(markedCount(), 51 + 27 + 32);
        QCOMPARE(w.catalog().current().TABELA_NOME, std::string("SCA_UNIDADE_XML"));
        QCOMPARE(w.dbg_Tabelas->currentIndex().row(), w.catalog().recNo());

        // The two shared names follow whichever box was clicked last.
        w.cb_Produtos->click();
        QCOMPARE(markedCount(), 51 + 27 - 2);
        QCOMPARE(markOf("SCA_UNIDADE"), std::string("N"));
        QCOMPARE(markOf("SCA_UNIDADE_XML"), std::string("N"));
        QCOMPARE(markOf("SCA_SENHA"), std::string("S"));
    }

    // Each 16 x 16 mark bitmap uses its pixel at (0, 15) as the key colour. transparentPicture
    // must give alpha 0 exactly where the bitmap has that colour and 255 everywhere else.
    void markPicturesDrawnTransparentInTheGrid() {
        for (const QImage& bitmap : {excluirBitmap(), naoExcluirBitmap()}) {
            const QImage picture =
                transparentPicture(bitmap).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(picture.size(), QSize(16, 16));
            const QRgb key = bitmap.pixel(0, 15);
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool isKey = bitmap.pixel(x, y) == key;
                    QCOMPARE(qAlpha(picture.pixel(x, y)), isKey ? 0 : 255);
                    opaque += isKey ? 0 : 1;
                }
            // More than 20 opaque pixels rules out a picture that is nearly all key colour.
            QVERIFY(opaque > 20);
        }
        // The key differs per bitmap: light grey for the excluir picture and white for the other.
        QCOMPARE(QColor(excluirBitmap().pixel(0, 15)), QColor(192, 192, 192));
        QCOMPARE(QColor(naoExcluirBitmap().pixel(0, 15)), QColor(Qt::white));

        // Each row's picture sits 12 pixels right of the cell's left edge, at
        // its top; where the picture is transparent the cell shows through.
        Tfrm_Quelvora& w = *w_;
        QTableView* grid = w.dbg_Tabelas;
        // marked is row 0, checked below to hold "S". unmarked is the first row not marked "S", or
        // -1 if there is none, and it must fall within the first 20 rows.
        const int marked = 0, unmarked = [&] {
            const auto& r = w.catalog().records();
            for (std::size_t i = 0; i < r.size(); ++i)
                if (r[i].EXCLUIR != "S") return static_cast<int>(i);
            return -1;
        }();
        QCOMPARE(w.catalog().records()[0].EXCLUIR, std::string("S"));
        QVERIFY(unmarked > 0 && unmarked < 20);
        grid->scrollToTop();
        // The viewport grab uses viewport coordinates, the same ones visualRect returns.
        const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const struct {
            int row;
            QImage picture;
            QRgb key;
        } rows[] = {{marked, w.imgExcluir.toImage(), excluirBitmap().pixel(0, 15)},
                    {unmarked, w.imgNaoExcluir.toImage(), naoExcluirBitmap().pixel(0, 15)}};
        for (const auto& r : rows) {
            const QRect cell = grid->visualRect(grid->model()->index(r.row, CatalogModel::ColumnLimpar));
            const QImage picture = r.picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb drawn = shot.pixel(cell.left() + 12 + x, cell.top() + y);
                    // Opaque picture pixels must be drawn exactly as they are. Transparent ones
                    // must show anything but the key colour, which proves the key was never
                    // painted.
                    if (qAlpha(picture.pixel(x, y)) == 255)
                        QCOMPARE(QColor(drawn), QColor(picture.pixel(x, y)));
                    else
                        QVERIFY(QColor(drawn) != QColor(r.key));
                }
        }
    }

    // Each operation button asks first. A path to a missing file then makes the run fail to
    // connect, report this in the log and give the controls back.
    void operationButtonsAskAndReportConnectionFailure() {
        Tfrm_Quelvora& w = *w_;
        // This file in the temporary folder is never created, so connecting fails.
        const QString missing = qs(dir_->file("nao-existe.fdb"));
        w.edt_Caminho->setText(missing);
        ModalAnswerer answerer;

        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        // Exactly one dialog appears, because the connection failure goes to the log and not to a
        // message box.
        QCOMPARE(answerer.seen.size(), std::size_t{1});  // the confirmation, and no error box
        const test::SeenDialog& confirmation = answerer.seen[0];
        QCOMPARE(confirmation.title, QStringLiteral("Confirma"));
        QCOMPARE(confirmation.text, QStringLiteral("Confirma a Limpeza do Banco de Dados ?"));
        QCOMPARE(confirmation.icon, QMessageBox::Question);
        QCOMPARE(confirmation.defaultButton, QStringLiteral("&Sim"));
        QVERIFY(confirmation.buttons.contains(QStringLiteral("&Não")));
        QVERIFY(log().startsWith(toDisplayText(qs(test::frame_texts::kConnectFailureClearing))));
        QVERIFY(!log().contains(QStringLiteral("Falha na execução")));
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
        for (QWidget* c : frameControls()) QVERIFY(c->isEnabled());
        // No busy cursor is left pushed after the failed run.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // "&Não" leaves everything as it was.
        const QString logBefore = log();
        const auto marks = w.catalog().records();
        // Each button gets its own scripted "&Não", one per confirmation, and each click ends
        // there.
        answerer.answer(QStringLiteral("&Não"));
        w.btnIniciar->click();
        answerer.answer(QStringLiteral("&Não"));
        w.btn_Remover_Local_99->click();
        // The last dialog seen is the local 99 confirmation, which proves the second button asked
        // too.
        QCOMPARE(answerer.seen.back().text,
                 QStringLiteral("Confirma a exclusão do local \"99\" e toda movimentação vinculada ?"));
        QCOMPARE(log(), logBefore);
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
        QVERIFY(w.catalog().records() == marks);

        // With PDV the ZORVAN-only buttons stay disabled after a run.
        w.rg_BancoItem(1)->click();
        // Switching kind resets the path, so the missing path is set again.
        w.edt_Caminho->setText(missing);
        // Answers are used in order: the input box gets "5" typed and then OK, and the
        // confirmation after it gets "&Sim".
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        // Five dialogs so far: three earlier confirmations, then the input box at index 3 and the
        // user 5 confirmation at index 4.
        QCOMPARE(answerer.seen.size(), std::size_t{5});
        const test::SeenDialog& input = answerer.seen[3];
        QVERIFY(input.inputBox);
        QCOMPARE(input.title, QStringLiteral("Exclusão de dados"));
        QCOMPARE(input.text, QStringLiteral("Informe o código do usuário a ser excluído do banco de dados"));
        QVERIFY(input.buttons.contains(QStringLiteral("OK")) &&
                input.buttons.contains(QStringLiteral("Cancelar")));
        QCOMPARE(answerer.seen[4].text,
                 QStringLiteral("Confirma a exclusão do usuário 5 do banco de dados ?"));
        QVERIFY(log().startsWith(toDisplayText(qs(test::frame_texts::kConnectFailureRemovals))));
        // When the controls come back after the run, the kind-0-only buttons stay off while kind 1
        // is selected.
        QVERIFY(!w.btn_Remover_Estabelecimento_Zorvan->isEnabled() && !w.btn_Remover_Local_99->isEnabled());
        QVERIFY(w.btnIniciar->isEnabled() && w.btn_Remover_Usuario->isEnabled() &&
                w.edt_Caminho->isEnabled());
        // Every dialog had a scripted answer, and every scripted caption matched a button.
        QCOMPARE(answerer.unexpected, 0);
    }

    // Saving writes the marks to selectionPath_. Loading brings them back only when the file
    // matches the selected kind's catalog.
    void selectionSaveAndLoad() {
        Tfrm_Quelvora& w = *w_;
        // Changes the marks of rows 0, 5 and 116, the first, a middle and the last of the 117
        // rows.
        for (int row : {0, 5, 116}) {
            w.catalog().setRecNo(row);
            w.dbg_TabelasDblClick();
        }
        const auto saved = w.catalog().records();
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        w.btn_SalvarSelecao->click();
        QCOMPARE(answerer.seen.size(), std::size_t{1});
        QCOMPARE(answerer.seen[0].title, QStringLiteral("ZORVAN - Limpeza do Banco de Dados"));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("O arquivo foi salvo com sucesso."));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QVERIFY(std::filesystem::exists(selectionPath_));

        // Switching to kind 1 and back rebuilds the default marks, so the catalog no longer equals
        // saved.
        w.rg_BancoItem(1)->click();
        w.rg_BancoItem(0)->click();
        QVERIFY(w.catalog().records() != saved);
        w.btn_AbrirSelecao->click();  // a good file loads without a message
        // Still one dialog, so the load raised none.
        QCOMPARE(answerer.seen.size(), std::size_t{1});
        QVERIFY(w.catalog().records() == saved);
        QCOMPARE(w.dbg_Tabelas->model()
                     ->index(5, CatalogModel::ColumnLimpar)
                     .data(Qt::AccessibleTextRole)
                     .toString(),
                 qs(saved[5].EXCLUIR));

        // A kind-0 file loaded while kind 1 is selected is refused with a message, and the kind-1
        // marks stay as they were.
        w.rg_BancoItem(1)->click();
        const auto pdv = w.catalog().records();
        answerer.answer(QStringLiteral("OK"));
        w.btn_AbrirSelecao->click();
        QCOMPARE(answerer.seen.back().text,
                 QStringLiteral("O Arquivo selecionado está diferente das tabelas configuradas!"));
        QVERIFY(w.catalog().records() == pdv);

        std::filesystem::remove(selectionPath_);
        answerer.answer(QStringLiteral("OK"));
        w.btn_AbrirSelecao->click();
        QCOMPARE(answerer.seen.back().text, QStringLiteral("Arquivo não encontrado!"));
        QCOMPARE(answerer.unexpected, 0);
    }

    // A close asked for during a removal run does not take effect at once: the window stays
    // visible until the run ends, and the run still commits its delete.
    void closeDuringARunWaitsForItsEnd() {
        Tfrm_Quelvora& w = *w_;
        const std::string path = dir_->file("usuarios.fdb");
        // A real database holding user 7, so the removal can connect and delete.
        test::createDatabase(path, {"CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER NOT NULL PRIMARY KEY, "
                                    "SEN_NOME VARCHAR(40))",
                                    "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
                                    "INSERT INTO SCA_SENHA VALUES (7, 'JOAO')"});
        w.edt_Caminho->setText(qs(path));
        ModalAnswerer answerer;
        // The input box gets "7" typed, then the confirmation gets "&Sim".
        answerer.answer(QStringLiteral("OK"), QStringLiteral("7"));
        answerer.answer(QStringLiteral("&Sim"));

        // The title-bar close, arriving between two statements of the run.
        bool closeAsked = false, openAfterClose = false;
        // A zero-interval timer fires whenever events are processed, including during the run. The
        // guard makes it act only once, and only while session().running() is true.
        QTimer closer;
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (closeAsked || !w.session().running()) return;
            closeAsked = true;
            w.close();
            // close() returns with the window still shown, because the close waits for the run.
            openAfterClose = w.isVisible();
        });
        closer.start();
        w.btn_Remover_Usuario->click();
        // click() returns only after the run and its dialogs are done, so the timer stops after
        // the whole run.
        closer.stop();

        QVERIFY(closeAsked);
        QVERIFY(openAfterClose);
        // By now the deferred close has taken place.
        QVERIFY(!w.isVisible());
        QCOMPARE(status(), QStringLiteral("Fim de Processamento..."));
        QVERIFY(!w.session().DB_GERAL.connected());
        test::Probe probe(path);
        // User 7 is gone, so the close did not cut the delete short.
        QCOMPARE(probe.scalar("SELECT COUNT(*) FROM SCA_SENHA WHERE SEN_CODIGO = 7"), 0LL);
        QCOMPARE(answerer.unexpected, 0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
