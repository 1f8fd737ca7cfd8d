#pragma once
// Texts from files and arguments made safe to show: for a terminal or a
// message box, and for JSON.

#include <string>
#include <string_view>

namespace vorlix {

// The text as it may be shown or printed: every control character (C0, DEL,
// C1), every byte that is not valid UTF-8 and the characters that reorder or
// break lines (bidirectional controls, U+2028/U+2029) written as \xNN or
// \u{NNNN}, so that one name is always one whole line and cannot steer a
// terminal.
std::string printable(std::string_view utf8);

// The text as a JSON string, quotes included: " and \ escaped, and whatever
// printable escapes (controls, the characters that reorder or break lines)
// as \uXXXX; a byte that is not part of valid UTF-8 is taken as its
// Windows-1252 character.
std::string jsonString(std::string_view text);

// Whether the bytes are valid UTF-8 throughout.
bool isUtf8(std::string_view bytes);

} // namespace vorlix
