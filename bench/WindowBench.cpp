// quelvora_window_bench: the main window's own costs.
//
//   quelvora_window_bench startup
//       Shows the window and quits as soon as it has painted itself with its
//       catalog. Prints "shown <monotonic seconds>" (the parent subtracts the
//       moment it started the process) and "catalog <entries>".
//   quelvora_window_bench repaint remove-establishment|remove-local99|remove-user <path>
//       Runs the removal through the shown window as its host, so that the
//       window repaints before every statement, and prints the operation's
//       seconds and the seconds spent in those repaints. With --whole-window
//       the whole window is repainted before each statement instead of the
//       status bar alone, for comparison.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <string>

#include "app/uQuelvora.h"
#include "bench/BenchHost.h"
#include "bench/Operations.h"
#include "bench/Process.h"
#include "session/Settings.h"

namespace quelvora::bench {
namespace {

// Notes the window's first paint, which comes after FormShow has built the
// catalog.
class FirstPaint : public QObject {
public:
    bool painted = false;
    std::function<void()> onPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::Paint) {
            painted = true;
            if (onPainted) QTimer::singleShot(0, onPainted);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The window with its repaints timed and its dialogs answered from a script.
class TimedWindow : public Tfrm_Quelvora, public ScriptedAnswers {
public:
    using Tfrm_Quelvora::Tfrm_Quelvora;
    double repaintSeconds = 0;
    long refreshes = 0;
    bool wholeWindow = false;

    void refreshWindow() override {
        const double start = monotonicSeconds();
        if (wholeWindow) {
            // The window painted in full before each statement, for comparison.
            raise();
            repaint();
            QCoreApplication::processEvents();
        } else {
            Tfrm_Quelvora::refreshWindow();
        }
        repaintSeconds += monotonicSeconds() - start;
        ++refreshes;
    }
    bool confirm(const std::string&) override { return nextConfirm(); }
    std::string inputBox(const std::string&, const std::string&, const std::string& defaultAnswer) override {
        return nextInput(defaultAnswer);
    }
    // The closing message of the location '99' removal would wait for a click.
    void showMessage(const std::string&) override {}
};

int startup(QApplication& application) {
    Tfrm_Quelvora window(loadSettings());
    FirstPaint probe;
    probe.onPainted = [&] {
        std::printf("shown %.6f\ncatalog %d\n", monotonicSeconds(), window.catalog().recordCount());
        application.quit();
    };
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}

int repaint(const std::string& name, const std::string& path, bool wholeWindow) {
    const OperationInfo* info = findOperation(name);
    if (!info) throw std::runtime_error("unknown operation: " + name);
    // The run record of every run goes beside the benchmark's data, not into
    // the user's state folder; its writing is part of what is measured.
    ::setenv("XDG_STATE_HOME", (std::filesystem::path(path).parent_path() / "state").c_str(), 1);
    TimedWindow window(Settings{});
    window.wholeWindow = wholeWindow;
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    while (!probe.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    window.edt_Caminho->setText(QString::fromStdString(path));
    scriptAnswers(*info, window);
    const double start = monotonicSeconds();
    runOperation(*info, window.session());
    const double seconds = monotonicSeconds() - start;
    std::printf("seconds %.6f\nrepaint %.6f\nrefreshes %ld\n", seconds, window.repaintSeconds, window.refreshes);
    return 0;
}

}  // namespace
}  // namespace quelvora::bench

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "startup") return quelvora::bench::startup(application);
        if (command == "repaint" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--whole-window")))
            return quelvora::bench::repaint(argv[2], argv[3], argc == 5);
        std::fputs("uso: quelvora_window_bench startup | repaint remove-establishment|remove-local99|remove-user <arquivo> [--whole-window]\n", stderr);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quelvora_window_bench: %s\n", error.what());
        return 1;
    }
}
