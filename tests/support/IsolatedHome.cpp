// Compiled into every test program: before main, the program gets a home and
// XDG folders of its own, made for this run and removed at its end, so that
// nothing a test or a program it starts writes (run records, settings,
// selection files) reaches the real user's folders, however the program is
// started (ctest, by hand, a debugger). A test that needs other folders sets
// its own on top. On Windows the per-user folders come from the system, not
// from the environment: nothing to do there.
#ifndef _WIN32

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class IsolatedHome {
public:
    IsolatedHome() : owner_(::getpid()) {
        std::string folder = std::filesystem::temp_directory_path().string() + "/quelvora-home-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            std::perror("quelvora tests: no home folder of their own");
            std::abort();
        }
        root_ = folder;
        ::setenv("HOME", folder.c_str(), 1);
        for (const auto& [name, sub] :
             {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_STATE_HOME", ".local/state"},
              std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CACHE_HOME", ".cache"}}) {
            const std::filesystem::path path = root_ / sub;
            std::filesystem::create_directories(path);
            ::setenv(name, path.c_str(), 1);
        }
    }
    ~IsolatedHome() {
        // A forked child that ends through exit() leaves the folder to its parent.
        if (::getpid() != owner_) return;
        std::error_code ignore;
        std::filesystem::remove_all(root_, ignore);
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

private:
    pid_t owner_;
    std::filesystem::path root_;
};

const IsolatedHome isolatedHome;

}  // namespace

#endif
