/*
 * Registers the built-in resources and decodes the pictures stored in them: a four-byte tag, width
 * and height as little-endian words, then four bytes for each pixel. Data that does not fit this
 * form gives a null image.
 */
#include "ui/resources.h"

#include <QResource>
#include <QtEndian>
#include <QtGlobal>

// Q_INIT_RESOURCE must name the resource outside any namespace.
static void registerVorlixResources() {
    Q_INIT_RESOURCE(vorlix);
}

namespace vorlix::ui {

void initResources() {
    // The static's initialiser runs once, however often this is called; the comma supplies its
    // value.
    static const bool registered = (registerVorlixResources(), true);
    (void)registered;
}

QImage pixelsImage(const QByteArray& bytes) {
    constexpr qsizetype header = 12;
    // The length is checked first, as the reads below need the whole header.
    if (bytes.size() < header || !bytes.startsWith("VXP1")) return {};
    const quint32 width = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint32 height = qFromLittleEndian<quint32>(bytes.constData() + 8);
    // The limits come before the product, which they keep small. The size must match exactly: 2 by
    // 3 pixels need 12 + 24 = 36 bytes.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        bytes.size() != header + qsizetype{4} * width * height)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    // RGB32 rows have no padding: the words go in one run.
    qFromLittleEndian<quint32>(bytes.constData() + header, qsizetype{width} * height, image.bits());
    return image;
}

QImage storedImage(const QString& path) {
    return pixelsImage(QResource(path).uncompressedData());
}

QPixmap storedPicture(const QString& path) {
    return QPixmap::fromImage(storedImage(path));
}

QIcon windowIconPictures() {
    QIcon icon;
    icon.addPixmap(storedPicture(QStringLiteral(":/vorlix.pixels")));
    icon.addPixmap(storedPicture(QStringLiteral(":/vorlix-256.pixels")));
    return icon;
}

} // namespace vorlix::ui
