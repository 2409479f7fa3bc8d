// The Windows window's context menu through its messages: the database care
// of the operation table, the entries off during a run, the step after a
// run and the restore's file dialogs.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogScript.h"
#include "WindowFixture.h"
#include "operations/Operations.h"
#include "session/Settings.h"
#include "support/ProbeRow.h"
#include "support/TempDir.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

using namespace quelvora;
using quelvora::test::DialogScript;
using quelvora::test::WindowTest;

namespace {

using Entry = std::pair<std::wstring, bool>;

// The entries of a menu as shown: caption ("-" for a separator) and whether
// it is enabled.
std::vector<std::pair<std::wstring, bool>> entries(HMENU menu) {
    std::vector<std::pair<std::wstring, bool>> all;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            all.emplace_back(L"-", true);
            continue;
        }
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        all.emplace_back(text, (state & (MF_GRAYED | MF_DISABLED)) == 0);
    }
    return all;
}

// What the probes saw, for the test to read.
struct ProbeSeen {
    int runs = 0;
    bool backupAsked = false;  // the run control held a backup folder
};
ProbeSeen probeSeen;

// A care step that says in the log what it was given, inside a frame of its
// own (whose connection the stand-in client refuses).
void probeRun(Session& session, const operations::Request& request) {
    ++probeSeen.runs;
    probeSeen.backupAsked = session.control().backupBeforeRun().has_value();
    // A backup would go to the client before the connection.
    if (probeSeen.backupAsked) return;
    session.runInFrame(ConnectFailureText::Removals, [] {}, [&] {
        session.AddLog(LogKind::Information,
                       "sonda executada" + (request.care.backup.empty() ? std::string() : ": " + request.care.backup));
    });
}

bool askBackupToRead(OperationHost& host, const std::string& databasePath, operations::CareInput& care) {
    const auto file = host.chooseFile(OperationHost::FileChoice::Open, "Cópia de segurança a ler",
                                      "Cópias de segurança (*.fbk *.gbk);;Todos os arquivos (*)", databasePath);
    if (!file) return false;
    care.backup = *file;
    return true;
}

bool askBackupToWrite(OperationHost& host, const std::string& databasePath, operations::CareInput& care) {
    const auto file =
        host.chooseFile(OperationHost::FileChoice::Save, "Nova cópia", "Cópias de segurança (*.fbk)", databasePath);
    if (!file) return false;
    care.backup = *file;
    return true;
}

// A connected run without a database, for the button: the frame's steps as
// the run control hears them, and the entries the case asks for.
struct StandInRun {
    bool connected = true;
    bool failure = false;
};
StandInRun standInRun;

void standInClear(Session& session, const operations::Request&) {
    RunControl& control = session.control();
    probeSeen.backupAsked = control.backupBeforeRun().has_value();
    control.frameOpened();
    if (standInRun.connected) control.connected();
    session.AddLog(standInRun.failure ? LogKind::Failure : LogKind::Information, "limpeza de teste");
    control.frameClosed();
}

// The window's button rows, the clearing one optionally replaced by the
// stand-in run, then three care probes: the step after a run, one for
// either kind that reads a backup, one for ZORVAN only that writes one.
std::vector<operations::Operation> tableWithProbes(bool standInButton) {
    std::vector<operations::Operation> rows;
    for (const operations::Operation& row : operations::table()) {
        if (!row.control) continue;
        rows.push_back(row);
        if (standInButton && row.control == FrameControl::btnIniciar) {
            rows.back().run = standInClear;
            rows.back().confirmation = nullptr;
        }
    }
    // The step after a run, asking nothing.
    operations::Operation probe = test::probeCareRow("sweep", probeRun, "Sonda de varredura");
    rows.push_back(probe);
    probe.command = "restore";
    probe.menuText = "Sonda de leitura";
    probe.askCare = askBackupToRead;
    probe.afterRun = false;
    rows.push_back(probe);
    probe.command = "compact";
    probe.kinds = operations::kZorvanOnly;
    probe.menuText = "Sonda de escrita";
    probe.askCare = askBackupToWrite;
    rows.push_back(probe);
    return rows;
}

constexpr wchar_t kProbeConnectionFailure[] =
    L"Falha durante Tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está Correto.\r\n"
    L"fbclient.dll de teste: conexão recusada";

// The operation table's care rows between the checkable entries and the
// records, in its order.
TEST_F(WindowTest, ContextMenuOfTheOperationTable) {
    HMENU menu = w_->contextMenu();
    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"Interromper o processamento\tEsc", false},
        {L"-", true},
        {L"Simular (nada será gravado)\tAlt+M", true},
        {L"Fazer cópia de segurança antes de executar", true},
        {L"-", true},
        {L"Limpar versões antigas (sweep)", true},
        {L"Compactar o banco de dados...", true},
        {L"Restaurar uma cópia de segurança...", true},
        {L"Conferir uma cópia de segurança...", true},
        {L"Estatísticas do banco de dados", true},
        {L"-", true},
        {L"Abrir pasta dos registros", true},
        {L"Histórico de execuções", true},
    };
    EXPECT_EQ(entries(menu), expected);
    DestroyMenu(menu);
}

