#pragma once

#include <QString>
#include <QtGlobal>

namespace quelvora::test {

// The offscreen platform says what it cannot do (raise a window at every
// RefreshWindow of a run, size hints of each dialog); everything else goes on
// to Qt Test's own handler. Call once, in initTestCase.
inline void dropOffscreenWarnings() {
    static QtMessageHandler qtTestHandler = nullptr;
    qtTestHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                              const QString& message) {
        if (message.startsWith(QLatin1String("This plugin does not support "))) return;
        qtTestHandler(type, context, message);
    });
}

}  // namespace quelvora::test
