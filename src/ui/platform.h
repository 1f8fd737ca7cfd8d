#pragma once
// The platform's seams (flow/platform.h) in their desktop form.

#include "flow/platform.h"

namespace vorlix::ui {

using vorlix::FileDialogs;
using vorlix::MessageBoxes;
using vorlix::OpenFileDialog;
using vorlix::Platform;

// The real thing: QMessageBox, QFileDialog and the user's settings store.
Platform desktopPlatform();

} // namespace vorlix::ui