TEST_F(WindowTest, CareEntriesRunTheirRowsFromTheContextMenu) {
    const std::vector<operations::Operation> rows = tableWithProbes(false);
    open(loadSettings(), rows);
    probeSeen = {};
    HMENU menu = w_->contextMenu();
    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"Interromper o processamento\tEsc", false},
        {L"-", true},
        {L"Simular (nada será gravado)\tAlt+M", true},
        {L"Fazer cópia de segurança antes de executar", true},
        {L"-", true},
        {L"Sonda de varredura", true},
        {L"Sonda de leitura", true},
        {L"Sonda de escrita", true},
        {L"-", true},
        {L"Abrir pasta dos registros", true},
        {L"Histórico de execuções", true},
    };
    EXPECT_EQ(entries(menu), expected);
    const UINT readId = GetMenuItemID(menu, 6);
    const UINT writeId = GetMenuItemID(menu, 7);
    DestroyMenu(menu);
    auto choose = [&](UINT id) {
        SendMessageW(w_->handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        w_->processMessages();
    };

    // The file dialog starts at the database's path; cancelled, nothing runs.
    test::TempDir files;
    const std::string backup = files.file("zorvan.fbk");
    std::ofstream(backup) << "cópia";
    SetWindowTextW(c(C::edt_Caminho), win::wide(files.file("ZORVAN.FDB")).c_str());
    {
        DialogScript script;
        script.answerFile(std::nullopt);
        choose(readId);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, L"Cópia de segurança a ler");
        EXPECT_EQ(probeSeen.runs, 0);
        EXPECT_EQ(log(), L"");
    }
    // Chosen: the row runs with the file, through its own frame.
    {
        DialogScript script;
        script.answerFile(win::wide(backup));
        choose(readId);
        EXPECT_EQ(script.unexpected, 0);
        EXPECT_TRUE(script.scriptDone());
        EXPECT_EQ(probeSeen.runs, 1);
        EXPECT_EQ(log(), L"sonda executada: " + win::wide(backup) + L"\r\n" + kProbeConnectionFailure);
        EXPECT_EQ(status(), L"Fim de Processamento...");
    }
    // A file to write: a new name, the dialog's extension added to it.
    {
        DialogScript script;
        script.answerFile(win::wide(files.file("nova")));
        choose(writeId);
        EXPECT_EQ(script.unexpected, 0);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, L"Nova cópia");
        EXPECT_EQ(probeSeen.runs, 2);
        EXPECT_EQ(log(), L"sonda executada: " + win::wide(files.file("nova.fbk")) + L"\r\n" + kProbeConnectionFailure);
    }
    // An existing file to write: the dialog asks nothing more; whether it may
    // be written over is the operation's own question (a restore over the
    // database asks once, in its confirmation).
    {
        DialogScript script;
        script.answerFile(win::wide(backup));
        choose(writeId);
        EXPECT_EQ(script.unexpected, 0);
        EXPECT_TRUE(script.scriptDone());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(probeSeen.runs, 3);
        EXPECT_EQ(log(), L"sonda executada: " + win::wide(backup) + L"\r\n" + kProbeConnectionFailure);
    }

    // PDV: the ZORVAN-only entry is off, and its command does nothing.
    click(w_->rg_BancoItem(1));
    menu = w_->contextMenu();
    EXPECT_EQ(entries(menu)[6], Entry(L"Sonda de leitura", true));
    EXPECT_EQ(entries(menu)[7], Entry(L"Sonda de escrita", false));
    DestroyMenu(menu);
    {
        DialogScript script;
        choose(writeId);
        EXPECT_TRUE(script.seen.empty());
        EXPECT_EQ(probeSeen.runs, 3);
    }
}

TEST_F(WindowTest, CareAndHistoryEntriesAreOffDuringARun) {
    const std::vector<operations::Operation> rows = tableWithProbes(false);
    open(loadSettings(), rows);
    std::vector<std::pair<std::wstring, bool>> during;
    // Read from inside the run: the status shows the connect step.
    struct Look : RunObserver {
        win::MainWindow* window;
        std::vector<std::pair<std::wstring, bool>>* seen;
        void runStarted(const RunInfo&) override {
            HMENU menu = window->contextMenu();
            *seen = entries(menu);
            DestroyMenu(menu);
        }
    } look;
    look.window = w_.get();
    look.seen = &during;
    w_->session().control().addObserver(&look);
    DialogScript script;
    script.answer(L"&Sim");
    key('L', true);
    ASSERT_EQ(during.size(), 11u);
    for (std::size_t i : {5u, 6u, 7u, 10u}) EXPECT_FALSE(during[i].second) << win::utf8(during[i].first);
    EXPECT_EQ(during[10].first, L"Histórico de execuções");
    HMENU menu = w_->contextMenu();
    EXPECT_TRUE(entries(menu)[10].second);
    DestroyMenu(menu);
}

