#include "session/RunHistory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/Paths.h"
#include "session/RunRecord.h"

namespace quelvora {

namespace fs = std::filesystem;

const char* runOutcomeText(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed:
            return "concluída";
        case RunOutcome::WithFailures:
            return "com falhas";
        case RunOutcome::Interrupted:
            return "interrompida";
        case RunOutcome::NotConnected:
            return "sem conexão";
        case RunOutcome::Unfinished:
            break;
    }
    return "inacabada";
}

std::optional<std::int64_t> shownRows(const RecordedRun& run) {
    if (!run.rowsAffected) return std::nullopt;
    for (const auto& [name, value] : run.results) {
        // The total a restore or a check writes as its result "linhas".
        if (name != "linhas") continue;
        std::int64_t counted = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), counted);
        if (error == std::errc() && end == value.data() + value.size()) return counted;
    }
    return run.rowsAffected;
}

bool isRunRecordFileName(const std::string& name) {
    // quelvora-yyyy-mm.log
    constexpr std::string_view prefix = "quelvora-", suffix = ".log";
    if (name.size() != prefix.size() + 7 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    const std::string_view month(name.data() + prefix.size(), 7);
    for (std::size_t i = 0; i < month.size(); ++i)
        if (i == 4 ? month[i] != '-' : (month[i] < '0' || month[i] > '9')) return false;
    return true;
}

namespace {

constexpr std::string_view kHeadLine = "=== Quelvora: registro de execução ===";

// A line kept for reading is at most this long: what a record writes in a
// head or a summary is far shorter; the rest of a longer line (a statement, a
// damaged file with no line end for gigabytes) is skipped, never held.
constexpr std::size_t kKeptLineBytes = 64 * 1024;

// The lines of a file, each with where it starts and where the next one
// starts, without its line end (LF, or CR LF) and cut to kKeptLineBytes.
class LineReader {
public:
    // in is at byte `offset` of its file.
    explicit LineReader(std::istream& in, std::uint64_t offset = 0)
        : in_(in), buffer_(64 * 1024), position_(offset) {}

    bool next(std::string& line, std::uint64_t& start, std::uint64_t& end) {
        line.clear();
        start = position_;
        bool any = false;
        for (;;) {
            if (at_ == size_ && !fill()) break;
            any = true;
            const char* from = buffer_.data() + at_;
            const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', size_ - at_));
            const std::size_t length =
                lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - from) : size_ - at_;
            if (line.size() < kKeptLineBytes)
                line.append(from, std::min(length, kKeptLineBytes - line.size()));
            at_ += length;
            position_ += length;
            if (lineEnd != nullptr) {
                ++at_;
                ++position_;
                break;
            }
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        end = position_;
        return any;
    }

    bool failed() const { return in_.bad(); }

private:
    bool fill() {
        if (!in_) return false;
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        size_ = static_cast<std::size_t>(in_.gcount());
        at_ = 0;
        return size_ > 0;
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::uint64_t position_;
};

// The value of "name: value" when the line is that field.
bool field(const std::string& line, std::string_view name, std::string& value) {
    if (!line.starts_with(name)) return false;
    value = line.substr(name.size());
    return true;
}

// "resumo: comandos enviados 7, falhas 0, linhas afetadas 12, tempo total
// 0.420 s, interrompido: não[, sem conexão]", as runSummaryLine writes it.
// False for anything else, a summary cut short included.
bool readSummary(const std::string& line, RecordedRun& run) {
    int statements = 0, failures = 0, consumed = 0;
    long long rows = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str(),
                    "resumo: comandos enviados %d, falhas %d, linhas afetadas %lld, tempo total %lf s, "
                    "interrompido: %n",
                    &statements, &failures, &rows, &seconds, &consumed) != 4 ||
        consumed == 0)
        return false;
    const std::string_view rest = std::string_view(line).substr(static_cast<std::size_t>(consumed));
    const bool interrupted = rest.starts_with("sim");
    if (!interrupted && !rest.starts_with("não")) return false;
    const std::string_view after = rest.substr(interrupted ? 3 : std::string_view("não").size());
    const bool notConnected = after == ", sem conexão";
    if (!after.empty() && !notConnected) return false;
    run.statements = statements;
    run.failures = failures;
    run.rowsAffected = rows;
    run.seconds = seconds;
    // Nothing was sent without a connection; a stopped run tells that before
    // the failures it met on the way, which its column shows all the same.
    run.outcome = notConnected   ? RunOutcome::NotConnected
                  : interrupted  ? RunOutcome::Interrupted
                  : failures > 0 ? RunOutcome::WithFailures
                                 : RunOutcome::Completed;
    return true;
}

// A line of a block's head, a parameter learnt later, or a result.
void readHeadLine(const std::string& line, RecordedRun& run) {
    std::string value;
    auto once = [&](std::string_view name, std::string& target) {
        if (target.empty() && field(line, name, value)) target = value;
    };
    once("início: ", run.startTime);
    once("usuário: ", run.user);
    once("tipo: ", run.kind);
    once("banco de dados: ", run.database);
    once("operação: ", run.operation);
    once(kBackupLine, run.backup);
    if (field(line, "ensaio (nada gravado): ", value)) run.dryRun = value == "sim";
    // The name is the operation's own ("CODE", "tabelas marcadas", "linhas
    // SCA_SENHA"): no ": " in it, while the value may hold one.
    auto named = [&](std::string_view prefix, std::vector<std::pair<std::string, std::string>>& into) {
        if (!field(line, prefix, value)) return;
        const std::size_t colon = value.find(": ");
        if (colon != std::string::npos) into.emplace_back(value.substr(0, colon), value.substr(colon + 2));
    };
    named("parâmetro ", run.parameters);
    named("resultado ", run.results);
}

std::string cannotRead(const std::string& path, const std::string& why) {
    return "não foi possível ler o arquivo de registros " + path + ": " + why;
}

// Opened for reading; errno says why not when it fails.
std::ifstream openForReading(const std::string& path) {
    errno = 0;
    return std::ifstream(platform::pathFromUtf8(path), std::ios::binary);
}

std::string openFailure() {
    return platform::errorText(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

// "yyyy-mm-dd hh:mm:ss", the only start time the ordering trusts.
bool wellFormedTime(const std::string& text) {
    static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
    return true;
}

// The blocks of a record file from where in stands (byte offset of the
// file), each run handed to visit as soon as it ends: at its summary, at the
// next head, or at the end of the file. visit returns false to stop. False
// when the file could not be read on.
template <typename Visit>
bool readBlocks(std::istream& in, std::uint64_t offset, const std::string& path, Visit&& visit) {
    LineReader reader(in, offset);
    std::string line;
    std::uint64_t start = 0, end = 0;
    std::optional<RecordedRun> run;  // a block whose summary has not come yet
    while (reader.next(line, start, end)) {
        if (line == kHeadLine) {
            if (run && !visit(std::move(*run))) return true;
            run.emplace();
            run->file = path;
            run->begin = start;
            run->end = end;
            continue;
        }
        if (!run) continue;
        // Each line a run writes is one write: a line of another block or
        // of garbage that ends up inside this one is part of its text, and
        // only a head ends it before its summary does.
        run->end = end;
        if (line.starts_with("resumo: ")) {
            if (readSummary(line, *run)) {
                const bool more = visit(std::move(*run));
                run.reset();
                if (!more) return true;
            }
            continue;
        }
        readHeadLine(line, *run);
    }
    if (run) visit(std::move(*run));
    return !reader.failed();
}

// A record file opened for reading, or why it cannot be.
std::string openRecordFile(const std::string& path, std::ifstream& in) {
    std::error_code ec;
    const fs::file_status status = fs::status(platform::pathFromUtf8(path), ec);
    // A status, never an open: a FIFO at the name would hold the reading.
    if (!ec && status.type() != fs::file_type::regular) return cannotRead(path, "não é um arquivo comum");
    in = openForReading(path);
    return in ? std::string() : cannotRead(path, openFailure());
}

// A run's place in the history: newest first by start time, then the later
// file and the later block (two runs in one second, a clock set back). A run
// without a readable start time sorts at the beginning of its file's month:
// "yyyy-mm" and NULs come before every time of that month. A few dozen
// bytes: show N holds N of them.
struct Place {
    std::array<char, 19> time{};  // "yyyy-mm-dd hh:mm:ss"
    std::uint32_t file = 0;       // in the folder's files sorted by name
    std::uint64_t begin = 0;
};

bool newer(const Place& a, const Place& b) {
    if (a.time != b.time) return a.time > b.time;
    if (a.file != b.file) return a.file > b.file;
    return a.begin > b.begin;
}

// The newest of the items offered, at most a given number, by their places.
template <typename Item>
class Newest {
public:
    struct Kept {
        Place place;
        Item item;
    };

    explicit Newest(std::size_t limit) : limit_(limit) {}

    void offer(const Place& place, Item&& item) {
        if (limit_ == 0) return;
        if (kept_.size() == limit_) {
            if (!newer(place, kept_.front().place)) return;
            std::pop_heap(kept_.begin(), kept_.end(), byAge);
            kept_.pop_back();
        }
        kept_.push_back({place, std::move(item)});
        std::push_heap(kept_.begin(), kept_.end(), byAge);
    }

    std::vector<Kept> newestFirst() && {
        std::sort(kept_.begin(), kept_.end(), byAge);
        return std::move(kept_);
    }

private:
    // As a heap the oldest kept comes first, the one to give way.
    static bool byAge(const Kept& a, const Kept& b) { return newer(a.place, b.place); }

    std::size_t limit_;
    std::vector<Kept> kept_;
};

// Every run of the folder's record files handed to visit with its place, in
// no order; the files read, sorted by name (Place::file); what could not be
// read in history.problems, and the runs counted in history.total.
template <typename Visit>
std::vector<std::string> readFolder(const std::string& folder, RunHistory& history, Visit&& visit) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    std::error_code ec;
    const fs::path path = platform::pathFromUtf8(folder);
    if (!fs::exists(path, ec) && !ec) return files;
    fs::directory_iterator it(path, ec), last;
    for (; !ec && it != last; it.increment(ec)) {
        const std::string name = platform::utf8FromPath(it->path().filename());
        if (isRunRecordFileName(name)) files.push_back(platform::utf8FromPath(it->path()));
    }
    if (ec)
        history.problems.push_back("não foi possível ler a pasta dos registros " + folder + ": " +
                                   platform::errorText(ec));
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string month =
            platform::utf8FromPath(platform::pathFromUtf8(files[i]).filename()).substr(9, 7);
        std::ifstream in;
        std::string problem = openRecordFile(files[i], in);
        if (problem.empty() && !readBlocks(in, 0, files[i], [&](RecordedRun&& run) {
                ++history.total;
                Place place;
                const std::string& time = wellFormedTime(run.startTime) ? run.startTime : month;
                std::copy(time.begin(), time.end(), place.time.begin());
                place.file = static_cast<std::uint32_t>(i);
                place.begin = run.begin;
                visit(place, std::move(run));
                return true;
            }))
            problem = cannotRead(files[i], "erro de leitura");
        if (!problem.empty()) history.problems.push_back(problem);
    }
    std::sort(history.problems.begin(), history.problems.end());
    return files;
}

}  // namespace

