#pragma once
// Text for the person at the screen. A Windows console is given its own wide
// text, so every character shows whatever its code page; anything else (a
// terminal elsewhere, a file, a pipe) gets the UTF-8 bytes.

#include <cstdio>
#include <string_view>

namespace vorlix {

// Writes the UTF-8 text to stream; false when it could not all be written.
bool writeText(std::FILE* stream, std::string_view utf8);

// Whether stream is a Windows console (never so elsewhere).
bool isConsole(std::FILE* stream);

} // namespace vorlix
