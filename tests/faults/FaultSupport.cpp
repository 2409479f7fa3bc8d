/*
 * Helpers for the fault tests. serverSettingsFromEnv finds a running server through a settings
 * file named by QUELVORA_SERVER_SETTINGS. ConnectionRelay listens on a loopback port and, for each
 * connection, opens one to the server and copies bytes both ways on a single thread. cut() shuts
 * every forwarded pair from the test's thread, under the same mutex that guards the pair list.
 * ChildProcess spawns a helper with its stdin and stdout on pipes, reads replies a line at a time
 * within a deadline, and reaps the helper in wait().
 */
#include "FaultSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "db/Statement.h"
#include "operations/Operations.h"

// The current environment, copied so a child gets it plus the extra entries.
extern char** environ;

namespace quelvora::test {

std::optional<ServerSettings> serverSettingsFromEnv() {
    const char* file = std::getenv("QUELVORA_SERVER_SETTINGS");
    // An unset or empty variable, or a missing file, gives nullopt, and the caller skips its case.
    if (!file || !*file || !std::filesystem::exists(file)) return std::nullopt;
    ServerSettings s;
    s.file = file;
    // The file is read twice: once as program settings, and once here as key=value lines to find
    // the server entry.
    s.settings = loadSettings(file);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        // Strips blanks, tabs and CR from both ends. An all-blank text becomes empty.
        const auto trim = [](std::string& t) {
            t.erase(0, t.find_first_not_of(" \t\r"));
            t.erase(t.find_last_not_of(" \t\r") + 1);
        };
        trim(key);
        trim(value);
        // Each "server" line overwrites the last one, so the final one counts.
        if (key == "server") s.server = value;
    }
    if (s.server.empty()) return std::nullopt;
    return s;
}

int ServerSettings::port() const {
    const auto slash = server.find('/');
    // "localhost/3051" gives 3051. A value without a slash gives the default port, 3050.
    return slash == std::string::npos ? 3050 : std::stoi(server.substr(slash + 1));
}

ConnectionRelay::ConnectionRelay(int serverPort) : serverPort_(serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero, so the kernel picks a free one. getsockname then reads which one
    // it chose.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("relay: ") + std::strerror(errno));
    port_ = ntohs(addr.sin_port);
    // Started last, once the listener, the port and the wake pipe all exist.
    thread_ = std::thread([this] { run(); });
}

ConnectionRelay::~ConnectionRelay() {
    stop_ = true;
    // The byte only wakes poll so the loop sees `stop_`. The write's result is not acted on.
    if (write(wake_[1], "x", 1) != 1) {
    }
    // Joined before the descriptors are closed, so the thread never polls a closed one.
    thread_.join();
    for (auto& [a, b] : pairs_) {
        close(a);
        close(b);
    }
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void ConnectionRelay::cut() {
    std::lock_guard lock(mutex_);
    // The relay's thread sees both ends shut and closes them; the client
    // meets a closed connection at its next call.
    for (auto& [a, b] : pairs_) {
        // Shutting both ends makes each readable with end of file. The thread's read then returns
        // 0, and it closes and drops the pair.
        shutdown(a, SHUT_RDWR);
        shutdown(b, SHUT_RDWR);
    }
}

void ConnectionRelay::run() {
    while (!stop_) {
        // Rebuilt on each pass under the lock. Entries 0 and 1 are the listener and the wake pipe,
        // then two entries per pair in list order.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            for (auto& [a, b] : pairs_) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
        }
        // The one-second timeout re-checks `stop_`. The wake byte makes poll return at once.
        if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            // Each accepted client gets its own new connection to the server's port on loopback.
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
            if (client >= 0 && upstream >= 0 &&
                connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                std::lock_guard lock(mutex_);
                pairs_.emplace_back(client, upstream);
            } else {
                // If either side fails, whichever socket did open is closed, and no pair is added.
                if (client >= 0) close(client);
                if (upstream >= 0) close(upstream);
            }
        }
        std::lock_guard lock(mutex_);
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Example: entries 2 and 3 are pair 0, and entry 5 is pair (5 - 2) / 2 = 1. Pairs
            // added by accept this pass sit after the polled ones, so the indexes still match.
            const std::size_t pair = (i - 2) / 2;
            if (pair >= pairs_.size()) continue;
            auto& [a, b] = pairs_[pair];
            // A pair already torn down this pass through its other entry is skipped.
            if (a < 0) continue;
            const int from = fds[i].fd;
            const int to = from == a ? b : a;
            char buffer[16384];
            // A read of 0 or less means the peer closed or failed, which includes a cut.
            const ssize_t n = read(from, buffer, sizeof buffer);
            bool broken = n <= 0;
            for (ssize_t done = 0; !broken && done < n;) {
                // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. The
                // loop finishes partial sends.
                const ssize_t w = send(to, buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                if (w <= 0) broken = true;
                else done += w;
            }
            // Any failure closes both directions and marks the pair with -1.
            if (broken) {
                shutdown(a, SHUT_RDWR);
                shutdown(b, SHUT_RDWR);
                close(a);
                close(b);
                a = b = -1;
            }
        }
        // Removed only after the pass, so the indexes computed from `fds` stayed valid throughout.
        std::erase_if(pairs_, [](const auto& p) { return p.first < 0; });
    }
}

ServerDir::ServerDir() {
    // The server runs as its own user; the folder belongs to whoever runs the
    // tests.
    std::filesystem::permissions(path(), std::filesystem::perms::all);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the parent's pipe ends out of the child.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicated descriptors 0 and 1 do not carry close-on-exec, so the child keeps its stdin
    // and stdout.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    // The pointers stay valid while `env` and `args` live, which lasts until posix_spawn returns.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    // argp[0] is used as a path, with no search of PATH.
    const int rc = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so end of file is seen when the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // A child still running is killed and reaped, so none outlives the test.
        kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) close(out_);
}

std::string ChildProcess::readLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Text after the newline stays in `buffer_` for the next call.
        if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        // An empty string means timeout, end of file or a read error. A caller comparing against
        // "READY" or "DONE" sees a mismatch.
        if (left <= 0) return {};
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char chunk[512];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void ChildProcess::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to child failed");
}

int ChildProcess::wait() {
    // Closing stdin first gives the child end of file, which lets a helper waiting on input
    // finish.
    if (in_ >= 0) {
        close(in_);
        in_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A normal exit gives its code. A signal gives 128 plus its number: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quelvora::test
