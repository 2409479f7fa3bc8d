/*
 * Times benchmark operations three ways and turns the figures into report rows: run in-process by
 * this same executable in its "op" mode, by the matching Firebird tools (isql-fb, gbak, gfix,
 * gstat), and by quelvora-cli. Bench holds the work folder, its own path, the command line's path
 * and an empty settings file. Each measurement copies the source database into run folders under
 * the work folder, runs children through runChild, and reads back the "key value" lines a child
 * wrote to result.txt. Cached databases, backups and the empty database are built once and reused
 * whenever their file already exists.
 */
#include "bench/Bench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quelvora::bench {

// Resolves /proc/self/exe, so it needs Linux procfs; the path launches this same binary as a child
// for its "op", "tables" and build modes.
std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// Takes the vector by value so that sorting leaves the caller's figures in their order. An odd
// count gives the middle value, {3,1,2} -> 2; an even count averages the two middle ones,
// {4,1,3,2} -> (2+3)/2 = 2.5. Needs at least one value.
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

// Any non-zero exit status becomes an exception naming the step and the status; zero returns
// quietly.
void require(const ChildRun& run, const std::string& what) {
    if (run.exitStatus != 0)
        throw std::runtime_error(what + " failed (status " + std::to_string(run.exitStatus) + ")");
}

