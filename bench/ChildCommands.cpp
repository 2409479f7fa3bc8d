/*
 * Implements the sub-commands a benchmark child process runs: building a reference database,
 * building one whose net-cost history is only duplicate groups, running one operation through the
 * bench host, and listing row counts and generator values. Each takes the arguments after its
 * sub-command name, throws std::runtime_error on a wrong argument list and returns 0 when it
 * finishes. opCommand ties the pieces together: it finds the operation, reads its options, queues
 * scripted answers, hooks the host log to count statement failures, records traced statements and
 * commits while the operation runs when asked, then writes an isql-fb script and a block of
 * name-value figures.
 */
#include "bench/ChildCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "bench/BenchHost.h"
#include "bench/Operations.h"
#include "bench/Process.h"
#include "bench/Replay.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "refdb/ReferenceDatabase.h"
#include "session/Session.h"

namespace quelvora::bench {

// from_chars must consume the whole text and give a non-negative value, so "12" gives 12 while
// "12x", "", "-3" or a number too large for long long all throw.
long long parseCount(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw std::runtime_error("not a count: " + std::string(text));
    return value;
}

int buildCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) throw std::runtime_error("build zorvan|pdv <path> <rows>");
    // Any first argument other than "pdv" builds a ZORVAN database, not only the word "zorvan".
    const DatabaseKind kind = args[0] == "pdv" ? DatabaseKind::Pdv : DatabaseKind::Zorvan;
    refdb::GeneratorOptions options;
    options.rows = parseCount(args[2]);
    refdb::buildReferenceDatabase(args[1], kind, options);
    return 0;
}

// A small ZORVAN reference database whose net-cost history is nothing but
// duplicate groups of one size: each group one item-location and one date,
// every other group with a grade price, so both row queries of the pruning
// are used. The item-locations and grade prices are taken from the history
// the generator wrote, so every foreign key holds.
int buildNetCostCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) throw std::runtime_error("build-netcost <path> <group size> <history rows>");
    const std::string& path = args[0];
    const long long groupSize = parseCount(args[1]);
    const long long historyRows = parseCount(args[2]);
    refdb::GeneratorOptions options;
    // The generated database supplies the item-locations and grade prices read below; its own
    // history rows are then deleted.
    options.rows = 2000;
    refdb::buildReferenceDatabase(path, DatabaseKind::Zorvan, options);

    db::Database database;
    database.setDatabaseName(path);
    database.open();
    db::Transaction transaction(database);
    db::Statement query(database, transaction);
    // Collects the distinct non-null values of one history column, in the order the engine returns
    // them; the one statement is reused for both columns.
    auto distinctValues = [&](const char* column) {
        std::vector<std::int64_t> values;
        query.setSql(std::string("SELECT DISTINCT ") + column + " FROM SCA_HISTORICOCUSTOLIQUIDO WHERE " +
                     column + " IS NOT NULL");
        query.open();
        for (; !query.eof(); query.next()) values.push_back(query.fieldAsInteger(column));
        query.close();
        return values;
    };
    const std::vector<std::int64_t> itemLocals = distinctValues("HCL_CODIGO_ITEMLOCAL");
    const std::vector<std::int64_t> gradePrices = distinctValues("HCL_CODIGO_GRADEPRECO");
    // Grade prices may be empty, which leaves every group ungraded; item-locations may not, since
    // each group needs one.
    if (itemLocals.empty()) throw std::runtime_error("the generated history has no item-location");

    query.setSql("DELETE FROM SCA_HISTORICOCUSTOLIQUIDO");
    query.execSql();
    query.setSql(
        "INSERT INTO SCA_HISTORICOCUSTOLIQUIDO (HCL_PK_HISTORICOCUSTOLIQUIDO, HCL_CODIGO_ITEMLOCAL, "
        "HCL_DT_INCLUSAO, HCL_CODIGO_GRADEPRECO) VALUES (:PK, :ITEMLOCAL, :DT, :GRADE)");
    // Rows are written in whole groups: 10 history rows with group size 3 give 3 groups, 9 rows; 2
    // rows with group size 5 still give one group of 5.
    const long long groups = std::max(1LL, historyRows / groupSize);
    long long key = 0;
    for (long long group = 0; group < groups; ++group) {
        // One day per group keeps the groups apart.
        const int dayOfYear = static_cast<int>(group % 336);
        const db::DateTime date =
            db::DateTime::date(2000 + static_cast<int>(group / 336), 1 + dayOfYear / 28, 1 + dayOfYear % 28);
        // Item-locations and grade prices are cycled by group index, so groups share
        // item-locations once there are more groups than values; their distinct dates still keep
        // them apart.
        const std::int64_t itemLocal = itemLocals[static_cast<std::size_t>(group) % itemLocals.size()];
        // Odd groups carry a grade price and even groups NULL, so both kinds appear once there are
        // two groups and at least one grade price.
        const bool graded = group % 2 == 1 && !gradePrices.empty();
        for (long long row = 0; row < groupSize; ++row) {
            // Keys run 1, 2, 3 and on across all groups, starting over from an emptied table.
            query.setParamInteger("PK", ++key);
            query.setParamInteger("ITEMLOCAL", itemLocal);
            query.setParamDateTime("DT", date);
            if (graded) {
                query.setParamInteger("GRADE",
                                      gradePrices[static_cast<std::size_t>(group) % gradePrices.size()]);
            } else {
                query.setParamNull("GRADE");
            }
            query.execSql();
        }
    }
    // The DELETE and every insert are committed together here.
    transaction.commit();
    database.close();
    return 0;
}

