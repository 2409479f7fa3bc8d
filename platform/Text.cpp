/*
 * Decodes, checks, encodes and cleans UTF-8 text. decodeUtf8 is the one reader of a character.
 * utf8Length and isValidUtf8 stop at the first invalid spot. mappedUtf8 replaces each invalid byte
 * by U+FFFD and hands every valid character to the callback that withValidUtf8 or printableText
 * supplies. firstCharacters and the ASCII case functions work on bytes without decoding.
 */
#include "platform/Text.h"

#include <algorithm>

namespace quelvora::platform {

// The caller must keep at below text.size(), since text[at] is read before any bound check.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    char32_t smallest;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the length and its payload bits, and smallest is the least code
        // point that length may carry: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is not
        // below 0x800, so 3 is returned.
        length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
        return 0;
    }
    // Compared as a difference, which cannot wrap while at is below text.size(); a sequence
    // running past the end is invalid.
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Overlong forms would let one character pass as another (C0 AF for '/').
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

std::optional<std::size_t> utf8Length(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(text, at, codePoint);
        if (length == 0) return std::nullopt;
        at += length;
    }
    return characters;
}

bool isValidUtf8(std::string_view text) { return utf8Length(text).has_value(); }

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // The byte count is chosen by the code point's size alone: U+00E9 gives C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

namespace {

// The text with each byte that starts no valid UTF-8 sequence as U+FFFD and
// each character as `character` appends it (its bytes and code point).
template <typename Character>
std::string mappedUtf8(std::string_view text, Character character) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(text, at, codePoint);
        // Only one byte is skipped, so the bytes after a broken lead are decoded afresh: F0 41
        // gives U+FFFD and then 'A'.
        if (length == 0) {
            appendUtf8(out, 0xFFFD);
            ++at;
            continue;
        }
        character(out, text.substr(at, length), codePoint);
        at += length;
    }
    return out;
}

}  // namespace

std::string withValidUtf8(std::string_view text) {
    return mappedUtf8(text, [](std::string& out, std::string_view bytes, char32_t) { out.append(bytes); });
}

std::string printableText(std::string_view text, Tab tab) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return mappedUtf8(text, [tab](std::string& out, std::string_view bytes, char32_t codePoint) {
        const bool escaped = codePoint < 0x20 ? codePoint != '\n' && (codePoint != '\t' || tab == Tab::Escaped)
                                              : codePoint >= 0x7F && codePoint <= 0x9F;
        if (!escaped) {
            out.append(bytes);
            return;
        }
        out += codePoint < 0x80 ? "\\x" : "\\u00";
        out += kHex[codePoint >> 4];
        out += kHex[codePoint & 0xF];
    });
}

std::string_view firstCharacters(std::string_view text, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        // Counts lead bytes and cuts just before the lead byte of the character past the count:
        // firstCharacters("héllo", 2) stops at byte 3 and gives "hé".
        if (count == characters) return text.substr(0, at);
        ++count;
    }
    return text;
}

std::string asciiUpper(std::string text) {
    for (char& c : text) c = asciiUpper(c);
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal gives false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

}  // namespace quelvora::platform
