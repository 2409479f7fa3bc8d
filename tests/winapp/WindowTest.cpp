// The Windows window through its messages, as a user and a screen reader
// reach it: clicks (BM_CLICK), keys through the window's message handling,
// list view and status bar reads, and its dialogs answered by a script.
// What needs a database is the shared core's, tested on Linux.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "DialogScript.h"
#include "operations/Operations.h"
#include "session/RunRecord.h"
#include "session/Settings.h"
#include "session/StateFolder.h"
#include "support/TempDir.h"
#include "support/WindowScenario.h"
#include "winapp/HistoryViewer.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"
#include "window/MainWindowDesign.h"

using namespace quelvora;
using quelvora::test::DialogScript;
using quelvora::test::SeenDialog;
using C = quelvora::Control;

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

    void open(const Settings& settings, std::span<const operations::Operation> rows = operations::table()) {
        w_ = std::make_unique<win::MainWindow>(settings, rows);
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
    std::unique_ptr<win::MainWindow> w_;
};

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

// ---------------------------------------------------------------------------
// The context menu's database care, the step after a run and the history.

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
    operations::Operation probe{
        .command = "sweep",
        .appears = operations::kContextMenuAndCommandLine,
        .control = std::nullopt,
        .kinds = operations::kBothKinds,
        .buttonKinds = operations::kBothKinds,
        .usesMarks = false,
        .input = operations::InputStep::None,
        .codeInput = nullptr,
        .confirmation = nullptr,
        .run = probeRun,
        .recordParameter = {},
        .menuText = "Sonda de varredura",
        .afterRun = true,
    };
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

// What the history viewer showed, read while it was open.
struct ViewerSeen {
    std::wstring title;
    std::wstring notice;
    bool noticeShown = false;
    bool readOnly = false;
    std::vector<std::wstring> headings;
    std::vector<std::vector<std::wstring>> rows;
    std::vector<std::wstring> records;  // per row, once selected
    std::wstring undoCaption;
    std::vector<bool> undoEnabled;      // per row, once selected
};

ViewerSeen readViewer(HWND dialog) {
    ViewerSeen seen;
    seen.title = textOf(dialog);
    HWND notice = GetDlgItem(dialog, win::kDialogTextId);
    seen.notice = textOf(notice);
    seen.noticeShown = IsWindowVisible(notice) != FALSE;
    HWND list = GetDlgItem(dialog, win::kHistoryListId);
    HWND record = GetDlgItem(dialog, win::kHistoryRecordId);
    seen.readOnly = (GetWindowLongPtrW(record, GWL_STYLE) & ES_READONLY) != 0;
    HWND header = ListView_GetHeader(list);
    const int columns = Header_GetItemCount(header);
    for (int i = 0; i < columns; ++i) {
        wchar_t title[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 64;
        Header_GetItem(header, i, &item);
        seen.headings.emplace_back(title);
    }
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            wchar_t text[512] = {};
            ListView_GetItemText(list, row, column, text, 512);
            cells.emplace_back(text);
        }
        seen.rows.push_back(cells);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        seen.records.push_back(textOf(record));
        seen.undoEnabled.push_back(IsWindowEnabled(GetDlgItem(dialog, win::kHistoryUndoId)) != FALSE);
    }
    seen.undoCaption = textOf(GetDlgItem(dialog, win::kHistoryUndoId));
    return seen;
}

ViewerSeen openHistory(win::MainWindow& window) {
    ViewerSeen seen;
    DialogScript script;
    script.inspect([&](HWND dialog) { seen = readViewer(dialog); }, L"Fechar");
    SendMessageW(window.handle(), WM_COMMAND, win::kMenuHistorico, 0);
    EXPECT_TRUE(script.scriptDone());
    EXPECT_EQ(script.unexpected, 0);
    return seen;
}

