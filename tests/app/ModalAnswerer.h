#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

namespace quelvora::test {

// What a modal dialog showed when it was answered.
struct SeenDialog {
    QString title;
    QString text;  // message box text or input box prompt
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool inputBox = false;
};

// Answers modal dialogs in-process, as a user would: a short repeating timer
// finds QApplication::activeModalWidget() and clicks the button with the
// scripted caption, after typing the scripted text into an input box.
class ModalAnswerer : public QObject {
public:
    struct Answer {
        QString button;
        std::optional<QString> typed;
    };

    ModalAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

    void answer(const QString& button, std::optional<QString> typed = std::nullopt) {
        answers_.push_back({button, std::move(typed)});
    }

    std::vector<SeenDialog> seen;
    // Dialogs that came without a scripted answer (closed by rejecting them).
    int unexpected = 0;
    bool scriptDone() const { return answers_.empty(); }

private:
    void tick() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;

        SeenDialog s;
        s.title = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            s.text = box->text();
            s.icon = box->icon();
            if (box->defaultButton() != nullptr) s.defaultButton = box->defaultButton()->text();
        } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            s.text = input->labelText();
            s.inputBox = true;
        }
        const auto buttons = dialog->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : buttons) s.buttons << b->text();
        seen.push_back(s);

        if (answers_.empty()) {
            ++unexpected;
            dialog->reject();
            return;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        if (a.typed) {
            if (auto* edit = dialog->findChild<QLineEdit*>()) edit->setText(*a.typed);
        }
        for (QAbstractButton* b : buttons) {
            if (b->text() == a.button) {
                b->click();
                return;
            }
        }
        ++unexpected;
        dialog->reject();
    }

    QTimer timer_;
    std::deque<Answer> answers_;
};

}  // namespace quelvora::test
