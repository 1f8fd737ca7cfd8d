/*
 * Hands out one settings store per process, built on first call.
 */
#include "flow/platform.h"

#include "app/settings.h"

namespace vorlix {

SettingsStore& userSettings() {
    static SettingsStore store;
    return store;
}

} // namespace vorlix
