// quelvora.exe: the main window as a Windows program of its own, with only
// the Firebird client library beside it or installed, found when it starts.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "db/ClientLibrary.h"
#include "db/Version.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "winapp/Dialogs.h"
#include "winapp/MainWindow.h"
#include "winapp/WideText.h"

namespace {

constexpr const char* kHelpText =
    "Uso: quelvora [opções]\r\n"
    "\r\n"
    "Abre a janela de manutenção dos bancos de dados do ZORVAN e do PDV.\r\n"
    "\r\n"
    "Opções:\r\n"
    "  --smoke-test   mostra a janela e fecha assim que ela começa a tratar eventos\r\n"
    "                 (verifica que o programa inicia, sem ninguém para fechá-lo)\r\n"
    "  --version, -V  a versão do programa e a do cliente Firebird carregado\r\n"
    "  --help, -h     este texto\r\n"
    "\r\n"
    "Guia do usuário: guia.md, na pasta do programa\r\n";

// The command line's status for the same.
constexpr int kExitNoClient = 3;

// A window program has no console of its own: its text goes where its
// output was sent, or to the console it was started from.
void write(DWORD which, const std::string& text) {
    HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        stream = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (stream == INVALID_HANDLE_VALUE) return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring shown = quelvora::win::wide(text);
        WriteConsoleW(stream, shown.c_str(), static_cast<DWORD>(shown.size()), &written, nullptr);
    } else {
        WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

std::string crlf(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(quelvora::win::utf8(list[i]));
    LocalFree(list);
    return result;
}

bool given(const std::vector<std::string>& args, std::string_view first, std::string_view second) {
    for (const std::string& a : args)
        if (a == first || a == second) return true;
    return false;
}

// The settings may name the client library; a file that cannot be read
// leaves the search without it.
int printVersion() {
    std::string configuredLibrary;
    try {
        configuredLibrary = quelvora::loadSettings().clientLibrary;
    } catch (const std::exception&) {
    }
    try {
        for (const std::string& line : quelvora::db::versionLines("quelvora", configuredLibrary))
            write(STD_OUTPUT_HANDLE, line + "\r\n");
    } catch (const quelvora::db::ClientMissing& missing) {
        write(STD_ERROR_HANDLE, "quelvora: " + crlf(missing.what()) + "\r\n");
        return kExitNoClient;
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    const std::vector<std::string> args = arguments();
    if (given(args, "--help", "-h")) {
        write(STD_OUTPUT_HANDLE, kHelpText);
        return 0;
    }
    if (given(args, "--version", "-V")) return printVersion();
    for (const std::string& a : args) {
        if (a == "--smoke-test") continue;
        write(STD_ERROR_HANDLE, "quelvora: opção desconhecida: " + a + "\r\n(quelvora --help mostra as opções)\r\n");
        return 2;
    }
    // --smoke-test shows the window and quits as soon as its messages are
    // handled: the installer's test starts the installed program this way,
    // with no person to close it.
    const bool smokeTest = given(args, "--smoke-test", "--smoke-test");

    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // For the accessibility annotations that name the controls.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    int status = 0;
    {
        quelvora::Settings settings;
        try {
            settings = quelvora::loadSettings();
        } catch (const std::exception& error) {
            quelvora::win::errorBox(nullptr, quelvora::errorBoxText(error.what()));
            if (SUCCEEDED(com)) CoUninitialize();
            return 1;
        }
        // Without the client no operation can run: told before the window
        // opens, which it then never does. On standard error too, for a
        // console it was started from; with --smoke-test there alone, since
        // no one is there to close the box.
        try {
            quelvora::db::loadClient(settings.clientLibrary);
        } catch (const quelvora::db::ClientMissing& missing) {
            write(STD_ERROR_HANDLE, "quelvora: " + crlf(missing.what()) + "\r\n");
            if (!smokeTest) quelvora::win::errorBox(nullptr, missing.what());
            if (SUCCEEDED(com)) CoUninitialize();
            return kExitNoClient;
        }
        try {
            quelvora::win::MainWindow frm_Quelvora(settings);
            frm_Quelvora.show(showCommand);
            if (smokeTest) {
                frm_Quelvora.processMessages();
                PostMessageW(frm_Quelvora.handle(), WM_CLOSE, 0, 0);
            }
            status = frm_Quelvora.run();
            if (status == 0) status = frm_Quelvora.exitStatus();
        } catch (const std::exception& error) {
            quelvora::win::errorBox(nullptr, quelvora::errorBoxText(error.what()));
            status = 1;
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return status;
}