std::vector<RecordedRun> readRunRecordFile(const std::string& path, std::string& problem) {
    std::vector<RecordedRun> runs;
    std::ifstream in;
    problem = openRecordFile(path, in);
    if (problem.empty() && !readBlocks(in, 0, path, [&](RecordedRun&& run) {
            runs.push_back(std::move(run));
            return true;
        }))
        problem = cannotRead(path, "erro de leitura");
    return runs;
}

RunHistory readRunHistory(const std::string& folder, std::optional<std::size_t> newest) {
    RunHistory history;
    Newest<RecordedRun> kept(newest.value_or(std::numeric_limits<std::size_t>::max()));
    readFolder(folder, history,
               [&](const Place& place, RecordedRun&& run) { kept.offer(place, std::move(run)); });
    for (auto& k : std::move(kept).newestFirst()) history.runs.push_back(std::move(k.item));
    return history;
}

RunHistory readRunNumber(const std::string& folder, std::size_t number) {
    RunHistory history;
    struct Nothing {};
    Newest<Nothing> kept(number);
    const std::vector<std::string> files =
        readFolder(folder, history, [&](const Place& place, RecordedRun&&) { kept.offer(place, Nothing{}); });
    if (number == 0 || history.total < number) return history;
    // The oldest of the newest `number` runs.
    const Place place = std::move(kept).newestFirst().back().place;
    const std::string& file = files[place.file];
    std::ifstream in;
    std::string problem = openRecordFile(file, in);
    if (problem.empty()) {
        in.seekg(static_cast<std::streamoff>(place.begin));
        std::optional<RecordedRun> found;
        readBlocks(in, place.begin, file, [&](RecordedRun&& run) {
            found = std::move(run);
            return false;
        });
        // The file only grows: its block is where it was, unless the file
        // was replaced since.
        if (found && found->begin == place.begin)
            history.runs.push_back(std::move(*found));
        else
            problem = cannotRead(file, "a execução não está mais onde estava");
    }
    if (!problem.empty()) history.problems.push_back(problem);
    return history;
}

RunText readRunText(const RecordedRun& run, std::uint64_t maxBytes) {
    RunText result;
    std::ifstream in = openForReading(run.file);
    if (!in) {
        result.problem = cannotRead(run.file, openFailure());
        return result;
    }
    const std::uint64_t length = run.end > run.begin ? run.end - run.begin : 0;
    result.cut = length > maxBytes;
    result.text.resize(static_cast<std::size_t>(std::min(length, maxBytes)));
    in.seekg(static_cast<std::streamoff>(run.begin));
    in.read(result.text.data(), static_cast<std::streamsize>(result.text.size()));
    result.text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (in.bad()) result.problem = cannotRead(run.file, "erro de leitura");
    return result;
}

}  // namespace quelvora
