// quelvora_bench: the tool's cost beside the database's own work.
//
//   quelvora_bench [--quick] [--repeat N] [--data DIR] [--isql PATH] [--only NAME,...]
//                  [--no-window] [--scale 10k|100k|1M]
//
// First the command line's start-up beside isql-fb's ("startup"). Then for
// every scale it builds the reference databases once into DIR (and a backup
// of each for the rows that read one, untimed), and for every row of the
// operation table it runs, each on a fresh copy of the same database and
// each in a process of its own:
//   1. the operation with the trace hook on, to record its statements and
//      commits as an isql-fb script (untimed);
//   2. the operation as the window runs it, without the hook (timed);
//   3. the Firebird tool that does the same job (timed): isql-fb on the
//      recorded script for a clearing or a removal, gfix, gbak or gstat for
//      the care rows;
//   4. quelvora-cli running the same operation (timed), as a script would.
// The timed runs must leave their copies with the same rows in every
// table and the same generator values. The window's start-up and its repaint
// before each statement are measured by quelvora_window_bench.
//
// The sub-commands that run in the child processes:
//   quelvora_bench build zorvan|pdv <path> <rows>
//   quelvora_bench build-netcost <path> <group size> <history rows>
//   quelvora_bench op <operation> <path> [--record <script>] [--result <file>] [--backup <file>] [--into <path>]
//   quelvora_bench tables <path>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Bench.h"
#include "bench/ChildCommands.h"
#include "bench/Operations.h"
#include "bench/WindowMeasure.h"

namespace quelvora::bench {
namespace {

struct Scale {
    std::string label;
    long long rows;
};

std::string formatRow(const Row& r) {
    char line[768];
    char tool[64] = "- | - | -";
    if (r.toolSeconds >= 0)
        std::snprintf(tool, sizeof tool, "%.3f | %.3f | %.3f", r.toolSeconds, r.toolInsideSeconds, r.toolLongestGap);
    char cli[96] = "- | - | -";
    if (r.cliSeconds >= 0)
        std::snprintf(cli, sizeof cli, "%.3f | **%.2f** | %.2f–%.2f", r.cliSeconds, r.cliRatio, r.cliRatioMin,
                      r.cliRatioMax);
    std::snprintf(line, sizeof line, "| %s | %s | %s | %d | %d | %s | %.3f | %s | %d | %.0f / %.0f | %s |",
                  r.operation.c_str(), r.scale.c_str(), r.baseline.c_str(), r.statements, r.commits, tool,
                  r.baselineSeconds, cli, r.runs, r.cliPeakMb, r.baselinePeakMb, r.check.c_str());
    return line;
}

constexpr const char* kHeader =
    "| Operation | Scale | Firebird tool (baseline) | Stmts | Commits | Tool s | (inside) | Repaint gap s | Baseline s | "
    "CLI s | CLI/baseline | spread | Runs | CLI / baseline MB | Same end state |\n"
    "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---|";

int benchCommand(const std::vector<std::string>& args) {
    Options options;
    options.data = fs::current_path() / "bench-data";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            return args[++i];
        };
        if (a == "--quick")
            options.quick = true;
        else if (a == "--no-window")
            options.window = false;
        else if (a == "--repeat")
            options.repeat = static_cast<int>(std::max(1LL, parseCount(value())));
        else if (a == "--data")
            options.data = fs::absolute(value());
        else if (a == "--isql")
            options.isql = value();
        else if (a == "--scale")
            options.scale = value();
        else if (a == "--only") {
            std::istringstream list(value());
            for (std::string name; std::getline(list, name, ',');) options.only.push_back(name);
        } else {
            throw std::runtime_error("unknown option: " + a);
        }
    }
    // A row the benchmark cannot run stops it here, before anything is built.
    (void)operations();
    fs::create_directories(options.data);
    Bench bench(options);

    std::vector<Scale> scales{{"10k", 10'000}, {"100k", 100'000}, {"1M", 1'000'000}};
    if (options.quick) scales.resize(1);
    if (!options.scale.empty()) {
        std::erase_if(scales, [&](const Scale& s) { return s.label != options.scale; });
        if (scales.empty())
            throw std::runtime_error("unknown scale: " + options.scale + " (10k, 100k or 1M)");
    }

