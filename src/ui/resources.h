#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vorlix::ui {

// Registers the pictures compiled into this static library. Call before the
// first picture is loaded; repeated calls do nothing.
void initResources();

// A picture of ours in the named format (as "BMP"), read by Qt's own reader
// for it. Unnamed, Qt would load every image plugin installed to ask each
// whether it reads the file, a good part of the window's start-up.
QPixmap resourcePicture(const QString& path, const char* format);

// The window's icon: 32 pixels, and 256 for task bars that show it larger.
QIcon windowIconPictures();

} // namespace vorlix::ui