// An empty --only list keeps every operation; otherwise the name must match an entry exactly.
bool wanted(const Options& options, std::string_view name) {
    return options.only.empty() ||
           std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

// Reuse depends only on the file existing, whatever buildArgs say. The child is this binary run
// with buildArgs, each "{path}" replaced by the target path.
fs::path Bench::cached(const std::string& name, const std::vector<std::string>& buildArgs) {
    const fs::path path = options_.data / name;
    if (fs::exists(path)) return path;
    // Flushed so that the message comes out before the child's own output when stdout is buffered,
    // as it is when piped.
    std::printf("building %s ...\n", path.c_str());
    std::fflush(stdout);
    std::vector<std::string> argv{self_};
    for (const std::string& a : buildArgs) argv.push_back(a == "{path}" ? path.string() : a);
    const ChildRun run = runChild(argv);
    // The half-built file is removed before throwing, so the next run rebuilds it instead of
    // finding it in the cache.
    if (run.exitStatus != 0) {
        fs::remove(path);
        require(run, "building " + name);
    }
    return path;
}

// tableLines joins kind and name with a space, so the "table " prefix keeps only table counts and
// leaves other kinds out of the sum.
long long Bench::totalRows(const fs::path& database) {
    long long total = 0;
    for (const auto& [name, count] : tableLines(database))
        if (name.starts_with("table ")) total += count;
    return total;
}

// The text for the report's baseline column; the empty string after the switch covers a value
// outside the listed cases.
const char* baselineText(Baseline baseline) {
    switch (baseline) {
        case Baseline::Replay:
            return "isql-fb, same statements";
        case Baseline::Sweep:
            return "gfix -sweep";
        case Baseline::Compaction:
            return "gbak -b + gbak -c";
        case Baseline::Restore:
            return "gbak -c";
        case Baseline::Verify:
            return "gbak -c + counts (isql-fb)";
        case Baseline::Statistics:
            return "gstat -h + counts (isql-fb)";
    }
    return "";
}

std::string gstatCommand() {
    // Debian names it fbstat.
    for (const char* name : {"gstat", "fbstat"}) {
        // Probes with the shell's command -v, its output discarded; the first name found wins, so
        // gstat is preferred over fbstat.
        const ChildRun run = runChild({"sh", "-c", std::string("command -v ") + name}, {"", "/dev/null", "/dev/null"});
        if (run.exitStatus == 0) return name;
    }
    throw std::runtime_error("neither gstat nor fbstat is installed (firebird3.0-utils)");
}

// The backup sits beside the database with the .fbk extension.
fs::path Bench::backupOf(const fs::path& database) {
    fs::path backup = database;
    backup.replace_extension(".fbk");
    if (fs::exists(backup)) return backup;
    std::printf("backing up %s ...\n", database.c_str());
    std::fflush(stdout);
    // gbak writes to a .part file that is renamed only after it succeeds, so an interrupted backup
    // never leaves a file at the final name for the existence check to accept; a leftover .part is
    // removed first.
    const fs::path partial = backup.string() + ".part";
    fs::remove(partial);
    require(runChild({"gbak", "-user", "SYSDBA", "-b", database.string(), partial.string()}),
            "gbak -b " + database.string());
    fs::rename(partial, backup);
    return backup;
}

fs::path Bench::emptyDatabase() {
    const fs::path path = options_.data / "empty.fdb";
    if (fs::exists(path)) return path;
    const fs::path script = work_ / "create.sql";
    // The CREATE DATABASE statement goes through a script in the work folder so that isql creates
    // the file in the data folder, with UTF8 as its default character set.
    std::ofstream(script) << "CREATE DATABASE '" << path.string() << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n";
    require(runChild({options_.isql, "-q", "-i", script.string()}, {"", "/dev/null", ""}), "creating " + path.string());
    return path;
}

std::vector<std::string> Bench::cliEnvironment() const {
    // The command line's state folder, and so its history, goes under the work folder.
    return {"XDG_STATE_HOME=" + (work_ / "state").string()};
}

// Any earlier contents are deleted, so files left by a previous run never reach the next one.
fs::path Bench::runFolder(const std::string& name) {
    const fs::path folder = work_ / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A record of "{fresh}" becomes work/cli-record.log, deleted before and after the run, so every
// run writes a new file and none piles up. Statuses 0 and 1 are both accepted; any other throws
// with the text of cli.err.
ChildRun Bench::runCommandLine(const std::vector<std::string>& args, std::string record,
                               const std::string& stateHome) {
    // As a person would script it: the log on stdout (to /dev/null, as
    // isql-fb's output), no progress, --yes, and the run record written as
    // it goes (a fresh file each run).
    const bool fresh = record == "{fresh}";
    if (fresh) record = (work_ / "cli-record.log").string();
    if (fresh) fs::remove(record);
    std::vector<std::string> argv{cliPath_};
    argv.insert(argv.end(), args.begin(), args.end());
    // Appended after the caller's arguments, with --settings naming the defaults-only file the
    // constructor writes.
    argv.insert(argv.end(), {"--yes", "--quiet", "--settings", emptySettings_.string()});
    if (!record.empty()) argv.insert(argv.end(), {"--log", record});
    // stdout goes to /dev/null and stderr to cli.err; the environment is the benchmark's state
    // folder unless stateHome names another.
    const ChildRun run = runChild(argv, {"", "/dev/null", (work_ / "cli.err").string()},
                                  stateHome.empty() ? cliEnvironment()
                                                    : std::vector<std::string>{"XDG_STATE_HOME=" + stateHome});
    if (fresh) fs::remove(record);
    if (run.exitStatus != 0 && run.exitStatus != 1)
        throw std::runtime_error("quelvora-cli " + args.front() + " failed (status " + std::to_string(run.exitStatus) +
                                 "): " + readFile((work_ / "cli.err").string()));
    return run;
}

namespace {

// The command line's figures over the baseline's, pair by pair.
void setRatios(Row& row, const std::vector<double>& cli, const std::vector<double>& baseline) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < cli.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0) ratios.push_back(cli[i] / baseline[i]);
    if (ratios.empty()) return;
    row.cliRatio = median(ratios);
    row.cliRatioMin = *std::min_element(ratios.begin(), ratios.end());
    row.cliRatioMax = *std::max_element(ratios.begin(), ratios.end());
}

// peakKilobytes over 1024: 2048 kB -> 2.0 MB.
double megabytes(const ChildRun& run) { return static_cast<double>(run.peakKilobytes) / 1024.0; }

}  // namespace

