#include "ui/resources.h"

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

} // namespace vorlix::ui