TEST_F(WindowTest, HistoryViewerListsTheRecordedRuns) {
    test::TempDir state;
    _wputenv_s(L"LOCALAPPDATA", state.path().wstring().c_str());
    struct Restore {
        ~Restore() { _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str()); }
    } restore;
    const std::string folder = stateFolder();
    ASSERT_FALSE(folder.empty());

    const ViewerSeen empty = openHistory(*w_);
    EXPECT_EQ(empty.title, L"Histórico de execuções");
    EXPECT_TRUE(empty.noticeShown);
    EXPECT_EQ(empty.notice, L"Nenhuma execução registrada em " + win::wide(folder) + L".");
    EXPECT_TRUE(empty.rows.empty());

    // Two runs written by the core's record, as a run of either program
    // leaves them.
    // Made plainly: wine does not give the private folder its rights.
    std::filesystem::create_directories(std::filesystem::path(win::wide(folder)));
    {
        RunRecord record(monthlyRunRecordPath(folder, std::time(nullptr)));
        RunInfo info{"2024-05-02 10:00:00", "ana", "ZORVAN", "C:\\dados\\ZORVAN.FDB", "remove-user", {{"CODE", "5"}},
                     false};
        record.runStarted(info);
        record.backupMade("C:\\dados\\ZORVAN-20240502-100000.fbk");
        StatementRecord statement;
        statement.sql = "DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5";
        statement.rowsAffected = 1;
        record.statementDone(statement);
        RunSummary summary;
        summary.statements = 1;
        summary.rowsAffected = 1;
        summary.connected = true;
        record.runFinished(summary);
        info = {"2024-05-02 11:30:00", "ana", "PDV", "C:\\dados\\PDV.FDB", "clear", {}, true};
        record.runStarted(info);
        record.logEntry(LogKind::Failure, "tabela ausente");
        summary = {};
        summary.failures = 1;
        summary.connected = true;
        summary.dryRun = true;
        record.runFinished(summary);
    }

    const ViewerSeen seen = openHistory(*w_);
    EXPECT_FALSE(seen.noticeShown);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.headings, (std::vector<std::wstring>{L"Nº", L"Início", L"Operação", L"Banco de dados", L"Resultado",
                                                        L"Linhas", L"Falhas", L"Ensaio"}));
    const std::vector<std::vector<std::wstring>> rowsSeen = {
        {L"1", L"2024-05-02 11:30:00", L"Limpeza de tabelas", L"C:\\dados\\PDV.FDB", L"com falhas", L"0", L"1", L"sim"},
        {L"2", L"2024-05-02 10:00:00", L"Remoção de usuário", L"C:\\dados\\ZORVAN.FDB", L"concluída", L"1", L"0", L"não"},
    };
    EXPECT_EQ(seen.rows, rowsSeen);
    ASSERT_EQ(seen.records.size(), 2u);
    EXPECT_EQ(seen.records[0].rfind(L"=== Quelvora: registro de execução ===\r\ninício: 2024-05-02 11:30:00\r\n", 0),
              0u)
        << win::utf8(seen.records[0]);
    EXPECT_NE(seen.records[0].find(L"\r\nlog: tabela ausente\r\n"), std::wstring::npos);
    EXPECT_EQ(seen.records[0].find(L"SCA_SENHA"), std::wstring::npos);
    EXPECT_NE(seen.records[1].find(L"\r\nparâmetro CODE: 5\r\n"), std::wstring::npos);
    EXPECT_NE(seen.records[1].find(L", 1 linha(s): DELETE FROM SCA_SENHA WHERE SEN_CODIGO = 5\r\n"),
              std::wstring::npos);
    // Only the run with a backup can be undone.
    EXPECT_EQ(seen.undoCaption, L"Desfazer esta execução");
    EXPECT_EQ(seen.undoEnabled, (std::vector<bool>{false, true}));
}

// The first run on a new account: the state folder and its parents do not
// exist yet. A run whose connection is refused leaves its record there all
// the same, and the history viewer lists it.
TEST_F(WindowTest, FirstRunMakesTheStateFolderAndTheHistoryListsIt) {
    test::TempDir account;
    const std::filesystem::path local = account.path() / L"Usuário" / L"AppData" / L"Local";
    _wputenv_s(L"LOCALAPPDATA", local.wstring().c_str());
    struct Restore {
        ~Restore() { _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str()); }
    } restore;
    ASSERT_FALSE(std::filesystem::exists(account.path() / L"Usuário"));

    open(loadSettings());
    DialogScript script;
    script.answer(L"&Sim");
    key('L', true);
    EXPECT_TRUE(script.scriptDone());
    EXPECT_EQ(script.unexpected, 0);
    EXPECT_TRUE(std::filesystem::is_directory(local / L"Quelvora"));

    const ViewerSeen seen = openHistory(*w_);
    EXPECT_FALSE(seen.noticeShown);
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][2], L"Limpeza de tabelas");
    EXPECT_EQ(seen.rows[0][3], L"C:\\VEXA\\ZORVAN\\BD\\ZORVAN.FDB");
}

TEST_F(WindowTest, GridColumnsFitTheirTitlesWithoutAHorizontalBar) {
    HWND grid = c(C::dbg_Tabelas);
    HWND header = ListView_GetHeader(grid);
    RECT client;
    GetClientRect(grid, &client);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        wchar_t title[32] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = title;
        item.cchTextMax = 32;
        Header_GetItem(header, i, &item);
        SCOPED_TRACE(win::utf8(title));
        // The header draws a title between margins of three edges a side.
        EXPECT_GE(item.cxy, ListView_GetStringWidth(grid, title) + 6 * GetSystemMetrics(SM_CXEDGE));
        total += item.cxy;
    }
    // The catalog's rows need the vertical bar, inside the client area.
    EXPECT_TRUE(GetWindowLongPtrW(grid, GWL_STYLE) & WS_VSCROLL);
    EXPECT_LE(total, client.right);
    EXPECT_FALSE(GetWindowLongPtrW(grid, GWL_STYLE) & WS_HSCROLL);
    // The names keep the rest of the width.
    EXPECT_GE(ListView_GetColumnWidth(grid, 1), 220);
}