Row Bench::measureStartup(bool onEmptyDatabase) {
    Row row;
    row.operation = onEmptyDatabase ? "start-up: sweep, empty database" : "start-up: --version";
    row.scale = onEmptyDatabase ? "no table" : "-";
    row.baseline = onEmptyDatabase ? "isql-fb -z, attaching it" : "isql-fb -z";
    const fs::path empty = onEmptyDatabase ? emptyDatabase() : fs::path();
    std::vector<double> cli, baseline, cliPeak, baselinePeak;
    // Start-up runs are short, so there are at least kShortRunRepeats of them: a repeat of 5 gives
    // 7.
    const int repeats = std::max(options_.repeat, kShortRunRepeats);
    for (int rep = 0; rep < repeats; ++rep) {
        auto runCli = [&] {
            const ChildRun run =
                onEmptyDatabase
                    ? runCommandLine({"sweep", "--kind", "zorvan", "--database", empty.string()})
                    : runChild({cliPath_, "--version"}, {"", "/dev/null", ""}, cliEnvironment());
            cli.push_back(run.wallSeconds);
            cliPeak.push_back(megabytes(run));
        };
        auto runBaseline = [&] {
            std::vector<std::string> argv{options_.isql, "-z", "-q"};
            if (onEmptyDatabase) argv.insert(argv.end(), {"-user", "SYSDBA", empty.string()});
            // stdin from /dev/null makes isql-fb -z exit rather than wait for input.
            const ChildRun run = runChild(argv, {"/dev/null", "/dev/null", "/dev/null"});
            baseline.push_back(run.wallSeconds);
            baselinePeak.push_back(megabytes(run));
        };
        // Even repetitions run the command line first and odd ones the baseline first, so a drift
        // of the machine's load falls on both.
        if (rep % 2 == 0) {
            runCli();
            runBaseline();
        } else {
            runBaseline();
            runCli();
        }
    }
    row.runs = repeats;
    row.cliSeconds = median(cli);
    row.baselineSeconds = median(baseline);
    // Peak memory is the maximum over the runs, not a median.
    row.cliPeakMb = *std::max_element(cliPeak.begin(), cliPeak.end());
    row.baselinePeakMb = *std::max_element(baselinePeak.begin(), baselinePeak.end());
    setRatios(row, cli, baseline);
    // No end state is compared for start-up runs.
    row.check = "-";
    return row;
}

std::string Bench::measureCommandLineCost(const OperationInfo& info, const std::string& scaleLabel,
                                          const fs::path& source) {
    // A state folder that others may write in: the command line refuses to
    // keep its history there, and goes on.
    const fs::path sharedState = work_ / "shared-state";
    fs::create_directories(sharedState / "quelvora");
    // replace sets the mode to exactly all permission bits, whatever the umask.
    fs::permissions(sharedState / "quelvora", fs::perms::all, fs::perm_options::replace);
    struct Variant {
        const char* what;
        std::string record;
        std::string stateHome;
        bool inProcess;
    };
    // Each variant adds one piece to the one before, so a row's "added s" is its median minus the
    // previous row's.
    const Variant variants[] = {
        {"in-process tool: the operation alone, no settings, record or history", "", "", true},
        {"command line without record or history (start-up, settings, marks, printing)", "",
         sharedState.string(), false},
        {"+ the month's history file (state folder, its lines, its syncs)", "", "", false},
        {"+ the run record (--log) on /dev/null: its lines, no sync", "/dev/null", "", false},
        {"+ the run record's syncs (--log to a file): the whole run", "{fresh}", "", false},
    };
    const fs::path result = work_ / "result.txt";
    std::vector<std::vector<double>> times(std::size(variants));
    const int repeats = std::max(options_.repeat, kShortRunRepeats);
    for (int rep = 0; rep < repeats; ++rep) {
        for (std::size_t k = 0; k < std::size(variants); ++k) {
            // Who goes first turns round, as the load drifts.
            const std::size_t i = (k + static_cast<std::size_t>(rep)) % std::size(variants);
            const Variant& variant = variants[i];
            const fs::path folder = runFolder("cost");
            const fs::path database = folder / "db.fdb";
            require(runChild({"cp", source.string(), database.string()}), "cp");
            ::sync();
            ChildRun run;
            if (variant.inProcess) {
                // The in-process variant gets no --backup or --into files, unlike the runs in
                // measure.
                run = runChild({self_, "op", std::string(info.name), database.string(), "--result", result.string()},
                               {}, cliEnvironment());
                require(run, std::string(info.name));
            } else {
                std::vector<std::string> args = commandLineArgs(info, {});
                args.insert(args.end(), {"--database", database.string()});
                // variant.record is "" for no --log, "/dev/null" for lines without syncs, or
                // "{fresh}" for a real file.
                run = runCommandLine(args, variant.record, variant.stateHome);
            }
            times[i].push_back(run.wallSeconds);
            fs::remove_all(folder);
        }
    }
    std::string table = "\nWhat a command-line run adds around the operation: " + info.label + ", " + scaleLabel +
                        ", medians of " + std::to_string(repeats) + " runs of each, taken in turn\n\n" +
                        "| Run | s | added s |\n|---|---:|---:|\n";
    // The first row has nothing to compare with and prints "-"; medians 1.000 then 1.250 print
    // "+0.250".
    double previous = 0;
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        const double seconds = median(times[i]);
        // snprintf cuts a row longer than 255 characters to fit the buffer.
        char line[256];
        if (i == 0)
            std::snprintf(line, sizeof line, "| %s | %.3f | - |\n", variants[i].what, seconds);
        else
            std::snprintf(line, sizeof line, "| %s | %.3f | %+.3f |\n", variants[i].what, seconds, seconds - previous);
        table += line;
        previous = seconds;
    }
    return table;
}

