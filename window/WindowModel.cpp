#include "window/WindowModel.h"

#include <algorithm>
#include <cstdio>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "session/DryRunReport.h"
#include "window/MainWindowDesign.h"

namespace quelvora {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

}  // namespace

WindowModel::WindowModel(OperationHost& host, WindowSkin& skin, const Settings& settings,
                         std::span<const operations::Operation> operations, Session& session,
                         CatalogTable& catalog, Clock clock)
    : host_(host),
      skin_(skin),
      settings_(settings),
      operations_(operations),
      session_(session),
      catalog_(catalog),
      clock_(std::move(clock)),
      // The record first: the window's run end reads whether it was written.
      runs_(session),
      // For this window only: the program never writes the settings file.
      backupBeforeRun_(settings.backupBeforeRun) {
    session_.control().addObserver(this);
}

namespace {

// The host's listener, with the run's facts before its question and its
// end after it shown beside the status message.
class FactsShown : public operations::RunListener {
public:
    FactsShown(operations::RunListener& host, WindowSkin& skin) : host_(host), skin_(skin) {}
    void aboutToAsk(const operations::RunFacts& facts) override {
        skin_.showFacts(facts.line());
        host_.aboutToAsk(facts);
    }
    void runEnded(const operations::Operation& operation, const operations::RunOutcome& outcome) override {
        skin_.showFacts(outcome.frameOpened ? operations::runEndLine(outcome) : std::string());
        host_.runEnded(operation, outcome);
    }
    void stepStarting(const operations::Operation& step) override { host_.stepStarting(step); }
    void stepSkipped(const operations::Operation& step, operations::StepSkip why) override {
        host_.stepSkipped(step, why);
    }
    bool closing() override { return host_.closing(); }

private:
    operations::RunListener& host_;
    WindowSkin& skin_;
};

}  // namespace

void WindowModel::run(const operations::Operation& row, operations::RunListener& listener,
                      std::optional<std::int32_t> code) {
    operations::RunRequest request =
        operations::windowRequest(operations_, row, catalog_, settings_, dryRun_, backupBeforeRun_);
    request.code = code;
    FactsShown shown(listener, skin_);
    runs_.run(request, shown);
}

void WindowModel::undo(int number) {
    const operations::Operation* row = nullptr;
    for (const operations::Operation& operation : operations_)
        if (operation.databaseOfCode != nullptr) row = &operation;
    if (row == nullptr) return;
    operations::UndoTarget target;
    try {
        target = row->databaseOfCode(number);
    } catch (const OperationError& e) {
        host_.showMessage(e.what());
        return;
    }
    if (target.kind && *target.kind != kind_) {
        skin_.showKind(*target.kind);
        chooseKind(*target.kind);
    }
    skin_.showPath(target.database);
    skin_.runOperation(*row, number);
}

void WindowModel::start() {
    skin_.showKind(DatabaseKind::Zorvan);
    chooseKind(DatabaseKind::Zorvan);
}

void WindowModel::chooseKind(DatabaseKind kind) {
    kind_ = kind;
    const bool zorvan = kind == DatabaseKind::Zorvan;
    skin_.showPath(zorvan ? settings_.zorvanPath : settings_.pdvPath);
    skin_.showControl(Control::cb_Produtos, zorvan);
    skin_.showControl(Control::cb_Tabelas, zorvan);
    for (const operations::Operation& operation : operations_)
        if (operation.control) host_.setControlEnabled(*operation.control, operation.buttonKinds.has(kind));
    CatalogBuilder(catalog_).BuildCatalog(kind);
    if (zorvan) {
        for (const Control box : {Control::cb_Produtos, Control::cb_Tabelas}) {
            skin_.checkControl(box, false);
            markGroup(box, false);
        }
    }
    // The care entries serve their kinds.
    skin_.menuChanged();
}

void WindowModel::markGroup(Control box, bool checked) {
    ApplyGroupMark(catalog_, box == Control::cb_Produtos ? produtosGroup() : tabelasGroup(), checked);
}

void WindowModel::clicked(Control control, bool checked) {
    switch (control) {
        case Control::cb_Produtos:
        case Control::cb_Tabelas:
            markGroup(control, checked);
            break;
        case Control::btn_SalvarSelecao:
            host_.showMessage(saveSelection(selectionFileLocation(settings_), catalog_));
            break;
        case Control::btn_AbrirSelecao:
            if (const std::string message = loadSelection(selectionFileLocation(settings_), catalog_);
                !message.empty())
                host_.showMessage(message);
            break;
        case Control::dbg_Tabelas:
            ToggleCurrentMark(catalog_);
            break;
        default:
            break;
    }
}

void WindowModel::keyPressed(Key key, bool modified, bool inTextEntry) {
    if (key == Key::Escape) {
        if (!modified && session_.running()) askInterruption();
        return;
    }
    // A blank typed into a text entry (the path box) is only text: it must
    // not also change which tables get emptied.
    if (!inTextEntry) ToggleCurrentMark(catalog_);
}

void WindowModel::askInterruption() {
    // Asked from inside the run (its window messages are handled before each
    // statement): the run waits for the answer.
    if (!session_.running() || askingInterruption_ || session_.control().interruptionRequested()) return;
    askingInterruption_ = true;
    struct Asked {
        bool& asking;
        ~Asked() { asking = false; }
    } asked{askingInterruption_};
    if (skin_.confirmDefaultNo(design::kInterruptionQuestion)) session_.control().requestInterruption();
}

// ---------------------------------------------------------------------------
// The context menu

