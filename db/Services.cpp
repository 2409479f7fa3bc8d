#include "db/Services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "db/Client.h"
#include "db/Database.h"
#include "db/FbStatus.h"
#include "platform/FileCare.h"
#include "platform/Locale.h"

namespace quelvora::db {

namespace {

void addByteString(std::string& spb, char tag, const char* name, const std::string& value) {
    if (value.size() > 255)
        throw DbError("O parâmetro do serviço " + std::string(name) + " tem " + std::to_string(value.size()) +
                      " bytes; o limite é 255");
    spb += tag;
    spb += static_cast<char>(value.size());
    spb += value;
}

// Strings of a service request carry a two-byte length, low byte first.
void addWordString(std::string& spb, char tag, const std::string& value) {
    if (value.size() > 0xFFFF) throw DbError("Caminho longo demais para o serviço: " + value);
    spb += tag;
    spb += static_cast<char>(value.size() & 0xFF);
    spb += static_cast<char>((value.size() >> 8) & 0xFF);
    spb += value;
}

void addInt(std::string& spb, char tag, unsigned value) {
    spb += tag;
    for (int i = 0; i < 4; ++i) spb += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// gbak's closing line: the restore reached the backup's end.
bool isClosingLine(const std::string& line) {
    return line.find("finishing, closing, and going home") != std::string::npos;
}

}  // namespace

ServiceTarget serviceTargetFor(const std::string& databasePath) {
    const std::string url = "inet://";
    if (databasePath.starts_with(url)) {
        const std::size_t slash = databasePath.find('/', url.size());
        if (slash != std::string::npos)
            return {databasePath.substr(0, slash + 1) + "service_mgr", databasePath.substr(slash + 1), true};
    }
    // host:path or host/port:path. "C:\..." names a drive, not a host of one
    // letter; a colon after a path separator belongs to a local file name.
    const std::size_t colon = databasePath.find(':');
    if (colon != std::string::npos && colon >= 2) {
        const std::string host = databasePath.substr(0, colon);
        const std::size_t slash = host.find('/');
        const bool portOnly = slash == std::string::npos ||
                              (slash > 0 && slash + 1 < host.size() &&
                               host.find_first_not_of("0123456789", slash + 1) == std::string::npos);
        if (portOnly && host.find('\\') == std::string::npos)
            return {host + ":service_mgr", databasePath.substr(colon + 1), true};
    }
    return {"service_mgr", databasePath, false};
}

std::string buildServiceSpb(const std::string& userName, const std::string& password, const std::string& role) {
    std::string spb;
    spb += static_cast<char>(isc_spb_version);
    spb += static_cast<char>(isc_spb_current_version);
    addByteString(spb, isc_spb_user_name, "user_name", userName);
    addByteString(spb, isc_spb_password, "password", password);
    if (!role.empty()) addByteString(spb, isc_spb_sql_role_name, "role", role);
    // Every name of this attachment and of its requests (database, backup
    // file, user, password) is UTF-8, as for a connection. Without it the
    // client reads them in the locale's character set and refuses any byte
    // that set does not have ("Bad international character").
    spb += static_cast<char>(isc_spb_utf8_filename);
    spb += static_cast<char>(0);
    return spb;
}

ServiceManager::ServiceManager(const std::string& serviceName, const std::string& userName,
                               const std::string& password, const std::string& role)
    : handle_(std::make_unique<detail::ServiceHandle>()), inProcess_(serviceName == "service_mgr") {
    // A backup may be the first thing a run does, before any connection has
    // taken the locale step: the embedded engine opens files by their names
    // in the locale's character set, and in the C locale no accented one.
    platform::ensureUtf8FileNameLocale();
    const std::string spb = buildServiceSpb(userName, password, role);
    ISC_STATUS_ARRAY status{};
    detail::client().isc_service_attach(status, 0, serviceName.c_str(), &handle_->value,
                                        static_cast<unsigned short>(spb.size()), spb.data());
    detail::check(status);
}

ServiceManager::~ServiceManager() {
    if (handle_->value == 0) return;
    ISC_STATUS_ARRAY ignore{};
    detail::client().isc_service_detach(ignore, &handle_->value);
}

void ServiceManager::backup(const std::string& databasePath, const std::string& backupPath,
                            const OutputLine& onLine) {
    refuseForeignDrivePath(databasePath);
    std::string request(1, static_cast<char>(isc_action_svc_backup));
    addWordString(request, isc_spb_dbname, databasePath);
    addWordString(request, isc_spb_bkp_file, backupPath);
    request += static_cast<char>(isc_spb_verbose);
    run(request, onLine);
}

void ServiceManager::restore(const std::string& backupPath, const std::string& databasePath,
                             const OutputLine& onLine) {
    restoreWithPageSize(backupPath, databasePath, 0, onLine);
}

void ServiceManager::restoreWithPageSize(const std::string& backupPath, const std::string& databasePath,
                                         int pageSize, const OutputLine& onLine) {
    refuseForeignDrivePath(databasePath);
    std::string request(1, static_cast<char>(isc_action_svc_restore));
    addWordString(request, isc_spb_bkp_file, backupPath);
    addWordString(request, isc_spb_dbname, databasePath);
    addInt(request, isc_spb_options, isc_spb_res_create);
    if (pageSize > 0) addInt(request, isc_spb_res_page_size, static_cast<unsigned>(pageSize));
    request += static_cast<char>(isc_spb_verbose);
    // A backup cut short ends the service's restore as if it were the first
    // volume of several: gbak asks for the next one, gives up, and the task
    // ends without an error in the service's status, leaving a database that
    // holds only what came before the cut. Only gbak's closing line says the
    // restore reached the backup's end.
    // In this process the engine's restore asks for that next volume on the
    // program's own console and waits for a line: it reads nothing there.
    std::optional<platform::EngineConsoleAside> console;
    if (inProcess_) console.emplace();
    bool reachedTheEnd = false;
    run(request, [&](const std::string& line) {
        if (isClosingLine(line)) reachedTheEnd = true;
        if (onLine) onLine(line);
    });
    if (!reachedTheEnd)
        throw DbError("a restauração parou antes do fim da cópia: o arquivo está incompleto ou danificado");
}

namespace {

// A request that changes a database's properties, its database named.
std::string propertiesRequest(const std::string& databasePath) {
    refuseForeignDrivePath(databasePath);
    std::string request(1, static_cast<char>(isc_action_svc_properties));
    addWordString(request, isc_spb_dbname, databasePath);
    return request;
}

}  // namespace

void ServiceManager::shutDownForOneConnection(const std::string& databasePath) {
    std::string request = propertiesRequest(databasePath);
    request += static_cast<char>(isc_spb_prp_shutdown_mode);
    request += static_cast<char>(isc_spb_prp_sm_single);
    // New attachments refused at once; with one attached after 0 seconds the
    // shutdown fails and nobody is disconnected.
    addInt(request, isc_spb_prp_attachments_shutdown, 0);
    run(request, {});
}

void ServiceManager::bringOnline(const std::string& databasePath) {
    std::string request = propertiesRequest(databasePath);
    request += static_cast<char>(isc_spb_prp_online_mode);
    request += static_cast<char>(isc_spb_prp_sm_normal);
    run(request, {});
}

void ServiceManager::start(const std::string& request) {
    ISC_STATUS_ARRAY status{};
    detail::client().isc_service_start(status, &handle_->value, nullptr,
                                       static_cast<unsigned short>(request.size()), request.data());
    detail::check(status);
}

bool ServiceManager::query(const std::optional<std::string_view>& sent, std::string& output, unsigned* wanted,
                           std::size_t bufferSize) {
    // The timeout as the service reads a sent item: a two-byte length, then
    // the value (seconds). Bytes for a restore's standard input go as a line
    // item; an empty one tells it there are no more.
    std::string send = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
    if (sent) {
        send += static_cast<char>(isc_info_svc_line);
        send += static_cast<char>(sent->size() & 0xFF);
        send += static_cast<char>((sent->size() >> 8) & 0xFF);
        send += *sent;
    }
    const char outputOnly[] = {isc_info_svc_to_eof};
    const char withInput[] = {isc_info_svc_stdin, isc_info_svc_to_eof};
    const char* items = wanted ? withInput : outputOnly;
    const auto itemCount = static_cast<unsigned short>(wanted ? sizeof withInput : sizeof outputOnly);
    std::vector<char> buffer(bufferSize);
    const char* const end = buffer.data() + buffer.size();
    ISC_STATUS_ARRAY status{};
    detail::client().isc_service_query(status, &handle_->value, nullptr,
                                       static_cast<unsigned short>(send.size()), send.data(), itemCount,
                                       items, static_cast<unsigned short>(buffer.size()), buffer.data());
    detail::check(status);
    if (wanted) *wanted = 0;
    bool more = false;
    bool empty = false;
    for (const char* p = buffer.data(); p < end && *p != isc_info_end;) {
        const char item = *p++;
        if (item == isc_info_svc_to_eof) {
            if (p + 2 > end) break;
            const auto length = static_cast<std::size_t>(detail::client().isc_vax_integer(p, 2));
            p += 2;
            if (length > static_cast<std::size_t>(end - p)) break;
            output.append(p, length);
            p += length;
            empty = length == 0;
        } else if (item == isc_info_svc_stdin) {
            if (p + 4 > end) break;
            if (wanted) *wanted = static_cast<unsigned>(detail::client().isc_vax_integer(p, 4));
            p += 4;
        } else if (item == isc_info_truncated || item == isc_info_svc_timeout ||
                   item == isc_info_data_not_ready) {
            more = true;
        } else {
            break;
        }
    }
    // An empty block that is not a timeout, with no input asked for, says the
    // task ended.
    return !(empty && !more && (!wanted || *wanted == 0));
}

namespace {

// Hands each whole line of `pending` to onLine, keeping the unfinished rest.
void handLines(std::string& pending, const ServiceManager::OutputLine& onLine) {
    std::size_t start = 0;
    for (std::size_t cut = pending.find('\n'); cut != std::string::npos; cut = pending.find('\n', start)) {
        onLine(pending.substr(start, cut - start));
        start = cut + 1;
    }
    pending.erase(0, start);
}

}  // namespace

void ServiceManager::run(const std::string& request, const OutputLine& onLine) {
    start(request);
    // The task's output in blocks: a query returns once its buffer is full,
    // the task ended or a second went by (gbak's verbose output of a
    // 100-thousand-row database is some 6,500 lines, one query each read
    // line by line). The buffer is small enough that a block comes every
    // few tenths of a second: each line is handed on as its block comes, and
    // a window repaints between blocks. An error of the task comes back in
    // the status of a query.
    std::string pending;
    for (bool going = true; going;) {
        going = query(std::nullopt, pending, nullptr, kLineBlock);
        if (!onLine)
            pending.clear();
        else
            handLines(pending, onLine);
    }
    if (onLine && !pending.empty()) onLine(pending);
}

namespace {

// The backup's blocks on their way to the restore. The backup waits while
// kHeld bytes are held; once the restore is over, blocks are dropped, and
// counted.
class BlockChannel {
public:
    void put(std::string block) {
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [&] { return held_ < kHeld || abandoned_; });
        if (abandoned_) {
            dropped_ += block.size();
            return;
        }
        held_ += block.size();
        blocks_.push_back(std::move(block));
        dataCame_.notify_all();
    }
    void finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        dataCame_.notify_all();
    }
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        dropped_ += held_ - offset_;
        blocks_.clear();
        offset_ = 0;
        held_ = 0;
        roomLeft_.notify_all();
    }
    // Up to `most` bytes, waiting at most `slice` for any: nothing when none
    // came in time, an empty string for the end.
    std::optional<std::string> take(std::size_t most, std::chrono::milliseconds slice) {
        std::unique_lock lock(mutex_);
        if (!dataCame_.wait_for(lock, slice, [&] { return !blocks_.empty() || finished_; }))
            return std::nullopt;
        std::string out;
        while (!blocks_.empty() && out.size() < most) {
            std::string& front = blocks_.front();
            const std::size_t count = std::min(most - out.size(), front.size() - offset_);
            out.append(front, offset_, count);
            offset_ += count;
            if (offset_ == front.size()) {
                held_ -= front.size();
                blocks_.pop_front();
                offset_ = 0;
            }
        }
        roomLeft_.notify_all();
        return out;
    }
    // Bytes of the backup the restore never read.
    std::size_t dropped() {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

private:
    static constexpr std::size_t kHeld = 8 << 20;
    std::mutex mutex_;
    std::condition_variable dataCame_;
    std::condition_variable roomLeft_;
    std::deque<std::string> blocks_;
    std::size_t offset_ = 0;
    std::size_t held_ = 0;
    std::size_t dropped_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
};

}  // namespace

void ServiceManager::copyThroughMemory(ServiceManager& backupSide, const std::string& databasePath,
                                       const std::string& newDatabasePath, int pageSize,
                                       const OutputLine& onLine,
                                       const std::function<void(std::uint64_t taken)>& progress,
                                       const std::function<void()>& backupEnded) {
    refuseForeignDrivePath(databasePath);
    refuseForeignDrivePath(newDatabasePath);
    std::string backupRequest(1, static_cast<char>(isc_action_svc_backup));
    addWordString(backupRequest, isc_spb_dbname, databasePath);
    addWordString(backupRequest, isc_spb_bkp_file, "stdout");
    std::string restoreRequest(1, static_cast<char>(isc_action_svc_restore));
    addWordString(restoreRequest, isc_spb_bkp_file, "stdin");
    addWordString(restoreRequest, isc_spb_dbname, newDatabasePath);
    addInt(restoreRequest, isc_spb_options, isc_spb_res_create);
    if (pageSize > 0) addInt(restoreRequest, isc_spb_res_page_size, static_cast<unsigned>(pageSize));
    if (onLine) restoreRequest += static_cast<char>(isc_spb_verbose);

    std::optional<platform::EngineConsoleAside> console;
    if (inProcess_) console.emplace();
    start(restoreRequest);

    BlockChannel channel;
    std::optional<BackupSideError> backupError;
    std::exception_ptr backupFailure;
    std::thread backup([&] {
        try {
            backupSide.start(backupRequest);
            for (bool going = true; going;) {
                std::string block;
                going = backupSide.query(std::nullopt, block, nullptr, kDataBlock);
                if (!block.empty()) channel.put(std::move(block));
            }
            channel.finish();
            if (backupEnded) backupEnded();
        } catch (const DbError& e) {
            backupError.emplace(e);
            channel.finish();
        } catch (...) {
            backupFailure = std::current_exception();
            channel.finish();
        }
    });

    // The restore's queries run on a thread of their own too: one waits up
    // to a second when the restore writes nothing (building its indices, no
    // lines asked for), and this thread, the host's, hands on its lines and
    // progress at least ten times a second.
    std::mutex mutex;
    std::condition_variable news;
    std::vector<std::string> lines;
    bool restoreEnded = false;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> taken{0};
    std::exception_ptr restoreFailure;
    std::thread restore([&] {
        unsigned wanted = 0;
        try {
            std::string pending;
            for (bool going = true; going;) {
                std::optional<std::string> sent;
                // An empty block once the backup has ended, or once the host
                // gave up: the restore's input ends there.
                while (wanted > 0 && !sent)
                    sent = stop ? std::string()
                                : channel.take(std::min<std::size_t>(wanted, kDataBlock),
                                               std::chrono::milliseconds(100));
                going = query(sent, pending, &wanted, kLineBlock);
                if (sent) taken += sent->size();
                std::lock_guard lock(mutex);
                if (stop)
                    pending.clear();
                else
                    handLines(pending, [&](const std::string& line) { lines.push_back(line); });
                if (!going && !pending.empty()) lines.push_back(pending);
                news.notify_all();
            }
        } catch (...) {
            restoreFailure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        restoreEnded = true;
        news.notify_all();
    });

    bool reachedTheEnd = false;
    std::exception_ptr hostFailure;
    for (bool ended = false; !ended;) {
        std::vector<std::string> batch;
        {
            std::unique_lock lock(mutex);
            news.wait_for(lock, std::chrono::milliseconds(100),
                          [&] { return restoreEnded || !lines.empty(); });
            batch.swap(lines);
            ended = restoreEnded;
        }
        if (hostFailure) continue;
        try {
            for (const std::string& line : batch) {
                if (isClosingLine(line)) reachedTheEnd = true;
                if (onLine) onLine(line);
            }
            if (progress) progress(taken);
        } catch (...) {
            hostFailure = std::current_exception();
            stop = true;
        }
    }
    restore.join();
    // Whatever the restore did, the backup runs to its end (its blocks
    // dropped once the restore is over): its attachment never outlives this
    // call.
    channel.abandon();
    backup.join();
    const bool consumedAll = channel.dropped() == 0;
    if (hostFailure) std::rethrow_exception(hostFailure);
    if (backupError) throw *backupError;
    if (backupFailure) std::rethrow_exception(backupFailure);
    if (restoreFailure) std::rethrow_exception(restoreFailure);
    // gbak's closing line, when it writes its lines, says the same again.
    if (!consumedAll || (onLine && !reachedTheEnd))
        throw DbError("a restauração parou antes do fim da cópia do banco de dados");
}

void ServiceManager::sweep(const std::string& databasePath, const std::function<void()>& whileWaiting) {
    refuseForeignDrivePath(databasePath);
    std::string request(1, static_cast<char>(isc_action_svc_repair));
    addWordString(request, isc_spb_dbname, databasePath);
    addInt(request, isc_spb_options, isc_spb_rpr_sweep_db);
    // Only the worker uses the service handle until it is done; the future's
    // end waits for it even when whileWaiting throws.
    std::future<void> done = std::async(std::launch::async, [this, &request] { run(request, {}); });
    while (done.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
        if (whileWaiting) whileWaiting();
    done.get();
}

}  // namespace quelvora::db
