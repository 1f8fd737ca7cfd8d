#!/usr/bin/env bash
# Builds and runs every test. Called by README's test command and by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset dev
