#pragma once
// The command-line arguments as UTF-8 text, which is how every path text of
// the library is held.

#include <string>
#include <vector>

namespace vorlix {

// argv without the program name. On Windows argv holds the ANSI code page's
// bytes, which cannot name every file: the wide command line is taken there.
std::vector<std::string> utf8Arguments(int argc, char** argv);

} // namespace vorlix
