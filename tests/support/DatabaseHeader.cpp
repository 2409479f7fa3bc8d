/*
 * Reads a Firebird database's header through the gstat tool and leaves a rolled-back transaction
 * behind through the C client API. gstatHeader runs the tool through a shell pipe and maps each
 * tab-separated "name, value" line into GstatHeader. leaveRolledBackTransaction attaches, runs one
 * statement in a transaction without automatic undo, rolls it back and detaches, and check turns
 * each call's status vector into a test failure.
 */
#include "support/DatabaseHeader.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace quelvora::test {

namespace {

// fbstat is tried before gstat; the first that exists is used.
std::optional<std::string> gstatProgram() {
    for (const char* program : {"/usr/bin/fbstat", "/usr/bin/gstat"})
        if (std::filesystem::exists(program)) return std::string(program);
    return std::nullopt;
}

// A status vector reports an error only when its first element is 1 and its second is nonzero;
// fb_interpret advances the vector and returns the length of each message, and the messages are
// joined.
void check(const ISC_STATUS* status, const char* what) {
    if (status[0] != 1 || status[1] == 0) return;
    char text[512];
    const ISC_STATUS* vector = status;
    std::string message;
    while (fb_interpret(text, sizeof text, &vector) > 0) message += std::string(text) + " ";
    FAIL() << what << ": " << message;
}

}  // namespace

std::optional<GstatHeader> gstatHeader(const std::string& path) {
    const std::optional<std::string> program = gstatProgram();
    if (!program) return std::nullopt;
    // Standard error is sent into the pipe, so the tool's complaints end up in `all` for the
    // failure message.
    const std::string command = "'" + *program + "' -h '" + path + "' 2>&1";
    // pclose as the deleter closes the pipe on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << command;
        return std::nullopt;
    }
    // "\tOldest transaction\t\t4": a name, tabs, a value.
    std::map<std::string, std::string> values;
    char line[512];
    std::string all;
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::string text = line;
        all += text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // For "\tOldest transaction\t\t4": start is 1, tab is 19, value is 21, giving the key
        // "Oldest transaction" and the value "4". Lines without a tab after the name, or without a
        // value, are skipped.
        const std::size_t start = text.find_first_not_of('\t');
        if (start == std::string::npos) continue;
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos) continue;
        const std::size_t value = text.find_first_not_of('\t', tab);
        if (value == std::string::npos) continue;
        values[text.substr(start, tab - start)] = text.substr(value);
    }
    // "Next transaction" shows that a header was printed at all; without it the whole output goes
    // into the failure.
    if (!values.contains("Next transaction")) {
        ADD_FAILURE() << command << " said:\n" << all;
        return std::nullopt;
    }
    GstatHeader header;
    header.pageSize = std::stoll(values["Page size"]);
    header.ods = values["ODS version"];
    header.oldestTransaction = std::stoll(values["Oldest transaction"]);
    header.oldestActive = std::stoll(values["Oldest active"]);
    header.oldestSnapshot = std::stoll(values["Oldest snapshot"]);
    header.nextTransaction = std::stoll(values["Next transaction"]);
    return header;
}

void leaveRolledBackTransaction(const std::string& path, const std::string& statement) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    // The parameter buffer is a version byte, then for each item a tag, one length byte and the
    // value, so each value is limited to 255 bytes.
    std::string dpb(1, isc_dpb_version1);
    for (const auto& [tag, value] : {std::pair<char, std::string>{isc_dpb_user_name, "SYSDBA"},
                                     std::pair<char, std::string>{isc_dpb_password, "masterkey"}}) {
        dpb += tag;
        dpb += static_cast<char>(value.size());
        dpb += value;
    }
    // A name length of 0 makes the client read the path up to its terminating null.
    isc_attach_database(status, 0, path.c_str(), &database, static_cast<short>(dpb.size()), dpb.data());
    check(status, "attach");
    isc_tr_handle transaction = 0;
    // Write access lets the statement change rows; the buffer starts with its version byte.
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_no_auto_undo};
    isc_start_transaction(status, &transaction, 1, &database, sizeof tpb, tpb);
    check(status, "start");
    // Dialect 3 and no output descriptor: the statement returns no row.
    isc_dsql_execute_immediate(status, &database, &transaction, 0, statement.c_str(), SQL_DIALECT_V6,
                               nullptr);
    check(status, statement.c_str());
    // The rollback comes before the detach, so the transaction ends as rolled back rather than
    // left open.
    isc_rollback_transaction(status, &transaction);
    check(status, "rollback");
    isc_detach_database(status, &database);
    check(status, "detach");
}

}  // namespace quelvora::test
