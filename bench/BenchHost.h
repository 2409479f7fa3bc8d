#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "operations/Operations.h"
#include "session/OperationHost.h"

namespace quelvora::bench {

// Dialog answers from a script: an unscripted confirmation answers No, an
// unscripted input box is cancelled (it gives its default answer).
struct ScriptedAnswers {
    std::deque<bool> confirmAnswers;
    std::deque<std::string> inputAnswers;

    bool nextConfirm() {
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::string nextInput(const std::string& defaultAnswer) {
        if (inputAnswers.empty()) return defaultAnswer;
        std::string answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }
};

// The window's side of a run at the least cost: the status text is kept, log
// entries are appended, refreshes are counted, dialogs are answered from a
// script.
class BenchHost : public OperationHost, public ScriptedAnswers {
public:
    std::string path;
    DatabaseKind kind = DatabaseKind::Zorvan;

    std::string status;
    std::vector<std::string> log;
    std::vector<std::string> messages;
    long refreshCount = 0;
    long processCount = 0;
    // Called with every log entry, after it is appended.
    std::function<void(const std::string&)> onLog;

    void setStatusText(const std::string& text) override { status = text; }
    void clearLog() override { log.clear(); }
    void appendLog(const std::string& text) override {
        log.push_back(text);
        if (onLog) onLog(text);
    }
    void refreshWindow() override {
        ++refreshCount;
        repainted();
    }
    void processMessages() override {
        ++processCount;
        repainted();
    }
    // The longest time between two chances the window had to repaint
    // (a refresh or a turn of its message loop), in seconds.
    double longestGap = 0;
    std::string longestGapBefore;  // the status text that ended it
    void setControlEnabled(Control, bool) override {}
    bool controlAvailable(Control control, DatabaseKind k) override {
        return operations::controlAvailable(operations::table(), control, k);
    }
    void setBusyCursor(bool) override {}
    std::string databasePath() override { return path; }
    DatabaseKind databaseKind() override { return kind; }
    bool confirm(const std::string&) override { return nextConfirm(); }
    std::string inputBox(const std::string&, const std::string&, const std::string& defaultAnswer) override {
        return nextInput(defaultAnswer);
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }

private:
    void repainted() {
        const auto now = std::chrono::steady_clock::now();
        if (lastRepaint_) {
            const double gap = std::chrono::duration<double>(now - *lastRepaint_).count();
            if (gap > longestGap) longestGapBefore = status;
            longestGap = std::max(longestGap, gap);
        }
        lastRepaint_ = now;
    }
    std::optional<std::chrono::steady_clock::time_point> lastRepaint_;
};

}  // namespace quelvora::bench
