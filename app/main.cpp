#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "app/Dialogs.h"
#include "db/Version.h"
#include "platform/UserGuide.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "app/uQuelvora.h"

namespace {

constexpr const char* kHelpText = R"(Uso: quelvora [opções]

Abre a janela de manutenção dos bancos de dados do ZORVAN e do PDV.

Opções:
  --smoke-test   mostra a janela e fecha assim que ela começa a tratar eventos
                 (verifica que o programa inicia, sem ninguém para fechá-lo)
  --version, -V  a versão do programa e a do cliente Firebird carregado
  --help, -h     este texto

As opções do próprio Qt também valem, por exemplo -platform offscreen,
-style Fusion e, no X11, -display :1.

Guia do usuário: )";

bool argumentGiven(int argc, char** argv, std::string_view first, std::string_view second) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == first || argv[i] == second) return true;
    return false;
}

// Without a display Qt aborts with a message about platform plugins that
// tells the user nothing; say plainly what is missing instead. Qt's
// -platform option chooses the platform as QT_QPA_PLATFORM does.
bool displayAvailable(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return true;
#else
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-platform" || std::string_view(argv[i]) == "--platform") return true;
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#endif
}

// What Qt left of the arguments after taking its own: only --smoke-test is
// the program's. An unknown option ends the program before any window.
bool onlyKnownOptions(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("--smoke-test")) continue;
        std::fprintf(stderr, "quelvora: opção desconhecida: %s\n(quelvora --help mostra as opções)\n",
                     argument.toLocal8Bit().constData());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the display is looked for: both work without one. Read from the
    // raw arguments, since Qt needs a display to take its own out of them.
    if (argumentGiven(argc, argv, "--help", "-h")) {
        std::printf("%s%s\n", kHelpText, quelvora::platform::kUserGuide);
        return 0;
    }
    if (argumentGiven(argc, argv, "--version", "-V")) {
        std::printf("%s\n", quelvora::db::versionLine("quelvora").c_str());
        return 0;
    }
    if (!displayAvailable(argc, argv)) {
        std::fputs(
            "Quelvora: nenhuma tela gráfica disponível (DISPLAY e WAYLAND_DISPLAY não estão definidos).\n"
            "Inicie o programa em uma sessão gráfica ou com xvfb-run.\n",
            stderr);
        return 2;
    }

    // QApplication takes Qt's own options (-platform, -style, ...) out of
    // argc and argv; what is left is checked after it.
    QApplication application(argc, argv);
    if (!onlyKnownOptions(QApplication::arguments())) return 2;
    QApplication::setApplicationName(QString::fromUtf8(quelvora::kApplicationTitle));
    quelvora::installQtTranslations(application);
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
