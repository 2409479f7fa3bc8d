#pragma once

#include <optional>
#include <string>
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

}  // namespace quelvora::test