bool WindowModel::enabled(MenuItem item, std::size_t careRow) const {
    switch (item) {
        case MenuItem::Interromper:
            return inRun_ && !session_.control().interruptionRequested();
        case MenuItem::Manutencao:
            return !inRun_ && careRow < operations_.size() && operations_[careRow].menuText != nullptr &&
                   operations_[careRow].kinds.has(kind_);
        case MenuItem::AbrirRegistros:
            return true;
        case MenuItem::Simular:
        case MenuItem::CopiaSeguranca:
            // The kind of run is fixed once it starts.
        case MenuItem::Historico:
            // The viewer is modal: opened from a run's message handling it
            // would hold the run until it is closed.
            return !inRun_;
    }
    return false;
}

std::vector<MenuEntry> WindowModel::contextMenu() const {
    std::vector<MenuEntry> menu;
    const auto add = [&](MenuEntry entry) {
        entry.enabled = enabled(entry.item, entry.careRow);
        menu.push_back(entry);
    };
    add({.item = MenuItem::Interromper, .text = design::kMenuInterromper, .key = "Esc"});
    add({.item = MenuItem::Simular,
         .text = design::kMenuSimular,
         .altKey = design::kMenuSimularAltKey,
         .separatorBefore = true,
         .checkable = true,
         .checked = dryRun_});
    add({.item = MenuItem::CopiaSeguranca,
         .text = design::kMenuCopiaSeguranca,
         .checkable = true,
         .checked = backupBeforeRun_});
    bool first = true;
    for (std::size_t row = 0; row < operations_.size(); ++row) {
        if (operations_[row].menuText == nullptr) continue;
        add({.item = MenuItem::Manutencao,
             .text = operations_[row].menuText,
             .careRow = row,
             .separatorBefore = first});
        first = false;
    }
    add({.item = MenuItem::AbrirRegistros, .text = design::kMenuAbrirRegistros, .separatorBefore = true});
    add({.item = MenuItem::Historico, .text = design::kMenuHistorico});
    return menu;
}

void WindowModel::choose(MenuItem item, std::size_t careRow) {
    if (!enabled(item, careRow)) return;
    switch (item) {
        case MenuItem::Interromper:
            askInterruption();
            break;
        case MenuItem::Simular:
            check(item, !dryRun_);
            break;
        case MenuItem::CopiaSeguranca:
            check(item, !backupBeforeRun_);
            break;
        case MenuItem::Manutencao:
            skin_.runOperation(operations_[careRow]);
            break;
        case MenuItem::AbrirRegistros:
            openRecordsFolder();
            break;
        case MenuItem::Historico:
            if (const std::optional<int> number = skin_.showHistory(stateFolder())) undo(*number);
            break;
    }
}

void WindowModel::check(MenuItem item, bool checked) {
    if (item != MenuItem::Simular && item != MenuItem::CopiaSeguranca) return;
    bool& choice = item == MenuItem::Simular ? dryRun_ : backupBeforeRun_;
    if (enabled(item, 0) && choice != checked) {
        choice = checked;
        if (item == MenuItem::Simular) skin_.showCaption(caption());
    }
    skin_.menuChanged();
}

std::string WindowModel::caption() const {
    return std::string(design::kWindowCaption) + (dryRun_ ? design::kDryRunCaption : "");
}

void WindowModel::openRecordsFolder() {
    const std::string folder = stateFolder();
    if (folder.empty() || !makePrivateFolder(folder)) {
        host_.showMessage("Não foi possível criar a pasta dos registros" +
                          (folder.empty() ? std::string() : " " + folder) + ".");
        return;
    }
    if (!skin_.openFolder(folder))
        host_.showMessage("Não foi possível abrir a pasta dos registros: " + folder);
}

// ---------------------------------------------------------------------------
// Start-up, progress and runs

bool WindowModel::reportSettingsProblems() const {
    // Told where a person starting the program from a terminal sees it too,
    // as the command line tells it.
    for (const SettingsProblem& problem : settings_.problems)
        std::fprintf(stderr, "Quelvora: %s\n", settingsProblemLine(problem).c_str());
    return !settings_.problems.empty();
}

void WindowModel::showSettingsProblems() {
    if (!settings_.problems.empty()) host_.showMessage(settingsProblemsMessage(settings_.problems));
}

void WindowModel::progress(int done, int total) {
    // Shown as the command line shows it: the step that starts, of the total.
    const int maximum = std::max(total, 1);
    const int value = std::clamp(done + 1, 0, maximum);
    // Painting the bar at every step doubles what a run of small statements
    // spends on the window: it is shown when the run shows it first, on the
    // last step, and otherwise at most ten times a second, which is every
    // step of a run slow enough to be watched.
    const bool first = !progressShown_;
    const auto now = clock_();
    if (!first && value != maximum && now - progressShownAt_ < kProgressInterval) return;
    progressShown_ = true;
    progressShownAt_ = now;
    skin_.showProgress(value, maximum, first);
}

void WindowModel::runStarted(const RunInfo&) {
    inRun_ = true;
    progressShown_ = false;
    skin_.hideProgress();
    skin_.menuChanged();
}

void WindowModel::runFinished(const RunSummary& summary) {
    inRun_ = false;
    progressShown_ = false;
    skin_.hideProgress();
    skin_.menuChanged();
    // Told where a person starting the program from a terminal sees it; the
    // window's own flows have no place for it.
    if (!runs_.record().written()) std::fprintf(stderr, "Quelvora: %s\n", runs_.record().failure().c_str());
    if (summary.dryRun)
        for (const std::string& line : dryRunTotalsLines(summary)) host_.appendLog(line);
}

}  // namespace quelvora