TEST_F(WindowTest, AfterRunStepFollowsOnlyARunThatWentThrough) {
    const struct {
        const char* name;
        bool connected, failure, dryRun, backup;
        bool stepRuns;
        std::wstring log;
    } cases[] = {
        {"went through", true, false, false, false, true,
         std::wstring(L"limpeza de teste\r\nsonda executada\r\n") + kProbeConnectionFailure},
        // The run made the backup asked for; the step makes none.
        {"with a backup", true, false, false, true, true,
         std::wstring(L"limpeza de teste\r\nsonda executada\r\n") + kProbeConnectionFailure},
        {"not connected", false, false, false, false, false, L"limpeza de teste"},
        {"with failures", true, true, false, false, false, L"limpeza de teste"},
        {"dry run", true, false, true, false, false,
         L"limpeza de teste\r\nEnsaio: linhas por tabela:\r\nEnsaio: total de linhas afetadas: 0\r\nEnsaio: transação "
         L"desfeita; as alterações feitas pelos comandos não foram gravadas.\r\nEnsaio: não são desfeitos os "
         L"generators incrementados pelos comandos ou por triggers nem o que triggers gravaram em transações "
         L"autônomas."},
    };
    const std::vector<operations::Operation> rows = tableWithProbes(true);
    Settings settings = loadSettings();
    settings.afterRun = "sweep";
    for (const auto& run : cases) {
        SCOPED_TRACE(run.name);
        open(settings, rows);
        probeSeen = {};
        standInRun = {run.connected, run.failure};
        if (run.dryRun) key('M', true);
        if (run.backup) SendMessageW(w_->handle(), WM_COMMAND, win::kMenuCopiaSeguranca, 0);
        ASSERT_EQ(w_->backupChosen(), run.backup);
        DialogScript script;
        key('L', true);
        EXPECT_EQ(script.unexpected, 0);
        EXPECT_EQ(probeSeen.runs, run.stepRuns ? 1 : 0);
        EXPECT_FALSE(probeSeen.backupAsked);
        EXPECT_EQ(log(), run.log);
    }

    // The real clearing run, refused its connection by the stand-in client:
    // no step follows.
    const std::vector<operations::Operation> realButtons = tableWithProbes(false);
    open(settings, realButtons);
    probeSeen = {};
    DialogScript script;
    script.answer(L"&Sim");
    key('L', true);
    EXPECT_TRUE(script.scriptDone());
    EXPECT_EQ(probeSeen.runs, 0);
    EXPECT_EQ(log(), L"Falha durante tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está "
                     L"correto.\r\nfbclient.dll de teste: conexão recusada");

    // A step the setting names that may not follow a run (the probe that
    // writes) never does.
    settings.afterRun = "compact";
    open(settings, rows);
    probeSeen = {};
    standInRun = {};
    key('L', true);
    EXPECT_EQ(probeSeen.runs, 0);
}

// The dialogs of the restore propose real file names: the newest backup
// beside the database, or none where the database's folder is not there
// (not its last part, "BD"); then the new database's name.
TEST_F(WindowTest, RestoreDialogsProposeTheBackupAndTheNewDatabase) {
    const std::span<const operations::Operation> rows = operations::table();
    std::size_t restoreRow = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::string_view(rows[i].command) == "restore") restoreRow = i;
    ASSERT_LT(restoreRow, rows.size());
    auto restore = [&] {
        SendMessageW(w_->handle(), WM_COMMAND,
                     MAKEWPARAM(win::kMenuManutencao + static_cast<int>(restoreRow), 0), 0);
        w_->processMessages();
    };

    // The default path: C:\VEXA\ZORVAN\BD is not there.
    {
        DialogScript script;
        script.answerFile(std::nullopt);
        restore();
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, L"Restaurar cópia de segurança");
        EXPECT_EQ(script.seen[0].text, L"");
    }
    test::TempDir files;
    std::ofstream(files.file("ZORVAN-20261216-220000.fbk")) << "cópia";
    std::ofstream(files.file("ZORVAN-20261217-080000.fbk")) << "cópia";
    SetWindowTextW(c(C::edt_Caminho), win::wide(files.file("ZORVAN.FDB")).c_str());
    DialogScript script;
    script.answerFile(win::wide(files.file("ZORVAN-20261217-080000.fbk")));
    script.answerFile(std::nullopt);
    restore();
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].text, L"ZORVAN-20261217-080000.fbk");
    EXPECT_EQ(script.seen[1].title, L"Restaurar no banco de dados");
    EXPECT_EQ(script.seen[1].text.rfind(L"ZORVAN-restaurado-", 0), 0u) << win::utf8(script.seen[1].text);
    EXPECT_EQ(log(), L"");
}

}  // namespace
