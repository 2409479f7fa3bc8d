#pragma once

// What the command line prints beside a run's log: --help, --commands, the
// catalog (list) and a dry run's report.

#include <iosfwd>
#include <string>

#include "catalog/CatalogTable.h"
#include "cli/CliHost.h"
#include "session/RunControl.h"

namespace quelvora::cli {

// list: the catalog, one line per entry (or --json's array); the status.
int listCatalog(const CatalogTable& catalog, bool header, bool json, std::ostream& out);

// The per-statement rows of a dry run on stdout, with the totals at the end;
// through the host, which ends a progress line first.
class DryRunReport : public RunObserver {
public:
    explicit DryRunReport(CliHost& host) : host_(host) {}
    void runStarted(const RunInfo&) override;
    void statementDone(const StatementRecord& record) override;
    void runFinished(const RunSummary& summary) override;

private:
    CliHost& host_;
};

}  // namespace quelvora::cli
