// quelvora_bench: the tool's cost beside the database's own work.
//
//   quelvora_bench [--quick] [--repeat N] [--data DIR] [--isql PATH] [--only NAME,...]
//                  [--no-window]
//
// For every scale it builds the reference databases once into DIR, and for
// every operation it runs, each on a fresh copy of the same database and
// each in a process of its own:
//   1. the operation with the trace hook on, to record its statements and
//      commits as an isql-fb script (untimed);
//   2. the operation as the window runs it, without the hook (timed);
//   3. isql-fb on the recorded script (timed): the database work alone;
//   4. quelvora-cli running the same operation (timed), as a script would.
// The timed runs must leave their copies with the same rows in every
// table and the same generator values. The window's start-up and its repaint
// before each statement are measured by quelvora_window_bench.
//
// The sub-commands that run in the child processes:
//   quelvora_bench build zorvan|pdv <path> <rows>
//   quelvora_bench build-netcost <path> <group size> <history rows>
//   quelvora_bench op <operation> <path> [--record <script>] [--result <file>]
//   quelvora_bench tables <path>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "session/Session.h"
#include "bench/BenchHost.h"
#include "bench/Operations.h"
#include "bench/Process.h"
#include "bench/Replay.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "refdb/ReferenceDatabase.h"

namespace fs = std::filesystem;

namespace quelvora::bench {
namespace {

// --- child side -----------------------------------------------------------

long long parseCount(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw std::runtime_error("not a count: " + std::string(text));
    return value;
}

int buildCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) throw std::runtime_error("build zorvan|pdv <path> <rows>");
    const DatabaseKind kind = args[0] == "pdv" ? DatabaseKind::Pdv : DatabaseKind::Zorvan;
    refdb::GeneratorOptions options;
    options.rows = parseCount(args[2]);
    refdb::buildReferenceDatabase(args[1], kind, options);
    return 0;
}

// A small ZORVAN reference database whose net-cost history is nothing but
// duplicate groups of one size: each group one item-location and one date,
// every other group with a grade price, so both row queries of the pruning
// are used. The item-locations and grade prices are taken from the history
// the generator wrote, so every foreign key holds.
int buildNetCostCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) throw std::runtime_error("build-netcost <path> <group size> <history rows>");
    const std::string& path = args[0];
    const long long groupSize = parseCount(args[1]);
    const long long historyRows = parseCount(args[2]);
    refdb::GeneratorOptions options;
    options.rows = 2000;
    refdb::buildReferenceDatabase(path, DatabaseKind::Zorvan, options);

    db::Database database;
    database.setDatabaseName(path);
    database.open();
    db::Transaction transaction(database);
    db::Statement query(database, transaction);
    auto distinctValues = [&](const char* column) {
        std::vector<std::int64_t> values;
        query.setSql(std::string("SELECT DISTINCT ") + column + " FROM SCA_HISTORICOCUSTOLIQUIDO WHERE " + column +
                     " IS NOT NULL");
        query.open();
        for (; !query.eof(); query.next()) values.push_back(query.fieldAsInteger(column));
        query.close();
        return values;
    };
    const std::vector<std::int64_t> itemLocals = distinctValues("HCL_CODIGO_ITEMLOCAL");
    const std::vector<std::int64_t> gradePrices = distinctValues("HCL_CODIGO_GRADEPRECO");
    if (itemLocals.empty()) throw std::runtime_error("the generated history has no item-location");

    query.setSql("DELETE FROM SCA_HISTORICOCUSTOLIQUIDO");
    query.execSql();
    query.setSql(
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO, HCL_CODIGO_ITEMLOCAL, "
        "HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO) VALUES (:PK, :ITEMLOCAL, :DT, :GRADE)");
    const long long groups = std::max(1LL, historyRows / groupSize);
    long long key = 0;
    for (long long group = 0; group < groups; ++group) {
        // One day per group keeps the groups apart.
        const int dayOfYear = static_cast<int>(group % 336);
        const db::DateTime date = db::DateTime::date(2000 + static_cast<int>(group / 336), 1 + dayOfYear / 28,
                                                     1 + dayOfYear % 28);
        const std::int64_t itemLocal = itemLocals[static_cast<std::size_t>(group) % itemLocals.size()];
        const bool graded = group % 2 == 1 && !gradePrices.empty();
        for (long long row = 0; row < groupSize; ++row) {
            query.setParamInteger("PK", ++key);
            query.setParamInteger("ITEMLOCAL", itemLocal);
            query.setParamDateTime("DT", date);
            if (graded) {
                query.setParamInteger("GRADE", gradePrices[static_cast<std::size_t>(group) % gradePrices.size()]);
            } else {
                query.setParamNull("GRADE");
            }
            query.execSql();
        }
    }
    transaction.commit();
    database.close();
    return 0;
}

int opCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) throw std::runtime_error("op <operation> <path> [--record <script>] [--result <file>]");
    const OperationInfo* info = findOperation(args[0]);
    if (!info) throw std::runtime_error("unknown operation: " + args[0]);
    std::string scriptPath;
    std::string resultPath;
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--record") scriptPath = args[i + 1];
        else if (args[i] == "--result") resultPath = args[i + 1];
        else throw std::runtime_error("unknown option: " + args[i]);
    }

    BenchHost host;
    host.path = args[1];
    host.kind = info->kind;
    scriptAnswers(info->operation, host);
    Session session(host, Settings{});

    std::optional<ReplayRecorder> recorder;
    int statementFailures = 0;
    host.onLog = [&](const std::string& entry) {
        if (!entry.starts_with(texts::kStatementFailure)) return;
        ++statementFailures;
        // The runner showed the statement in the status bar just before.
        if (recorder && host.status.starts_with(texts::kExecuting))
            recorder->noteFailedStatement(host.status.substr(std::string_view(texts::kExecuting).size()));
    };
    if (!scriptPath.empty()) recorder.emplace();

    std::string outcome = "ok";
    const double start = monotonicSeconds();
    try {
        runOperation(info->operation, session);
    } catch (const std::exception& error) {
        // What the error box would show; the measurement still counts.
        outcome = errorBoxText(error.what());
    }
    const double seconds = monotonicSeconds() - start;

    int statements = 0;
    int commits = 0;
    if (recorder) {
        for (const ReplayStep& step : recorder->steps()) (step.kind == db::TraceKind::Commit ? commits : statements)++;
        std::ofstream(scriptPath, std::ios::binary) << isqlScript(recorder->steps());
    }
    std::ostringstream result;
    result << "seconds " << seconds << "\nstatements " << statements << "\ncommits " << commits << "\nrefreshes "
           << host.refreshCount << "\nfailures " << statementFailures << "\nlog " << host.log.size()
           << "\noutcome " << outcome << "\n";
    if (!resultPath.empty()) std::ofstream(resultPath) << result.str();
    else std::fputs(result.str().c_str(), stdout);
    return 0;
}

// Every user table's row count and every user generator's value, one per
// line, sorted: two databases with the same lines hold the same work done.
int tablesCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("tables <path>");
    db::Database database;
    database.setDatabaseName(args[0]);
    database.open();
    db::Transaction transaction(database);
    db::Statement query(database, transaction);
    std::vector<std::string> names;
    query.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    query.open();
    for (; !query.eof(); query.next()) names.push_back(query.fieldAsString("NAME"));
    std::vector<std::string> generators;
    query.setSql(
        "SELECT TRIM(RDB$GENERATOR_NAME) AS NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY 1");
    query.open();
    for (; !query.eof(); query.next()) generators.push_back(query.fieldAsString("NAME"));
    for (const std::string& name : names) {
        query.setSql("SELECT COUNT(*) AS N FROM " + name);
        query.open();
        std::printf("table %s %lld\n", name.c_str(), static_cast<long long>(query.fieldAsInteger("N")));
    }
    for (const std::string& name : generators) {
        query.setSql("SELECT GEN_ID(" + name + ", 0) AS N FROM RDB$DATABASE");
        query.open();
        std::printf("generator %s %lld\n", name.c_str(), static_cast<long long>(query.fieldAsInteger("N")));
    }
    query.close();
    transaction.commit();
    database.close();
    return 0;
}

// --- parent side ----------------------------------------------------------

struct Options {
    bool quick = false;
    bool window = true;
    int repeat = 3;
    fs::path data;
    std::string isql = "isql-fb";
    std::vector<std::string> only;
    std::string scale;  // one scale only: 10k, 100k or 1M
};

