#pragma once

namespace vorlix::ui {

// Registers the pictures compiled into this static library. Call before the
// first picture is loaded; repeated calls do nothing.
void initResources();

} // namespace vorlix::ui
