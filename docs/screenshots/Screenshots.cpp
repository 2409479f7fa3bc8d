// Takes the user guide's pictures from the real window (scripts/screenshots.sh
// runs it under Xvfb, on reference databases and settings it makes):
//   quelvora_screenshots FOLDER
// The window reads its settings as the program does (QUELVORA_SETTINGS); each
// picture is written as FOLDER/<name>.png. Modal boxes and menus are answered
// by a timer that looks for them, as the window's tests do.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/HistoryViewer.h"
#include "app/uQuelvora.h"
#include "session/Settings.h"

namespace {

QString folder;
int failures = 0;

void save(QWidget* widget, const char* name) {
    QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png");
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "quelvora_screenshots: %s could not be written\n", file.toLocal8Bit().constData());
        ++failures;
    }
}

// Answers the menus and modal boxes as they come, each with the next answer
// of its list; a menu is answered only by a menu's answer.
enum class Shown { Menu, Box };
struct Answer {
    Shown kind;
    std::function<void(QWidget*)> act;
};

class Answerer {
public:
    explicit Answerer(std::vector<Answer> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(50);
    }
    ~Answerer() {
        if (next_ < answers_.size()) {
            std::fprintf(stderr, "quelvora_screenshots: %zu answers not used\n", answers_.size() - next_);
            ++failures;
        }
    }

private:
    void look() {
        if (busy_ || next_ >= answers_.size()) return;
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* shown = answers_[next_].kind == Shown::Menu ? popup
                         : popup == nullptr                  ? QApplication::activeModalWidget()
                                                             : nullptr;
        if (shown == nullptr || !shown->isVisible() || shown == last_) return;
        busy_ = true;
        last_ = shown;
        // Painted once more before it is grabbed. An answer may open the
        // next box inside itself (a menu entry's dialog): the next answer is
        // ready before it acts.
        QTimer::singleShot(300, shown, [this, shown] {
            const Answer answer = answers_[next_++];
            busy_ = false;
            answer.act(shown);
        });
    }
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    bool busy_ = false;
    QTimer timer_;
};

void clickButton(QWidget* box, const QString& text) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    std::fprintf(stderr, "quelvora_screenshots: no button %s\n", text.toLocal8Bit().constData());
    ++failures;
    box->close();
}

// The context menu's entry that starts with text chosen; none (the menu
// closed) when text is empty.
Answer menuEntry(const QString& text, const char* picture = nullptr) {
    return {Shown::Menu, [text, picture](QWidget* shown) {
                auto* menu = qobject_cast<QMenu*>(shown);
                if (picture != nullptr) save(shown, picture);
                if (menu != nullptr && !text.isEmpty())
                    for (QAction* action : menu->actions())
                        if (action->text().startsWith(text)) {
                            menu->setActiveAction(action);
                            QTest::keyClick(menu, Qt::Key_Return);
                            return;
                        }
                shown->close();
            }};
}

Answer box(const char* picture, std::function<void(QWidget*)> answer) {
    return {Shown::Box, [picture, answer = std::move(answer)](QWidget* shown) {
                if (picture != nullptr) save(shown, picture);
                answer(shown);
            }};
}

void openContextMenu(QWidget& window) {
    const QPoint at(300, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &event);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: quelvora_screenshots PASTA\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    quelvora::installQtTranslations(application);
    QApplication::setApplicationName(QString::fromUtf8(quelvora::kApplicationTitle));
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "quelvora_screenshots: stuck; stopped\n");
        std::_Exit(1);
    });

    quelvora::Tfrm_Quelvora window(quelvora::loadSettings());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(500);
    save(&window, "janela");

    // The context menu as it opens, closed.
    {
        Answerer answers({menuEntry({}, "menu-de-contexto")});
        openContextMenu(window);
    }

    // The clearing's confirmation, answered No: nothing is sent.
    {
        Answerer answers({box("confirmacao-limpeza", [](QWidget* b) { clickButton(b, QStringLiteral("&Não")); })});
        window.btnIniciar->click();
    }

    // A dry run of the user removal: the code asked, the confirmation, the
    // log with what would have been deleted.
    window.act_Simular->setChecked(true);
    {
        Answerer answers({box("codigo-do-usuario",
                              [](QWidget* b) {
                                  if (auto* input = qobject_cast<QInputDialog*>(b))
                                      input->setTextValue(QStringLiteral("5"));
                                  clickButton(b, QStringLiteral("OK"));
                              }),
                          box("confirmacao-remover-usuario", [](QWidget* b) { clickButton(b, QStringLiteral("&Sim")); })});
        window.btn_Remover_Usuario->click();
    }
    window.act_Simular->setChecked(false);
    QTest::qWait(300);
    save(&window, "ensaio-remover-usuario");

    // The run history.
    {
        Answerer answers({menuEntry(QString::fromUtf8("Histórico de execuções")),
                          box("historico", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); })});
        openContextMenu(window);
    }

    // Qt's file dialog in Portuguese, as the check of a backup opens it.
    {
        Answerer answers({menuEntry(QString::fromUtf8("Conferir uma cópia de segurança")),
                          box("escolher-copia", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); })});
        openContextMenu(window);
    }

    window.close();
    return failures == 0 ? 0 : 1;
}
