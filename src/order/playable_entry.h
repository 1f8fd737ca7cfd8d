#pragma once
// Making one sound of the order list playable for the original game.

#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "base/error.h"
#include "order/order_list.h"

namespace vorlix {

// The name a sound is listed under once its working copy is a WAV: a last
// ".voc" becomes ".wav" (".VOC" becomes ".WAV"); any other name stays. The
// entry name, made from all but the last four characters, stays the same.
std::string playableName(std::string_view name);

// Replaces the working copy of the sound at row by its playable form, under
// playableName in workingFolder. Refused, with nothing changed, when that
// name is another sound's or the conversion fails; the old working copy goes
// only once the new one is in place. The sound's source file is never read.
Status makeListedSoundPlayable(const std::string& workingFolder, OrderList& list, int row);

} // namespace vorlix
