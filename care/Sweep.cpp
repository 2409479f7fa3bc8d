/*
 * Sweeps the frame's database through the service manager and logs the header's transaction
 * figures before and after. sweepInFrame reads the figures on the open connection, then commits
 * and closes it. It runs the sweep while showing the elapsed seconds, then reopens the connection
 * to read the figures again.
 */
#include "care/Sweep.h"

#include <chrono>

#include "care/Care.h"
#include "db/DatabaseInfo.h"
#include "db/Services.h"

namespace quelvora::care {

namespace {

// Whole milliseconds on the steady clock, which does not jump when the wall clock is changed.
std::int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

void sweepInFrame(Session& session) {
    OperationHost& host = session.host();
    RunControl& control = session.control();
    const db::DatabaseFigures before = db::readDatabaseFigures(session.DB_GERAL);
    session.AddLog(LogKind::Information, sweep_texts::kBefore + transactionFiguresText(before));
    addTransactionResults(control, before, " antes");
    // A dry run stops after the figures before, with the connection still open.
    if (control.dryRun()) {
        session.AddLog(LogKind::Information, sweep_texts::kNotInDryRun);
        return;
    }

    // The sweep can move the oldest transaction only up to the oldest one
    // active when it starts: the frame's own transaction must not be it.
    session.TR_GERAL.commit();
    // Closed for the sweep; its user, password and role are still read below for the service.
    session.DB_GERAL.close();
    host.setStatusText(sweep_texts::kStatus);
    session.RefreshWindow();
    const db::ServiceTarget target = db::serviceTargetFor(host.databasePath());
    const auto started = std::chrono::steady_clock::now();
    try {
        db::ServiceManager service(target.serviceName, session.DB_GERAL.userName(),
                                   session.DB_GERAL.password(), session.DB_GERAL.role());
        // The service tells nothing of its progress: the time it has taken
        // is all there is to show.
        service.sweep(target.databasePath, [&] {
            host.setStatusText(std::string(sweep_texts::kStatus) + " " +
                               std::to_string(millisecondsSince(started) / 1000) + " s");
            host.processMessages();
        });
    } catch (const db::DbError& e) {
        // A failed sweep is logged and the run ends with the connection still closed, so no
        // figures after are read.
        session.AddLog(LogKind::Failure, sweep_texts::kFailed + std::string(e.what()));
        return;
    }
    const std::int64_t milliseconds = millisecondsSince(started);
    session.AddLog(LogKind::Information, sweep_texts::kDoneIn + secondsText(milliseconds) + ".");
    control.addResult("milissegundos", milliseconds);

    session.DB_GERAL.open();
    const db::DatabaseFigures after = db::readDatabaseFigures(session.DB_GERAL);
    session.AddLog(LogKind::Information, sweep_texts::kAfter + transactionFiguresText(after));
    addTransactionResults(control, after, " depois");
}

}  // namespace

void sweep(Session& session) {
    session.runInFrame(ConnectFailureText::Care,
                       [&] { withFailuresLogged(session, [&] { sweepInFrame(session); }); });
}

}  // namespace quelvora::care
