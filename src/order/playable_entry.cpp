/*
 * Converts a listed sound's working copy to a playable form and renames its entry to match. The
 * new name is settled and checked against the other rows first, then the file is converted, and
 * only then does the list change.
 */
#include "order/playable_entry.h"

#include <filesystem>
#include <system_error>

#include "base/printable.h"
#include "base/text.h"
#include "sound/playable.h"
#include "sound/sound_check.h"

namespace vorlix {

std::string playableName(std::string_view name) {
    std::string n(name);
    // Too short to hold a four-character extension; substr would also throw on the wrapped offset.
    if (n.size() < 4) return n;
    const std::string_view ext = std::string_view(n).substr(n.size() - 4);
    // Only an all-capitals extension stays in capitals: "A.VOC" gives "A.WAV", while "a.Voc" gives
    // "a.wav".
    if (ext == ".VOC")
        n.replace(n.size() - 4, 4, ".WAV");
    else if (upperText(ext) == ".VOC")
        n.replace(n.size() - 4, 4, ".wav");
    return n;
}

Status makeListedSoundPlayable(const std::string& workingFolder, OrderList& list, int row) {
    if (row < 0 || row >= list.count() || list.names.size() != list.workingCopies.size())
        return Error{"", "there is no such sound in the order list"};
    const auto at = static_cast<std::size_t>(row);
    const std::string name = playableName(list.names[at]);
    for (std::size_t i = 0; i < list.names.size(); ++i)
        if (i != at && upperText(list.names[i]) == upperText(name))
            return Error{list.names[at], "cannot be made playable as " + name +
                                             ": a sound of that name is listed already"};

    const std::string old = list.workingCopies[at];
    // An unchanged name means converting the file onto itself, and then there is no old copy to
    // delete.
    const std::string copy = name == list.names[at] ? old : workingFolder + name;
    if (const auto r = makePlayable(toPath(old), toPath(copy)); !r) return r.error();
    if (copy != old) {
        // Left behind, it would only wait for the folder to be emptied at exit.
        std::error_code ec;
        // A failed deletion is ignored, as the new copy is already in place.
        std::filesystem::remove(toPath(old), ec);
    }
    list.workingCopies[at] = copy;
    list.names[at] = name;
    return Done{};
}

} // namespace vorlix
