// The main window's model without a toolkit: the kind switch, the group
// boxes, the selection messages, the context menu in and outside runs, Esc
// and Space, the records folder, the pace of the progress bar and the dry
// run's totals. A run here is an unconnected frame: no database.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "catalog/Catalog.h"
#include "operations/Operations.h"
#include "platform/Paths.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/StateFolder.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"
#include "window/WindowModel.h"

namespace quelvora {
namespace {

using test::ScriptedHost;
using namespace std::chrono_literals;

// Maps the two group-box controls to the names the recorded lines use; any other control reads as
// "?", so a test that recorded another control would compare against "? shown" or "? checked".
const char* nameOf(Control control) {
    switch (control) {
        case Control::cb_Produtos:
            return "cb_Produtos";
        case Control::cb_Tabelas:
            return "cb_Tabelas";
        default:
            return "?";
    }
}

// What the model showed through its skin, in order.
class RecordingSkin : public WindowSkin {
public:
    // Every kind, path, control visibility, check state and caption the model pushed, as one text
    // line each and in order, so a test can compare a whole sequence with one vector.
    std::vector<std::string> shown;
    // hideProgress is recorded as (0, 0, false), so a hidden bar appears as that triple among the
    // expected steps.
    std::vector<std::tuple<int, int, bool>> progressShown;  // value, maximum, first
    // Counts menuChanged calls; tests read it before and after an action and compare the
    // difference, since start, kind changes and runs also raise it.
    int menuChanges = 0;
    std::vector<std::string> questions;
    // Each question takes the front answer and removes it, so a test lists its answers in the
    // order the questions come.
    std::deque<bool> answers;           // to the questions; "&Não" when none is left
    // Called inside confirmDefaultNo after the question is recorded and before it is answered, so
    // a test can press keys while a question is open.
    std::function<void()> whileAsking;  // the user's doing while a question is open
    // What openFolder reports; a test sets it to false to make the model take its failure path.
    bool folderOpens = true;
    std::vector<std::string> foldersOpened;
    // Folders passed to showHistory; since showHistory always returns nullopt, no history row is
    // ever chosen in these tests.
    std::vector<std::string> histories;
    // The command of each row passed to runOperation, in order; the optional number passed with it
    // is not kept.
    std::vector<std::string> rowsRun;
    std::vector<std::string> facts;  // beside the status message

    // Pdv is recorded as "kind PDV" and every other kind as "kind ZORVAN".
    void showKind(DatabaseKind kind) override {
        shown.push_back(kind == DatabaseKind::Pdv ? "kind PDV" : "kind ZORVAN");
    }
    void showPath(const std::string& path) override { shown.push_back("path " + path); }
    void showControl(Control control, bool visible) override {
        shown.push_back(std::string(nameOf(control)) + (visible ? " shown" : " hidden"));
    }
    void checkControl(Control control, bool checked) override {
        shown.push_back(std::string(nameOf(control)) + (checked ? " checked" : " unchecked"));
    }
    void showCaption(const std::string& caption) override { shown.push_back("caption " + caption); }
    void showProgress(int value, int maximum, bool first) override {
        progressShown.emplace_back(value, maximum, first);
    }
    void hideProgress() override { progressShown.emplace_back(0, 0, false); }
    void showFacts(const std::string& line) override { facts.push_back(line); }
    void menuChanged() override { ++menuChanges; }
    // The question is recorded before whileAsking runs, so a question asked from inside
    // whileAsking is recorded after it; with no answers left the reply is false.
    bool confirmDefaultNo(const std::string& text) override {
        questions.push_back(text);
        if (whileAsking) whileAsking();
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool openFolder(const std::string& folder) override {
        foldersOpened.push_back(folder);
        return folderOpens;
    }
    // Records the folder and chooses nothing.
    std::optional<int> showHistory(const std::string& folder) override {
        histories.push_back(folder);
        return std::nullopt;
    }
    // Only the row's command is kept, as a string, so tests compare commands rather than rows.
    void runOperation(const operations::Operation& row, std::optional<std::int32_t>) override {
        rowsRun.emplace_back(row.command);
    }
};

// An entry as the menu shows it: text, enabled, checked.
using Shown = std::tuple<std::string, bool, bool>;

// Flattens the context menu into (text, enabled, checked), prefixing "- " to entries with
// separatorBefore, so the expected tables show where separators fall without a field of their own.
std::vector<Shown> shownMenu(const WindowModel& model) {
    std::vector<Shown> shown;
    for (const MenuEntry& entry : model.contextMenu())
        shown.emplace_back((entry.separatorBefore ? "- " : "") + std::string(entry.text), entry.enabled,
                           entry.checked);
    return shown;
}

// The window's operations with the compaction serving ZORVAN only.
std::vector<operations::Operation> rowsWithZorvanOnlyCompaction() {
    // A copy of the shared table, so the fixture can narrow one row's kinds without changing
    // operations::table() for other tests.
    std::vector<operations::Operation> rows(operations::table().begin(), operations::table().end());
    for (operations::Operation& row : rows)
        if (row.command == "compact") row.kinds = operations::kZorvanOnly;
    return rows;
}

// When no row has the command the result is rows.size(), an index no row has.
std::size_t rowOf(std::span<const operations::Operation> rows, std::string_view command) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].command == command) return i;
    return rows.size();
}

