/*
 * Words the report shown after a bank is saved, and adds the sounds the original game will not
 * play.
 */
#include "order/bank_report.h"

#include "base/printable.h"
#include "base/text.h"

namespace vorlix {

std::string savedReport(std::string_view fileName, std::string_view folder) {
    std::string name(fileName), where(folder);
    if (kCaseInsensitiveFileSystem) {
        name = upperText(name);
        where = upperText(where);
    }
    return "Finished Saving " + name + "!  This file was saved in " + where;
}

std::string reportWithUnplayable(std::string report, const std::vector<std::string>& names) {
    // With nothing to warn about, the report passes through unchanged; otherwise names a and b end
    // it as "a, b."
    if (names.empty()) return report;
    report += "\n\nThe original game will not play: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        report += (i == 0 ? "" : ", ") + printable(names[i]);
    return report + ".";
}

} // namespace vorlix
