#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "WindowSuite.h"
#include "refdb/ReferenceDatabase.h"
#include "support/TestDatabase.h"

namespace quelvora::test {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

inline const QString kEndOfRun = QStringLiteral("Fim de Processamento...");
inline const QString kExecuting = QStringLiteral("Executando Comando : ");

// Picks the entry whose text starts with the given words from the context
// menu the next time one is open, as a user's click would (nothing when the
// entry is disabled: the menu is closed instead). Records whether the entry
// was enabled.
class MenuPicker : public QObject {
public:
    explicit MenuPicker(QString entry) : entry_(std::move(entry)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    int menusSeen = 0;
    bool entryEnabled = false;
    QStringList entries;

private:
    void tick() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        ++menusSeen;
        QAction* chosen = nullptr;
        entries.clear();
        for (QAction* a : menu->actions()) {
            entries << a->text();
            if (a->text().startsWith(entry_)) chosen = a;
        }
        entryEnabled = chosen != nullptr && chosen->isEnabled();
        if (!entryEnabled) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    QString entry_;
    QTimer timer_;
};

// Every user table's row count and every user generator's value.
inline std::map<std::string, long long> snapshot(const std::string& path) {
    test::Probe probe(path);
    std::map<std::string, long long> values;
    for (const std::string& table :
         probe.column("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
        values["table " + table] = probe.count(table);
    for (const std::string& generator : probe.column("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        values["generator " + generator] = probe.generatorValue(generator);
    return values;
}

inline void openContextMenu(QWidget& window) {
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &event);
}

// The window suites of the features beside the fixed flows: a reference
// ZORVAN and PDV database made once, and fresh copies of them for the
// tests. A suite calls setUpFeatureSuite from initTestCase.
class FeatureSuite : public WindowSuite {
protected:
    std::string zorvanTemplate_;
    std::string pdvTemplate_;
    int copies_ = 0;

    void setUpFeatureSuite() {
        setUpSuite();
        zorvanTemplate_ = dir_->file("zorvan-modelo.fdb");
        pdvTemplate_ = dir_->file("pdv-modelo.fdb");
        refdb::buildReferenceDatabase(zorvanTemplate_, DatabaseKind::Zorvan, {3, 600});
        refdb::buildReferenceDatabase(pdvTemplate_, DatabaseKind::Pdv, {3, 300});
    }

    // A fresh copy of a generated database.
    std::string copyOf(const std::string& source) {
        const std::string path = dir_->file("copia" + std::to_string(++copies_) + ".fdb");
        std::filesystem::copy_file(source, path);
        return path;
    }
};

}  // namespace quelvora::test
