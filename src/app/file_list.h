#pragma once
// What the contents list shows: the plain, non-hidden files of one folder
// whose names match one of ";"-separated patterns, ignoring case, sorted.
// Hidden means the Windows attributes hidden or system; names that begin with
// "." are listed. Files being written under a temporary name never are.

#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

// "*" and "?" wildcards, compared without regard to letter case.
bool matchesPattern(std::string_view name, std::string_view pattern);
bool matchesAnyPattern(std::string_view name, std::string_view patterns);

// File names (UTF-8), in alphabetical order ignoring case.
std::vector<std::string> listMatchingFiles(const std::string& folder, std::string_view patterns);

// The order listMatchingFiles gives.
void sortFileNames(std::vector<std::string>& names);

} // namespace vorlix
