#pragma once

// The command line's arguments: the options, the commands beside the
// operation table's, the settings and credentials they name, and the marks.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/CatalogTable.h"
#include "catalog/DatabaseKind.h"
#include "operations/Operations.h"
#include "session/Credentials.h"
#include "session/DatabaseKindCheck.h"
#include "session/Settings.h"

namespace quelvora::cli {

using operations::Operation;

// A usage error: what() is the message for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    const Operation* operation = nullptr;  // null for list and history
    std::string commandName;
    bool history = false;
    std::optional<std::size_t> last;  // history: its newest runs only
    std::optional<std::size_t> show;  // history show N
    std::string code;  // the operations that take a code
    std::optional<DatabaseKind> kind;
    std::optional<std::string> marks;
    std::optional<std::string> database;
    std::optional<std::string> settings;
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    std::optional<std::string> role;
    std::optional<std::string> logPath;
    bool backup = false;
    std::optional<std::string> backupFolder;
    bool yes = false;
    bool dryRun = false;
    bool quiet = false;
    bool verbose = false;  // the service tasks' own lines (gbak's) on stderr too
    bool json = false;
    bool help = false;
    bool version = false;
    bool commands = false;  // --commands: the commands, for the shell's completion
    bool noHeader = false;
    // Database care.
    std::string backupFile;  // restore, verify: the BACKUP argument
    std::optional<std::string> into;
    bool replace = false;
    bool noKeep = false;
    std::optional<std::string> then;  // the care step after a run: sweep or compact
    bool thenAlways = false;          // --then-always: also after a run with failures
};

using quelvora::kindName;

// "a, b, c ou d" (or "... e d")
std::string spokenList(const std::vector<std::string>& items, const char* lastJoin);

// The care steps that may follow a run, by command.
std::vector<std::string> afterRunSteps(std::span<const Operation> operations);

// The command line's own commands beside the table's, with their usage
// lines and summaries.
struct OwnCommand {
    std::string_view command;
    std::vector<std::string_view> usage;
    std::string_view summary;
};
std::span<const OwnCommand> ownCommands();

// The options and the command; UsageError with the message for stderr.
Options parse(const std::vector<std::string>& args, std::span<const Operation> operations);

// --marks (a list of entries, "all" or "none") over the catalog of the kind.
void applyMarks(CatalogTable& catalog, DatabaseKind kind, const std::optional<std::string>& marksOption);

// The settings file the command line reads; its problems told on err.
Settings readSettings(const std::optional<std::string>& option, std::span<const Operation> operations,
                      std::ostream& err);

// The connection's credentials: the options, then ISC_USER, ISC_PASSWORD and
// ISC_ROLE, then the settings.
Credentials commandLineCredentials(const Options& o, const Settings& settings);

}  // namespace quelvora::cli
