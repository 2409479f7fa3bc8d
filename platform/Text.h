#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvora::platform {

// UTF-8 as RFC 3629 has it: overlong forms, surrogates (U+D800..U+DFFF) and
// code points past U+10FFFF are not UTF-8, whatever their bit pattern says.

// The character of UTF-8 text starting at byte at: its byte count, with its
// code point in codePoint; 0 when the text is not valid UTF-8 there (a stray
// continuation byte, a sequence cut off, an overlong form, a surrogate,
// beyond U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint);
bool isValidUtf8(std::string_view text);
// The number of characters of valid UTF-8 text; nothing when it is not.
std::optional<std::size_t> utf8Length(std::string_view text);
// The code point's UTF-8 bytes, appended.
void appendUtf8(std::string& out, char32_t codePoint);
// The text with every byte that is not part of a valid UTF-8 character
// replaced by U+FFFD: text read from a file that may hold anything, made fit
// for a format that must be UTF-8 (JSON, the window's text).
std::string withValidUtf8(std::string_view text);

// Whether a TAB stays as it is or is escaped like the other controls: a
// value in a tab-separated column escapes it.
enum class Tab { Kept, Escaped };

// Text from a file that may hold anything, made safe to show on a terminal
// or in a text box: withValidUtf8's U+FFFD for what is not UTF-8, and every
// control character but LF (and TAB, unless escaped) in the escapes the run
// record writes (oneLine): C0 and DEL as \xHH ("\x1B" for ESC, "\x0D" for
// CR), C1 (U+0080..U+009F) as \u00HH ("\u009B"). Other text is unchanged.
std::string printableText(std::string_view text, Tab tab = Tab::Kept);

// At most the given number of characters of UTF-8 text, cut on a character
// boundary: a character's continuation bytes stay with their lead byte.
std::string_view firstCharacters(std::string_view text, std::size_t characters);

// Letter case of ASCII letters only. std::toupper follows the C locale,
// which the window's toolkit sets from the environment: under a Latin-1
// locale it would change the bytes of a UTF-8 character.
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string asciiUpper(std::string text);
std::string asciiLower(std::string text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace quelvora::platform
