#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "db/ClientLibrary.h"
#include "db/Version.h"

namespace {

struct ClientText {
    const char* text;
    const char* version;
};

// A failure names the text, not its bytes.
void PrintTo(const ClientText& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ClientVersionTest : public ::testing::TestWithParam<ClientText> {};

// Firebird's own version, not the InterBase-compatible one in front; a text
// of another shape is shown as the client gave it.
TEST_P(ClientVersionTest, ReadFromTheClientsText) {
    EXPECT_EQ(quelvora::db::clientVersionFromText(GetParam().text), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClientVersionTest,
    ::testing::Values(ClientText{"LI-V6.3.11.33637 Firebird 3.0", "3.0.11"},
                      ClientText{"WI-V6.3.5.33220 Firebird 4.0", "4.0.5"},
                      ClientText{"LI-T6.3.0.1234 Firebird 6.0", "6.0.0"},
                      ClientText{"LI-V3.0.11.33637 Firebird 3.0", "3.0.11"},
                      ClientText{"LI-V6.3.11 Firebird 3.0", "LI-V6.3.11 Firebird 3.0"},
                      ClientText{"LI-V6.3.11.33637 Firebird 3", "LI-V6.3.11.33637 Firebird 3"},
                      ClientText{"LI-V6.3.x.33637 Firebird 3.0", "LI-V6.3.x.33637 Firebird 3.0"},
                      ClientText{"LI-V6.3.11.33637 InterBase 6.3", "LI-V6.3.11.33637 InterBase 6.3"},
                      ClientText{"Firebird", "Firebird"}, ClientText{"", ""}),
    [](const auto& info) { return "text_" + std::to_string(info.index); });

// The client this test loaded gives a text of the known shape.
TEST(ClientVersion, LoadedClientGivesThreeNumbers) {
    const std::string version = quelvora::db::clientVersion();
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
}

// What the person is told when no place had a client: each place in the
// order looked at, with its file and what was found, then what to install.
TEST(ClientMissing, NamesEachPlaceAndWhatToInstall) {
    using quelvora::db::ClientAttempt;
    const std::vector<ClientAttempt> attempts = {
        {"pasta do programa", "C:\\Programas\\Quelvora\\fbclient.dll", "não existe"},
        {"configuração client_library", "D:\\fb\\fbclient.dll",
         "não é uma biblioteca de 64 bits para Windows"},
        {"instalação do Firebird indicada no registro", "", "nenhuma registrada"},
        {"caminho de busca do sistema", "fbclient.dll", "não encontrado"},
    };
    EXPECT_EQ(
        quelvora::db::clientMissingMessage(attempts, 64),
        "O cliente Firebird (fbclient.dll) não foi encontrado. Lugares procurados:\n"
        "- pasta do programa: C:\\Programas\\Quelvora\\fbclient.dll (não existe)\n"
        "- configuração client_library: D:\\fb\\fbclient.dll (não é uma biblioteca de 64 bits para Windows)\n"
        "- instalação do Firebird indicada no registro (nenhuma registrada)\n"
        "- caminho de busca do sistema: fbclient.dll (não encontrado)\n"
        "Instale o cliente do Firebird 3 para Windows de 64 bits (fbclient.dll), ou indique o arquivo na "
        "configuração client_library.");
}

// Linked with libfbclient, the program has nothing to look for: --version
// stays one line, and a setting changes nothing.
TEST(ClientVersion, LinkedClientNeedsNoOriginLine) {
    const quelvora::db::ClientOrigin origin = quelvora::db::loadClient("C:\\nada\\fbclient.dll");
    EXPECT_EQ(origin.file, "");
    EXPECT_EQ(quelvora::db::clientOriginLine(origin), "");
    EXPECT_EQ(quelvora::db::versionLines("quelvora", "").size(), 1u);
    EXPECT_EQ(quelvora::db::clientOriginLine({"C:\\Quelvora\\fbclient.dll", "pasta do programa"}),
              "cliente Firebird carregado de C:\\Quelvora\\fbclient.dll (pasta do programa)");
}

}  // namespace