std::string markOf(const CatalogTable& catalog, std::string_view name) {
    for (const CatalogRecord& record : catalog.records())
        if (record.TABELA_NOME == name) return record.EXCLUIR;
    return "<none>";
}

// Counts only records whose EXCLUIR is exactly "S"; any other value counts as unmarked.
int marked(const CatalogTable& catalog) {
    int n = 0;
    for (const CatalogRecord& record : catalog.records()) n += record.EXCLUIR == "S" ? 1 : 0;
    return n;
}

// Members are built in declaration order and the order is needed: the temp dir exists before the
// variables point at it, both variables are set before stateFolder() is resolved for the records
// folder, and settings, session and catalog exist before the model takes them.
class WindowModelTest : public ::testing::Test {
protected:
    // The run records go to a folder of the test's own, made plainly: wine
    // does not give a private folder its rights.
    test::TempDir dir;
    // Both variables point at the test's directory, so the state folder resolves under it
    // whichever of the two the platform reads.
    test::ScopedEnv stateHome{"XDG_STATE_HOME", dir.path().string()};
    test::ScopedEnv localAppData{"LOCALAPPDATA", dir.path().string()};
    // create_directories returns true only when it made a folder, which a fresh temp dir ensures;
    // the records-folder test asserts it before relying on the folder being there.
    bool recordsFolderMade = std::filesystem::create_directories(platform::pathFromUtf8(stateFolder()));
    // The two paths are what showPath reports for each kind; the selection file lies in the temp
    // dir, so opening a selection before saving one finds no file.
    Settings settings = [this] {
        Settings s;
        s.zorvanPath = "/dados/ZORVAN.FDB";
        s.pdvPath = "/dados/PDV.FDB";
        s.selectionPath = dir.file("Quelvora.CDS");
        return s;
    }();
    // Every model of the fixture sees the narrowed compaction row; rowOf indexes into this vector,
    // not into operations::table().
    std::vector<operations::Operation> rows = rowsWithZorvanOnlyCompaction();
    ScriptedHost host;
    RecordingSkin skin;
    Session session{host, settings};
    CatalogTable catalog;
    // Read by the model through the lambda on the next line at each call, so a test moves time by
    // adding to it; it starts at the clock's epoch.
    std::chrono::steady_clock::time_point now{};
    WindowModel model{host, skin, settings, rows, session, catalog, [this] { return now; }};

    // Runs the body inside a run of the session, as an operation would.
    void duringARun(const std::function<void()>& body) { session.runInFrameUnconnected(body); }
};

