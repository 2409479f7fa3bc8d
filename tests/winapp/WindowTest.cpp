// The Windows window through its messages, as a user and a screen reader
// reach it: clicks (BM_CLICK), keys through the window's message handling,
// list view and status bar reads, and its dialogs answered by a script.
// What needs a database is the shared core's, tested on Linux. Here: the
// start-up state, the kinds, the marks and the selection file, the keys and
// their dialogs, a refused connection and the settings file's problems.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DialogScript.h"
#include "WindowFixture.h"
#include "session/Settings.h"
#include "support/TempDir.h"
#include "support/WindowScenario.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

using namespace quelvora;
using quelvora::test::DialogScript;
using quelvora::test::SeenDialog;
using quelvora::test::textOf;
using quelvora::test::WindowTest;

namespace {

TEST_F(WindowTest, StartUpState) {
    EXPECT_EQ(textOf(w_->handle()), L"Vexamira Softwares - Limpeza do Banco de Dados");
    EXPECT_EQ(textOf(c(C::edt_Caminho)), L"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
    EXPECT_EQ(GetFocus(), c(C::edt_Caminho));
    // The caret after the path, not over its first character.
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(c(C::edt_Caminho), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    EXPECT_EQ(selStart, 28u);
    EXPECT_EQ(selEnd, 28u);
    for (C box : {C::cb_Produtos, C::cb_Tabelas}) {
        EXPECT_TRUE(IsWindowVisible(c(box)));
        EXPECT_EQ(SendMessageW(c(box), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    EXPECT_EQ(SendMessageW(w_->rg_BancoItem(0), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(textOf(w_->rg_BancoItem(0)), L"ZORVAN");
    EXPECT_EQ(textOf(w_->rg_BancoItem(1)), L"PDV");
    EXPECT_EQ(rows(), 117);
    EXPECT_EQ(marked(), 51);
    // The current row is entry 51, the last that the Tabelas group touched.
    EXPECT_EQ(currentRow(), 50);
    EXPECT_EQ(cell(50, 0), L"51");
    EXPECT_EQ(cell(50, 1), win::wide(w_->catalog().records()[50].DESCRICAO));
    for (HWND control : frameControls()) EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_EQ(status(), L"");
    EXPECT_FALSE(IsWindowVisible(w_->pgb_Progresso()));

    // Captions, hints and the grid's titles.
    const struct {
        C control;
        const wchar_t* caption;
        const wchar_t* hint;
    } captions[] = {
        {C::rg_Banco, L" Banco de Dados ", L""},
        {C::gbx_Caminho, L" Caminho ", L""},
        {C::Label1, L"Outras Operações:", L""},
        {C::btn_Remover_Estabelecimento_Zorvan, L"Remover um Estabelecimento específico do Banco de Dados do ZORVAN",
         L"Esta opção exclui toda a movimentação vinculada ao estabelecimento\r\ninformado, e em seguida exclui o "
         L"estabelecimento do sistema.\r\n\r\nEsta opção está em constante desenvolvimento.\r\nEm alguns bancos "
         L"podem ocorrer erros devido a tabelas ainda não tratadas."},
        {C::btn_Remover_Local_99, L"Remover o local '99' (parcial) do Banco de Dados do ZORVAN",
         L"Esta opção elimina pedidos, trocas, devoluções, saldo em estoque,\r\ncustos, e toda movimentação "
         L"vinculada ao local '99'.\r\n\r\no financeiro vinculado a movimentação do local '99' também será "
         L"excluída.\r\n\r\nAo final do processamento exclui os locais '99' de todos os estabelecimentos.\r\n\r\n"
         L"Pode ser utilizado por empresas que utilizavam o local '99', e que decidiram\r\ncontinuar trabalhando "
         L"em um novo banco sem esta informação."},
        {C::btn_Remover_Usuario, L"Remover usuário do Banco de dados do ZORVAN",
         L"Exclui o usuário informado, com os seus acessos e contas bancárias.\r\nOs clientes do usuário passam "
         L"para o usuário genérico."},
        {C::btn_AbrirSelecao, L"Abrir a última seleção das tabelas", L"Carrega as marcações salvas pela última vez."},
        {C::btn_SalvarSelecao, L"Salvar a seleção das tabelas",
         L"Salva as marcações atuais das tabelas para uso posterior."},
        {C::btnIniciar, L"Limpar tabelas selecionadas na lista",
         L"Exclui os dados e inicializa o Generator das tabelas selecionadas.\r\n"},
        {C::cb_Produtos, L" Produtos", L""},
        {C::cb_Tabelas, L" Tabelas", L""},
        {C::btnFechar, L"Fechar", L""},
        {C::dbg_Tabelas, L"", L"Dê um duplo-clique para alterar a marcação"},
    };
    for (const auto& expected : captions) {
        SCOPED_TRACE(static_cast<int>(expected.control));
        EXPECT_EQ(textOf(c(expected.control)), expected.caption);
        EXPECT_EQ(hintOf(c(expected.control)), expected.hint);
    }
    HWND header = ListView_GetHeader(c(C::dbg_Tabelas));
    const wchar_t* titles[] = {L"ID", L"Tabela", L"Limpar"};
    ASSERT_EQ(Header_GetItemCount(header), 3);
    for (int i = 0; i < 3; ++i) {
        wchar_t title[32] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 32;
        Header_GetItem(header, i, &item);
        EXPECT_EQ(std::wstring(title), titles[i]);
    }

    // Buttons and check boxes are no tab stops; the tab order goes from the
    // log to the selected kind, the path and the grid, and round again.
    for (C button : {C::btnIniciar, C::btnFechar, C::btn_AbrirSelecao, C::cb_Produtos, C::cb_Tabelas})
        EXPECT_FALSE(GetWindowLongPtrW(c(button), GWL_STYLE) & WS_TABSTOP);
    HWND at = c(C::mmo_Log);
    for (HWND next : {w_->rg_BancoItem(0), c(C::edt_Caminho), c(C::dbg_Tabelas), c(C::mmo_Log)}) {
        at = GetNextDlgTabItem(w_->handle(), at, FALSE);
        EXPECT_EQ(at, next);
    }
}

TEST_F(WindowTest, KindSwitch) {
    click(w_->rg_BancoItem(1));
    EXPECT_EQ(w_->rg_BancoItemIndex(), 1);
    EXPECT_EQ(textOf(c(C::edt_Caminho)), L"C:\\VEXA\\PDV\\BD\\PDV.FDB");
    EXPECT_FALSE(IsWindowVisible(c(C::cb_Produtos)));
    EXPECT_FALSE(IsWindowVisible(c(C::cb_Tabelas)));
    EXPECT_FALSE(IsWindowEnabled(c(C::btn_Remover_Estabelecimento_Zorvan)));
    EXPECT_FALSE(IsWindowEnabled(c(C::btn_Remover_Local_99)));
    EXPECT_TRUE(IsWindowEnabled(c(C::btn_Remover_Usuario)));
    EXPECT_EQ(rows(), 39);
    EXPECT_EQ(marks(), std::wstring(39, L'S'));

    // Back to ZORVAN: the path, the catalog and the groups as at start-up.
    selectRow(0);
    key(VK_SPACE);
    click(c(C::cb_Tabelas));  // hidden, but its state is kept
    SetWindowTextW(c(C::edt_Caminho), L"D:\\outro.fdb");
    click(w_->rg_BancoItem(0));
    EXPECT_EQ(textOf(c(C::edt_Caminho)), L"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
    EXPECT_EQ(rows(), 117);
    EXPECT_EQ(marked(), 51);
    EXPECT_EQ(SendMessageW(c(C::cb_Tabelas), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(c(C::btn_Remover_Local_99)));
    // Clicking the selected kind again changes nothing.
    selectRow(0);
    key(VK_SPACE);
    const std::wstring before = marks();
    click(w_->rg_BancoItem(0));
    EXPECT_EQ(marks(), before);
}

TEST_F(WindowTest, MarksAndGroups) {
    // Space on the grid and a double-click toggle the current row's mark and
    // its picture's text; twice gives the first mark back.
    SetFocus(c(C::dbg_Tabelas));
    selectRow(3);
    EXPECT_EQ(w_->catalog().recNo(), 3);
    const std::wstring first = cell(3, 2);
    key(VK_SPACE);
    EXPECT_EQ(cell(3, 2), first == L"S" ? L"N" : L"S");
    NMITEMACTIVATE doubleClick{};
    doubleClick.hdr = {c(C::dbg_Tabelas), static_cast<UINT_PTR>(win::controlId(C::dbg_Tabelas)),
                       static_cast<UINT>(NM_DBLCLK)};
    doubleClick.iItem = 3;
    SendMessageW(w_->handle(), WM_NOTIFY, doubleClick.hdr.idFrom, reinterpret_cast<LPARAM>(&doubleClick));
    EXPECT_EQ(cell(3, 2), first);

    // A blank typed into the path is only text.
    SetFocus(c(C::edt_Caminho));
    const std::wstring marksBefore = marks();
    key(VK_SPACE);
    EXPECT_EQ(marks(), marksBefore);
    EXPECT_NE(textOf(c(C::edt_Caminho)).find(L' '), std::wstring::npos);

    // The group boxes mark their groups, even entries whose default is "N",
    // and leave the current row at the group's last entry.
    click(c(C::cb_Tabelas));
    EXPECT_EQ(markOf("SCA_SENHA"), "S");
    EXPECT_EQ(markOf("SCA_FUNCIONARIO"), "S");
    EXPECT_EQ(currentRow(), 50);  // SCA_OCORRENCIAS
    click(c(C::cb_Produtos));
    EXPECT_EQ(markOf("SCA_ITEM"), "S");
    EXPECT_EQ(currentRow(), 107);  // SCA_UNIDADE_XML
    EXPECT_EQ(marked(), 51 + 27 + 34 - 2);
    click(c(C::cb_Tabelas));
    EXPECT_EQ(markOf("SCA_SENHA"), "N");
    EXPECT_EQ(markOf("SCA_UNIDADE"), "N");  // the box clicked last
    EXPECT_EQ(markOf("SCA_ITEM"), "S");
}

TEST_F(WindowTest, SelectionRoundTripInTheLinuxFormat) {
    // The first entry toggled, as the Linux window's file holds it.
    SetFocus(c(C::dbg_Tabelas));
    selectRow(0);
    key(VK_SPACE);
    {
        DialogScript script;
        script.answer(L"OK");
        click(c(C::btn_SalvarSelecao));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, L"O arquivo foi salvo com sucesso.");
        EXPECT_EQ(script.seen[0].title, L"ZORVAN - Limpeza do Banco de Dados");
        EXPECT_EQ(script.unexpected, 0);
    }
    auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path saved(win::wide(selectionPath_));
    // Byte for byte the file the Linux build saves for the same marks.
    EXPECT_EQ(bytes(saved), bytes(QUELVORA_LINUX_SELECTION_FILE));

    // The Linux file loads here: the start-up marks again, then the file's.
    std::filesystem::copy_file(QUELVORA_LINUX_SELECTION_FILE, saved, std::filesystem::copy_options::overwrite_existing);
    click(w_->rg_BancoItem(1));
    click(w_->rg_BancoItem(0));
    const std::wstring startUp = marks();
    {
        DialogScript script;
        click(c(C::btn_AbrirSelecao));
        EXPECT_TRUE(script.seen.empty());
    }
    const std::wstring loaded = marks();
    EXPECT_NE(loaded[0], startUp[0]);
    EXPECT_EQ(loaded.substr(1), startUp.substr(1));

    // With the PDV catalog the file does not fit.
    click(w_->rg_BancoItem(1));
    DialogScript script;
    script.answer(L"OK");
    click(c(C::btn_AbrirSelecao));
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, L"O Arquivo selecionado está diferente das tabelas configuradas!");
    EXPECT_EQ(marks(), std::wstring(39, L'S'));
}

// Alt+S and Alt+A with the default path on a machine without
// C:\VEXA\ZORVAN: the file of that name in the per-user data folder, as
// the Linux build has it. A folder that is not there otherwise is named,
// with the file, in the write failure.
TEST_F(WindowTest, SelectionFileFallsBackToThePerUserDataFolder) {
    ASSERT_FALSE(std::filesystem::exists(L"C:\\VEXA\\ZORVAN"));
    test::TempDir data;
    struct Restore {
        std::wstring appData;
        ~Restore() { _wputenv_s(L"APPDATA", appData.c_str()); }
    } restore{_wgetenv(L"APPDATA") != nullptr ? _wgetenv(L"APPDATA") : L""};
    _wputenv_s(L"APPDATA", data.path().wstring().c_str());
    Settings settings = loadSettings();
    settings.selectionPath = Settings{}.selectionPath;
    open(settings);
    const std::filesystem::path file = data.path() / L"Quelvora" / L"Quelvora.CDS";

    SetFocus(c(C::dbg_Tabelas));
    selectRow(0);
    key(VK_SPACE);
    const std::wstring toggled = marks();
    {
        DialogScript script;
        script.answer(L"OK");
        key('A', true);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, L"Arquivo não encontrado!");
        script.answer(L"OK");
        key('S', true);
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].text, L"O arquivo foi salvo com sucesso.");
        EXPECT_EQ(script.unexpected, 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    click(w_->rg_BancoItem(1));
    click(w_->rg_BancoItem(0));
    EXPECT_NE(marks(), toggled);
    {
        DialogScript script;
        key('A', true);
        EXPECT_TRUE(script.seen.empty());
    }
    EXPECT_EQ(marks(), toggled);

    // A path that is not a drive path is used as written.
    settings.selectionPath = "pasta-que-nao-ha\\Quelvora.CDS";
    open(settings);
    DialogScript script;
    script.answer(L"OK");
    key('S', true);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(
        script.seen[0].text,
        L"Falha na gravação do arquivo:\r\nnão foi possível gravar o arquivo pasta-que-nao-ha\\Quelvora.CDS: "
        L"a pasta pasta-que-nao-ha não existe");
}

TEST_F(WindowTest, KeysAndTheirDialogs) {
    DialogScript script;
    script.answer(L"&Não");  // Alt+L
    script.answer(L"&Não");  // Alt+9
    script.answer(L"Cancelar");  // Alt+U
    script.answer(L"OK");  // the conversion's error box
    script.answer(L"OK");  // Alt+A: no file
    key('L', true);
    key('9', true);
    key('U', true);
    key('A', true);
    ASSERT_EQ(script.seen.size(), 5u);
    EXPECT_EQ(script.unexpected, 0);

    const SeenDialog& clearing = script.seen[0];
    EXPECT_EQ(clearing.title, L"Confirma");
    EXPECT_EQ(clearing.text, L"Confirma a Limpeza do Banco de Dados ?");
    EXPECT_EQ(clearing.icon, IDI_QUESTION);
    EXPECT_EQ(clearing.buttons, (std::vector<std::wstring>{L"&Sim", L"&Não"}));
    EXPECT_EQ(clearing.defaultButton, L"&Sim");
    EXPECT_EQ(script.seen[1].text, L"Confirma a exclusão do local \"99\" e toda movimentação vinculada ?");

    const SeenDialog& input = script.seen[2];
    EXPECT_TRUE(input.inputBox);
    EXPECT_EQ(input.title, L"Exclusão de dados");
    EXPECT_EQ(input.text, L"Informe o código do usuário a ser excluído do banco de dados");
    EXPECT_EQ(input.buttons, (std::vector<std::wstring>{L"OK", L"Cancelar"}));

    const SeenDialog& error = script.seen[3];
    EXPECT_EQ(error.title, L"ZORVAN - Limpeza do Banco de Dados");
    EXPECT_EQ(error.icon, IDI_ERROR);
    EXPECT_EQ(error.text, L"'' não é um número inteiro válido.");
    EXPECT_EQ(error.buttons, (std::vector<std::wstring>{L"OK"}));

    EXPECT_EQ(script.seen[4].text, L"Arquivo não encontrado!");
    EXPECT_EQ(script.seen[4].icon, nullptr);
    // Refused and cancelled: nothing ran.
    EXPECT_EQ(log(), L"");
    EXPECT_EQ(status(), L"");

    // Alt+M: every operation a dry run, told in the caption.
    key('M', true);
    EXPECT_TRUE(w_->dryRunChosen());
    EXPECT_EQ(textOf(w_->handle()), L"Vexamira Softwares - Limpeza do Banco de Dados [Simulação]");
    key('M', true);
    EXPECT_EQ(textOf(w_->handle()), L"Vexamira Softwares - Limpeza do Banco de Dados");

    // A key does nothing while its button is disabled (PDV: no establishment).
    click(w_->rg_BancoItem(1));
    key('E', true);
    EXPECT_EQ(script.seen.size(), 5u);
    EXPECT_EQ(log(), L"");

    // Alt+F closes the window.
    key('F', true);
    EXPECT_EQ(w_->handle(), nullptr);
}

TEST_F(WindowTest, ConnectionFailureGivesOneLogEntryAndTheClosingSteps) {
    const struct {
        const char* name;
        bool pdv;
        std::vector<std::pair<std::wstring, std::optional<std::wstring>>> answers;  // button, text typed
        WPARAM key;
        std::wstring entry;
    } cases[] = {
        {"clearing", false, {{L"&Sim", {}}}, 'L',
         L"Falha durante tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está correto.\r\n"
         L"fbclient.dll de teste: conexão recusada"},
        {"user removal, PDV", true, {{L"OK", L"007"}, {L"&Sim", {}}}, 'U',
         L"Falha durante Tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está Correto.\r\n"
         L"fbclient.dll de teste: conexão recusada"},
        {"establishment removal", false, {}, 'E',
         L"Falha durante Tentativa de Conexão com o Banco de Dados.\r\nVerifique se o Caminho está Correto.\r\n"
         L"fbclient.dll de teste: conexão recusada"},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.name);
        open(loadSettings());
        if (run.pdv) click(w_->rg_BancoItem(1));
        // The log holds the last operation's entries only.
        w_->appendLog("De uma operação anterior");
        DialogScript script;
        for (const auto& [button, typed] : run.answers) script.answer(button, typed);
        key(run.key, true);
        EXPECT_TRUE(script.scriptDone());
        EXPECT_EQ(script.unexpected, 0);
        if (run.key == 'U') {
            ASSERT_EQ(script.seen.size(), 2u);
            EXPECT_EQ(script.seen[1].text, L"Confirma a exclusão do usuário 7 do banco de dados ?");
        }
        EXPECT_EQ(log(), run.entry);
        EXPECT_EQ(status(), L"Fim de Processamento...");
        for (HWND control : frameControls()) {
            const bool zorvanOnly = control == c(C::btn_Remover_Estabelecimento_Zorvan) ||
                                    control == c(C::btn_Remover_Local_99);
            EXPECT_EQ(IsWindowEnabled(control) != FALSE, !(run.pdv && zorvanOnly));
        }
        EXPECT_TRUE(IsWindowEnabled(w_->rg_BancoItem(0)));
        EXPECT_FALSE(IsWindowVisible(w_->pgb_Progresso()));
        EXPECT_EQ(w_->exitStatus(), 0);
    }
}

// The scripted sequence both windows go through: what this window asked
// and showed is the transcript the Qt window gives too.
TEST_F(WindowTest, SameScenarioAsTheQtWindow) {
    namespace sc = test::scenario;
    open(loadSettings());
    SetWindowTextW(c(C::edt_Caminho), win::wide(sc::kPath).c_str());
    std::vector<std::string> transcript;
    for (const sc::Step& step : sc::steps()) {
        DialogScript script;
        for (const sc::Answer& a : step.answers)
            script.answer(win::wide(a.button),
                          a.typed ? std::optional<std::wstring>(win::wide(*a.typed)) : std::nullopt);
        switch (step.click) {
            case sc::Click::Pdv:
                click(w_->rg_BancoItem(1));
                break;
            case sc::Click::RemoveUser:
                click(c(C::btn_Remover_Usuario));
                break;
            case sc::Click::RemoveLocal99:
                click(c(C::btn_Remover_Local_99));
                break;
            case sc::Click::Clear:
                click(c(C::btnIniciar));
                break;
        }
        EXPECT_TRUE(script.scriptDone());
        EXPECT_EQ(script.unexpected, 0);
        for (const SeenDialog& seen : script.seen) transcript.push_back("diálogo: " + sc::firstLine(win::utf8(seen.text)));
        if (step.click == sc::Click::Pdv) SetWindowTextW(c(C::edt_Caminho), win::wide(sc::kPath).c_str());
        transcript.push_back("log: " + sc::firstLine(win::utf8(log())));
        transcript.push_back("status: " + win::utf8(status()));
    }
    EXPECT_EQ(transcript, sc::expected());
}

TEST_F(WindowTest, SettingsProblemsAreToldOnceTheWindowIsUp) {
    test::TempDir dir;
    const std::string path = dir.file("quelvora.conf");
    std::ofstream(path, std::ios::binary) << "user_name: bob\nlc_ctype = klingon\nzorvan_path = Z:\\z.fdb\n";
    w_.reset();
    DialogScript script;
    script.answer(L"OK");
    open(loadSettings(path));
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, L"ZORVAN - Limpeza do Banco de Dados");
    EXPECT_EQ(script.seen[0].icon, nullptr);
    EXPECT_EQ(script.seen[0].buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(script.seen[0].text,
              L"Problemas no arquivo de configuração " + win::wide(path) +
                  L":\r\nlinha 1: linha fora do formato \"chave = valor\"; linha ignorada\r\nlinha 2: conjunto de "
                  L"caracteres desconhecido em lc_ctype: \"klingon\" (use UTF8, UNICODE_FSS, WIN1252 ou ISO8859_1); "
                  L"linha ignorada");
    // What could be read is used.
    EXPECT_EQ(textOf(c(C::edt_Caminho)), L"Z:\\z.fdb");
}

}  // namespace
