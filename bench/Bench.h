#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/Operations.h"
#include "bench/Process.h"

// The parent side of quelvora_bench: the options, one row of the report,
// and the measurement of one operation against isql-fb and quelvora-cli.

namespace quelvora::bench {

namespace fs = std::filesystem;

struct Options {
    bool quick = false;
    bool window = true;
    int repeat = 5;
    fs::path data;
    std::string isql = "isql-fb";
    std::vector<std::string> only;
    std::string scale;  // one scale only: 10k, 100k or 1M
};

constexpr double kShortRunSeconds = 2.0;
constexpr int kShortRunRepeats = 7;

struct Row {
    int runs = 0;
    std::string operation;
    std::string scale;
    std::string baseline;  // the Firebird tool it is set beside
    int statements = 0;
    int commits = 0;
    double toolSeconds = -1;  // -1: no in-process run
    double toolInsideSeconds = 0;
    double toolLongestGap = 0;  // between the window's chances to repaint, the median of the runs
    double baselineSeconds = 0;
    double toolPeakMb = 0;
    double baselinePeakMb = 0;
    double cliSeconds = -1;  // -1: no command-line run
    double cliPeakMb = 0;
    // The command line's time over the baseline's, pair by pair.
    double cliRatio = 0;
    double cliRatioMin = 0;
    double cliRatioMax = 0;
    std::string check;
};

// A Firebird tool's command line for a baseline.
const char* baselineText(Baseline baseline);
// gstat as this system names it (fbstat on Debian).
std::string gstatCommand();

std::string selfPath();
double median(std::vector<double> values);
// The "key value" lines a child wrote.
std::map<std::string, std::string> readResult(const fs::path& path);
void require(const ChildRun& run, const std::string& what);
// Whether --only leaves the operation in.
bool wanted(const Options& options, std::string_view name);

class Bench {
public:
    explicit Bench(Options options) : options_(std::move(options)), work_(options_.data / "work") {
        fs::create_directories(work_);
    }

    // The database named in the cache folder, built first when missing;
    // "{path}" in the build arguments stands for its path.
    fs::path cached(const std::string& name, const std::vector<std::string>& buildArgs);
    long long totalRows(const fs::path& database);
    // The backup of the database, made with gbak -b the first time (untimed).
    fs::path backupOf(const fs::path& database);
    // An empty database (no table), made with isql-fb the first time.
    fs::path emptyDatabase();
    Row measure(const OperationInfo& info, const std::string& scaleLabel, const fs::path& source);
    // quelvora-cli --version beside isql-fb -z; a command-line run on an
    // empty database beside isql-fb -z attaching it.
    Row measureStartup(bool onEmptyDatabase);
    // What a command-line run adds around the operation, from the median
    // times of runs that leave out one piece after another; a table.
    std::string measureCommandLineCost(const OperationInfo& info, const std::string& scaleLabel,
                                       const fs::path& source);

    const fs::path& work() const { return work_; }
    const std::string& self() const { return self_; }

    fs::path freshCopy(const fs::path& source, const std::string& name);

    std::vector<std::pair<std::string, long long>> tableLines(const fs::path& database);
    // The state folder and settings the command line is run with: the
    // benchmark's own, never the user's.
    std::vector<std::string> cliEnvironment() const;
    const fs::path& emptySettings() const { return emptySettings_; }
    const std::string& cliPath() const { return cliPath_; }

private:
    static int countOf(const std::string& text, std::string_view word);
    // A run folder of the work folder, emptied.
    fs::path runFolder(const std::string& name);
    // The command line's run; its exit status must be 0 or 1 (failures
    // logged). record: the --log file ("" for none); stateHome: the
    // XDG_STATE_HOME of the run ("" for the benchmark's).
    ChildRun runCommandLine(const std::vector<std::string>& args, std::string record = "{fresh}",
                            const std::string& stateHome = "");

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

}  // namespace quelvora::bench