// Although every mark is cleared before the loop, choosing Pdv leaves all 39 of its rows marked
// and Zorvan 51 of 117, so the switch reloads the catalog with the kind's own marks.
TEST_F(WindowModelTest, KindSwitchShowsThePathButtonsGroupBoxesAndCatalogOfTheKind) {
    const struct {
        DatabaseKind kind;
        std::vector<std::string> shown;
        std::vector<std::pair<Control, bool>> buttons;
        int rows;
        int marked;
    } cases[] = {
        {DatabaseKind::Pdv,
         {"path /dados/PDV.FDB", "cb_Produtos hidden", "cb_Tabelas hidden"},
         {{Control::btnIniciar, true},
          {Control::btn_Remover_Estabelecimento_Zorvan, false},
          {Control::btn_Remover_Local_99, false},
          {Control::btn_Remover_Usuario, true}},
         39,
         39},
        // The groups unchecked and their entries unmarked, whatever was
        // marked before.
        {DatabaseKind::Zorvan,
         {"path /dados/ZORVAN.FDB", "cb_Produtos shown", "cb_Tabelas shown", "cb_Produtos unchecked",
          "cb_Tabelas unchecked"},
         {{Control::btnIniciar, true},
          {Control::btn_Remover_Estabelecimento_Zorvan, true},
          {Control::btn_Remover_Local_99, true},
          {Control::btn_Remover_Usuario, true}},
         117,
         51},
    };
    model.start();
    // Clears the marks start left, so the counts checked after each switch come from the switch
    // alone.
    MarkAll(catalog, "N");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        skin.shown.clear();
        // Cleared per case, so only the buttons changed by this switch are compared.
        host.controlChanges.clear();
        const int menuChanges = skin.menuChanges;
        model.chooseKind(c.kind);
        EXPECT_EQ(model.kind(), c.kind);
        EXPECT_EQ(skin.shown, c.shown);
        EXPECT_EQ(host.controlChanges, c.buttons);
        EXPECT_EQ(catalog.recordCount(), c.rows);
        EXPECT_EQ(marked(catalog), c.marked);
        // The care entries follow the kind.
        EXPECT_GT(skin.menuChanges, menuChanges);
    }
}

TEST_F(WindowModelTest, StartChoosesZorvanAsAClickOnItsItem) {
    // Pdv is chosen first, so start has to switch back and its first pushes must be Zorvan's kind
    // and path.
    model.chooseKind(DatabaseKind::Pdv);
    skin.shown.clear();
    model.start();
    EXPECT_EQ(model.kind(), DatabaseKind::Zorvan);
    ASSERT_FALSE(skin.shown.empty());
    EXPECT_EQ(skin.shown.front(), "kind ZORVAN");
    EXPECT_EQ(skin.shown[1], "path /dados/ZORVAN.FDB");
    EXPECT_EQ(catalog.recordCount(), 117);
    EXPECT_EQ(catalog.current().TABELA_NOME, "SCA_OCORRENCIAS");
}