int opCommand(const std::vector<std::string>& args) {
    if (args.size() < 2)
        throw std::runtime_error(
            "op <operation> <path> [--record <script>] [--result <file>] [--backup <file>] [--into <path>]");
    const OperationInfo* info = findOperation(args[0]);
    if (!info) throw std::runtime_error("unknown operation: " + args[0]);
    std::string scriptPath;
    std::string resultPath;
    CareFiles files;
    // Options are read as name-value pairs from the third argument on; an unknown name throws.
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--record")
            scriptPath = args[i + 1];
        else if (args[i] == "--result")
            resultPath = args[i + 1];
        else if (args[i] == "--backup")
            files.backup = args[i + 1];
        else if (args[i] == "--into")
            files.into = args[i + 1];
        else
            throw std::runtime_error("unknown option: " + args[i]);
    }

    BenchHost host;
    host.path = args[1];
    host.kind = info->kind;
    // The answers are queued before the session is built and before the operation runs, so the
    // first confirmation finds its Yes.
    scriptAnswers(*info, host);
    Session session(host, Settings{});

    std::optional<ReplayRecorder> recorder;
    int statementFailures = 0;
    // Only entries beginning with the statement-failure text count; while recording, such an entry
    // also adds the statement the status bar shows, when the status begins with the executing
    // text.
    host.onLog = [&](const std::string& entry) {
        if (!entry.starts_with(texts::kStatementFailure)) return;
        ++statementFailures;
        // The runner showed the statement in the status bar just before.
        if (recorder && host.status.starts_with(texts::kExecuting))
            recorder->noteFailedStatement(host.status.substr(std::string_view(texts::kExecuting).size()));
    };
    // The recorder sets the trace hook while it lives, so creating it here, before the timed run,
    // captures every statement and commit of the operation; it lives until the function returns.
    if (!scriptPath.empty()) recorder.emplace();

    std::string outcome = "ok";
    const double start = monotonicSeconds();
    try {
        runOperation(*info, session, files);
    } catch (const std::exception& error) {
        // What the error box would show; the measurement still counts.
        outcome = errorBoxText(error.what());
    }
    // The clock covers only runOperation, not the host and session setup before it or the script
    // writing after it.
    const double seconds = monotonicSeconds() - start;

    int statements = 0;
    int commits = 0;
    if (recorder) {
        // Counts come from the recording, so without --record both statements and commits are
        // reported as 0.
        for (const ReplayStep& step : recorder->steps())
            (step.kind == db::TraceKind::Commit ? commits : statements)++;
        // Every transaction in the script starts with default TransactionParams.
        std::ofstream(scriptPath, std::ios::binary) << isqlScript(recorder->steps(), db::TransactionParams{});
    }
    std::ostringstream result;
    // Each figure is one "name value" line, so a parent can read the block line by line.
    result << "seconds " << seconds << "\nstatements " << statements << "\ncommits " << commits
           << "\nrefreshes " << host.refreshCount << "\nlongest-gap " << host.longestGap << "\nlongest-gap-before " << host.longestGapBefore << "\nfailures " << statementFailures << "\nlog "
           << host.log.size() << "\noutcome " << outcome << "\n";
    // With --result the figures go to that file, otherwise to standard output.
    if (!resultPath.empty())
        std::ofstream(resultPath) << result.str();
    else
        std::fputs(result.str().c_str(), stdout);
    return 0;
}

// Every user table's row count and every user generator's value, one per
// line, sorted: two databases with the same lines hold the same work done.
int tablesCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("tables <path>");
    db::Database database;
    database.setDatabaseName(args[0]);
    database.open();
    db::Transaction transaction(database);
    db::Statement query(database, transaction);
    std::vector<std::string> names;
    // User tables are RDB$RELATIONS rows with a system flag of zero or NULL and no view BLR, so
    // views are left out; names come back trimmed and sorted.
    query.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    query.open();
    for (; !query.eof(); query.next()) names.push_back(query.fieldAsString("NAME"));
    std::vector<std::string> generators;
    // Generators are chosen the same way, by a zero or NULL system flag, trimmed and sorted.
    query.setSql(
        "SELECT TRIM(RDB$GENERATOR_NAME) AS NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY 1");
    query.open();
    for (; !query.eof(); query.next()) generators.push_back(query.fieldAsString("NAME"));
    // Both name lists are read before any count, and every read shares one transaction.
    for (const std::string& name : names) {
        query.setSql("SELECT COUNT(*) AS N FROM " + name);
        query.open();
        // One "table NAME count" line per table, in name order.
        std::printf("table %s %lld\n", name.c_str(), static_cast<long long>(query.fieldAsInteger("N")));
    }
    for (const std::string& name : generators) {
        // GEN_ID with a step of 0 reads a generator's current value without advancing it.
        query.setSql("SELECT GEN_ID(" + name + ", 0) AS N FROM RDB$DATABASE");
        query.open();
        std::printf("generator %s %lld\n", name.c_str(), static_cast<long long>(query.fieldAsInteger("N")));
    }
    query.close();
    transaction.commit();
    database.close();
    return 0;
}

}  // namespace quelvora::bench
