// The history viewer's "Operação" column: every command of the table by its
// Portuguese name, the same in both windows; a command no row has as it was
// recorded.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "operations/Operations.h"
#include "window/HistoryViewerDesign.h"

namespace quelvora {
namespace {

TEST(HistoryViewerDesign, OperationsByTheirPortugueseNames) {
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"clear", "Limpeza de tabelas"},
        {"remove-establishment", "Remoção de estabelecimento"},
        {"remove-local99", "Remoção do local '99'"},
        {"remove-user", "Remoção de usuário"},
        {"sweep", "Limpeza de versões antigas (sweep)"},
        {"compact", "Compactação"},
        {"restore", "Restauração de cópia"},
        {"verify", "Conferência de cópia"},
        {"stats", "Estatísticas"},
        {"probe", "probe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(design::history::operationName(c.command), c.shown) << c.command;

    RecordedRun run;
    run.operation = "verify";
    run.database = "/srv/ZORVAN.FDB";
    EXPECT_EQ(design::history::cells(run, 1)[2], "Conferência de cópia");
}

// A row added later gets a name of its own: no two rows share one, and none
// is its command.
TEST(HistoryViewerDesign, EveryRowHasANameOfItsOwn) {
    std::set<std::string> names;
    for (const operations::Operation& row : operations::table()) {
        const std::string name(row.name);
        EXPECT_NE(name, std::string(row.command));
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

}  // namespace
}  // namespace quelvora