// SCA_UNIDADE belongs to both groups, yet unchecking Produtos unmarks it while Tabelas stays
// checked: a group box sets or clears its entries without looking at the other group.
TEST_F(WindowModelTest, GroupBoxesMarkTheirEntriesAndTheGridTogglesTheCurrentOne) {
    model.start();
    ASSERT_EQ(markOf(catalog, "SCA_PMPFITEM"), "N");  // Produtos
    ASSERT_EQ(markOf(catalog, "SCA_SENHA"), "N");     // Tabelas
    model.clicked(Control::cb_Produtos, true);
    EXPECT_EQ(markOf(catalog, "SCA_PMPFITEM"), "S");
    EXPECT_EQ(markOf(catalog, "SCA_UNIDADE"), "S");  // in both groups
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "N");
    model.clicked(Control::cb_Tabelas, true);
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "S");
    model.clicked(Control::cb_Produtos, false);
    EXPECT_EQ(markOf(catalog, "SCA_PMPFITEM"), "N");
    EXPECT_EQ(markOf(catalog, "SCA_UNIDADE"), "N");
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "S");

    // Makes SCA_SENHA the current record, so the grid click toggles that one.
    ASSERT_TRUE(catalog.locate("SCA_SENHA"));
    model.clicked(Control::dbg_Tabelas);
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "N");
    // Nothing else answers a click: the operations' buttons are the window's.
    model.clicked(Control::btnIniciar);
    model.clicked(Control::btnFechar);
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "N");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(WindowModelTest, SelectionButtonsSaveAndLoadTheMarksWithTheirMessages) {
    model.start();
    // Nothing has been saved in the temp dir yet, so the file is missing.
    model.clicked(Control::btn_AbrirSelecao);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Arquivo não encontrado!"});

    model.clicked(Control::btn_SalvarSelecao);
    EXPECT_EQ(host.messages.back(), "O arquivo foi salvo com sucesso.");
    MarkAll(catalog, "N");
    // The 51 marks saved before MarkAll come back, and success adds no message, so the count stays
    // at 2.
    model.clicked(Control::btn_AbrirSelecao);
    // Loaded: no message.
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(marked(catalog), 51);

    // The file holds Zorvan's tables, which do not match Pdv's 39; the load is refused with a
    // message and the catalog keeps Pdv's rows.
    model.chooseKind(DatabaseKind::Pdv);
    model.clicked(Control::btn_AbrirSelecao);
    EXPECT_EQ(host.messages.back(), "O Arquivo selecionado está diferente das tabelas configuradas!");
    EXPECT_EQ(catalog.recordCount(), 39);
}

TEST_F(WindowModelTest, ContextMenuOutsideAndDuringARun) {
    settings.backupBeforeRun = true;
    // Built after backupBeforeRun is set, so the third entry shows checked; this model has no
    // clock lambda.
    WindowModel withBackup(host, skin, settings, rows, session, catalog);
    withBackup.start();
    const std::vector<Shown> outside = {
        {"Interromper o processamento", false, false},
        {"- Simular (nada será gravado)", true, false},
        {"Fazer cópia de segurança antes de executar", true, true},
        {"- Limpar versões antigas (sweep)", true, false},
        {"Compactar o banco de dados...", true, false},
        {"Restaurar uma cópia de segurança...", true, false},
        {"Conferir uma cópia de segurança...", true, false},
        {"Estatísticas do banco de dados", true, false},
        {"- Abrir pasta dos registros", true, false},
        {"Histórico de execuções", true, false},
    };
    EXPECT_EQ(shownMenu(withBackup), outside);
    const std::vector<MenuEntry> entries = withBackup.contextMenu();
    // Entries carry a shortcut key, an Alt letter and whether they can be checked; careRow ties
    // the compaction entry to its index in the fixture's rows.
    EXPECT_STREQ(entries[0].key, "Esc");
    EXPECT_EQ(entries[1].altKey, 'M');
    EXPECT_TRUE(entries[1].checkable && entries[2].checkable && !entries[0].checkable);
    EXPECT_EQ(entries[4].careRow, rowOf(rows, "compact"));

    std::vector<Shown> during;
    std::vector<Shown> interruptionAsked;
    const int menuChanges = skin.menuChanges;
    // During a run only the interruption and the records folder are enabled; checked marks stay as
    // they were. Once a stop is requested the interruption entry is disabled again, so a second
    // request cannot be made from the menu.
    duringARun([&] {
        during = shownMenu(withBackup);
        session.control().requestInterruption();
        interruptionAsked = shownMenu(withBackup);
    });
    const std::vector<Shown> expectedDuring = {
        {"Interromper o processamento", true, false},
        {"- Simular (nada será gravado)", false, false},
        {"Fazer cópia de segurança antes de executar", false, true},
        {"- Limpar versões antigas (sweep)", false, false},
        {"Compactar o banco de dados...", false, false},
        {"Restaurar uma cópia de segurança...", false, false},
        {"Conferir uma cópia de segurança...", false, false},
        {"Estatísticas do banco de dados", false, false},
        {"- Abrir pasta dos registros", true, false},
        {"Histórico de execuções", false, false},
    };
    EXPECT_EQ(during, expectedDuring);
    EXPECT_EQ(std::get<1>(interruptionAsked[0]), false);
    // Told at the run's start and end, and the same as before after it.
    EXPECT_GE(skin.menuChanges, menuChanges + 2);
    EXPECT_EQ(shownMenu(withBackup), outside);

    // The compaction row serves Zorvan only, so under Pdv its entry is disabled while restore
    // stays enabled.
    withBackup.chooseKind(DatabaseKind::Pdv);
    const std::vector<Shown> pdv = shownMenu(withBackup);
    EXPECT_EQ(pdv[4], Shown("Compactar o banco de dados...", false, false));
    EXPECT_EQ(pdv[5], Shown("Restaurar uma cópia de segurança...", true, false));
}

