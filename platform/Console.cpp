#include "platform/Console.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#else
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#endif

namespace quelvora::platform {

#ifdef _WIN32

namespace {

std::string utf8(const wchar_t* text, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

DWORD handleId(Stream stream) {
    switch (stream) {
        case Stream::Input:
            return STD_INPUT_HANDLE;
        case Stream::Output:
            return STD_OUTPUT_HANDLE;
        case Stream::Error:
            break;
    }
    return STD_ERROR_HANDLE;
}

void (*interruptHandler)(Interruption) = nullptr;

// Called by the system on a thread of its own.
BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (interruptHandler != nullptr) interruptHandler(Interruption::Interrupt);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            if (interruptHandler != nullptr) interruptHandler(Interruption::HangUp);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool isTerminal(Stream stream) {
    FILE* file = stream == Stream::Input ? stdin : stream == Stream::Output ? stdout : stderr;
    return _isatty(_fileno(file)) != 0;
}

int terminalColumns(Stream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(handleId(stream)), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return columns;
    }
    return 80;
}

void handleInterrupts(void (*onInterrupt)(Interruption)) {
    interruptHandler = onInterrupt;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void endProcessNow(int status, const char* message) {
    if (message != nullptr && *message != '\0') {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)), &written,
                  nullptr);
    }
    ExitProcess(static_cast<UINT>(status));
}

std::optional<std::string> readInputLine(bool (*stop)()) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        // A console: one line as typed, in UTF-16. Ctrl-C ends the read with
        // nothing, and stop() then says so.
        std::wstring line;
        wchar_t buffer[256];
        for (;;) {
            DWORD read = 0;
            if (!ReadConsoleW(input, buffer, 256, &read, nullptr) || stop()) return std::nullopt;
            if (read == 0)
                return line.empty()
                           ? std::nullopt
                           : std::optional<std::string>(utf8(line.data(), static_cast<int>(line.size())));
            line.append(buffer, read);
            if (const auto end = line.find(L'\n'); end != std::wstring::npos) {
                line.erase(end);
                if (!line.empty() && line.back() == L'\r') line.pop_back();
                return utf8(line.data(), static_cast<int>(line.size()));
            }
        }
    }
    // A pipe or a file: UTF-8 bytes.
    std::string line;
    for (;;) {
        if (stop()) return std::nullopt;
        char c = 0;
        DWORD read = 0;
        if (!ReadFile(input, &c, 1, &read, nullptr) || read == 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += c;
    }
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8(wide[i], -1).c_str());
    LocalFree(wide);
    return args;
}

namespace {

// The length of the text without an incomplete UTF-8 sequence at its end:
// the part a write may show now, the rest waiting for its last bytes.
std::size_t completeUtf8Length(const std::string& text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

// A stream's text to a console: UTF-8 made UTF-16 and written with
// WriteConsoleW, which shows it whatever the console's code page and
// version; bytes written through the code page split a character between
// two writes on older consoles.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (!writeOut()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut() {
        std::string text = pending_ + std::string(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        const std::size_t complete = completeUtf8Length(text);
        pending_ = text.substr(complete);
        if (complete == 0) return true;
        const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(complete), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(complete), wide.data(), n);
        DWORD written = 0;
        return WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }

    HANDLE console_;
    char buffer_[1024];
    std::string pending_;
};

void toConsole(std::ostream& stream, DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
    // Never freed: the streams are flushed after every static object is gone.
    stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void useUtf8Console() {
    // For what is written as bytes (endProcessNow) and typed into a prompt.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    toConsole(std::cout, STD_OUTPUT_HANDLE);
    toConsole(std::cerr, STD_ERROR_HANDLE);
}

#else

namespace {

int descriptor(Stream stream) {
    switch (stream) {
        case Stream::Input:
            return STDIN_FILENO;
        case Stream::Output:
            return STDOUT_FILENO;
        case Stream::Error:
            break;
    }
    return STDERR_FILENO;
}

}  // namespace

bool isTerminal(Stream stream) { return isatty(descriptor(stream)) != 0; }

int terminalColumns(Stream stream) {
    winsize size{};
    if (ioctl(descriptor(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void handleInterrupts(void (*onInterrupt)(Interruption)) {
    // Ignored, not blocked: a blocked SIGPIPE would stay pending on the
    // writing thread, and the write would still fail with EPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, onInterrupt] {
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0) continue;
            onInterrupt(signal == SIGHUP ? Interruption::HangUp : Interruption::Interrupt);
        }
    }).detach();
}

void endProcessNow(int status, const char* message) {
    if (message != nullptr) {
        const std::size_t length = std::strlen(message);
        for (std::size_t written = 0; written < length;) {
            const ssize_t n = ::write(STDERR_FILENO, message + written, length - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
    }
    _exit(status);
}

std::optional<std::string> readInputLine(bool (*stop)()) {
    // Polls, so that an interruption ends the wait (a restarted read would not).
    std::string line;
    for (;;) {
        if (stop()) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, 200);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Console() {}

#endif

}  // namespace quelvora::platform
