#pragma once
// What the commands hand each other between events, each part of the type
// that owns it below: the scratch folders (the workspace), the window modes
// (the preview), and the flow's own hand-overs (the bank opened, the current
// sound, the located file, the two last-used folders). The window reads it
// and changes it only through the flow's commands; the settings store is
// read into it at start-up and written from it at shut-down, in one place
// (CommandFlow::loadSettings, CommandFlow::shutDown).

#include <string>

#include "app/workspace.h"
#include "order/order_list.h"
#include "preview/preview.h"

namespace vorlix {

struct FlowState {
    ScratchFolders folders;
    PreviewModes modes;
    std::string bankPath; // the bank chosen last
    CurrentSound sound;
    std::string locatedPath;     // the loose file located last
    std::string lastSoundFolder; // where the sound dialog opens; ends in the separator
    std::string lastBankFolder;  // where the bank dialog opens; ends in the separator
};

} // namespace vorlix
