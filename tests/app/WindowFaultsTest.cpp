// The real window under faults and bad input: a database short of tables and
// columns, hostile answers to the two input boxes, and the controls a user
// can still reach while a clearing run works through a generated database.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ModalAnswerer.h"
#include "WindowSuite.h"
#include "app/Dialogs.h"
#include "app/uQuelvora.h"
#include "catalog/Catalog.h"
#include "clearing/Recipes.h"
#include "db/Statement.h"
#include "refdb/ReferenceDatabase.h"
#include "removals/Removals.h"
#include "removals/Scripts.h"
#include "session/Session.h"
#include "support/TestDatabase.h"
#include "support/TraceRecorder.h"
#include "support/UserRemovalSchema.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

// UTF-8 conversion, so the Portuguese texts and paths compare as written.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The status text every operation leaves behind, whether it succeeded or failed.
const QString kEndOfRun = QStringLiteral("Fim de Processamento...");
// The log entry that comes before each failed statement; the statement's text follows on the next
// line.
const QString kStatementFailure = QStringLiteral("Falha na execução do Comando:");
// Ninety-seven dashes, compared against the separator entries the log writes between tables.
const QString kSeparator = QString(97, QLatin1Char('-'));

// User 1 and user 5 exist, with one client and one system row pointing at user 5. After removing
// user 5, lackingSchemaThenAnotherPath expects only user 1 left and the client pointing at 1.
const std::vector<std::string> kUserSchema = test::userRemovalSchema({
    "INSERT INTO SCA_SENHA VALUES (1, 'GENERICO')",
    "INSERT INTO SCA_SENHA VALUES (5, 'ANA')",
    "INSERT INTO SCA_CLIENTE VALUES (11, 5)",
    "INSERT INTO SCA_SENHASISTEMA VALUES (5)",
});

}  // namespace

// Each slot gets a freshly exposed window. establishmentsPath_ is shared by every data row and
// checked unchanged by each of them.
class WindowFaultsTest : public test::WindowSuite {
    Q_OBJECT

private:
    // Two establishments, 1 Matriz and 2 Filial. No data row may alter them.
    std::string establishmentsPath_;

    // Clears every mark first, so after it only the listed names are marked.
    void markOnly(std::initializer_list<std::string_view> names) {
        MarkAll(w_->catalog(), "N");
        for (std::string_view name : names) SetTableMark(w_->catalog(), name, "S");
    }
    // Called after each operation to check that the operation frame has re-enabled every control
    // it disabled.
    bool allFrameControlsEnabled() const {
        const std::vector<QWidget*> controls = frameControls();
        return std::all_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isEnabled(); });
    }
    // Names of one group that the other group does not share.
    static std::vector<std::string_view> onlyIn(std::span<const std::string_view> group,
                                                std::span<const std::string_view> other) {
        // Keeps group's order and any duplicates in it. The search is linear per name, which is
        // enough for catalog groups.
        std::vector<std::string_view> out;
        for (std::string_view name : group)
            if (std::find(other.begin(), other.end(), name) == other.end()) out.push_back(name);
        return out;
    }

