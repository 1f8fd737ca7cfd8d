#pragma once
// The window's long steps, run as held work: away from the window's thread,
// each on data of its own, while the window keeps painting with the user's
// input held back. And the sign the window shows when one of them lasts.

#include <string>
#include <vector>

class QWidget;

namespace vorlix::ui {

// From now on, work that lasts shows a busy bar on this window's help line.
void showProgressSignsOn(QWidget& window);

} // namespace vorlix::ui