TEST_F(WindowModelTest, ChoicesChangeOutsideRunsOnlyAndTheCaptionTellsADryRun) {
    model.start();
    skin.shown.clear();
    // choose toggles an item while check sets it; only Simular changes the caption, so two
    // captions are recorded for three calls.
    model.choose(MenuItem::Simular);
    EXPECT_TRUE(model.dryRun());
    EXPECT_EQ(model.caption(), "Vexamira Softwares - Limpeza do Banco de Dados [Simulação]");
    model.choose(MenuItem::CopiaSeguranca);
    EXPECT_TRUE(model.backupBeforeRun());
    model.check(MenuItem::Simular, false);
    EXPECT_FALSE(model.dryRun());
    EXPECT_EQ(skin.shown,
              (std::vector<std::string>{"caption Vexamira Softwares - Limpeza do Banco de Dados [Simulação]",
                                        "caption Vexamira Softwares - Limpeza do Banco de Dados"}));

    int menuChanges = 0;
    // All four changes are refused during a run, so the marks and caption after it are as before;
    // each refusal calls menuChanged so the menu can put its mark back.
    duringARun([&] {
        menuChanges = skin.menuChanges;
        model.choose(MenuItem::Simular);
        model.check(MenuItem::Simular, true);
        model.choose(MenuItem::CopiaSeguranca);
        model.check(MenuItem::CopiaSeguranca, false);
        // A refused mark is shown back.
        EXPECT_GE(skin.menuChanges, menuChanges + 2);
    });
    EXPECT_FALSE(model.dryRun());
    EXPECT_TRUE(model.backupBeforeRun());
    EXPECT_EQ(model.caption(), "Vexamira Softwares - Limpeza do Banco de Dados");
}

TEST_F(WindowModelTest, EntriesRunOnlyWhileEnabled) {
    model.start();
    const std::size_t compact = rowOf(rows, "compact");
    const std::size_t stats = rowOf(rows, "stats");
    // Neither entry does anything during a run.
    duringARun([&] {
        model.choose(MenuItem::Manutencao, stats);
        model.choose(MenuItem::Historico);
    });
    EXPECT_TRUE(skin.rowsRun.empty());
    EXPECT_TRUE(skin.histories.empty());

    // Of these, only stats runs: compaction is disabled under Pdv, clear has no menu entry, and
    // the history opens on the state folder.
    model.choose(MenuItem::Manutencao, stats);
    model.chooseKind(DatabaseKind::Pdv);
    model.choose(MenuItem::Manutencao, compact);
    // A row of no menu entry (a button's) is no entry.
    model.choose(MenuItem::Manutencao, rowOf(rows, "clear"));
    model.choose(MenuItem::Historico);
    EXPECT_EQ(skin.rowsRun, std::vector<std::string>{"stats"});
    EXPECT_EQ(skin.histories, std::vector<std::string>{stateFolder()});
    // Outside a run there is nothing to stop.
    model.choose(MenuItem::Interromper);
    EXPECT_TRUE(skin.questions.empty());
}