    std::vector<Row> rows;
    std::string report = std::string(kHeader) + "\n";
    std::printf("%s\n", kHeader);
    std::fflush(stdout);
    auto add = [&](const Row& row) {
        rows.push_back(row);
        report += formatRow(row) + "\n";
        std::printf("%s\n", formatRow(row).c_str());
        std::fflush(stdout);
    };
    if (wanted(options, "startup")) {
        add(bench.measureStartup(false));
        add(bench.measureStartup(true));
    }
    fs::path zorvan10k;
    std::string costs;
    for (const Scale& scale : scales) {
        const std::string rowsText = std::to_string(scale.rows);
        const fs::path zorvan =
            bench.cached("zorvan-" + scale.label + ".fdb", {"build", "zorvan", "{path}", rowsText});
        const fs::path pdv =
            bench.cached("pdv-" + scale.label + ".fdb", {"build", "pdv", "{path}", rowsText});
        if (zorvan10k.empty()) zorvan10k = zorvan;
        const std::string zorvanScale = "ZORVAN " + std::to_string(bench.totalRows(zorvan)) + " rows";
        const std::string pdvScale = "PDV " + std::to_string(bench.totalRows(pdv)) + " rows";
        for (const OperationInfo& info : operations()) {
            if (info.row == nullptr || !wanted(options, info.name)) continue;
            add(bench.measure(info, info.kind == DatabaseKind::Pdv ? pdvScale : zorvanScale,
                              info.kind == DatabaseKind::Pdv ? pdv : zorvan));
        }
        // The command line's own cost, on the clearing where it weighs most.
        if (wanted(options, "cost")) costs += bench.measureCommandLineCost(*findOperation("clear-pdv"), pdvScale, pdv);
    }
    // The pruning's cost grows with the size of its groups, not with the
    // database: one small database per group size, the same history size.
    if (wanted(options, "netcost")) {
        constexpr long long kHistoryRows = 10'000;
        for (const long long groupSize : {10LL, 100LL, 1000LL}) {
            const fs::path db = bench.cached(
                "netcost-" + std::to_string(groupSize) + ".fdb",
                {"build-netcost", "{path}", std::to_string(groupSize), std::to_string(kHistoryRows)});
            add(bench.measure(*findOperation("netcost"),
                              std::to_string(kHistoryRows) + " in groups of " + std::to_string(groupSize),
                              db));
        }
    }
    if (!costs.empty()) {
        std::printf("%s", costs.c_str());
        report += costs;
    }
    if (options.window && !zorvan10k.empty()) measureWindow(bench, options, zorvan10k, report);

    char notes[2048];
    std::snprintf(
        notes, sizeof notes,
        "\nTool s: wall time of the operation run in a process of its own through the library, as the window "
        "runs it; (inside): the operation alone, without process start and engine load. Baseline s: wall time "
        "of the Firebird tool doing the same job on its own copy (for a replay, isql-fb sending the same "
        "statements and commits in transactions of the same parameters; for two tools, the sum). "
        "CLI s: wall time of quelvora-cli running the same operation (--yes --quiet, log to /dev/null, "
        "run record written as it goes with --log, the month's history file in the benchmark's state "
        "folder). CLI/baseline: the median of the ratios pair by pair, the pairs taken in turn (who goes "
        "first alternates); spread: their smallest and largest. "
        "Medians of %d runs (%d for runs under %.0f s); peaks are the largest of the runs.\n",
        options.repeat, std::max(options.repeat, kShortRunRepeats), kShortRunSeconds);
    report += notes;
    const fs::path reportPath = options.data / "results.md";
    std::ofstream(reportPath) << report;
    const std::size_t window = report.find("\nWindow");
    std::printf("%s\nReport written to %s\n",
                window == std::string::npos ? notes : report.substr(window).c_str(), reportPath.c_str());
    return 0;
}

}  // namespace
}  // namespace quelvora::bench

int main(int argc, char** argv) {
    using namespace quelvora::bench;
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? std::string() : args.front();
    try {
        const std::vector<std::string> rest(args.empty() ? args.begin() : args.begin() + 1, args.end());
        if (command == "build") return buildCommand(rest);
        if (command == "build-netcost") return buildNetCostCommand(rest);
        if (command == "op") return opCommand(rest);
        if (command == "tables") return tablesCommand(rest);
        return benchCommand(args);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quelvora_bench: %s\n", error.what());
        return 1;
    }
}
