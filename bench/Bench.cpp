#include "bench/Bench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace quelvora::bench {

std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::map<std::string, std::string> readResult(const fs::path& path) {
    std::map<std::string, std::string> values;
    std::istringstream in(readFile(path.string()));
    std::string key;
    std::string value;
    while (in >> key && std::getline(in >> std::ws, value)) values[key] = value;
    return values;
}

void require(const ChildRun& run, const std::string& what) {
    if (run.exitStatus != 0)
        throw std::runtime_error(what + " failed (status " + std::to_string(run.exitStatus) + ")");
}

bool wanted(const Options& options, std::string_view name) {
    return options.only.empty() ||
           std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

fs::path Bench::cached(const std::string& name, const std::vector<std::string>& buildArgs) {
    const fs::path path = options_.data / name;
    if (fs::exists(path)) return path;
    std::printf("building %s ...\n", path.c_str());
    std::fflush(stdout);
    std::vector<std::string> argv{self_};
    for (const std::string& a : buildArgs) argv.push_back(a == "{path}" ? path.string() : a);
    const ChildRun run = runChild(argv);
    if (run.exitStatus != 0) {
        fs::remove(path);
        require(run, "building " + name);
    }
    return path;
}

long long Bench::totalRows(const fs::path& database) {
    long long total = 0;
    for (const auto& [name, count] : tableLines(database))
        if (name.starts_with("table ")) total += count;
    return total;
}

Row Bench::measure(const OperationInfo& info, const std::string& scaleLabel, const fs::path& source) {
    Row row;
    row.operation = std::string(info.label);
    row.scale = scaleLabel;
    const fs::path script = work_ / (std::string(info.name) + ".sql");
    const fs::path result = work_ / "result.txt";
    const fs::path isqlErrors = work_ / "isql.err";

    const fs::path recordCopy = freshCopy(source, "record.fdb");
    require(runChild({self_, "op", std::string(info.name), recordCopy.string(), "--record", script.string(),
                      "--result", result.string()}),
            "recording " + std::string(info.name));
    fs::remove(recordCopy);
    auto recorded = readResult(result);
    row.statements = std::stoi(recorded["statements"]);
    row.commits = std::stoi(recorded["commits"]);
    const int toolFailures = std::stoi(recorded["failures"]);

    std::vector<double> tool, inside, baseline, toolPeak, baselinePeak, cli, cliPeak;
    std::vector<std::string> cliArgs = commandLineArgs(info);
    int repeats = options_.repeat;
    for (int rep = 0; rep < repeats; ++rep) {
        const fs::path toolCopy = freshCopy(source, "tool.fdb");
        const fs::path baselineCopy = freshCopy(source, "baseline.fdb");
        const fs::path cliCopy = cliArgs.empty() ? fs::path() : freshCopy(source, "cli.fdb");
        ::sync();
        // The command line as a person would script it: log on stdout
        // (to /dev/null, as isql-fb's output), no progress, --yes, and
        // the run record written as it goes (a fresh file each run).
        auto runCommandLine = [&] {
            if (cliArgs.empty()) return;
            const fs::path record = work_ / "cli-record.log";
            fs::remove(record);
            std::vector<std::string> argv{cliPath_};
            argv.insert(argv.end(), cliArgs.begin(), cliArgs.end());
            argv.insert(argv.end(), {"--database", cliCopy.string(), "--yes", "--quiet", "--log",
                                     record.string(), "--settings", emptySettings_.string()});
            const ChildRun run = runChild(argv, {"", "/dev/null", (work_ / "cli.err").string()});
            fs::remove(record);
            if (run.exitStatus != 0 && run.exitStatus != 1)
                throw std::runtime_error("quelvora-cli failed (status " + std::to_string(run.exitStatus) +
                                         ")");
            cli.push_back(run.wallSeconds);
            cliPeak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
        };
        auto runTool = [&] {
            const ChildRun run = runChild(
                {self_, "op", std::string(info.name), toolCopy.string(), "--result", result.string()});
            require(run, std::string(info.name));
            tool.push_back(run.wallSeconds);
            toolPeak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
            inside.push_back(std::stod(readResult(result)["seconds"]));
        };
        auto runBaseline = [&] {
            const ChildRun run = runChild({options_.isql, "-q", "-ch", "UTF8", "-user", "SYSDBA", "-i",
                                           script.string(), baselineCopy.string()},
                                          {"", "/dev/null", isqlErrors.string()});
            baseline.push_back(run.wallSeconds);
            baselinePeak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
        };
        // Alternate who goes first, so that a drift of the machine's load
        // falls on both.
        if (rep % 2 == 0) {
            runTool();
            runBaseline();
            runCommandLine();
        } else {
            runCommandLine();
            runBaseline();
            runTool();
        }
        if (rep == 0) {
            const auto toolState = tableLines(toolCopy);
            const auto baselineState = tableLines(baselineCopy);
            const int baselineFailures = countOf(readFile(isqlErrors.string()), "SQLSTATE");
            row.check = toolState == baselineState ? "same" : "DIFFERENT";
            if (!cliArgs.empty() && tableLines(cliCopy) != toolState) row.check += ", command line DIFFERENT";
            if (toolFailures || baselineFailures)
                row.check +=
                    " (" + std::to_string(toolFailures) + "/" + std::to_string(baselineFailures) + " failed)";
        }
        fs::remove(toolCopy);
        fs::remove(baselineCopy);
        if (!cliArgs.empty()) fs::remove(cliCopy);
        // A run of a second or so is within the machine's noise: more
        // runs for the median.
        if (rep == 0 && tool.front() < kShortRunSeconds) repeats = std::max(repeats, kShortRunRepeats);
    }
    row.runs = repeats;
    row.toolSeconds = median(tool);
    row.toolInsideSeconds = median(inside);
    row.baselineSeconds = median(baseline);
    row.toolPeakMb = *std::max_element(toolPeak.begin(), toolPeak.end());
    row.baselinePeakMb = *std::max_element(baselinePeak.begin(), baselinePeak.end());
    if (!cli.empty()) {
        row.cliSeconds = median(cli);
        row.cliPeakMb = *std::max_element(cliPeak.begin(), cliPeak.end());
    }
    return row;
}

fs::path Bench::freshCopy(const fs::path& source, const std::string& name) {
    const fs::path target = work_ / name;
    fs::remove(target);
    // cp, as a user would copy the file; the copy is not timed.
    require(runChild({"cp", source.string(), target.string()}), "cp");
    return target;
}

int Bench::countOf(const std::string& text, std::string_view word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

std::vector<std::pair<std::string, long long>> Bench::tableLines(const fs::path& database) {
    const fs::path out = work_ / "tables.txt";
    require(runChild({self_, "tables", database.string()}, {"", out.string(), ""}), "counting rows");
    std::vector<std::pair<std::string, long long>> lines;
    std::istringstream in(readFile(out.string()));
    std::string kind, name;
    long long count = 0;
    while (in >> kind >> name >> count) lines.emplace_back(kind + " " + name, count);
    return lines;
}

}  // namespace quelvora::bench
