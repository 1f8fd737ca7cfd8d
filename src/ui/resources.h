#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace vorlix::ui {

// Registers the pictures compiled into this static library. Call before the
// first picture is loaded; repeated calls do nothing.
void initResources();

// The window's pictures are compiled in twice: as the BMPs and PNGs they were
// drawn into, and as plain pixels ("VXP1", width, height, then 0xffRRGGBB
// words, little-endian; tools/gen-assets.sh writes both). The window shows
// the plain ones: copied into place, they cost its start-up nothing to decode.
// A null image for bytes of any other shape.
QImage pixelsImage(const QByteArray& bytes);
// One of those resources, as ":/background.pixels".
QImage storedImage(const QString& path);
QPixmap storedPicture(const QString& path);

// The window's icon: 32 pixels, and 256 for task bars that show it larger.
QIcon windowIconPictures();

} // namespace vorlix::ui
