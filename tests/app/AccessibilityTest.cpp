// The window as assistive technology and the keyboard reach it: its role, the
// status message read through Qt's accessibility interface during and after
// an operation, the keys of the buttons (which never take the focus), and
// the grid left alone while an operation has it disabled.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ModalAnswerer.h"
#include "app/CatalogModel.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "db/Statement.h"
#include "OffscreenWarnings.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

const QString kEndOfRun = QStringLiteral("Fim de Processamento...");

const std::vector<std::string> kUserSchema = {
    "CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER NOT NULL PRIMARY KEY, SEN_NOME VARCHAR(30))",
    "CREATE TABLE SCA_SENHASISTEMA (SEN_CODIGO_SENHA INTEGER)",
    "CREATE TABLE SCA_SENHAESTABELECIMENTO (SEN_CODIGO_SENHA INTEGER)",
    "CREATE TABLE SCA_SENHAEMPRESA (SEN_CODIGO_SENHA INTEGER)",
    "CREATE TABLE SCA_MAPASENHA (MSE_CODIGO_SENHA INTEGER)",
    "CREATE TABLE SCA_CLIENTE (CLI_PK_CLIENTE INTEGER NOT NULL PRIMARY KEY, CLI_CODIGO_USUARIO INTEGER)",
    "CREATE TABLE SCA_CONTABANCARIAPORUSUARIO (CBU_CODIGOUSUARIO INTEGER)",
    "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
    "INSERT INTO SCA_SENHA VALUES (5, 'ANA')",
    "INSERT INTO SCA_CLIENTE VALUES (11, 5)",
};