struct Scale {
    std::string label;
    long long rows;
};

constexpr double kShortRunSeconds = 2.0;
constexpr int kShortRunRepeats = 7;

struct Row {
    int runs = 0;
    std::string operation;
    std::string scale;
    int statements = 0;
    int commits = 0;
    double toolSeconds = 0;
    double toolInsideSeconds = 0;
    double baselineSeconds = 0;
    double toolPeakMb = 0;
    double baselinePeakMb = 0;
    double cliSeconds = -1;  // -1: no command-line run
    double cliPeakMb = 0;
    std::string check;
};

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
    if (run.exitStatus != 0) throw std::runtime_error(what + " failed (status " + std::to_string(run.exitStatus) + ")");
}

class Bench {
public:
    explicit Bench(Options options) : options_(std::move(options)), work_(options_.data / "work") {
        fs::create_directories(work_);
    }

    // The database named in the cache folder, built first when missing;
    // "{path}" in the build arguments stands for its path.
    fs::path cached(const std::string& name, const std::vector<std::string>& buildArgs) {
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

    long long totalRows(const fs::path& database) {
        long long total = 0;
        for (const auto& [name, count] : tableLines(database))
            if (name.starts_with("table ")) total += count;
        return total;
    }

    Row measure(const OperationInfo& info, const std::string& scaleLabel, const fs::path& source) {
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
        std::vector<std::string> cliArgs = commandLineArgs(info.operation);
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
                    throw std::runtime_error("quelvora-cli failed (status " + std::to_string(run.exitStatus) + ")");
                cli.push_back(run.wallSeconds);
                cliPeak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
            };
            auto runTool = [&] {
                const ChildRun run =
                    runChild({self_, "op", std::string(info.name), toolCopy.string(), "--result", result.string()});
                require(run, std::string(info.name));
                tool.push_back(run.wallSeconds);
                toolPeak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
                inside.push_back(std::stod(readResult(result)["seconds"]));
            };
            auto runBaseline = [&] {
                const ChildRun run = runChild(
                    {options_.isql, "-q", "-ch", "UTF8", "-user", "SYSDBA", "-i", script.string(),
                     baselineCopy.string()},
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
                    row.check += " (" + std::to_string(toolFailures) + "/" + std::to_string(baselineFailures) +
                                 " failed)";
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

    const fs::path& work() const { return work_; }
    const std::string& self() const { return self_; }

    fs::path freshCopy(const fs::path& source, const std::string& name) {
        const fs::path target = work_ / name;
        fs::remove(target);
        // cp, as a user would copy the file; the copy is not timed.
        require(runChild({"cp", source.string(), target.string()}), "cp");
        return target;
    }

private:
    static int countOf(const std::string& text, std::string_view word) {
        int n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }

    std::vector<std::pair<std::string, long long>> tableLines(const fs::path& database) {
        const fs::path out = work_ / "tables.txt";
        require(runChild({self_, "tables", database.string()}, {"", out.string(), ""}), "counting rows");
        std::vector<std::pair<std::string, long long>> lines;
        std::istringstream in(readFile(out.string()));
        std::string kind, name;
        long long count = 0;
        while (in >> kind >> name >> count) lines.emplace_back(kind + " " + name, count);
        return lines;
    }

    Options options_;
    fs::path work_;
    std::string self_ = selfPath();
    std::string cliPath_ = (fs::path(self_).parent_path().parent_path() / "cli" / "quelvora-cli").string();
    fs::path emptySettings_ = [this] {
        const fs::path path = work_ / "quelvora.conf";
        fs::create_directories(work_);
        std::ofstream(path) << "# the defaults\n";
        return path;
    }();
};

std::string formatRow(const Row& r) {
    char line[640];
    const double ratio = r.baselineSeconds > 0 ? r.toolSeconds / r.baselineSeconds : 0;
    char cli[64] = "n/a | n/a | n/a";
    if (r.cliSeconds >= 0)
        std::snprintf(cli, sizeof cli, "%8.3f | %5.2f | %7.1f", r.cliSeconds,
                      r.baselineSeconds > 0 ? r.cliSeconds / r.baselineSeconds : 0, r.cliPeakMb);
    std::snprintf(line, sizeof line,
                  "| %-28s | %-22s | %6d | %5d | %8.3f | %8.3f | %8.3f | %5.2f | %s | %7.1f | %7.1f | %s |",
                  r.operation.c_str(), r.scale.c_str(), r.statements, r.commits, r.toolSeconds, r.toolInsideSeconds,
                  r.baselineSeconds, ratio, cli, r.toolPeakMb, r.baselinePeakMb, r.check.c_str());
    return line;
}

constexpr const char* kHeader =
    "| Operation                    | Scale                  | Stmts  | Commits | Tool s | (inside) | Baseline s | "
    "Ratio | CLI s | CLI/baseline | CLI MB | Tool MB | isql MB | Same end state |\n"
    "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|";

bool wanted(const Options& options, std::string_view name) {
    return options.only.empty() || std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

// --- the window: start-up and repaint ---------------------------------------

std::string windowBenchPath() { return (fs::path(selfPath()).parent_path() / "quelvora_window_bench").string(); }

void measureWindow(Bench& bench, const Options& options, const fs::path& zorvanSource, std::string& report) {
    const std::string windowBench = windowBenchPath();
    const fs::path result = bench.work() / "window.txt";
    const std::vector<std::string> offscreen{"QT_QPA_PLATFORM=offscreen"};
    // Qt's notes (the offscreen platform cannot raise a window) go here.
    const std::string windowLog = (bench.work() / "window.err").string();

    std::vector<double> shown, peak;
    for (int rep = 0; rep < std::max(5, options.repeat); ++rep) {
        const double forkTime = monotonicSeconds();
        const ChildRun run = runChild({windowBench, "startup"}, {"", result.string(), windowLog}, offscreen);
        require(run, "window start-up");
        auto values = readResult(result);
        if (values["catalog"] != "117") throw std::runtime_error("the window showed no ZORVAN catalog");
        shown.push_back(std::stod(values["shown"]) - forkTime);
        peak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "\nWindow start-up, offscreen (median of %zu): %.3f s from process start to the window shown with "
                  "its catalog; peak memory %.1f MB\n",
                  shown.size(), median(shown), *std::max_element(peak.begin(), peak.end()));
    report += line;

    report +=
        "\nRepaint before each statement (10k ZORVAN copy; seconds inside the process, median of the repeats). "
        "Window: the real window as host (its RefreshWindow repaints the status bar at once and lets Qt paint "
        "whatever else changed); whole window: the window repainted in full before each statement:\n\n"
        "| Operation | Statements shown | Bench host s | Offscreen s | of which repaint s | Offscreen, whole window s | "
        "Xvfb s | of which repaint s | Xvfb, whole window s |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    const std::vector<std::string> xvfb{"env", "-u", "QT_QPA_PLATFORM", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    for (const std::string_view name : {"establishment", "local99", "user"}) {
        if (!wanted(options, name)) continue;
        // Host, then window offscreen, offscreen whole window, Xvfb, Xvfb whole window.
        std::vector<double> seconds[5], repaint[5];
        std::string refreshes;
        for (int rep = 0; rep < options.repeat; ++rep) {
            fs::path copy = bench.freshCopy(zorvanSource, "window.fdb");
            require(runChild({bench.self(), "op", std::string(name), copy.string(), "--result", result.string()}),
                    "bench host run");
            auto values = readResult(result);
            seconds[0].push_back(std::stod(values["seconds"]));
            refreshes = values["refreshes"];
            for (int variant = 1; variant < 5; ++variant) {
                const bool underXvfb = variant >= 3;
                std::vector<std::string> argv = underXvfb ? xvfb : std::vector<std::string>{};
                argv.insert(argv.end(), {windowBench, "repaint", std::string(name), copy.string()});
                if (variant % 2 == 0) argv.push_back("--whole-window");
                copy = bench.freshCopy(zorvanSource, "window.fdb");
                argv[argv.size() - (variant % 2 == 0 ? 2 : 1)] = copy.string();
                const ChildRun run = runChild(argv, {"", result.string(), windowLog},
                                              underXvfb ? std::vector<std::string>{} : offscreen);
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
        report += "| " + std::string(findOperation(name)->label) + " | " + refreshes + " | " + cell(seconds[0]) +
                  " | " + cell(seconds[1]) + " | " + cell(repaint[1]) + " | " + cell(seconds[2]) + " | " +
                  cell(seconds[3]) + " | " + cell(repaint[3]) + " | " + cell(seconds[4]) + " |\n";
    }
}

int benchCommand(const std::vector<std::string>& args) {
    Options options;
    options.data = fs::current_path() / "bench-data";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value");
            return args[++i];
        };
        if (a == "--quick") options.quick = true;
        else if (a == "--no-window") options.window = false;
        else if (a == "--repeat") options.repeat = static_cast<int>(std::max(1LL, parseCount(value())));
        else if (a == "--data") options.data = fs::absolute(value());
        else if (a == "--isql") options.isql = value();
        else if (a == "--scale") options.scale = value();
        else if (a == "--only") {
            std::istringstream list(value());
            for (std::string name; std::getline(list, name, ',');) options.only.push_back(name);
        } else {
            throw std::runtime_error("unknown option: " + a);
        }
    }
    fs::create_directories(options.data);
    Bench bench(options);

    std::vector<Scale> scales{{"10k", 10'000}, {"100k", 100'000}, {"1M", 1'000'000}};
    if (options.quick) scales.resize(1);
    if (!options.scale.empty()) {
        std::erase_if(scales, [&](const Scale& s) { return s.label != options.scale; });
        if (scales.empty()) throw std::runtime_error("unknown scale: " + options.scale + " (10k, 100k or 1M)");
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
    fs::path zorvan10k;
    for (const Scale& scale : scales) {
        const std::string rowsText = std::to_string(scale.rows);
        const fs::path zorvan = bench.cached("zorvan-" + scale.label + ".fdb", {"build", "zorvan", "{path}", rowsText});
        const fs::path pdv = bench.cached("pdv-" + scale.label + ".fdb", {"build", "pdv", "{path}", rowsText});
        if (zorvan10k.empty()) zorvan10k = zorvan;
        const std::string zorvanScale = "ZORVAN " + std::to_string(bench.totalRows(zorvan)) + " rows";
        const std::string pdvScale = "PDV " + std::to_string(bench.totalRows(pdv)) + " rows";
        for (const OperationInfo& info : operations()) {
            if (info.operation == Operation::NetCostPruning || !wanted(options, info.name)) continue;
            add(bench.measure(info, info.kind == DatabaseKind::Pdv ? pdvScale : zorvanScale,
                              info.kind == DatabaseKind::Pdv ? pdv : zorvan));
        }
    }
    // The pruning's cost grows with the size of its groups, not with the
    // database: one small database per group size, the same history size.
    if (wanted(options, "netcost")) {
        constexpr long long kHistoryRows = 10'000;
        for (const long long groupSize : {10LL, 100LL, 1000LL}) {
            const fs::path db = bench.cached("netcost-" + std::to_string(groupSize) + ".fdb",
                                             {"build-netcost", "{path}", std::to_string(groupSize), std::to_string(kHistoryRows)});
            add(bench.measure(*findOperation("netcost"), std::to_string(kHistoryRows) + " in groups of " +
                                                             std::to_string(groupSize),
                              db));
        }
    }
    if (options.window && !zorvan10k.empty()) measureWindow(bench, options, zorvan10k, report);

    char notes[768];
    std::snprintf(notes, sizeof notes,
                  "\nTool s: wall time of the tool's process; (inside): the operation alone, without process start "
                  "and engine load. Baseline s: wall time of isql-fb sending the same statements and commits. "
                  "CLI s: wall time of quelvora-cli running the same operation (--yes --quiet, log to /dev/null, "
                  "run record written as it goes with --log). "
                  "Medians of %d runs (%d for runs under %.0f s); peaks are the largest of the runs.\n",
                  options.repeat, std::max(options.repeat, kShortRunRepeats), kShortRunSeconds);
    report += notes;
    const fs::path reportPath = options.data / "results.md";
    std::ofstream(reportPath) << report;
    const std::size_t window = report.find("\nWindow");
    std::printf("%s\nReport written to %s\n", window == std::string::npos ? notes : report.substr(window).c_str(),
                reportPath.c_str());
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