// Every row holds a whole mark picture and the grid line below it, at 96
// DPI and after a move to a monitor of another DPI.
TEST_F(WindowTest, GridRowsHoldTheMarkPicturesAtEveryDpi) {
    HWND grid = c(C::dbg_Tabelas);
    for (const UINT dpi : {96u, 120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT window;
        GetWindowRect(w_->handle(), &window);
        SendMessageW(w_->handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&window));
        w_->processMessages();
        RECT row{};
        ASSERT_TRUE(ListView_GetItemRect(grid, 0, &row, LVIR_BOUNDS));
        EXPECT_GE(row.bottom - row.top, MulDiv(16, static_cast<int>(dpi), 96) + 1);
    }
}

// Counts the paints of a control.
LRESULT CALLBACK countPaints(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR paints) {
    if (message == WM_PAINT) ++*reinterpret_cast<int*>(paints);
    return DefSubclassProc(control, message, wParam, lParam);
}

// A resize paints every control again, the buttons moved by their anchors
// among them (they stayed blank until the window was minimised and restored).
TEST_F(WindowTest, EveryControlIsPaintedAfterAResize) {
    std::vector<std::pair<HWND, int>> paints;
    for (const design::ControlRow& row : design::kControls)
        if (IsWindowVisible(c(row.control))) paints.emplace_back(c(row.control), 0);
    for (int item = 0; item < 2; ++item) paints.emplace_back(w_->rg_BancoItem(item), 0);
    for (auto& [control, count] : paints)
        SetWindowSubclass(control, countPaints, 1, reinterpret_cast<DWORD_PTR>(&count));
    for (const auto& size : {std::pair{900, 700}, std::pair{1000, 650}, std::pair{800, 600}}) {
        for (auto& entry : paints) entry.second = 0;
        resizeClient(size.first, size.second);
        UpdateWindow(w_->handle());
        for (const auto& [control, count] : paints) {
            wchar_t name[64] = {};
            GetWindowTextW(control, name, 64);
            EXPECT_GT(count, 0) << size.first << " x " << size.second << ": " << win::utf8(name) << " ("
                                << GetDlgCtrlID(control) << ")";
        }
    }
    for (const auto& entry : paints) RemoveWindowSubclass(entry.first, countPaints, 1);
}

// The history viewer's columns show their titles whole, with and without
// runs to list.
TEST_F(WindowTest, HistoryColumnsAreAsWideAsTheirTitles) {
    test::TempDir state;
    _wputenv_s(L"LOCALAPPDATA", state.path().wstring().c_str());
    struct Restore {
        ~Restore() { _wputenv_s(L"LOCALAPPDATA", dir_->path().wstring().c_str()); }
    } restore;
    const std::string folder = stateFolder();
    ASSERT_FALSE(folder.empty());
    auto check = [&] {
        DialogScript script;
        int columns = 0;
        script.inspect(
            [&](HWND dialog) {
                HWND list = GetDlgItem(dialog, win::kHistoryListId);
                HWND header = ListView_GetHeader(list);
                columns = Header_GetItemCount(header);
                for (int i = 0; i < columns; ++i) {
                    wchar_t title[64] = {};
                    HDITEMW item{};
                    item.mask = HDI_TEXT | HDI_WIDTH;
                    item.pszText = title;
                    item.cchTextMax = 64;
                    Header_GetItem(header, i, &item);
                    // The header draws a title between margins of three edges a side.
                    EXPECT_GE(item.cxy,
                              ListView_GetStringWidth(list, title) + 6 * GetSystemMetrics(SM_CXEDGE))
                        << win::utf8(title);
                }
            },
            L"Fechar");
        SendMessageW(w_->handle(), WM_COMMAND, win::kMenuHistorico, 0);
        EXPECT_TRUE(script.scriptDone());
        EXPECT_EQ(columns, 8);
    };
    check();

    std::filesystem::create_directories(std::filesystem::path(win::wide(folder)));
    {
        RunRecord record(monthlyRunRecordPath(folder, std::time(nullptr)));
        RunInfo info{"2024-05-02 10:00:00", "ana", "ZORVAN", "C:\\dados\\ZORVAN.FDB", "sweep", {}, false};
        record.runStarted(info);
        RunSummary summary;
        summary.connected = true;
        record.runFinished(summary);
    }
    check();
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
