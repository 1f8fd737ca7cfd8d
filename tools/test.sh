#!/usr/bin/env bash
# Builds and runs every test. Called by README's test command and by CI: the
# sources' format (tools/format.sh --check), the suite, the suite again under
# AddressSanitizer + UBSan, each fuzz target briefly (FUZZ_SECONDS, 30 by
# default) so that a regression shows, the Windows build (window included)
# with its tests under wine, and the Debian package (built twice and compared,
# lintian, installed into a scratch root).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/format.sh --check
cmake --workflow --preset dev
cmake --workflow --preset asan
bash tools/fuzz.sh "${FUZZ_SECONDS:-30}"
bash tools/windows-build.sh
bash tools/package-check.sh
