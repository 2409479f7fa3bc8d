#pragma once

#include <QString>

class QLabel;

namespace quelvora {

// Makes assistive technology announce the main window as a window: a plain
// top-level QWidget is otherwise given the generic client role, which screen
// readers present as a "filler". Safe to call more than once.
void installWindowAccessibility();

// Shows a status message in a status panel and makes the same text the
// panel's accessible name, so a screen reader reads the message itself; the
// panel's fixed caption is its accessible description, and stands in for the
// name while there is no message, so the panel is never unlabelled.
void setStatusMessage(QLabel* panel, const QString& message, const QString& caption);

}  // namespace quelvora
