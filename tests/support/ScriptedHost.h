#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "operations/Operations.h"
#include "session/OperationHost.h"

namespace quelvora::test {

// An OperationHost that records what the operations show and answers the
// dialogs from scripts. Unscripted confirmations answer No; unscripted input
// boxes are cancelled (they return their default answer).
class ScriptedHost : public OperationHost {
public:
    std::string path;
    DatabaseKind kind = DatabaseKind::Zorvan;

    std::deque<bool> confirmAnswers;
    // An answer of std::nullopt-like "cancel" is written as kCancel.
    static inline const std::string kCancel = "\x01<cancel>";
    std::deque<std::string> inputAnswers;

    // Recorded events.
    std::vector<std::string> statusTexts;
    std::vector<std::string> log;          // one element per appendLog call
    std::vector<std::string> confirmTexts;
    std::vector<std::string> inputPrompts;
    std::vector<std::string> messages;
    std::vector<std::pair<Control, bool>> controlChanges;
    std::vector<bool> cursorChanges;
    int refreshCount = 0;
    int processCount = 0;
    int clearLogCount = 0;
    // Indexed by Control; every control starts enabled.
    std::array<bool, kControlCount> enabled = allEnabled();
    bool busy = false;

    // Called at every refreshWindow/processMessages: lets a test act "during"
    // a run, as the user would between two statements.
    std::function<void()> onRefresh;

    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void clearLog() override {
        ++clearLogCount;
        log.clear();
    }
    void appendLog(const std::string& text) override { log.push_back(text); }
    void refreshWindow() override {
        ++refreshCount;
        if (onRefresh) onRefresh();
    }
    void processMessages() override {
        ++processCount;
        if (onRefresh) onRefresh();
    }
    void setControlEnabled(Control control, bool on) override {
        controlChanges.emplace_back(control, on);
        enabled[static_cast<std::size_t>(control)] = on;
    }
    bool controlAvailable(Control control, DatabaseKind k) override {
        return operations::controlAvailable(operations::table(), control, k);
    }
    void setBusyCursor(bool b) override {
        cursorChanges.push_back(b);
        busy = b;
    }
    std::string databasePath() override { return path; }
    DatabaseKind databaseKind() override { return kind; }
    bool confirm(const std::string& text) override {
        confirmTexts.push_back(text);
        if (confirmAnswers.empty()) return false;
        bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    std::string inputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultAnswer) override {
        inputPrompts.push_back(caption + "|" + prompt);
        if (inputAnswers.empty()) return defaultAnswer;
        std::string a = inputAnswers.front();
        inputAnswers.pop_front();
        return a == kCancel ? defaultAnswer : a;
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    static std::array<bool, kControlCount> allEnabled() {
        std::array<bool, kControlCount> all{};
        all.fill(true);
        return all;
    }

    std::string lastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }
    bool isEnabled(Control c) const { return enabled[static_cast<std::size_t>(c)]; }
};

// Runs the operation table's row of the command as its button does: the
// session's host answers its input box and its questions.
inline operations::Outcome runRow(std::string_view command, Session& session,
                                  const operations::Given& given = {}) {
    const operations::Operation* row = operations::findCommand(operations::table(), command);
    if (row == nullptr) throw std::logic_error("no row for " + std::string(command));
    return operations::run(*row, session, given);
}

// The establishment removal through its row, the code asked in the input
// box (the golden trace test's name for it).
inline void RemoveEstablishment(Session& session) { runRow("remove-establishment", session); }

}  // namespace quelvora::test
