// gbak's verbose lines as the status bar, the run record and --verbose get
// them: "tabela k de n: NOME" from the metadata and data lines of a backup and
// of a restore, the lines cleaned of the tool's name and of control
// characters. Needs no database.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/ToolProgress.h"

namespace quelvora {
namespace {

TEST(ToolProgress, LinesMadePrintable) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"gbak:    writing data for table PDV_VENDA", "writing data for table PDV_VENDA"},
        {"gbak:\t\tbackup file is compressed", "backup file is compressed"},
        {"    restoring data for table SCA_COTACAOITEM\r\n", "restoring data for table SCA_COTACAOITEM"},
        {"gbak:   2 records restored", "2 records restored"},
        {"a\tb\x1b[1mc  d\x7f", "a b [1mc d"},
        {"gbak:", ""},
        {"\t \r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(toolLineText(c.line), c.text) << c.line;
}

std::vector<std::string> progressOf(const std::vector<std::string>& lines) {
    TableProgress progress;
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        if (const std::optional<std::string> text = progress.progressText(line)) shown.push_back(*text);
    return shown;
}

// The lines as the service manager writes them, in their order.
TEST(ToolProgress, TablesCountedFromTheMetadataAndNamedAsTheirDataStarts) {
    const std::vector<std::string> backup = {
        "readied database /dados/PDV.FDB for backup",
        "writing domains",
        "    writing domain RDB$1",
        "writing tables",
        "    writing table PDV_EMPRESA",
        "    writing column CODIGO",
        "    writing table PDV_VENDA",
        "    writing table PDV_ITENSVENDA",
        "    writing index RDB$PRIMARY1",
        "    writing data for table PDV_EMPRESA",
        "2 records written",
        "    writing data for table PDV_VENDA",
        "    writing data for table PDV_ITENSVENDA",
        "writing triggers",
    };
    EXPECT_EQ(progressOf(backup), (std::vector<std::string>{"tabela 1 de 3: PDV_EMPRESA", "tabela 2 de 3: PDV_VENDA",
                                                             "tabela 3 de 3: PDV_ITENSVENDA"}));

    const std::vector<std::string> restore = {
        "gbak:opened file /dados/PDV.fbk",
        "gbak:\t\tbackup file is compressed",
        "gbak:restoring table PDV_EMPRESA",
        "gbak:restoring table PDV_VENDA",
        "gbak:committing metadata",
        "gbak:    restoring index RDB$PRIMARY47",
        "gbak:restoring data for table PDV_VENDA",
        "gbak:   2 records restored",
        "gbak:restoring data for table PDV_EMPRESA",
        "gbak:activating and creating deferred index RDB$FOREIGN1",
    };
    EXPECT_EQ(progressOf(restore),
              (std::vector<std::string>{"tabela 1 de 2: PDV_VENDA", "tabela 2 de 2: PDV_EMPRESA"}));

    // Data of a table the metadata did not list (a line lost): never "3 de 2".
    EXPECT_EQ(progressOf({"writing table A", "writing data for table A", "writing data for table B"}),
              (std::vector<std::string>{"tabela 1 de 1: A", "tabela 2 de 2: B"}));
    // A phrase without a name names nothing.
    EXPECT_EQ(progressOf({"writing table ", "writing data for table "}), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelvora
