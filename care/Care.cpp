/*
 * Formatting helpers write sizes, numbers and durations with a decimal comma and dot thousands,
 * and give the transaction figures both as text and as run results, beside a wrapper that turns a
 * care body's failure into a logged one.
 */
#include "care/Care.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/Services.h"
#include "platform/Paths.h"
#include "session/Session.h"

namespace quelvora::care {

// A remote target is answered without touching the file system; any error from file_size, such as
// a missing file, also gives nothing.
std::optional<std::uintmax_t> localFileSize(const std::string& path) {
    if (db::serviceTargetFor(path).remote) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(platform::pathFromUtf8(path), ec);
    if (ec) return std::nullopt;
    return size;
}

std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // Divides until the value would no longer round to 1000.0: 18 300 000 bytes give 18300.0 kB,
    // then 18.3, printed "18,3 MB"; 999 960 bytes give 999.96 kB, which moves on to "1,0 MB". TB
    // is the last unit, however large the size.
    while (value >= 999.95 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
    return out;
}

std::string groupedNumber(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    // A dot goes before each digit that starts a group of three counted from the right: 1234567
    // gets dots before the 2 and the 5.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string secondsText(std::int64_t milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
    return out;
}

std::string transactionFiguresText(const db::DatabaseFigures& figures) {
    return "mais antiga (OIT) " + std::to_string(figures.oldestTransaction) + ", ativa mais antiga (OAT) " +
           std::to_string(figures.oldestActive) + ", snapshot mais antigo (OST) " +
           std::to_string(figures.oldestSnapshot) + ", próxima " + std::to_string(figures.nextTransaction);
}

void addTransactionResults(RunControl& control, const db::DatabaseFigures& figures,
                           const std::string& suffix) {
    control.addResult("transação mais antiga" + suffix, figures.oldestTransaction);
    control.addResult("transação ativa mais antiga" + suffix, figures.oldestActive);
    control.addResult("snapshot mais antigo" + suffix, figures.oldestSnapshot);
    control.addResult("próxima transação" + suffix, figures.nextTransaction);
}

void withFailuresLogged(Session& session, const std::function<void()>& body) {
    // Failures already logged, interruptions and lost connections pass on unchanged, so nothing
    // gets a second log entry.
    try {
        body();
    } catch (const RunInterrupted&) {
        throw;
    } catch (const ConnectionLostError&) {
        throw;
    } catch (const LoggedFailure&) {
        throw;
    } catch (const OperationError& e) {
        session.AddLog(LogKind::Failure, e.what());
        throw LoggedFailure(e.what());
    } catch (const db::DbError& e) {
        if (e.connectionLost()) throw;
        session.AddLog(LogKind::Failure, e.what());
        throw LoggedFailure(e.what());
    }
}

}  // namespace quelvora::care
