// The two readers of typed numbers: the establishment answer and the user
// button's StrToInt. Only a whole number in decimal digits may pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "removals/Removals.h"

namespace quelvora {
namespace {

// Pairs each typed text with the value both readers must give, or none when they must refuse it.
// One test runs every case through ReadEstablishmentCode, which returns an optional, and StrToInt,
// which returns the number or throws OperationError, so the two readers agree case by case. The
// cases cover blanks around the digits, a single sign, leading zeros, the 32-bit limits and one
// past each, and texts that hold anything but digits. ConversionMessage turns StrToInt's failure
// into its text, so the other tests can pin how the message quotes the answer and cuts a long one
// at 32 characters.
struct ReaderCase {
    std::string text;
    std::optional<std::int32_t> value;
};

// Spaces around the digits pass but a leading tab or a trailing CR/LF does not, so only the plain
// blank counts as padding; the minimum is written as -2147483647 - 1 so that every literal in it
// fits an int.
const ReaderCase kCases[] = {
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"7", 7},
    {"  7  ", 7},
    {"+7", 7},
    {" -7", -7},
    {"0", 0},
    {"-0", 0},
    {"007", 7},
    {"0000000000000000000000001", 1},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"--1", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},
    {"1 2", std::nullopt},
    {"1e3", std::nullopt},
    {"0x10", std::nullopt},
    {"$10", std::nullopt},
    {"1.0", std::nullopt},
    {"1,0", std::nullopt},
    {"12a", std::nullopt},
    {"abc", std::nullopt},
    {"\t7", std::nullopt},
    {"7\r\n", std::nullopt},
    {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},  // full-width 12
    {"\xD9\xA1\xD9\xA2", std::nullopt},          // Arabic-Indic 12
    {std::string("7\0", 2), std::nullopt},
    {"1; DELETE FROM SCA_EMPRESA", std::nullopt},
    {"1 OR 1=1", std::nullopt},
    {"'1'", std::nullopt},
};

TEST(NumberReaders, AcceptOnlyDecimalWholeNumbersInRange) {
    for (const ReaderCase& c : kCases) {
        EXPECT_EQ(ReadEstablishmentCode(c.text), c.value) << "[" << c.text << "]";
        // Only accepted cases have a value to compare; every refused one must make StrToInt throw
        // rather than hand back a default such as 0.
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value) << "[" << c.text << "]";
        } else {
            EXPECT_THROW(StrToInt(c.text), OperationError) << "[" << c.text << "]";
        }
    }
}

// Returns the OperationError's text, or "(no error)" when StrToInt returns, so a text that wrongly
// converts fails the comparison instead of the test needing its own catch.
std::string ConversionMessage(const std::string& text) {
    try {
        StrToInt(text);
    } catch (const OperationError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(NumberReaders, ConversionErrorQuotesTheText) {
    EXPECT_EQ(ConversionMessage("abc"), "'abc' não é um número inteiro válido");
    EXPECT_EQ(ConversionMessage(""), "'' não é um número inteiro válido");
    EXPECT_EQ(ConversionMessage("2147483648"), "'2147483648' não é um número inteiro válido");
}

// For 10000 nines the quote keeps the first 32 characters and adds "..."; the count is in
// characters, not bytes, as the accented run shows: 32 "é" are 64 bytes, and no character may be
// split.
TEST(NumberReaders, ConversionErrorQuotesOnlyTheStartOfALongAnswer) {
    EXPECT_EQ(ConversionMessage(std::string(10000, '9')),
              "'" + std::string(32, '9') + "...' não é um número inteiro válido");
    // Cut between characters, not inside one: 32 two-byte characters stay whole.
    std::string accented;
    for (int i = 0; i < 10000; ++i) accented += "é";
    std::string expectedQuote;
    for (int i = 0; i < 32; ++i) expectedQuote += "é";
    EXPECT_EQ(ConversionMessage(accented), "'" + expectedQuote + "...' não é um número inteiro válido");
    // Exactly 32 characters are quoted whole.
    EXPECT_EQ(ConversionMessage(std::string(32, 'x')),
              "'" + std::string(32, 'x') + "' não é um número inteiro válido");
}

}  // namespace
}  // namespace quelvora
