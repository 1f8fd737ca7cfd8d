#pragma once
// What the user is told once the order list's bank is written.

#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

// "Finished Saving NAME!  This file was saved in FOLDER" (the "Groovy!"
// report). Names are upper-cased only where the file system ignores case;
// elsewhere that would name a different file.
std::string savedReport(std::string_view fileName, std::string_view folder);

// The report of a bank written, followed by the names of its sounds the
// original game would not play, when there are any.
std::string reportWithUnplayable(std::string report, const std::vector<std::string>& names);

} // namespace vorlix
