#!/usr/bin/env bash
# Redraws the window's pictures into assets/. Usage: tools/gen-assets.sh [PREVIEWDIR]
# With PREVIEWDIR, enlarged PNG previews of the written files land there too.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target vorlix-gen-assets
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
./build/dev/vorlix-gen-assets assets "$@"
