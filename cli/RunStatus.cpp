#include "cli/RunStatus.h"

#include "cli/Cli.h"
#include "session/Session.h"

namespace quelvora::cli {

void tellError(std::ostream& err, const std::string& message) { err << errorBoxText(message) << "\n" << std::flush; }

int statusOf(const operations::RunOutcome& outcome, const operations::Operation& operation, const CliHost& host,
             const LogOption& log, std::ostream& err) {
    auto refused = [&] {
        err << (host.interruptedAtPrompt() ? "Interrompido: nada foi enviado.\n"
                                           : "Confirmação recusada: nada foi enviado.\n")
            << std::flush;
        return host.interruptedAtPrompt() ? kExitInterrupted : kExitRefused;
    };
    switch (outcome.end) {
        case operations::RunEnd::Refused:
            return refused();
        case operations::RunEnd::BackupFailed:
            // Logged as well; nothing was sent.
            tellError(err, outcome.error);
            return kExitConnection;
        case operations::RunEnd::Interrupted:
            // A care operation replaces nothing until its last step: stopped, it
            // left the database as it was.
            err << (!operation.appears.button ? "Interrompido pelo usuário; nada foi substituído e os "
                                                    "arquivos temporários foram apagados.\n"
                                                  : "Interrompido pelo usuário; o que foi feito até o "
                                                    "comando em andamento foi gravado.\n")
                << std::flush;
            return kExitInterrupted;
        case operations::RunEnd::WrongKind:
            // Logged, as every failure entry; nothing was sent.
            return kExitRefused;
        case operations::RunEnd::Failed:
            // Told as a failure entry of the log, which the record counts.
            if (outcome.errorLogged) return kExitFailures;
            if (outcome.databaseError) {
                tellError(err, outcome.error);
                return kExitFailures;
            }
            // A confirmation the operation asks inside its frame, refused.
            if (host.confirmationRefused() && host.interruptedAtPrompt()) return refused();
            tellError(err, outcome.error);
            if (host.confirmationRefused()) return kExitRefused;
            // Refused before the frame opened (a user code below 1): nothing sent.
            return outcome.frameOpened ? kExitFailures : kExitRefused;
        case operations::RunEnd::Done:
            break;
    }
    if (!outcome.summary.connected) return kExitConnection;
    if (outcome.summary.failures > 0) return kExitFailures;
    return log.lost() ? kExitOutputLost : kExitOk;
}

}  // namespace quelvora::cli
