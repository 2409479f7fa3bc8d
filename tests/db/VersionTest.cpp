#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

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

}  // namespace
