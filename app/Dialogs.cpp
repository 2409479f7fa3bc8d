/*
 * Wraps Qt's message, input and file dialogs with fixed Portuguese button texts, plain-text bodies
 * and CR LF line breaks turned into LF. Each dialog is built on the stack, run modally with exec,
 * and its answer read once exec returns. installQtTranslations loads Qt's own Brazilian Portuguese
 * catalogue for the texts those dialogs draw themselves.
 */
#include "app/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace quelvora {

QString toDisplayText(const QString& text) {
    QString result = text;
    // CR LF goes first so the lone-CR pass after it cannot turn one CR LF into two breaks; for
    // example "a\r\nb\rc" becomes "a\nb\nc".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

namespace {

bool askConfirmation(QWidget* parent, const QString& text, bool yesIsDefault) {
    // NoButton starts the box empty, so only the two custom buttons added below appear.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirma"), toDisplayText(text),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(yesIsDefault ? yes : no);
    // Escape and the title-bar close answer No.
    box.setEscapeButton(no);
    box.exec();
    // Compared with the Sim button itself, because custom buttons give exec no standard button
    // code to test.
    return box.clickedButton() == yes;
}

}  // namespace

bool confirmBox(QWidget* parent, const QString& text) { return askConfirmation(parent, text, true); }

bool confirmBoxDefaultNo(QWidget* parent, const QString& text) {
    return askConfirmation(parent, text, false);
}

QString inputBox(QWidget* parent, const QString& caption, const QString& prompt,
                 const QString& defaultAnswer) {
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(toDisplayText(prompt));
    dialog.setTextValue(defaultAnswer);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // A cancel returns the default answer unchanged, so the caller cannot tell a cancel from
    // accepting the default.
    if (dialog.exec() != QDialog::Accepted) return defaultAnswer;
    return dialog.textValue();
}

namespace {

void okBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), toDisplayText(text), QMessageBox::NoButton,
                    parent);
    // Database error texts may hold '<': never read them as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // OK is also the escape button, so Escape closes the box the same way as OK.
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

void messageBox(QWidget* parent, const QString& text) { okBox(parent, QMessageBox::NoIcon, text); }

void errorBox(QWidget* parent, const QString& text) { okBox(parent, QMessageBox::Critical, text); }

std::optional<QString> fileDialog(QWidget* parent, FileDialog kind, const QString& caption,
                                  const QString& filter, const QString& start) {
    // Tests answer it as they answer the other boxes.
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool open = kind == FileDialog::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Choosing an existing file is answered by the operation itself (a
    // restore over the database asks its own question; over another file it
    // is refused).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::Accept, open ? QStringLiteral("Abrir") : QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    // An accepted dialog with no selection counts as cancelled; in ExistingFile and AnyFile modes
    // at most one file is selected, so the first is the answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

QTranslator* installQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    // Looks for qtbase joined by "_" to the locale name, that is qtbase_pt_BR, in Qt's
    // translations folder.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // A translator that fails to load or install is freed at once instead of living on as an
        // unused child of the application.
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace quelvora