// One untimed recording pass writes the SQL script and the counts, then each repetition times the
// tool, the baseline and the command line on copies of their own; end states are compared on the
// first repetition only, and the row holds medians and peaks.
Row Bench::measure(const OperationInfo& info, const std::string& scaleLabel, const fs::path& source) {
    Row row;
    row.operation = std::string(info.label);
    row.scale = scaleLabel;
    row.baseline = baselineText(info.baseline);
    const fs::path script = work_ / (std::string(info.name) + ".sql");
    const fs::path result = work_ / "result.txt";
    const fs::path isqlErrors = work_ / "isql.err";
    // The backup, when the operation takes one, is made before any timed run.
    const fs::path backup = takesBackup(info) ? backupOf(source) : fs::path();

    // Each run in a folder of its own: the database's copy, the files the
    // run writes beside it.
    struct Run {
        fs::path folder;
        fs::path database;
        CareFiles files;
    };
    auto prepare = [&](const std::string& name) {
        Run run;
        run.folder = runFolder(name);
        run.database = run.folder / "db.fdb";
        // cp, as a user would copy the file; the copy is not timed.
        require(runChild({"cp", source.string(), run.database.string()}), "cp");
        run.files.backup = backup.string();
        // A restore writes its database to new.fdb in the run's folder, which endState later
        // reads.
        if (info.baseline == Baseline::Restore) run.files.into = (run.folder / "new.fdb").string();
        return run;
    };
    auto opArgs = [&](const Run& run) {
        std::vector<std::string> argv{self_, "op", std::string(info.name), run.database.string(), "--result",
                                      result.string()};
        if (!run.files.backup.empty()) argv.insert(argv.end(), {"--backup", run.files.backup});
        if (!run.files.into.empty()) argv.insert(argv.end(), {"--into", run.files.into});
        return argv;
    };
    // The database whose rows tell the work done; empty for a run that
    // changes none.
    auto endState = [&](const Run& run, bool baseline) -> fs::path {
        switch (info.baseline) {
            case Baseline::Replay:
            case Baseline::Sweep:
                return run.database;
            case Baseline::Compaction:
                // The gbak baseline writes the compacted database to new.fdb, while the tool and
                // the command line leave it at db.fdb.
                return baseline ? run.folder / "new.fdb" : run.database;
            case Baseline::Restore:
                return run.folder / "new.fdb";
            case Baseline::Verify:
            case Baseline::Statistics:
                return {};
        }
        return {};
    };

    {
        // The recording run writes the script through --record, which the isql baselines replay,
        // and the statement, commit and failure counts to result.txt; its time is not kept.
        const Run recordRun = prepare("record");
        std::vector<std::string> argv = opArgs(recordRun);
        argv.insert(argv.end(), {"--record", script.string()});
        require(runChild(argv, {}, cliEnvironment()), "recording " + std::string(info.name));
        fs::remove_all(recordRun.folder);
    }
    auto recorded = readResult(result);
    // operator[] yields "" for a missing key, on which std::stoi throws, so a result without these
    // keys ends the measurement.
    row.statements = std::stoi(recorded["statements"]);
    row.commits = std::stoi(recorded["commits"]);
    const int toolFailures = std::stoi(recorded["failures"]);

    std::vector<double> tool, inside, gaps, baseline, toolPeak, baselinePeak, cli, cliPeak;
    std::vector<std::string> toolOutcomes;
    // Not const: it can grow after the first repetition.
    int repeats = options_.repeat;
    for (int rep = 0; rep < repeats; ++rep) {
        const Run toolRun = prepare("tool");
        const Run baselineRun = prepare("baseline");
        const Run cliRun = prepare("cli");
        ::sync();
        auto runCli = [&] {
            std::vector<std::string> args = commandLineArgs(info, cliRun.files);
            // An operation with no command-line form returns no arguments; cli stays empty and the
            // row's command-line fields keep -1.
            if (args.empty()) return;
            args.insert(args.end(), {"--database", cliRun.database.string()});
            const ChildRun run = runCommandLine(args);
            cli.push_back(run.wallSeconds);
            cliPeak.push_back(megabytes(run));
        };
        auto runTool = [&] {
            const ChildRun run = runChild(opArgs(toolRun), {}, cliEnvironment());
            require(run, std::string(info.name));
            tool.push_back(run.wallSeconds);
            toolPeak.push_back(megabytes(run));
            const auto values = readResult(result);
            // at() throws when the child's result lacks a key.
            inside.push_back(std::stod(values.at("seconds")));
            gaps.push_back(std::stod(values.at("longest-gap")));
            toolOutcomes.push_back(values.at("outcome"));
        };
        auto runBaseline = [&] {
            const std::string db = baselineRun.database.string();
            const std::string fresh = (baselineRun.folder / "new.fdb").string();
            auto isql = [&](const std::string& database) {
                return std::vector<std::string>{options_.isql, "-q", "-ch", "UTF8", "-user", "SYSDBA", "-i",
                                                script.string(), database};
            };
            std::vector<std::vector<std::string>> steps;
            switch (info.baseline) {
                case Baseline::Replay:
                    steps = {isql(db)};
                    break;
                case Baseline::Sweep:
                    steps = {{"gfix", "-user", "SYSDBA", "-sweep", db}};
                    break;
                case Baseline::Compaction: {
                    const std::string copy = (baselineRun.folder / "db.fbk").string();
                    // Compaction is a backup to db.fbk followed by a restore to new.fdb; the times
                    // of both steps are added.
                    steps = {{"gbak", "-user", "SYSDBA", "-b", db, copy}, {"gbak", "-user", "SYSDBA", "-c", copy, fresh}};
                    break;
                }
                case Baseline::Restore:
                    steps = {{"gbak", "-user", "SYSDBA", "-c", backup.string(), fresh}};
                    break;
                case Baseline::Verify: {
                    const std::string scratch = (baselineRun.folder / "scratch.fdb").string();
                    // Verify restores the backup to a scratch database, then replays the script on
                    // it.
                    steps = {{"gbak", "-user", "SYSDBA", "-c", backup.string(), scratch}, isql(scratch)};
                    break;
                }
                case Baseline::Statistics:
                    // gstatCommand probes while the steps are built, outside the timed runs.
                    steps = {{gstatCommand(), "-user", "SYSDBA", "-h", db}, isql(db)};
                    break;
            }
            double wall = 0;
            double peak = 0;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // isql-fb's complaints are kept to be counted; the last run's.
                const ChildRun run = runChild(steps[i], {"/dev/null", "/dev/null", (work_ / ("baseline" + std::to_string(i) + ".err")).string()});
                // isql-fb steps are not required to exit 0; their failures are counted from
                // SQLSTATE in their error text instead.
                if (steps[i].front() != options_.isql) require(run, steps[i].front());
                wall += run.wallSeconds;
                peak = std::max(peak, megabytes(run));
                // overwrite_existing leaves isqlErrors holding the last isql step's complaints.
                if (steps[i].front() == options_.isql) fs::copy_file(work_ / ("baseline" + std::to_string(i) + ".err"), isqlErrors, fs::copy_options::overwrite_existing);
            }
            baseline.push_back(wall);
            baselinePeak.push_back(peak);
        };
        // Alternate who goes first, so that a drift of the machine's load
        // falls on both.
        fs::remove(isqlErrors);
        if (rep % 2 == 0) {
            runTool();
            runBaseline();
            runCli();
        } else {
            runCli();
            runBaseline();
            runTool();
        }
        // Every repetition starts from the same source, so the first one's end states stand for
        // all.
        if (rep == 0) {
            const fs::path toolEnd = endState(toolRun, false);
            row.check = "same";
            if (!toolEnd.empty()) {
                const auto toolState = tableLines(toolEnd);
                // tableLines lists are compared in order, pair by pair, both names and counts.
                if (tableLines(endState(baselineRun, true)) != toolState) row.check = "DIFFERENT";
                if (!cli.empty() && tableLines(endState(cliRun, false)) != toolState)
                    row.check += ", command line DIFFERENT";
            } else {
                row.check = "reads only";
            }
            const int baselineFailures =
                fs::exists(isqlErrors) ? countOf(readFile(isqlErrors.string()), "SQLSTATE") : 0;
            if (toolFailures || baselineFailures)
                row.check +=
                    " (" + std::to_string(toolFailures) + "/" + std::to_string(baselineFailures) + " failed)";
        }
        fs::remove_all(toolRun.folder);
        fs::remove_all(baselineRun.folder);
        fs::remove_all(cliRun.folder);
        // A run of a second or so is within the machine's noise: more
        // runs for the median.
        if (rep == 0 && tool.front() < kShortRunSeconds) repeats = std::max(repeats, kShortRunRepeats);
    }
    // Only the first outcome other than "ok" is appended.
    for (const std::string& outcome : toolOutcomes)
        if (outcome != "ok") {
            row.check += "; tool: " + outcome;
            break;
        }
    row.runs = repeats;
    row.toolSeconds = median(tool);
    row.toolInsideSeconds = median(inside);
    row.toolLongestGap = median(gaps);
    row.baselineSeconds = median(baseline);
    row.toolPeakMb = *std::max_element(toolPeak.begin(), toolPeak.end());
    row.baselinePeakMb = *std::max_element(baselinePeak.begin(), baselinePeak.end());
    // Without command-line runs, cliSeconds keeps -1 and no ratios are set.
    if (!cli.empty()) {
        row.cliSeconds = median(cli);
        row.cliPeakMb = *std::max_element(cliPeak.begin(), cliPeak.end());
        setRatios(row, cli, baseline);
    }
    return row;
}

fs::path Bench::freshCopy(const fs::path& source, const std::string& name) {
    const fs::path target = work_ / name;
    // The earlier copy is removed first, so cp writes a new file.
    fs::remove(target);
    // cp, as a user would copy the file; the copy is not timed.
    require(runChild({"cp", source.string(), target.string()}), "cp");
    return target;
}

int Bench::countOf(const std::string& text, std::string_view word) {
    int n = 0;
    // The search resumes one past each match, so overlaps count: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

std::vector<std::pair<std::string, long long>> Bench::tableLines(const fs::path& database) {
    const fs::path out = work_ / "tables.txt";
    // This binary's "tables" mode prints the counts, with stdout sent to tables.txt.
    require(runChild({self_, "tables", database.string()}, {"", out.string(), ""}), "counting rows");
    std::vector<std::pair<std::string, long long>> lines;
    std::istringstream in(readFile(out.string()));
    std::string kind, name;
    long long count = 0;
    while (in >> kind >> name >> count) lines.emplace_back(kind + " " + name, count);
    return lines;
}

}  // namespace quelvora::bench
