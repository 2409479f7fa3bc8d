// The Windows window through its messages, as a user and a screen reader
// reach it: clicks (BM_CLICK), keys through the window's message handling,
// list view and status bar reads, and its dialogs answered by a script.
// What needs a database is the shared core's, tested on Linux.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "operations/MainWindowDesign.h"
#include "session/Settings.h"
#include "support/TempDir.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

using namespace quelvora;
using quelvora::test::DialogScript;
using quelvora::test::SeenDialog;
using C = quelvora::design::Control;

namespace {

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT clientRectOf(HWND control, HWND window) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct Box {
    int left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Box& b) {
        return out << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
    }
};

Box boxOf(HWND control, HWND window) {
    const RECT r = clientRectOf(control, window);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        dir_ = new test::TempDir();
        selectionPath_ = dir_->file("Quelvora.CDS");
        settingsPath_ = dir_->file("quelvora.conf");
        std::ofstream(settingsPath_) << "selection_path = " << selectionPath_ << "\n";
        // The settings here, and the run records in the folder too.
        _wputenv_s(L"QUELVORA_SETTINGS", win::wide(settingsPath_).c_str());
        _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override { open(loadSettings()); }
    void TearDown() override {
        w_.reset();
        std::filesystem::remove(std::filesystem::path(win::wide(selectionPath_)));
    }

    void open(const Settings& settings) {
        w_ = std::make_unique<win::Tfrm_Quelvora>(settings);
        w_->show(SW_SHOWNORMAL);
        w_->processMessages();
    }

    HWND c(C control) const { return w_->control(control); }
    void click(HWND control) {
        SendMessageW(control, BM_CLICK, 0, 0);
        w_->processMessages();
    }
    // A key as the keyboard sends it: to the focused control (or the window),
    // through the window's own message handling.
    void key(WPARAM virtualKey, bool alt = false) {
        HWND target = GetFocus() != nullptr ? GetFocus() : w_->handle();
        const UINT message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        const LPARAM flags = alt ? (LPARAM{KF_ALTDOWN} << 16) | 1 : 1;
        PostMessageW(target, message, virtualKey, flags);
        PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, flags | (LPARAM{1} << 30) | (LPARAM{1} << 31));
        w_->processMessages();
    }

    int rows() const { return ListView_GetItemCount(c(C::dbg_Tabelas)); }
    std::wstring cell(int row, int column) const {
        wchar_t buffer[256] = {};
        ListView_GetItemText(c(C::dbg_Tabelas), row, column, buffer, 256);
        return buffer;
    }
    int currentRow() const { return ListView_GetNextItem(c(C::dbg_Tabelas), -1, LVNI_SELECTED); }
    void selectRow(int row) {
        ListView_SetItemState(c(C::dbg_Tabelas), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The marks as a screen reader reads the "Limpar" column.
    std::wstring marks() const {
        std::wstring all;
        for (int row = 0; row < rows(); ++row) all += cell(row, 2);
        return all;
    }
    int marked() const {
        int n = 0;
        for (int row = 0; row < rows(); ++row) n += cell(row, 2) == L"S" ? 1 : 0;
        return n;
    }
    std::string markOf(std::string_view name) const {
        for (const CatalogRecord& r : w_->catalog().records())
            if (r.TABELA_NOME == name) return r.EXCLUIR;
        return "<none>";
    }
    std::wstring status() const {
        wchar_t buffer[1024] = {};
        SendMessageW(c(C::sbr_Msg), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    std::wstring log() const { return textOf(c(C::mmo_Log)); }
    std::wstring hintOf(HWND control) const {
        wchar_t buffer[1024] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = w_->handle();
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = buffer;
        SendMessageW(w_->hints(), TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        return buffer;
    }
    std::vector<HWND> frameControls() const {
        return {c(C::btnIniciar),           c(C::btnFechar),   c(C::btn_Remover_Estabelecimento_Zorvan),
                c(C::btn_Remover_Local_99), c(C::btn_Remover_Usuario), c(C::dbg_Tabelas),
                c(C::mmo_Log),              c(C::rg_Banco),    c(C::edt_Caminho)};
    }
    void resizeClient(int width, int height) {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(w_->handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(w_->handle(), GWL_EXSTYLE)));
        SetWindowPos(w_->handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        w_->processMessages();
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline std::string selectionPath_;
    static inline std::string settingsPath_;
    std::unique_ptr<win::Tfrm_Quelvora> w_;
};

TEST_F(WindowTest, StartUpState) {
    EXPECT_EQ(textOf(w_->handle()), L"Vexamira Softwares - Limpeza do Banco de Dados");
    EXPECT_EQ(textOf(c(C::edt_Caminho)), L"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
    EXPECT_EQ(GetFocus(), c(C::edt_Caminho));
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

TEST_F(WindowTest, ControlsSitAtTheirDesignAndFollowTheAnchors) {
    RECT client;
    GetClientRect(w_->handle(), &client);
    ASSERT_EQ(client.right, 784);
    ASSERT_EQ(client.bottom, 562);
    // At 96 DPI every control at the design's rectangle; the edit box and
    // the kind's items inside their group boxes.
    const struct {
        HWND control;
        Box designed;
        Box grown;  // the client area 200 wider and 100 higher
    } cases[] = {
        {c(C::rg_Banco), {8, 8, 345, 41}, {8, 8, 345, 41}},
        {w_->rg_BancoItem(1), {8 + 176, 8 + 17, 160, 17}, {8 + 176, 8 + 17, 160, 17}},
        {c(C::gbx_Caminho), {360, 8, 418, 41}, {360, 8, 618, 41}},
        {c(C::edt_Caminho), {360 + 9, 8 + 14, 402, 21}, {360 + 9, 8 + 14, 602, 21}},
        {c(C::dbg_Tabelas), {8, 56, 345, 397}, {8, 56, 345, 497}},
        {c(C::mmo_Log), {360, 48, 419, 321}, {360, 48, 619, 421}},
        {c(C::btn_Remover_Estabelecimento_Zorvan), {360, 392, 417, 31}, {360, 492, 417, 31}},
        {c(C::btn_Remover_Usuario), {360, 452, 417, 31}, {360, 552, 417, 31}},
        {c(C::btn_AbrirSelecao), {8, 452, 185, 31}, {8, 552, 185, 31}},
        {c(C::btn_SalvarSelecao), {192, 452, 161, 31}, {192, 552, 161, 31}},
        {c(C::Bevel1), {9, 495, 770, 2}, {9, 595, 770, 2}},
        {c(C::btnIniciar), {8, 502, 346, 33}, {8, 602, 346, 33}},
        {c(C::cb_Produtos), {361, 512, 73, 17}, {361, 612, 73, 17}},
        {c(C::cb_Tabelas), {441, 512, 64, 17}, {441, 612, 64, 17}},
        {c(C::btnFechar), {520, 502, 260, 33}, {720, 602, 260, 33}},
        {c(C::sbr_Msg), {0, 543, 784, 19}, {0, 643, 984, 19}},
    };
    for (const auto& expected : cases) EXPECT_EQ(boxOf(expected.control, w_->handle()), expected.designed);
    const Box label = boxOf(c(C::Label1), w_->handle());
    EXPECT_EQ(label.left, 360);
    EXPECT_EQ(label.top, 374);

    resizeClient(984, 662);
    for (const auto& expected : cases) EXPECT_EQ(boxOf(expected.control, w_->handle()), expected.grown);
    EXPECT_EQ(boxOf(c(C::Label1), w_->handle()).top, 474);

    // Never below the designed client area.
    resizeClient(500, 400);
    GetClientRect(w_->handle(), &client);
    EXPECT_EQ(client.right, 784);
    EXPECT_EQ(client.bottom, 562);
    EXPECT_EQ(boxOf(c(C::btnFechar), w_->handle()), (Box{520, 502, 260, 33}));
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
