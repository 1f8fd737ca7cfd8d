#pragma once
// Text helpers every layer uses: UTF-8 path texts,
// the Windows-1252 one-byte names of bank entries, and letter case.

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlix {

#ifdef _WIN32
inline constexpr char kSep = '\\';
inline constexpr bool kCaseInsensitiveFileSystem = true;
#else
inline constexpr char kSep = '/';
inline constexpr bool kCaseInsensitiveFileSystem = false;
#endif

// Path texts are UTF-8 on every platform.
std::filesystem::path toPath(std::string_view utf8);
std::string fromPath(const std::filesystem::path& p);

bool endsWithSep(std::string_view folder);
// The folder text with one trailing separator (a root keeps its own).
std::string withSep(std::string folder);
// The process's current folder as text, trailing separator only at a root.
std::string currentFolderText();

// A 16-bit code as "0x" and four upper-case hex digits, e.g. "0x0200".
std::string hex4(unsigned v);

// Upper case of UTF-8 text (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::string upperText(std::string_view utf8);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Number of characters (code points), the last n of them, and the text
// without them.
std::size_t charCount(std::string_view utf8);
std::string_view lastChars(std::string_view utf8, std::size_t n);
std::string_view dropLastChars(std::string_view utf8, std::size_t n);

// Windows-1252: one byte per character. Encoding maps a character without a
// byte to "_"; decoding maps each byte to its character.
std::string cp1252FromUtf8(std::string_view utf8);
std::string utf8FromCp1252(std::string_view bytes);

// Whether the text can name a file directly inside a folder on every platform:
// not empty and free of \ / : * ? " < > | and control characters. On Windows
// it must not name a device either.
bool isPortableFileName(std::string_view utf8);

// Whether Windows takes the name for a device (CON, NUL, COM1...): the part
// before the first "." with trailing blanks dropped, in any letter case.
bool isWindowsDeviceName(std::string_view utf8);

} // namespace vorlix
