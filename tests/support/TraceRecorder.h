#pragma once

#include <string>
#include <vector>

#include "db/Statement.h"

namespace quelvora::test {

// Records what the data-access layer sends while it lives: every executed
// or opened statement (parameters written as literals) and every commit.
// The hook is set back to none on destruction, so a test that stops early
// leaves no recorder behind for the next one.
class TraceRecorder {
public:
    struct Event {
        db::TraceKind kind;
        std::string sql;
    };

    TraceRecorder() {
        db::setTraceHook([this](db::TraceKind kind, const std::string& sql) {
            events.push_back({kind, sql});
        });
    }
    ~TraceRecorder() { db::setTraceHook({}); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    // The statements alone, commits left out.
    std::vector<std::string> statements() const {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.kind != db::TraceKind::Commit) out.push_back(e.sql);
        return out;
    }

    std::vector<Event> events;
};

}  // namespace quelvora::test