// The buttons by the names the rows of the key table use.
QPushButton* buttonNamed(Tfrm_Quelvora& w, const QString& name) {
    const std::pair<const char*, QPushButton*> buttons[] = {
        {"btnIniciar", w.btnIniciar},
        {"btn_Remover_Estabelecimento_Zorvan", w.btn_Remover_Estabelecimento_Zorvan},
        {"btn_Remover_Local_99", w.btn_Remover_Local_99},
        {"btn_Remover_Usuario", w.btn_Remover_Usuario},
        {"btn_AbrirSelecao", w.btn_AbrirSelecao},
        {"btn_SalvarSelecao", w.btn_SalvarSelecao},
        {"btnFechar", w.btnFechar},
    };
    for (const auto& [n, button] : buttons)
        if (name == QLatin1String(n)) return button;
    return nullptr;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::string selectionPath_;
    std::string emptyPath_;
    std::string usersPath_;
    std::unique_ptr<Tfrm_Quelvora> w_;

    std::vector<std::string> marks() const {
        std::vector<std::string> out;
        for (const CatalogRecord& r : w_->catalog().records()) out.push_back(r.EXCLUIR);
        return out;
    }
    // The keyboard goes where the focus is, or to the window when nothing in
    // it has the focus.
    QWidget* keyTarget() const { return w_->focusWidget() != nullptr ? w_->focusWidget() : w_.get(); }
    // A clearing run of one entry on a database without tables: its recipe
    // still sends every statement, each failing into the log, so the run
    // refreshes the window several times. during() runs once, at the first
    // refresh.
    bool clearWhile(ModalAnswerer& answerer, const std::function<void()>& during) {
        std::vector<std::string> names;
        for (const CatalogRecord& r : w_->catalog().records()) names.push_back(r.TABELA_NOME);
        for (const std::string& name : names)
            SetTableMark(w_->catalog(), name, name == "SCG_LANCAMENTOCONTABIL" ? "S" : "N");
        w_->edt_Caminho->setText(qs(emptyPath_));
        bool acted = false;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (acted || !w_->session().running()) return;
            acted = true;
            during();
        });
        user.start();
        answerer.answer(QStringLiteral("&Sim"));
        w_->btnIniciar->click();
        user.stop();
        return acted;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        test::dropOffscreenWarnings();
        dir_ = std::make_unique<test::TempDir>();
        selectionPath_ = dir_->file("Quelvora.CDS");
        const std::string settingsPath = dir_->file("quelvora.conf");
        std::ofstream(settingsPath) << "selection_path = " << selectionPath_ << "\n";
        qputenv("QUELVORA_SETTINGS", QByteArray::fromStdString(settingsPath));
        // A ZORVAN database without any table the window's operations use.
        emptyPath_ = dir_->file("vazio.fdb");
        test::createDatabase(emptyPath_, {"CREATE TABLE SCA_OUTRA (ID INTEGER)"});
        usersPath_ = dir_->file("usuarios.fdb");
        test::createDatabase(usersPath_, kUserSchema);
    }

    void init() {
        w_ = std::make_unique<Tfrm_Quelvora>(loadSettings());
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }

    void cleanup() {
        w_.reset();
        std::filesystem::remove(selectionPath_);
    }

    // Announced as a window with its title, not as a generic filler.
    void windowRole() {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w_.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name),
                 QStringLiteral("Vexamira Softwares - Limpeza do Banco de Dados"));
        QVERIFY(window->childCount() > 0);
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(w_->sbr_MsgPanel);
        QVERIFY(panel != nullptr);
        // The status panel is found below the window.
        for (QAccessibleInterface* i = panel->parent(); i != window; i = i->parent()) QVERIFY(i != nullptr);
    }

    // The status panel's accessible name is the message itself at every
    // statement of a run and at its end; its fixed caption is the description.
    void statusMessageIsReadable() {
        Tfrm_Quelvora& w = *w_;
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(w.sbr_MsgPanel);
        QVERIFY(panel != nullptr);
        // No message yet: the caption names the panel.
        QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Mensagem de status"));

        w.edt_Caminho->setText(qs(usersPath_));
        QStringList heard;
        db::setTraceHook([&](db::TraceKind kind, const std::string&) {
            if (kind == db::TraceKind::Execute) heard << panel->text(QAccessible::Name);
        });
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        db::setTraceHook({});
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());

        const QString executing = QStringLiteral("Executando Comando : ");
        QCOMPARE(heard,
                 (QStringList{
                     executing + "DELETE FROM SCA_SENHASISTEMA WHERE SEN_CODIGO_SENHA = 5",
                     executing + "DELETE FROM SCA_SENHAESTABELECIMENTO WHERE SEN_CODIGO_SENHA = 5",
                     executing + "DELETE FROM SCA_SENHAEMPRESA WHERE SEN_CODIGO_SENHA = 5",
                     executing + "DELETE FROM SCA_MAPASENHA WHERE MSE_CODIGO_SENHA = 5",
                     executing + "UPDATE SCA_CLIENTE SET CLI_CODIGO_USUARIO = 1 WHERE CLI_CODIGO_USUARIO = 5",
                     executing + "DELETE FROM SCA_CONTABANCARIAPORUSUARIO WHERE CBU_CODIGOUSUARIO = 5",
                     executing + "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5",
                 }));
        QCOMPARE(panel->text(QAccessible::Name), kEndOfRun);
        QCOMPARE(panel->text(QAccessible::Description), QStringLiteral("Mensagem de status"));
        QCOMPARE(w.sbr_MsgPanel->text(), kEndOfRun);
    }

    void buttonKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("typed");            // into the input box, if one is asked
        QTest::addColumn<QStringList>("answers");      // buttons clicked, in order
        QTest::addColumn<QStringList>("dialogTexts");  // what the dialogs showed, in order

        const QString no = QStringLiteral("&Não"), ok = QStringLiteral("OK");
        QTest::newRow("clear") << "btnIniciar"
                               << "Limpar tabelas selecionadas na lista" << int(Qt::Key_L) << "Alt+L"
                               << "" << QStringList{no}
                               << QStringList{QStringLiteral("Confirma a Limpeza do Banco de Dados ?")};
        QTest::newRow("establishment")
            << "btn_Remover_Estabelecimento_Zorvan"
            << QStringLiteral("Remover um Estabelecimento específico do Banco de Dados do ZORVAN")
            << int(Qt::Key_E) << "Alt+E"
            << "" << QStringList{QStringLiteral("Cancelar"), ok}
            << QStringList{
                   QStringLiteral("Informe o código do estabelecimento a ser excluído do banco de dados"),
                   QStringLiteral("O estabelecimento informado não existe.")};
        QTest::newRow("local 99")
            << "btn_Remover_Local_99"
            << "Remover o local '99' (parcial) do Banco de Dados do ZORVAN" << int(Qt::Key_9) << "Alt+9"
            << "" << QStringList{no}
            << QStringList{
                   QStringLiteral("Confirma a exclusão do local \"99\" e toda movimentação vinculada ?")};
        QTest::newRow("user")
            << "btn_Remover_Usuario" << QStringLiteral("Remover usuário do Banco de dados do ZORVAN")
            << int(Qt::Key_U) << "Alt+U"
            << "7" << QStringList{ok, no}
            << QStringList{QStringLiteral("Informe o código do usuário a ser excluído do banco de dados"),
                           QStringLiteral("Confirma a exclusão do usuário 7 do banco de dados ?")};
        QTest::newRow("save selection")
            << "btn_SalvarSelecao" << QStringLiteral("Salvar a seleção das tabelas") << int(Qt::Key_S)
            << "Alt+S"
            << "" << QStringList{ok} << QStringList{QStringLiteral("O arquivo foi salvo com sucesso.")};
        QTest::newRow("open selection")
            << "btn_AbrirSelecao" << QStringLiteral("Abrir a última seleção das tabelas") << int(Qt::Key_A)
            << "Alt+A"
            << "" << QStringList{ok} << QStringList{QStringLiteral("Arquivo não encontrado!")};
        QTest::newRow("close") << "btnFechar"
                               << "Fechar" << int(Qt::Key_F) << "Alt+F"
                               << "" << QStringList{} << QStringList{};
    }

    // Each button's key, typed where the focus is, starts what a click on
    // the button starts; the buttons keep their captions as accessible names,
    // offer the key to assistive technology and still never take the focus.
    void buttonKeys() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, key);
        QFETCH(QString, binding);
        QFETCH(QString, typed);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, dialogTexts);
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(emptyPath_));
        QPushButton* target = buttonNamed(w, button);
        QVERIFY(target != nullptr);
        QCOMPARE(target->text(), caption);
        QCOMPARE(target->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(target);
        QVERIFY(access != nullptr && access->actionInterface() != nullptr);
        QCOMPARE(access->text(QAccessible::Name), caption);

        ModalAnswerer answerer;
        for (qsizetype i = 0; i < answers.size(); ++i)
            answerer.answer(answers[i],
                            i == 0 && !typed.isEmpty() ? std::optional<QString>(typed) : std::nullopt);
        QCOMPARE(QApplication::focusWidget(), w.edt_Caminho);
        QTest::keyClick(keyTarget(), static_cast<Qt::Key>(key), Qt::AltModifier);
        if (answers.isEmpty()) {
            QTRY_VERIFY(!w.isVisible());
        } else {
            QTRY_VERIFY(answerer.scriptDone());
        }
        QTest::qWait(200);  // nothing more comes
        QCOMPARE(answerer.unexpected, 0);
        QStringList seen;
        for (const test::SeenDialog& d : answerer.seen) seen << d.text;
        QCOMPARE(seen, dialogTexts);
        QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()) == nullptr);
        QCOMPARE(access->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{binding});
    }

    // A disabled button's key does nothing: the two ZORVAN-only removals
    // while PDV is chosen, and every operation and the close during a run.
    void keysOfDisabledButtonsDoNothing() {
        Tfrm_Quelvora& w = *w_;
        w.rg_BancoItem(1)->click();
        QVERIFY(!w.btn_Remover_Estabelecimento_Zorvan->isEnabled() && !w.btn_Remover_Local_99->isEnabled());
        {
            ModalAnswerer answerer;
            for (Qt::Key key : {Qt::Key_E, Qt::Key_9}) QTest::keyClick(keyTarget(), key, Qt::AltModifier);
            QTest::qWait(300);
            QVERIFY(answerer.seen.empty());
            QVERIFY(w.sbr_MsgPanel->text().isEmpty());
        }

        w.rg_BancoItem(0)->click();
        ModalAnswerer answerer;
        bool allDisabled = false;
        QVERIFY(clearWhile(answerer, [&] {
            allDisabled = !w.btnIniciar->isEnabled() && !w.btn_Remover_Estabelecimento_Zorvan->isEnabled() &&
                          !w.btn_Remover_Local_99->isEnabled() && !w.btn_Remover_Usuario->isEnabled() &&
                          !w.btnFechar->isEnabled();
            for (Qt::Key key : {Qt::Key_L, Qt::Key_E, Qt::Key_9, Qt::Key_U, Qt::Key_F})
                QTest::keyClick(keyTarget(), key, Qt::AltModifier);
        }));
        QTest::qWait(300);
        QVERIFY(allDisabled);
        QCOMPARE(answerer.seen.size(), std::size_t{1});  // the run's own confirmation
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(w.isVisible());
        QCOMPARE(w.sbr_MsgPanel->text(), kEndOfRun);
    }

    // The run moves the catalog's current entry and disables the grid; a
    // double-click on it then must not toggle that entry. Once the run is
    // over the double-click works again.
    void doubleClickOnTheDisabledGridChangesNoMark() {
        Tfrm_Quelvora& w = *w_;
        QTableView* grid = w.dbg_Tabelas;
        ModalAnswerer answerer;
        bool gridDisabled = false;
        std::vector<std::string> before, afterDoubleClick;
        QVERIFY(clearWhile(answerer, [&] {
            before = marks();
            gridDisabled = !grid->isEnabled();
            const QModelIndex current = grid->model()->index(w.catalog().recNo(), CatalogModel::ColumnLimpar);
            grid->scrollTo(current);
            const QPoint cell = grid->visualRect(current).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
            afterDoubleClick = marks();
        }));
        QVERIFY(gridDisabled);
        QCOMPARE(afterDoubleClick, before);
        QCOMPARE(marks(), before);
        QCOMPARE(answerer.unexpected, 0);
        QCOMPARE(w.sbr_MsgPanel->text(), kEndOfRun);

        QVERIFY(grid->isEnabled());
        const int row = w.catalog().recNo();
        const QModelIndex current = grid->model()->index(row, CatalogModel::ColumnLimpar);
        grid->scrollTo(current);
        const QPoint cell = grid->visualRect(current).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        const std::string was = before[static_cast<std::size_t>(row)];
        QCOMPARE(w.catalog().records()[static_cast<std::size_t>(row)].EXCLUIR,
                 std::string(was == "S" ? "N" : "S"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
