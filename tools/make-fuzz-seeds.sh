#!/usr/bin/env bash
# Rewrites the committed seed corpora under fuzz/corpus/ from the generator.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target vorlix-fuzz-seeds
build/fuzz/vorlix-fuzz-seeds fuzz/corpus
du -sh fuzz/corpus/*
