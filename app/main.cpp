#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/Dialogs.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "app/uQuelvora.h"

namespace {

// Without a display Qt aborts with a message about platform plugins that
// tells the user nothing; say plainly what is missing instead.
bool displayAvailable() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fputs(
            "Quelvora: nenhuma tela gráfica disponível (DISPLAY e WAYLAND_DISPLAY não estão definidos).\n"
            "Inicie o programa em uma sessão gráfica ou com xvfb-run.\n",
            stderr);
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quelvora::kApplicationTitle));
    // --smoke-test shows the window and quits as soon as the event loop runs:
    // the package test starts the installed program this way, with no person
    // to close it.
    const bool smokeTest = QApplication::arguments().contains(QStringLiteral("--smoke-test"));

    quelvora::Settings settings;
    try {
        settings = quelvora::loadSettings();
    } catch (const std::exception& error) {
        quelvora::errorBox(nullptr, QString::fromStdString(quelvora::errorBoxText(error.what())));
        return 1;
    }

    quelvora::Tfrm_Quelvora frm_Quelvora(settings);
    frm_Quelvora.show();
    if (smokeTest) QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int status = QApplication::exec();
    return status != 0 ? status : frm_Quelvora.exitStatus();
}
