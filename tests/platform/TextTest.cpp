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

// Each case holds the expected character count, or nullopt where the bytes must be rejected. Both
// utf8Length and isValidUtf8 are checked against the same entry, so the two functions must agree
// on exactly which texts are UTF-8.
TEST(Text, Utf8ValidityAndLength) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::size_t> characters;  // nothing: not UTF-8
    };
    // The accepted rows sit on the edges of each sequence length and around the surrogate gap. The
    // rejected rows cover stray and cut sequences, overlong forms, surrogates, values past
    // U+10FFFF and lead bytes that start no sequence. The "a\0b"s literal needs the s suffix:
    // without it the string would end at the NUL and have length 1.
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
    // isValidUtf8 must be true exactly when utf8Length returns a value, and false exactly when it
    // returns nullopt.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8Length(c.text), c.characters) << c.what;
        EXPECT_EQ(platform::isValidUtf8(c.text), c.characters.has_value()) << c.what;
    }
}

// Round trip over code points at the edges of each encoding length. The bytes appendUtf8 writes
// must decode back through decodeUtf8 to the same value. The return value of decodeUtf8, the
// number of bytes consumed, must cover the whole encoding.
TEST(Text, DecodedCodePointsEncodeBackToTheSameBytes) {
    for (const char32_t codePoint : {U'\0', U'A', U'\u00E3', U'\u07FF', U'\u0800', U'\u20AC', U'\uFFFD',
                                     U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        std::string bytes;
        platform::appendUtf8(bytes, codePoint);
        // Preset to a value no code point takes, so a decode that never writes the output fails
        // the comparison below.
        char32_t decoded = 0xFFFFFFFF;
        EXPECT_EQ(platform::decodeUtf8(bytes, 0, decoded), bytes.size())
            << std::hex << static_cast<std::uint32_t>(codePoint);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded), static_cast<std::uint32_t>(codePoint));
    }
    // The round trip alone would pass if both functions shared the same mistake; one fixed byte
    // sequence pins the encoding itself.
    std::string euro;
    platform::appendUtf8(euro, U'\u20AC');
    EXPECT_EQ(euro, "\xE2\x82\xAC");
}

// firstCharacters counts characters, not bytes. A count at or past the text's length returns the
// text whole, and zero returns an empty string.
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

// Only A to Z and a to z may change. The row with "@[`{" holds the bytes just outside the letter
// ranges, and these must stay as they are.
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

// Strings of different length are never equal, even when one is a prefix of the other, as the two
// orders of SCA_ITEM and SCA_ITE show.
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

// Text from a damaged file as it may be shown: what is not UTF-8 as U+FFFD,
// controls in the run record's escapes, everything else as it was.
TEST(Text, PrintableTextEscapesControlsAndBadBytes) {
    // Each text is shown twice: with the default, which keeps TAB, and with Tab::Escaped. Only the
    // TAB row differs between the two.
    struct Case {
        const char* what;
        std::string text;
        std::string kept;     // TAB kept
        std::string escaped;  // TAB escaped
    };
    const Case cases[] = {
        {"well-formed record line", "operação: remoção € 5\n", "operação: remoção € 5\n",
         "operação: remoção € 5\n"},
        {"TAB", "a\tb", "a\tb", "a\\x09b"},
        {"ESC of a colour", "\x1B[31mvermelho\x1B[0m", "\\x1B[31mvermelho\\x1B[0m",
         "\\x1B[31mvermelho\\x1B[0m"},
        {"NUL", "a\0b"s, "a\\x00b", "a\\x00b"},
        {"CR, also before LF", "x\ry\r\n", "x\\x0Dy\\x0D\n", "x\\x0Dy\\x0D\n"},
        {"C0 bounds and DEL", "\x01\x1F\x7F ~", "\\x01\\x1F\\x7F ~", "\\x01\\x1F\\x7F ~"},
        {"C1 bounds, CSI and NEL", "\xC2\x80\xC2\x9B\xC2\x85\xC2\x9F", "\\u0080\\u009B\\u0085\\u009F",
         "\\u0080\\u009B\\u0085\\u009F"},
        {"just past C1", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
        {"C1 byte of Latin-1 text", "a\x9B[2J", "a\xEF\xBF\xBD[2J", "a\xEF\xBF\xBD[2J"},
        {"invalid bytes", "\xFF\xFEok", "\xEF\xBF\xBD\xEF\xBF\xBDok", "\xEF\xBF\xBD\xEF\xBF\xBDok"},
        {"sequence cut at the end", "ok\xC3", "ok\xEF\xBF\xBD", "ok\xEF\xBF\xBD"},
        {"overlong ESC", "\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::printableText(c.text), c.kept) << c.what;
        EXPECT_EQ(platform::printableText(c.text, platform::Tab::Escaped), c.escaped) << c.what;
    }
}

// Whatever a single byte or character is, what is shown is UTF-8 with no
// control character but TAB and LF, and a character that is no control is
// shown as itself.
TEST(Text, PrintableTextIsSafeForEveryByteAndCharacter) {
    // Accepts what is shown only if it is valid UTF-8 and decodes to no C0 control but TAB and LF,
    // no DEL and no C1 control.
    auto safe = [](const std::string& shown) {
        if (!platform::isValidUtf8(shown)) return false;
        for (std::size_t at = 0; at < shown.size();) {
            char32_t c = 0;
            // decodeUtf8 returns the length of the sequence at the given offset, which moves at to
            // the next character. Validity was checked first, so each step moves forward.
            at += platform::decodeUtf8(shown, at, c);
            if ((c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F)) return false;
        }
        return true;
    };
    // All 256 single bytes, including the lone bytes at or above 0x80 that are no UTF-8 on their
    // own.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_TRUE(safe(platform::printableText(text))) << byte;
    }
    // Every code point below 0x3000 except the surrogate range, which holds no characters that
    // UTF-8 may encode.
    for (char32_t c = 0; c < 0x3000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        platform::appendUtf8(text, c);
        const std::string shown = platform::printableText(text);
        EXPECT_TRUE(safe(shown)) << static_cast<std::uint32_t>(c);
        // The same test safe applies. A character outside it, or TAB or LF, must come out byte for
        // byte as it went in.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!control || c == U'\t' || c == U'\n') {
            EXPECT_EQ(shown, text) << static_cast<std::uint32_t>(c);
        }
    }
}

}  // namespace
}  // namespace quelvora
