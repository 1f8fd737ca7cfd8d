#include "ui/resources.h"

#include <QImage>
#include <QImageReader>
#include <QtGlobal>

// Q_INIT_RESOURCE must name the resource outside any namespace.
static void registerVorlixResources() {
    Q_INIT_RESOURCE(vorlix);
}

namespace vorlix::ui {

void initResources() {
    static const bool registered = (registerVorlixResources(), true);
    (void)registered;
}

QPixmap resourcePicture(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon windowIconPictures() {
    QIcon icon;
    icon.addPixmap(resourcePicture(QStringLiteral(":/vorlix.png"), "PNG"));
    icon.addPixmap(resourcePicture(QStringLiteral(":/vorlix-256.png"), "PNG"));
    return icon;
}

} // namespace vorlix::ui
