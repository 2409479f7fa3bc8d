#pragma once

#include <string>
#include <string_view>

namespace quelvora::win {

// The one crossing between the core's UTF-8 and the wide (UTF-16) Windows
// API. Invalid UTF-8 comes out as U+FFFD rather than being dropped.
std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

// A text as the Windows controls show it: every line break CR LF (an edit
// control draws a lone LF or CR as a box).
std::wstring displayText(std::string_view utf8);

}  // namespace quelvora::win