// The first call opens the folder silently; the second reports openFolder's failure with the
// folder's path.
TEST_F(WindowModelTest, RecordsFolderIsOpenedOrTheReasonTold) {
    const std::string folder = stateFolder();
    ASSERT_TRUE(recordsFolderMade);
    model.choose(MenuItem::AbrirRegistros);
    EXPECT_EQ(skin.foldersOpened, std::vector<std::string>{folder});
    EXPECT_TRUE(host.messages.empty());

    skin.folderOpens = false;
    model.choose(MenuItem::AbrirRegistros);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Não foi possível abrir a pasta dos registros: " + folder});

    // A file where the folder would go.
    std::filesystem::remove_all(platform::pathFromUtf8(folder));
    // A file now stands where the folder goes, so creating the folder fails, the reason is told
    // and openFolder is not called, leaving two folders opened.
    std::ofstream(platform::pathFromUtf8(folder)) << "não é uma pasta";
    model.choose(MenuItem::AbrirRegistros);
    EXPECT_EQ(host.messages.back(), "Não foi possível criar a pasta dos registros " + folder + ".");
    EXPECT_EQ(skin.foldersOpened.size(), 2u);
}

// Esc with a modifier never asks, nor does Esc outside a run; inside a run one question is asked
// and only a yes requests the stop.
TEST_F(WindowModelTest, EscAsksToStopOnlyDuringARunAndOnlyOnce) {
    const struct {
        const char* name;
        bool inRun;
        bool modified;
        std::deque<bool> answers;
        int questions;
        bool stops;
    } cases[] = {
        {"outside a run", false, false, {true}, 0, false},
        {"with a modifier", true, true, {true}, 0, false},
        {"answered Não", true, false, {false}, 1, false},
        {"answered Sim", true, false, {true}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skin and session of each case's own, so questions and stop requests do not carry from
        // one case to the next.
        RecordingSkin asked;
        asked.answers = c.answers;
        Session runs(host, settings);
        WindowModel esc(host, asked, settings, rows, runs, catalog);
        bool stopRequested = false;
        const auto press = [&] {
            esc.keyPressed(WindowModel::Key::Escape, c.modified, false);
            stopRequested = runs.control().interruptionRequested();
        };
        if (c.inRun)
            runs.runInFrameUnconnected(press);
        else
            press();
        EXPECT_EQ(static_cast<int>(asked.questions.size()), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(asked.questions[0], "Interromper o processamento após o comando atual?");
        }
        EXPECT_EQ(stopRequested, c.stops);
    }

    // Esc again while the question is open, or once a stop is asked for,
    // asks nothing more; the menu's entry asks as Esc does.
    skin.answers = {true};
    int pressedWhileAsking = 0;
    // The first time a question is open, Esc is pressed again; together with the later Esc and
    // askInterruption after the stop was granted, only the one question from the menu entry is
    // counted.
    skin.whileAsking = [&] {
        if (pressedWhileAsking++ == 0) model.keyPressed(WindowModel::Key::Escape, false, false);
    };
    duringARun([&] {
        model.choose(MenuItem::Interromper);
        model.keyPressed(WindowModel::Key::Escape, false, false);
        model.askInterruption();
    });
    EXPECT_EQ(skin.questions.size(), 1u);
}

TEST_F(WindowModelTest, SpaceTogglesTheCurrentMarkOutsideATextEntry) {
    model.start();
    ASSERT_TRUE(catalog.locate("SCA_SENHA"));
    // The third argument true means the focus is in a text entry, where Space does not toggle;
    // with false it toggles the current record.
    model.keyPressed(WindowModel::Key::Space, false, true);
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "N");
    model.keyPressed(WindowModel::Key::Space, false, false);
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "S");
    // With a modifier too, and during a run.
    duringARun([&] { model.keyPressed(WindowModel::Key::Space, true, false); });
    EXPECT_EQ(markOf(catalog, "SCA_SENHA"), "N");
    EXPECT_TRUE(skin.questions.empty());
}

