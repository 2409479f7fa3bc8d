/*
 * Registers an accessibility factory that gives the main window class the window role. It also
 * updates a status label so that its text is also its accessible name, and its caption is used as
 * the name whenever the message is empty.
 */
#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "app/uQuelvora.h"

namespace quelvora {

namespace {

// A null return for any other class or for a non-widget leaves Qt to pick its usual interface, so
// only the main window is affected.
QAccessibleInterface* mainWindowInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(Tfrm_Quelvora::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void installWindowAccessibility() { QAccessible::installFactory(mainWindowInterface); }

void setStatusMessage(QLabel* panel, const QString& message, const QString& caption) {
    panel->setText(message);
    panel->setAccessibleDescription(caption);
    // setAccessibleName announces the change (NameChanged) to a screen reader.
    panel->setAccessibleName(message.isEmpty() ? caption : message);
}

}  // namespace quelvora
