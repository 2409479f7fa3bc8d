// The text helpers every layer shares: UTF-8 checks, cuts on a character
// boundary and ASCII letter case.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace quelvora {
namespace {

using namespace std::string_literals;

TEST(Text, Utf8ValidityAndLength) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::size_t> characters;  // nothing: not UTF-8
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "SCA_ITEM", 8},
        {"two-byte letters", "Exclus\xC3\xA3o", 8},
        {"three-byte euro sign", "\xE2\x82\xAC 5", 3},
        {"four-byte character", "\xF0\x9F\x98\x80", 1},
        {"NUL is a character", "a\0b"s, 3},
        {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 3},
        {"largest code point", "\xF4\x8F\xBF\xBF", 1},
        {"last before the surrogates", "\xED\x9F\xBF", 1},
        {"first after the surrogates", "\xEE\x80\x80", 1},
        {"stray continuation byte", "a\x80", std::nullopt},
        {"lead byte at the end", "ok\xC3", std::nullopt},
        {"three-byte sequence cut", "\xE2\x82", std::nullopt},
        {"four-byte sequence cut", "\xF0\x9F\x98", std::nullopt},
        {"lead byte followed by ASCII", "\xC3(", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"overlong NUL", "\xC0\x80", std::nullopt},
        {"overlong three-byte", "\xE0\x80\xAF", std::nullopt},
        {"overlong four-byte", "\xF0\x80\x80\xAF", std::nullopt},
        {"high surrogate", "\xED\xA0\x80", std::nullopt},
        {"low surrogate", "\xED\xBF\xBF", std::nullopt},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
        {"WIN1252 text", "Exclus\xE3o", std::nullopt},
        {"FF byte", "\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8Length(c.text), c.characters) << c.what;
        EXPECT_EQ(platform::isValidUtf8(c.text), c.characters.has_value()) << c.what;
    }
}

TEST(Text, DecodedCodePointsEncodeBackToTheSameBytes) {
    for (const char32_t codePoint : {U'\0', U'A', U'\u00E3', U'\u07FF', U'\u0800', U'\u20AC', U'\uFFFD',
                                     U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        std::string bytes;
        platform::appendUtf8(bytes, codePoint);
        char32_t decoded = 0xFFFFFFFF;
        EXPECT_EQ(platform::decodeUtf8(bytes, 0, decoded), bytes.size())
            << std::hex << static_cast<std::uint32_t>(codePoint);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded), static_cast<std::uint32_t>(codePoint));
    }
    std::string euro;
    platform::appendUtf8(euro, U'\u20AC');
    EXPECT_EQ(euro, "\xE2\x82\xAC");
}

TEST(Text, FirstCharactersNeverSplitACharacter) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::string cut;
    };
    const Case cases[] = {
        {"SCA_ITEM", 3, "SCA"},
        {"SCA", 3, "SCA"},
        {"SCA", 10, "SCA"},
        {"SCA", 0, ""},
        {"", 2, ""},
        {"a\xC3\xA7\xC3\xA3o", 2, "a\xC3\xA7"},
        {"a\xC3\xA7\xC3\xA3o", 3, "a\xC3\xA7\xC3\xA3"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
        // Not UTF-8: still no cut between a lead byte and what follows it.
        {"\xC3\x80\x80z", 1, "\xC3\x80\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::firstCharacters(c.text, c.characters), c.cut) << c.text << " / " << c.characters;
}

TEST(Text, LetterCaseChangesAsciiLettersOnly) {
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
    };
    const Case cases[] = {
        {"sca_Item 12", "SCA_ITEM 12", "sca_item 12"},
        {"az AZ @[`{", "AZ AZ @[`{", "az az @[`{"},
        // Every byte of a UTF-8 character is at or above 0x80 and stays.
        {"n\xC3\xA3o N\xC3\x83O", "N\xC3\xA3O N\xC3\x83O", "n\xC3\xA3o n\xC3\x83o"},
        // Latin-1 letters (a Latin-1 locale's toupper would turn E3 into C3).
        {"\xE3\xE7\xC3", "\xE3\xE7\xC3", "\xE3\xE7\xC3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::asciiUpper(c.text), c.upper) << c.text;
        EXPECT_EQ(platform::asciiLower(c.text), c.lower) << c.text;
    }
}

TEST(Text, ComparisonIgnoresAsciiCaseOnly) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const Case cases[] = {
        {"SCA_ITEM", "sca_item", true},
        {"sca_Item", "SCA_iTEM", true},
        {"", "", true},
        {"SCA_ITEM", "SCA_ITE", false},
        {"SCA_ITE", "SCA_ITEM", false},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
        {"[", "{", false},
        {"N\xC3\x83O", "n\xC3\xA3o", false},  // Ã and ã are not ASCII
        {"N\xC3\x83O", "n\xC3\x83o", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace quelvora