// Each run starts hidden; a step shows as step + 1 of the total. Trace: 0 of 7 at 0 ms shows (1,
// 7); 1 at 50 ms is skipped; 2 at 100 ms shows (3, 7); 3 at 199 ms is skipped; 6 is the last and
// shows (7, 7); 9 is clamped to (7, 7); -5 of 0 gives a total of 1 and a value clamped to 0. The
// bar hides at the run's end.
TEST_F(WindowModelTest, ProgressShowsTheFirstAndLastStepsAndAtMostTenATenthOfASecondApart) {
    using Step = std::tuple<int, int, bool>;
    const Step hidden{0, 0, false};
    duringARun([&] {
        model.progress(0, 7);  // shown: the first
        now += 50ms;
        model.progress(1, 7);  // too soon
        now += 50ms;
        model.progress(2, 7);  // a tenth of a second after the first
        now += 99ms;
        model.progress(3, 7);
        model.progress(6, 7);  // the last, however soon
        now += 1s;
        model.progress(9, 7);  // past the total: the total
        now += 1s;
        model.progress(-5, 0);  // no total yet: of 1, never below 0
    });
    // The next run starts hidden, its first step shown at once.
    duringARun([&] { model.progress(0, 3); });
    EXPECT_EQ(skin.progressShown, (std::vector<Step>{hidden,
                                                     {1, 7, true},
                                                     {3, 7, false},
                                                     {7, 7, false},
                                                     {7, 7, false},
                                                     {0, 1, false},
                                                     hidden,
                                                     hidden,
                                                     {1, 3, true},
                                                     hidden}));
}

// Only a dry run appends the summary lines after its entries; no tables were counted here, so the
// total is 0.
TEST_F(WindowModelTest, DryRunTotalsCloseTheLogOfADryRunOnly) {
    duringARun([&] { host.appendLog("entrada da execução"); });
    EXPECT_EQ(host.log, std::vector<std::string>{"entrada da execução"});

    // Set on the session's control before the run starts.
    session.control().setDryRun(true);
    duringARun([&] { host.appendLog("entrada do ensaio"); });
    EXPECT_EQ(host.log,
              (std::vector<std::string>{
                  "entrada do ensaio", "Ensaio: linhas por tabela:", "Ensaio: total de linhas afetadas: 0",
                  "Ensaio: transação desfeita; as alterações feitas pelos comandos não foram gravadas.",
                  "Ensaio: não são desfeitos os generators incrementados pelos comandos ou por triggers nem "
                  "o que triggers gravaram em transações autônomas."}));
}

TEST_F(WindowModelTest, SettingsProblemsAreToldOnce) {
    // The fixture's settings have no problems, so nothing is reported and showing them adds no
    // message.
    EXPECT_FALSE(model.reportSettingsProblems());
    model.showSettingsProblems();
    EXPECT_TRUE(host.messages.empty());

    const std::string path = dir.file("quelvora.conf");
    // A line without "=" is one problem, reported on stderr with the file and line number, and
    // shown to the user as one message whose lines are joined with CRLF.
    std::ofstream(path, std::ios::binary) << "user_name: bob\n";
    const Settings read = loadSettings(path);
    WindowModel told(host, skin, read, rows, session, catalog);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(told.reportSettingsProblems());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quelvora: " + path + ":1: linha fora do formato \"chave = valor\"; linha ignorada\n");
    told.showSettingsProblems();
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Problemas no arquivo de configuração " + path +
                                       ":\r\nlinha 1: linha fora do formato \"chave = valor\"; "
                                       "linha ignorada"});
}

}  // namespace
}  // namespace quelvora
