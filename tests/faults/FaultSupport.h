#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session/Settings.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

namespace quelvora::test {

// The loopback server started by scripts/firebird-server.sh: its settings file
// is named by QUELVORA_SERVER_SETTINGS and adds "server = host/port" to the
// connection settings.
struct ServerSettings {
    std::string file;
    Settings settings;
    std::string server;  // "localhost/3050"
    // A path on the server: "localhost/3050:/tmp/x/y.fdb".
    std::string remote(const std::string& localPath) const { return server + ":" + localPath; }
    int port() const;
};

// Empty when no server settings file is given.
std::optional<ServerSettings> serverSettingsFromEnv();

// A temp folder the server's own user may create files in. Files the server
// opens are reached only through the server: the embedded engine of this
// process must not open them at the same time.
class ServerDir : public TempDir {
public:
    ServerDir();
};

// A child process with its standard input and output on pipes.
class ChildProcess {
public:
    // extraEnv: "NAME=value" entries added to this process's environment.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of the child's output without its line end; empty at end of
    // output or after the timeout.
    std::string readLine(int timeoutMs);
    void writeLine(const std::string& line);
    // Closes the child's input and waits for it; returns its exit status.
    int wait();

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// A loopback TCP relay in front of the server. cut() severs every connection
// made through it at once, as a failed network or a stopped server does to a
// client; connections made afterwards are relayed again.
class ConnectionRelay {
public:
    explicit ConnectionRelay(int serverPort);
    ~ConnectionRelay();
    ConnectionRelay(const ConnectionRelay&) = delete;
    ConnectionRelay& operator=(const ConnectionRelay&) = delete;

    int port() const { return port_; }
    // "localhost/PORT:/path" through the relay.
    std::string remote(const std::string& localPath) const {
        return "localhost/" + std::to_string(port_) + ":" + localPath;
    }
    void cut();

private:
    void run();

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<int, int>> pairs_;  // client side, server side
    std::thread thread_;
};

}  // namespace quelvora::test
