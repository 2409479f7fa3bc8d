#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/Session.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogTable.h"
#include "clearing/ClearingRun.h"
#include "support/ScriptedHost.h"
#include "support/TestDatabase.h"

namespace quelvora::test {

inline const std::string kSeparator(97, '-');

// A database file in its own folder, the scripted window, the catalog of a
// kind and a session on them.
class ClearingFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("clearing.fdb");
    ScriptedHost host;
    CatalogTable catalog;
    std::unique_ptr<Session> session;

    void prepare(DatabaseKind kind, const std::vector<std::string>& statements) {
        createDatabase(path, statements);
        host.path = path;
        host.kind = kind;
        CatalogBuilder(catalog).BuildCatalog(kind);
        Settings settings;
        settings.password = "masterkey";
        session = std::make_unique<Session>(host, settings);
    }

    // Every entry "N" except the given ones, which get "S".
    void markOnly(std::initializer_list<std::string_view> names) {
        MarkAll(catalog, "N");
        for (std::string_view name : names) SetTableMark(catalog, name, "S");
    }

    void run() { ClearSelectedTables(*session, catalog); }

    // Runs a body inside the clearing run's frame, as a recipe step would.
    void inFrame(const std::function<void()>& body) {
        ASSERT_TRUE(session->runInFrame(ConnectFailureText::Clearing, body));
    }

    // Log entries other than separators.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const std::string& e : host.log)
            if (e != kSeparator) out.push_back(e);
        return out;
    }

    // The tables named by "Tabela ... Inexistente" entries, in log order.
    std::vector<std::string> missingTablesLogged() const {
        std::vector<std::string> out;
        const std::string head = "Tabela ", tail = " Inexistente";
        for (const std::string& e : host.log)
            if (e.starts_with(head) && e.ends_with(tail))
                out.push_back(e.substr(head.size(), e.size() - head.size() - tail.size()));
        return out;
    }

    // Entries that report a failure of any kind.
    std::vector<std::string> failures() const {
        std::vector<std::string> out;
        for (const std::string& e : host.log)
            if (e.find("\r\n") != std::string::npos || e.ends_with(" Inexistente") ||
                e.ends_with(" inexistente"))
                out.push_back(e);
        return out;
    }
};


}  // namespace quelvora::test