private slots:
    void initTestCase() {
        setUpSuite();
        establishmentsPath_ = dir_->file("estabelecimentos.fdb");
        // One table with two rows, created once. Every establishmentAnswers row verifies that both
        // rows are still there.
        test::createDatabase(
            establishmentsPath_,
            {"CREATE TABLE SCA_EMPRESA (EMP_CODIGO INTEGER NOT NULL PRIMARY KEY, "
             "EMP_NOME VARCHAR(40))",
             "INSERT INTO SCA_EMPRESA VALUES (1, 'Matriz')", "INSERT INTO SCA_EMPRESA VALUES (2, 'Filial')"});
    }

    void init() { QVERIFY(openWindow(Focus::Exposed)); }
    void cleanup() { closeWindow(); }

    // A clearing run and the location '99' removal on a database short of
    // tables and columns give their entries and end normally; the next
    // operation, on another path, starts with an empty log and succeeds.
    void lackingSchemaThenAnotherPath() {
        Tfrm_Quelvora& w = *w_;
        const std::string lacking = dir_->file("incompleto.fdb");
        // Only the three tables below exist, each missing a column the operations name, so most
        // statements must fail without stopping the run.
        test::createDatabase(lacking,
                             {
                                 // Without LGE_CODIGO_LANCAMENTOCONTABIL.
                                 "CREATE TABLE SCA_LANCAMENTOGERENCIAL (LGE_PK INTEGER NOT NULL PRIMARY KEY)",
                                 "CREATE TABLE SCG_LANCAMENTOCONTABIL (ID INTEGER NOT NULL PRIMARY KEY)",
                                 "INSERT INTO SCG_LANCAMENTOCONTABIL VALUES (1)",
                                 "INSERT INTO SCG_LANCAMENTOCONTABIL VALUES (2)",
                                 // Without LAR_PK_LOCALARMAZENAMENTO.
                                 "CREATE TABLE SCA_LOCALARMAZENAMENTO (LAR_CODIGO VARCHAR(5))",
                                 "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES ('99')",
                                 "INSERT INTO SCA_LOCALARMAZENAMENTO VALUES ('01')",
                             });
        w.edt_Caminho->setText(qs(lacking));
        // Only SCG_LANCAMENTOCONTABIL is marked, so the clearing run's entries all concern it and
        // its related tables.
        markOnly({"SCG_LANCAMENTOCONTABIL"});
        ModalAnswerer answerer;

        // Answers are consumed in the order the dialogs appear; this one accepts the run's
        // confirmation.
        answerer.answer(QStringLiteral("&Sim"));
        w.btnIniciar->click();
        // The release statement of the first ZORVAN recipe. It touches the missing
        // LGE_CODIGO_LANCAMENTOCONTABIL column, so its failure is logged first.
        const std::string release = clearing::releaseStatement(clearing::recipesFor(DatabaseKind::Zorvan)[0]);
        QStringList lines = logLines();
        // Guards the indexing of lines[0] and lines[1] and the slice of the last seven lines
        // below.
        QVERIFY2(lines.size() > 9, qPrintable(log()));
        QCOMPARE(lines[0], kStatementFailure);
        QCOMPARE(lines[1], qs(release));
        // The tail: the missing detail table, the two deleted rows of SCG_LANCAMENTOCONTABIL, the
        // missing generator and the missing lot table, each group closed by a separator.
        QCOMPARE(
            lines.mid(lines.size() - 7),
            (QStringList{QStringLiteral("Tabela SCG_LANCAMENTOCONTABILDETALHE Inexistente"), kSeparator,
                         QStringLiteral("SCG_LANCAMENTOCONTABIL ( 2 )"),
                         QStringLiteral("Generator GEN_LCO_PK_LANCAMENTOCONTABIL inexistente"), kSeparator,
                         QStringLiteral("Tabela SCG_LOTECONTABIL Inexistente"), kSeparator}));
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(allFrameControlsEnabled());
        // Both rows are deleted despite the earlier failures.
        QCOMPARE(test::Probe(lacking).count("SCG_LANCAMENTOCONTABIL"), 0LL);

        answerer.answer(QStringLiteral("&Sim"));
        // The first answer confirms the removal; OK dismisses the box asking the user to set "NÃO
        // UTILIZA SALDO PARCIAL".
        answerer.answer(QStringLiteral("OK"));
        w.btn_Remover_Local_99->click();
        QCOMPARE(answerer.seen.back().text,
                 QStringLiteral("Antes de utilizar o sistema, acesse a instalação e defina que \"NÃO\" "
                                "UTILIZA SALDO PARCIAL"));
        // Only the last row, which names nothing but LAR_CODIGO, finds what it
        // needs; every other row has its entry, statement on its own line.
        std::vector<std::string> expected = Local99Statements("'99'");
        // The last statement of Local99Statements succeeds, so it is dropped from the expected
        // failures.
        expected.pop_back();
        std::vector<std::string> failed;
        lines = logLines();
        // Stopping at i + 1 < size guarantees the line after a failure header exists.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == kStatementFailure) failed.push_back(lines[i + 1].toStdString());
        QCOMPARE(failed, expected);
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(allFrameControlsEnabled());
        // Only the '99' location is deleted; '01' stays.
        QCOMPARE(test::Probe(lacking).column("SELECT LAR_CODIGO FROM SCA_LOCALARMAZENAMENTO"),
                 std::vector<std::string>{"01"});

        const std::string users = dir_->file("usuarios.fdb");
        test::createDatabase(users, kUserSchema);
        // A different path for the next operation; its log must start empty rather than keep the
        // previous entries.
        w.edt_Caminho->setText(qs(users));
        // The input box is answered with user code 5, then the removal is confirmed.
        answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
        answerer.answer(QStringLiteral("&Sim"));
        w.btn_Remover_Usuario->click();
        QVERIFY2(log().isEmpty(), qPrintable(log()));
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(allFrameControlsEnabled());
        {
            test::Probe probe(users);
            // User 5 is gone, and the client that pointed at user 5 now points at user 1.
            QCOMPARE(probe.column("SELECT SEN_CODIGO FROM SCA_SENHA"), std::vector<std::string>{"1"});
            QCOMPARE(probe.column("SELECT CLI_CODIGO_USUARIO FROM SCA_CLIENTE"),
                     std::vector<std::string>{"1"});
        }
        // Checked last because the answerer's script spans all three operations above.
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
    }

    void establishmentAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inputButton");
        // The expected statement is the establishment lookup with the number written back in
        // decimal.
        QTest::addColumn<QString>("query");        // the one statement sent; empty: none
        QTest::addColumn<QString>("confirmText");  // empty: no confirmation
        QTest::addColumn<QString>("errorText");

        const QString ok = QStringLiteral("OK");
        const QString missing = QStringLiteral("O estabelecimento informado não existe.");
        const auto query = [](const char* code) {
            return QStringLiteral("SELECT EMP_CODIGO FROM SCA_EMPRESA WHERE EMP_CODIGO = ") +
                   QLatin1String(code);
        };
        // In every rejected row, nothing reaches the database and the same "does not exist" error
        // follows.
        QTest::newRow("empty") << "" << ok << ""
                               << "" << missing;
        QTest::newRow("cancelled") << "2"
                                   << "Cancelar"
                                   << ""
                                   << "" << missing;
        QTest::newRow("blanks") << "   " << ok << ""
                                << "" << missing;
        QTest::newRow("plus alone") << "+" << ok << ""
                                    << "" << missing;
        QTest::newRow("minus alone") << "-" << ok << ""
                                     << "" << missing;
        // Zero and negatives still reach the lookup: -0 is written back as 0 and 007 as 7. Neither
        // matches a row, so the same error follows.
        QTest::newRow("0") << "0" << ok << query("0") << "" << missing;
        QTest::newRow("-0") << "-0" << ok << query("0") << "" << missing;
        QTest::newRow("-7") << "-7" << ok << query("-7") << "" << missing;
        QTest::newRow("007") << "007" << ok << query("7") << "" << missing;
        // The largest 32-bit value is the highest accepted. One above it, or one below the
        // minimum, sends nothing.
        QTest::newRow("int max") << "2147483647" << ok << query("2147483647") << "" << missing;
        QTest::newRow("int max + 1") << "2147483648" << ok << ""
                                     << "" << missing;
        QTest::newRow("int min - 1") << "-2147483649" << ok << ""
                                     << "" << missing;
        QTest::newRow("twenty digits") << "99999999999999999999" << ok << ""
                                       << "" << missing;
        QTest::newRow("exponent") << "1e3" << ok << ""
                                  << "" << missing;
        QTest::newRow("hexadecimal") << "0x10" << ok << ""
                                     << "" << missing;
        QTest::newRow("trailing letter") << "12a" << ok << ""
                                         << "" << missing;
        // Full-width digits are not accepted as decimal digits.
        QTest::newRow("full-width digits") << QString::fromUtf8("１２") << ok << ""
                                           << "" << missing;
        QTest::newRow("10000 digits") << QString(10000, QLatin1Char('1')) << ok << ""
                                      << "" << missing;
        QTest::newRow("10000 letters") << QString(10000, QLatin1Char('x')) << ok << ""
                                       << "" << missing;
        QTest::newRow("10000 nines") << QString(10000, QLatin1Char('9')) << ok << ""
                                     << "" << missing;
        QTest::newRow("letters") << "abc" << ok << ""
                                 << "" << missing;
        // The quote and semicolons never reach a statement; the answer is rejected before any
        // query.
        QTest::newRow("quotes and semicolons") << "1'; DELETE FROM SCA_EMPRESA; --" << ok << ""
                                               << "" << missing;
        // An existing code, typed with a sign, zeros and blanks, comes back as
        // its number in the confirmation.
        QTest::newRow("existing, refused") << " +001 " << ok << query("1")
                                           << "Confirma a exclusão do estabelecimento 1 e toda movimentação "
                                              "vinculada ?"
                                           << "Operação Cancelada.";
    }

    // Whatever is typed, only a whole number written back in decimal digits
    // reaches a statement; the database is never changed.
    void establishmentAnswers() {
        QFETCH(QString, typed);
        QFETCH(QString, inputButton);
        QFETCH(QString, query);
        QFETCH(QString, confirmText);
        QFETCH(QString, errorText);
        Tfrm_Quelvora& w = *w_;
        w.edt_Caminho->setText(qs(establishmentsPath_));

        ModalAnswerer answerer;
        // Each answer pairs a button with the text typed into the input box before pressing it.
        answerer.answer(inputButton, typed);
        // Refusing the confirmation is scripted only for rows that expect one; the error box's OK
        // always follows.
        if (!confirmText.isEmpty()) answerer.answer(QStringLiteral("&Não"));
        answerer.answer(QStringLiteral("OK"));
        std::vector<std::string> sent;
        {
            // The recorder lives only around the click, so the Probe query at the end of this slot
            // is not captured.
            test::TraceRecorder recorder;
            w.btn_Remover_Estabelecimento_Zorvan->click();
            sent = recorder.statements();
        }
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        // Either nothing was sent, or exactly the one lookup with the normalized number.
        QCOMPARE(sent, query.isEmpty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{query.toStdString()});
        // Input box and error box, plus the confirmation in between when the number exists.
        QCOMPARE(answerer.seen.size(), std::size_t{confirmText.isEmpty() ? 2u : 3u});
        if (!confirmText.isEmpty()) QCOMPARE(answerer.seen[1].text, confirmText);
        const test::SeenDialog& error = answerer.seen.back();
        QCOMPARE(error.title, QStringLiteral("ZORVAN - Limpeza do Banco de Dados"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.text, errorText);
        // A rejected or refused answer logs nothing, yet the status still reaches the end-of-run
        // text.
        QVERIFY(log().isEmpty());
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(allFrameControlsEnabled());
        test::Probe probe(establishmentsPath_);
        // The database is unchanged in every row.
        QCOMPARE(probe.column("SELECT EMP_CODIGO || ':' || EMP_NOME FROM SCA_EMPRESA ORDER BY 1"),
                 (std::vector<std::string>{"1:Matriz", "2:Filial"}));
    }

    void userAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inputButton");
        QTest::addColumn<QString>("confirmText");  // empty: no confirmation
        QTest::addColumn<QString>("confirmButton");
        QTest::addColumn<QString>("errorText");  // empty: no error box

        // The number written back in the confirmation is the parsed value, not the typed text.
        const auto confirmFor = [](const char* n) {
            return QStringLiteral("Confirma a exclusão do usuário ") + QLatin1String(n) +
                   QStringLiteral(" do banco de dados ?");
        };
        const QString ok = QStringLiteral("OK");
        const QString yes = QStringLiteral("&Sim"), no = QStringLiteral("&Não");
        const QString refused = QStringLiteral("O código do usuário deve ser informado.");
        // The conversion error quotes what was typed, cut at 32 characters.
        const struct {
            const char* name;
            QString typed;
            QString error;
        } notNumbers[] = {
            {"empty", QString(), QStringLiteral("'' não é um número inteiro válido.")},
            {"blanks", QStringLiteral("   "), QStringLiteral("'   ' não é um número inteiro válido.")},
            {"plus alone", QStringLiteral("+"), QStringLiteral("'+' não é um número inteiro válido.")},
            {"minus alone", QStringLiteral("-"), QStringLiteral("'-' não é um número inteiro válido.")},
            {"letters", QStringLiteral("abc"), QStringLiteral("'abc' não é um número inteiro válido.")},
            {"int max + 1", QStringLiteral("2147483648"),
             QStringLiteral("'2147483648' não é um número inteiro válido.")},
            {"int min - 1", QStringLiteral("-2147483649"),
             QStringLiteral("'-2147483649' não é um número inteiro válido.")},
            {"eleven digits", QStringLiteral("99999999999"),
             QStringLiteral("'99999999999' não é um número inteiro válido.")},
            {"twenty digits", QStringLiteral("99999999999999999999"),
             QStringLiteral("'99999999999999999999' não é um número inteiro válido.")},
            {"exponent", QStringLiteral("1e3"), QStringLiteral("'1e3' não é um número inteiro válido.")},
            {"hexadecimal", QStringLiteral("0x10"), QStringLiteral("'0x10' não é um número inteiro válido.")},
            {"trailing letter", QStringLiteral("12a"),
             QStringLiteral("'12a' não é um número inteiro válido.")},
            {"full-width digits", QString::fromUtf8("１２"),
             QString::fromUtf8("'１２' não é um número inteiro válido.")},
            {"10000 digits", QString(10000, QLatin1Char('7')),
             QStringLiteral("'77777777777777777777777777777777...' não é um número inteiro válido.")},
            {"quotes and semicolons", QStringLiteral("1'; DELETE FROM SCA_EMPRESA; --"),
             QStringLiteral("'1'; DELETE FROM SCA_EMPRESA; --' não é um número inteiro válido.")},
        };
        // For each row that is not a number, OK is pressed on the input box and only the
        // conversion error follows.
        for (const auto& row : notNumbers)
            QTest::newRow(row.name) << row.typed << ok << ""
                                    << "" << row.error;
        // A cancelled box gives the empty answer, whatever was typed.
        QTest::newRow("cancelled") << "12"
                                   << "Cancelar"
                                   << ""
                                   << "" << QStringLiteral("'' não é um número inteiro válido.");
        // Zero and negative codes get a confirmation; even after Yes they are refused without a
        // statement. -5 is refused although user 5 exists.
        QTest::newRow("0") << "0" << ok << confirmFor("0") << yes << refused;
        QTest::newRow("-0") << "-0" << ok << confirmFor("0") << yes << refused;
        QTest::newRow("-3") << "-3" << ok << confirmFor("-3") << yes << refused;
        QTest::newRow("-5") << "-5" << ok << confirmFor("-5") << yes << refused;
        // Refusing the confirmation ends quietly: no error box follows.
        QTest::newRow("007, No") << "007" << ok << confirmFor("7") << no << "";
        QTest::newRow("+8 with blanks, No") << " +8 " << ok << confirmFor("8") << no << "";
        QTest::newRow("int max, No") << "2147483647" << ok << confirmFor("2147483647") << no << "";
    }

    // The conversion error for what is not a whole number, the number written
    // back in the confirmation for what is; no statement is ever sent.
    void userAnswers() {
        QFETCH(QString, typed);
        QFETCH(QString, inputButton);
        QFETCH(QString, confirmText);
        QFETCH(QString, confirmButton);
        QFETCH(QString, errorText);
        // Every row must expect at least one dialog after the input box.
        QVERIFY(!confirmText.isEmpty() || !errorText.isEmpty());
        Tfrm_Quelvora& w = *w_;
        const std::string users = dir_->file("usuarios-respostas.fdb");
        // Created on the first row and reused by the rest; each row checks that both users are
        // still there.
        if (!std::filesystem::exists(users)) test::createDatabase(users, kUserSchema);
        w.edt_Caminho->setText(qs(users));

        ModalAnswerer answerer;
        answerer.answer(inputButton, typed);
        if (!confirmText.isEmpty()) answerer.answer(confirmButton);
        if (!errorText.isEmpty()) answerer.answer(QStringLiteral("OK"));
        std::vector<std::string> sent;
        {
            test::TraceRecorder recorder;
            w.btn_Remover_Usuario->click();
            sent = recorder.statements();
        }
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());
        QVERIFY(sent.empty());
        // seen[0] is the input box, so the optional confirmation is at index 1.
        std::size_t next = 1;
        if (!confirmText.isEmpty()) QCOMPARE(answerer.seen.at(next++).text, confirmText);
        // Input box, optional confirmation, and optional error box, with nothing beyond them.
        QCOMPARE(answerer.seen.size(), next + (errorText.isEmpty() ? 0 : 1));
        if (!errorText.isEmpty()) {
            const test::SeenDialog& error = answerer.seen.back();
            QCOMPARE(error.title, QStringLiteral("ZORVAN - Limpeza do Banco de Dados"));
            QCOMPARE(error.icon, QMessageBox::Critical);
            QCOMPARE(error.text, errorText);
            // The error box offers OK only.
            QCOMPARE(error.buttons, QStringList{QStringLiteral("OK")});
        }
        // Unlike the establishment case, the status stays empty here as well as the log.
        QVERIFY(log().isEmpty() && status().isEmpty());
        QVERIFY(allFrameControlsEnabled());
        // Both users remain in every row.
        QCOMPARE(test::Probe(users).count("SCA_SENHA"), 2LL);
    }

    // During a run on a generated database: Space, both group check boxes,
    // saving and loading the selection, and a close from the title bar. The
    // marks changed count for the recipes ahead; the close waits for the
    // run's end and its final commit.
    void controlsUsedDuringAClearingRun() {
        Tfrm_Quelvora& w = *w_;
        const std::string path = dir_->file("referencia.fdb");
        // A generated ZORVAN database built with the given parameters, large enough for the run to
        // still be going when the timer fires.
        refdb::buildReferenceDatabase(path, DatabaseKind::Zorvan, {2, 500});
        w.edt_Caminho->setText(qs(path));
        // Produtos marked before the run, unmarked during it; Tabelas the other
        // way round, through a saved and reloaded selection.
        w.cb_Produtos->click();
        // Entries of Produtos that Tabelas lacks, so clicks on Tabelas cannot change them.
        const auto produtosOnly = onlyIn(produtosGroup(), tabelasGroup());
        const auto tabelas = tabelasGroup();
        long long pmpfBefore = 0, basesBefore = 0;
        {
            test::Probe probe(path);
            pmpfBefore = probe.count("SCA_PMPFITEM");
            basesBefore = probe.count("SCA_BASES_DADOS_PDV");
        }
        // Both tables must hold rows, or the checks after the run would prove nothing.
        QVERIFY(pmpfBefore > 0 && basesBefore > 0);

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Sim"));
        // OK answers the box confirming the selection was saved.
        answerer.answer(QStringLiteral("OK"));  // "O arquivo foi salvo com sucesso."

        // Each result is stored as a flag and checked only after the run, because a QVERIFY inside
        // the lambda would return only from the lambda.
        struct {
            bool acted = false, gridDisabled = false, spaceToggled = false, spaceRestored = false;
            bool produtosUnmarked = false, tabelasMarked = false, saved = false, tabelasUnmarked = false;
            bool loaded = false, openAfterClose = false;
            QString statusAtTick;
        } seen;
        const auto allMarked = [this](auto names, const char* mark) {
            for (std::string_view name : names)
                if (markOf(name) != mark) return false;
            return true;
        };
        // With interval zero the timer fires whenever the run's event processing lets it, which
        // lets this callback act as the user mid-run.
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            // Acts once, and only after the session reports a run in progress.
            if (seen.acted || !w.session().running()) return;
            seen.acted = true;
            seen.statusAtTick = status();
            seen.gridDisabled = !w.dbg_Tabelas->isEnabled();
            // Space goes to whatever has the focus; the window's key handler
            // toggles the catalog's current entry, the one the run tested last.
            QWidget* target = w.focusWidget() != nullptr ? w.focusWidget() : &w;
            const std::string current = w.catalog().current().TABELA_NOME;
            const std::string mark = w.catalog().current().EXCLUIR;
            QTest::keyClick(target, Qt::Key_Space);
            seen.spaceToggled = w.catalog().current().TABELA_NOME == current &&
                                w.catalog().current().EXCLUIR == (mark == "S" ? "N" : "S");
            QTest::keyClick(target, Qt::Key_Space);
            seen.spaceRestored = w.catalog().current().EXCLUIR == mark;

            w.cb_Produtos->click();
            seen.produtosUnmarked = allMarked(produtosOnly, "N");
            w.cb_Tabelas->click();
            seen.tabelasMarked = allMarked(tabelas, "S");
            // The old selection file is removed first, so finding it afterwards proves the save
            // during the run wrote it.
            std::filesystem::remove(selectionPath_);
            w.btn_SalvarSelecao->click();
            seen.saved = std::filesystem::exists(selectionPath_);
            w.cb_Tabelas->click();
            seen.tabelasUnmarked = allMarked(tabelas, "N");
            // Loading restores the saved state: Tabelas marked and the Produtos-only entries
            // unmarked.
            w.btn_AbrirSelecao->click();
            seen.loaded = allMarked(tabelas, "S") && allMarked(produtosOnly, "N");
            // The close is only recorded here; right after it the window is expected to still be
            // visible.
            w.close();
            seen.openAfterClose = w.isVisible();
        });
        user.start();
        w.btnIniciar->click();
        // click returns when the run has ended, so the timer stops only after the whole run.
        user.stop();

        QVERIFY(seen.acted);
        // Printed for information only; no assertion depends on the status at that tick.
        qInfo("first tick of the run: %s", qPrintable(seen.statusAtTick));
        QVERIFY(seen.gridDisabled);
        QVERIFY(seen.spaceToggled);
        QVERIFY(seen.spaceRestored);
        QVERIFY(seen.produtosUnmarked);
        QVERIFY(seen.tabelasMarked);
        QVERIFY(seen.saved);
        QVERIFY(seen.tabelasUnmarked);
        QVERIFY(seen.loaded);
        QVERIFY(seen.openAfterClose);
        // The close asked for during the run took effect after the run ended.
        QVERIFY(!w.isVisible());
        QCOMPARE(status(), kEndOfRun);
        QVERIFY(!w.session().DB_GERAL.connected());
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(answerer.scriptDone());

        // The run never changes the marks: they are those the user left.
        QVERIFY(allMarked(tabelas, "S") && allMarked(produtosOnly, "N"));
        const QStringList lines = logLines();
        // SCA_BASES_DADOS_PDV, marked through Tabelas during the run, is logged with its full
        // count. SCA_PMPFITEM, unmarked with Produtos, has no entry.
        QVERIFY2(lines.contains(QStringLiteral("SCA_BASES_DADOS_PDV ( %1 )").arg(basesBefore)),
                 qPrintable(log()));
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QStringLiteral("SCA_PMPFITEM")), qPrintable(line));
        test::Probe probe(path);
        QCOMPARE(probe.count("SCA_BASES_DADOS_PDV"), 0LL);
        // The database agrees: one table is emptied, and the other keeps all its rows.
        QCOMPARE(probe.count("SCA_PMPFITEM"), pmpfBefore);
    }
};

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
