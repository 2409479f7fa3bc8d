// The window and the command line are two hosts of one operation table: the
// same run names the same parameters in its record, a settings problem
// reaches stderr from both, an error no operation expects is told and ends in
// a non-zero status in both, an informational log entry is no failure, and
// the history reads the records of both.
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ModalAnswerer.h"
#include "OffscreenWarnings.h"
#include "app/uQuelvora.h"
#include "cli/Cli.h"
#include "db/Services.h"
#include "operations/Operations.h"
#include "refdb/ReferenceDatabase.h"
#include "session/RunHistory.h"
#include "session/RunRecord.h"
#include "session/StateFolder.h"
#include "support/ScopedEnv.h"
#include "support/TestDatabase.h"

using namespace quelvora;
using quelvora::test::ModalAnswerer;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "operação:" and "parâmetro" lines of the last record in the text.
std::vector<std::string> namedParameters(const std::string& records) {
    const std::size_t head = records.rfind("=== Quelvora: registro de execução ===\n");
    std::istringstream in(head == std::string::npos ? std::string() : records.substr(head));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("operação: ") || line.starts_with("parâmetro ")) lines.push_back(line);
    return lines;
}

// What stderr (file descriptor 2) receives while the object lives.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& file) : file_(file) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* target = std::fopen(file.c_str(), "w");
        ::dup2(::fileno(target), 2);
        std::fclose(target);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        return readFile(file_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string file_;
    int saved_ = -1;
};

// The real table with the location removal's run replaced.
std::vector<operations::Operation> tableWithLocal99Run(void (*run)(Session&, const operations::Request&)) {
    std::vector<operations::Operation> rows(operations::table().begin(), operations::table().end());
    for (operations::Operation& row : rows)
        if (row.command == "remove-local99") row.run = run;
    return rows;
}

constexpr const char* kInformation = "Uma informação nova da operação: nada falhou.";

void logsAnInformation(Session& session, const operations::Request&) {
    session.runInFrame(ConnectFailureText::Removals, [&session] {
        session.RunCommand("DELETE FROM SCA_LOCALARMAZENAMENTO WHERE 1 = 0");
        session.AddLog(LogKind::Information, kInformation);
    });
}

void failsUnexpectedly(Session&, const operations::Request&) {
    throw std::logic_error("falha de teste que nenhuma operação espera");
}

}  // namespace

class HostAgreementTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::string settingsPath_;
    std::string zorvanTemplate_;
    int copies_ = 0;

    std::string copyOfZorvan() {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(zorvanTemplate_, path);
        return path;
    }

    static QPushButton* buttonOf(Tfrm_Quelvora& w, FrameControl control) {
        switch (control) {
            case FrameControl::btnIniciar:
                return w.btnIniciar;
            case FrameControl::btn_Remover_Estabelecimento_Zorvan:
                return w.btn_Remover_Estabelecimento_Zorvan;
            case FrameControl::btn_Remover_Local_99:
                return w.btn_Remover_Local_99;
            case FrameControl::btn_Remover_Usuario:
                return w.btn_Remover_Usuario;
            default:
                return nullptr;
        }
    }

    int runCli(std::vector<std::string> args, std::span<const operations::Operation> rows, std::string& out,
               std::string& err) {
        std::ostringstream outStream, errStream;
        cli::Terminal terminal{outStream, errStream, false, false, 80, {}};
        args.insert(args.end(), {"--yes", "--settings", settingsPath_});
        const int status = cli::run(args, terminal, {}, rows);
        out = outStream.str();
        err = errStream.str();
        return status;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        test::dropOffscreenWarnings();
        dir_ = std::make_unique<test::TempDir>();
        settingsPath_ = dir_->file("quelvora.conf");
        std::ofstream(settingsPath_) << "selection_path = " << dir_->file("Quelvora.CDS") << "\n";
        qputenv("QUELVORA_SETTINGS", QByteArray::fromStdString(settingsPath_));
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {3, 300});
        db::ServiceManager("service_mgr", "SYSDBA", "x").backup(zorvanTemplate_, dir_->file("acordo.fbk"));
    }

    // One row per operation of the table: a new operation fails here until
    // its expected record lines are written down. The record's parameters
    // are what each host is given: the code, the backup, the new file.
    void recordsNameTheSameParameters_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("expected");  // beyond the marks
        QTest::addColumn<QString>("marks");         // how the marks' line starts, for a row that uses them
        QTest::addColumn<bool>("closingMessage");   // a message box after the run
        struct Expected {
            QStringList lines;
            QString marks{};
            bool closingMessage = false;
        };
        const QString backup = qs(dir_->file("acordo.fbk"));
        const std::map<std::string, Expected> expected{
            {"clear",
             {{QStringLiteral("operação: clear")},
              QStringLiteral("parâmetro tabelas marcadas: SCG_LANCAMENTOCONTABIL,SCA_")}},
            {"remove-establishment",
             {{QStringLiteral("operação: remove-establishment"), QStringLiteral("parâmetro CODE: 2")}}},
            {"remove-local99", {{QStringLiteral("operação: remove-local99")}, {}, true}},
            {"remove-user", {{QStringLiteral("operação: remove-user"), QStringLiteral("parâmetro CODE: 5")}}},
            {"sweep", {{QStringLiteral("operação: sweep")}}},
            {"stats",
             {{QStringLiteral("operação: stats")},
              QStringLiteral("parâmetro tabelas contadas: SCG_LANCAMENTOCONTABIL,SCA_")}},
            {"compact", {{QStringLiteral("operação: compact")}}},
            {"restore",
             {{QStringLiteral("operação: restore"), QStringLiteral("parâmetro cópia: ") + backup,
               QStringLiteral("parâmetro destino: ") + qs(dir_->file("acordo-restaurado.fdb"))}}},
            {"verify", {{QStringLiteral("operação: verify"), QStringLiteral("parâmetro cópia: ") + backup}}},
        };
        for (const operations::Operation& row : operations::table()) {
            // An undo works on the undone run's database, not on one the
            // host names: both hosts' undo have suites of their own.
            if (row.databaseOfCode != nullptr) continue;
            const std::string command(row.command);
            const auto found = expected.find(command);
            const Expected e = found == expected.end() ? Expected{{QStringLiteral("?")}} : found->second;
            QTest::newRow(command.c_str()) << qs(command) << e.lines << e.marks << e.closingMessage;
        }
    }

    // The value of the expected record line "parâmetro NAME: VALUE"; empty
    // when there is none.
    static std::string parameter(const QStringList& lines, const QString& name) {
        const QString head = QStringLiteral("parâmetro ") + name + QStringLiteral(": ");
        for (const QString& line : lines)
            if (line.startsWith(head)) return line.mid(head.size()).toStdString();
        return {};
    }

    // Each operation once from its button and once from its command: the two
    // records name the same operation and parameters.
    void recordsNameTheSameParameters() {
        QFETCH(QString, command);
        QFETCH(QStringList, expected);
        QFETCH(QString, marks);
        QFETCH(bool, closingMessage);
        const operations::Operation* row =
            operations::findCommand(operations::table(), command.toStdString());
        QVERIFY(row != nullptr);
        QCOMPARE(row->usesMarks, !marks.isEmpty());
        const std::string code = parameter(expected, QStringLiteral("CODE"));
        const std::string backup = parameter(expected, QStringLiteral("cópia"));
        const std::string into = parameter(expected, QStringLiteral("destino"));
        QCOMPARE(row->input != operations::InputStep::None, !code.empty());
        QCOMPARE(row->takesBackup, !backup.empty());

        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        {
            Tfrm_Quelvora w(loadSettings());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const std::string database = copyOfZorvan();
            w.edt_Caminho->setText(qs(database));
            ModalAnswerer answerer;
            if (!code.empty()) answerer.answer(QStringLiteral("OK"), qs(code));
            if (!backup.empty()) answerer.answer(QStringLiteral("Abrir"), qs(backup));
            if (!into.empty()) answerer.answer(QStringLiteral("Salvar"), qs(into));
            // Every button asks (one inside its frame); a care entry when its
            // row has a question for its input.
            operations::Request request;
            request.databasePath = database;
            request.care.backup = backup;
            if (!into.empty()) request.care.into = into;
            if (row->appears.button || (row->confirmation != nullptr && !row->confirmation(request).empty()))
                answerer.answer(QStringLiteral("&Sim"));
            if (closingMessage) answerer.answer(QStringLiteral("OK"));
            if (row->control)
                buttonOf(w, *row->control)->click();
            else
                w.operate(*row);
            QCOMPARE(answerer.unexpected, 0);
            QVERIFY(answerer.scriptDone());
        }
        const std::string windowRecord = readFile(monthlyRunRecordPath(stateFolder(), std::time(nullptr)));

        std::vector<std::string> args{command.toStdString()};
        if (!code.empty()) args.push_back(code);
        if (!row->kinds.single()) args.insert(args.end(), {"--kind", "zorvan"});
        // The window's marks after start-up on both sides.
        if (row->usesMarks) args.insert(args.end(), {"--marks", "default"});
        if (!backup.empty()) args.push_back(backup);
        if (!into.empty()) {
            // The window's run made it; the command writes the same name again.
            std::filesystem::remove(into);
            args.insert(args.end(), {"--into", into});
        }
        const std::string log = dir_->file(command.toStdString() + ".log");
        args.insert(args.end(), {"--database", copyOfZorvan(), "--log", log});
        std::string out, err;
        QCOMPARE(runCli(args, operations::table(), out, err), cli::kExitOk);

        const std::vector<std::string> fromWindow = namedParameters(windowRecord);
        const std::vector<std::string> fromCli = namedParameters(readFile(log));
        QCOMPARE(fromWindow, fromCli);
        std::vector<std::string> named = fromWindow;
        if (row->usesMarks) {
            QCOMPARE(named.size(), std::size_t{2});
            QVERIFY2(named[1].starts_with(marks.toStdString()), named[1].c_str());
            named.pop_back();
        }
        QStringList namedList;
        for (const std::string& line : named) namedList << qs(line);
        QCOMPARE(namedList, expected);
    }

    // What the settings file held that could not be used reaches stderr
    // from both hosts, in the same words after the program's name.
    void settingsProblemsReachStderr() {
        const std::string path = dir_->file("problemas.conf");
        std::ofstream(path) << "selection_path = " << dir_->file("Quelvora.CDS") << "\ncor = azul\n";
        const std::string problem = path + ":2: chave desconhecida \"cor\"";

        std::string windowErr;
        {
            StderrCapture capture(dir_->file("stderr.txt"));
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"));
            Tfrm_Quelvora w(loadSettings(path));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(answerer.scriptDone());
            windowErr = capture.text();
        }
        std::ostringstream out, err;
        cli::Terminal terminal{out, err, false, false, 80, {}};
        QCOMPARE(cli::run({"list", "--kind", "pdv", "--settings", path}, terminal), cli::kExitOk);
        const std::string cliErr = err.str();
        QVERIFY2(cliErr.starts_with("quelvora-cli: " + problem), cliErr.c_str());
        QCOMPARE(windowErr, "Quelvora: " + cliErr.substr(std::string_view("quelvora-cli: ").size()));
    }

    // An error no operation throws is told and ends in a non-zero status.
    void unexpectedErrorGivesAMessageAndAStatus() {
        const std::vector<operations::Operation> rows = tableWithLocal99Run(failsUnexpectedly);
        {
            Tfrm_Quelvora w(loadSettings(), nullptr, rows);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.edt_Caminho->setText(qs(copyOfZorvan()));
            QCOMPARE(w.exitStatus(), 0);
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("&Sim"));
            answerer.answer(QStringLiteral("OK"));
            StderrCapture capture(dir_->file("stderr-janela.txt"));
            w.btn_Remover_Local_99->click();
            const std::string err = capture.text();
            QVERIFY(answerer.scriptDone());
            QCOMPARE(answerer.seen.back().text,
                     QStringLiteral("falha de teste que nenhuma operação espera."));
            QCOMPARE(answerer.seen.back().icon, QMessageBox::Critical);
            QCOMPARE(err,
                     std::string("Quelvora: erro inesperado: falha de teste que nenhuma operação espera\n"));
            QCOMPARE(w.exitStatus(), 1);
        }
        std::string out, err;
        const int status = runCli({"remove-local99", "--database", copyOfZorvan()}, rows, out, err);
        QVERIFY(status != cli::kExitOk);
        // After the confirmation, answered by --yes.
        QCOMPARE(err,
                 std::string("Confirma a exclusão do local \"99\" e toda movimentação vinculada ? s (--yes)\n"
                             "quelvora-cli: erro inesperado: falha de teste que nenhuma operação espera\n"));
    }

    // An entry that tells something, no failure, counts as none: the
    // record's summary and the command line's status say so.
    void informationEntryIsNoFailure() {
        const std::vector<operations::Operation> rows = tableWithLocal99Run(logsAnInformation);
        {
            Tfrm_Quelvora w(loadSettings(), nullptr, rows);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.edt_Caminho->setText(qs(copyOfZorvan()));
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("&Sim"));
            w.btn_Remover_Local_99->click();
            QVERIFY(answerer.scriptDone());
            QCOMPARE(answerer.unexpected, 0);
            QCOMPARE(w.mmo_Log->toPlainText(), QString::fromUtf8(kInformation));
            QCOMPARE(w.session().control().summary().statements, 1);
            QCOMPARE(w.session().control().summary().failures, 0);
        }
        std::string out, err;
        const std::string log = dir_->file("informacao.log");
        QCOMPARE(runCli({"remove-local99", "--database", copyOfZorvan(), "--log", log}, rows, out, err),
                 cli::kExitOk);
        QCOMPARE(out, std::string(kInformation) + "\n");
        QVERIFY2(readFile(log).find("resumo: comandos enviados 1, falhas 0,") != std::string::npos,
                 readFile(log).c_str());
    }

    // The month's file of the state folder after a window's run, a command
    // line's run recording there, and a run that died after its first
    // statement: the history lists them newest first, with what their
    // summaries said, and gives each one's block as its host wrote it.
    void historyReadsTheRecordsOfBothHosts() {
        test::TempDir state;
        test::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
        const std::string database = copyOfZorvan();
        RunSummary windowSummary;
        {
            Tfrm_Quelvora w(loadSettings());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.edt_Caminho->setText(qs(database));
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"), QStringLiteral("5"));
            answerer.answer(QStringLiteral("&Sim"));
            w.btn_Remover_Usuario->click();
            QVERIFY(answerer.scriptDone());
            windowSummary = w.session().control().summary();
        }
        const std::string file = monthlyRunRecordPath(stateFolder(), std::time(nullptr));
        const std::string windowBlock = readFile(file);
        std::string out, err;
        QCOMPARE(
            runCli({"remove-local99", "--database", database}, operations::table(), out, err),
            cli::kExitOk);
        {
            // As a killed process leaves it: a head and a statement, no summary.
            RunRecord dying(file);
            RunInfo info;
            info.startTime = "2099-01-01 00:00:00";
            info.kind = "PDV";
            info.databasePath = "/dados/PDV.FDB";
            info.operation = "clear";
            dying.runStarted(info);
            StatementRecord statement;
            statement.sql = "DELETE FROM PDV_VENDA";
            statement.rowsAffected = 3;
            dying.statementDone(statement);
        }

        const RunHistory history = readRunHistory(stateFolder());
        QVERIFY(history.problems.empty());
        QCOMPARE(history.runs.size(), std::size_t{3});
        const RecordedRun& unfinished = history.runs[0];
        const RecordedRun& fromCli = history.runs[1];
        const RecordedRun& fromWindow = history.runs[2];
        QCOMPARE(unfinished.operation, std::string("clear"));
        QCOMPARE(runOutcomeText(unfinished.outcome), "inacabada");
        QVERIFY(!unfinished.rowsAffected && !unfinished.failures);
        QCOMPARE(readRunText(unfinished).text,
                 std::string("=== Quelvora: registro de execução ===\n"
                             "início: 2099-01-01 00:00:00\n"
                             "usuário: \n"
                             "tipo: PDV\n"
                             "banco de dados: /dados/PDV.FDB\n"
                             "operação: clear\n"
                             "ensaio (nada gravado): não\n"
                             "comando 0.0 ms, 3 linha(s): DELETE FROM PDV_VENDA\n"));

        QCOMPARE(fromCli.operation, std::string("remove-local99"));
        QCOMPARE(runOutcomeText(fromCli.outcome), "concluída");
        QCOMPARE(fromCli.database, database);
        QVERIFY2(
            err.find("linhas afetadas " + std::to_string(*fromCli.rowsAffected) + ",") != std::string::npos,
            err.c_str());

        QCOMPARE(fromWindow.operation, std::string("remove-user"));
        QCOMPARE(runOutcomeText(fromWindow.outcome), "concluída");
        QCOMPARE(fromWindow.kind, std::string("ZORVAN"));
        QCOMPARE(fromWindow.database, database);
        QCOMPARE(fromWindow.parameters, (std::vector<std::pair<std::string, std::string>>{{"CODE", "5"}}));
        QCOMPARE(*fromWindow.rowsAffected, windowSummary.rowsAffected);
        QCOMPARE(*fromWindow.failures, 0);
        QVERIFY(!fromWindow.dryRun);
        // The block without the blank line that follows every summary.
        QCOMPARE(readRunText(fromWindow).text + "\n", windowBlock);
    }
};

QTEST_MAIN(HostAgreementTest)
#include "HostAgreementTest.moc"
