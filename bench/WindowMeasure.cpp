/*
 * Times the window through quelvora_window_bench child processes on copies of the ZORVAN source
 * and appends what it finds to report: first a start-up line, then one table row per selected
 * operation. Every child writes its figures to the one result file, which readResult reads back
 * before the next child overwrites it, and writes its stderr to window.err. Each repetition of an
 * operation runs it once through this program's op sub-command as the bench host, then runs four
 * window variants, each on a new copy. Each cell is the median of its samples.
 */
#include "bench/WindowMeasure.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "bench/Operations.h"
#include "bench/Process.h"

namespace quelvora::bench {

namespace {

// The window bench is looked for in the folder of the path selfPath gives.
std::string windowBenchPath() {
    return (fs::path(selfPath()).parent_path() / "quelvora_window_bench").string();
}

}  // namespace

void measureWindow(Bench& bench, const Options& options, const fs::path& zorvanSource, std::string& report) {
    const std::string windowBench = windowBenchPath();
    const fs::path result = bench.work() / "window.txt";
    const std::vector<std::string> offscreen{"QT_QPA_PLATFORM=offscreen"};
    // Qt's notes (the offscreen platform cannot raise a window) go here.
    const std::string windowLog = (bench.work() / "window.err").string();

    std::vector<double> shown, peak;
    // At least five start-ups run, even when options.repeat is smaller.
    for (int rep = 0; rep < std::max(5, options.repeat); ++rep) {
        const double forkTime = monotonicSeconds();
        const ChildRun run = runChild({windowBench, "startup"}, {"", result.string(), windowLog}, offscreen);
        require(run, "window start-up");
        auto values = readResult(result);
        // A run whose catalog result is not the text "117" ends the whole measurement with an
        // error.
        if (values["catalog"] != "117") throw std::runtime_error("the window showed no ZORVAN catalog");
        // The child's reported moment minus the parent's clock just before starting it, so process
        // start counts too: started at 12.000 and shown at 12.850 gives 0.850 s.
        shown.push_back(std::stod(values["shown"]) - forkTime);
        // Kilobytes to megabytes: a 51200 kB peak gives 50.0 MB, and the line reports the largest
        // of the runs.
        peak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
    }
    char line[256];
    std::snprintf(
        line, sizeof line,
        "\nWindow start-up, offscreen (median of %zu): %.3f s from process start to the window shown with "
        "its catalog; peak memory %.1f MB\n",
        shown.size(), median(shown), *std::max_element(peak.begin(), peak.end()));
    report += line;

    report +=
        "\nRepaint before each statement (10k ZORVAN copy; seconds inside the process, median of the "
        "repeats). "
        "Window: the real window as host (its RefreshWindow repaints the status bar at once and lets Qt "
        "paint "
        "whatever else changed); whole window: the window repainted in full before each statement:\n\n"
        "| Operation | Statements shown | Bench host s | Offscreen s | of which repaint s | Offscreen, whole "
        "window s | "
        "Xvfb s | of which repaint s | Xvfb, whole window s "
        "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Prefix for the Xvfb variants: env removes QT_QPA_PLATFORM so Qt uses the display xvfb-run
    // starts, -a picks a free display number, and -s passes the screen size to the server.
    const std::vector<std::string> xvfb{"env", "-u", "QT_QPA_PLATFORM",       "xvfb-run",
                                        "-a",  "-s", "-screen 0 1280x1024x24"};
    // The removals: the clearing's repaints are those of its ClearTable steps.
    for (const OperationInfo& info : operations()) {
        if (info.row == nullptr || info.row->usesMarks || !wanted(options, info.name)) continue;
        const std::string& name = info.name;
        // Host, then window offscreen, offscreen whole window, Xvfb, Xvfb whole window.
        std::vector<double> seconds[5], repaint[5];
        std::string refreshes;
        for (int rep = 0; rep < options.repeat; ++rep) {
            fs::path copy = bench.freshCopy(zorvanSource, "window.fdb");
            require(
                runChild({bench.self(), "op", std::string(name), copy.string(), "--result", result.string()}),
                "bench host run");
            auto values = readResult(result);
            seconds[0].push_back(std::stod(values["seconds"]));
            // Only the last repetition's count is kept for the Statements shown column.
            refreshes = values["refreshes"];
            for (int variant = 1; variant < 5; ++variant) {
                // Odd variants repaint as usual and even ones repaint the whole window; variants 3
                // and 4 run under Xvfb.
                const bool underXvfb = variant >= 3;
                std::vector<std::string> argv = underXvfb ? xvfb : std::vector<std::string>{};
                argv.insert(argv.end(), {windowBench, "repaint", std::string(name), copy.string()});
                if (variant % 2 == 0) argv.push_back("--whole-window");
                copy = bench.freshCopy(zorvanSource, "window.fdb");
                // Puts the fresh copy's path where the old one was inserted: last in argv, or next
                // to last when --whole-window follows it.
                argv[argv.size() - (variant % 2 == 0 ? 2 : 1)] = copy.string();
                const ChildRun run = runChild(argv, {"", result.string(), windowLog},
                                              underXvfb ? std::vector<std::string>{} : offscreen);
                // A failed window run leaves no sample, and a variant with none shows n/a in its
                // cell.
                if (run.exitStatus != 0) continue;
                values = readResult(result);
                seconds[variant].push_back(std::stod(values["seconds"]));
                repaint[variant].push_back(std::stod(values["repaint"]));
            }
            fs::remove(copy);
        }
        auto cell = [](const std::vector<double>& v) {
            char text[32];
            if (v.empty()) return std::string("n/a");
            std::snprintf(text, sizeof text, "%.3f", median(v));
            return std::string(text);
        };
        // Columns follow the header: repaint is reported only for the two variants that are not
        // whole window, so repaint[2] and repaint[4] go unused.
        report += "| " + info.label + " | " + refreshes + " | " +
                  cell(seconds[0]) + " | " + cell(seconds[1]) + " | " + cell(repaint[1]) + " | " +
                  cell(seconds[2]) + " | " + cell(seconds[3]) + " | " + cell(repaint[3]) + " | " +
                  cell(seconds[4]) + " |\n";
    }
}

}  // namespace quelvora::bench
