#pragma once

#include <QString>
#include <optional>

#include "window/MainWindowDesign.h"

class QCoreApplication;
class QTranslator;
class QWidget;

namespace quelvora {

// The title of the application: caption of the plain message boxes and of the
// error box.
inline constexpr const char* kApplicationTitle = design::kApplicationTitle;

// The system's texts break lines with CR LF; Qt's widgets want LF alone.
QString toDisplayText(const QString& text);

// Confirmation box "Confirma": question icon, "&Sim" (default) and "&Não".
// True on "&Sim".
bool confirmBox(QWidget* parent, const QString& text);
// The same box with "&Não" as the default button, for a question whose
// careless Enter must change nothing.
bool confirmBoxDefaultNo(QWidget* parent, const QString& text);

// Input box with one edit line, "OK" and "Cancelar"; returns the typed text, or
// the default answer when cancelled.
QString inputBox(QWidget* parent, const QString& caption, const QString& prompt,
                 const QString& defaultAnswer);

// Plain message box captioned with the application title, "OK".
void messageBox(QWidget* parent, const QString& text);

// The application's error box: application title, error icon, "OK". The text
// is shown as given; the caller adds the full stop.
void errorBox(QWidget* parent, const QString& text);

// Qt's own file dialog, not the desktop's, its captions in Portuguese: an
// existing file to open, or the name of a file to write (an existing one is
// the caller's to answer); nothing when cancelled.
enum class FileDialog { Open, Save };
std::optional<QString> fileDialog(QWidget* parent, FileDialog kind, const QString& caption,
                                  const QString& filter, const QString& start);

// Qt's own translations into Brazilian Portuguese (qtbase_pt_BR, from Qt's
// translations folder: Debian's qt6-translations-l10n) for what the
// standard dialogs say themselves (the file dialog's columns, its context
// menu), owned by the application; null when they are not installed: those
// texts stay in English.
QTranslator* installQtTranslations(QCoreApplication& application);

}  // namespace quelvora
