#!/usr/bin/env bash
# Configures (once) and builds the project in build/, incrementally.
# Usage: scripts/build.sh [cmake --build arguments, e.g. --target quillfold]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j"$(nproc)" "$@"
