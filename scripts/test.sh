#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the main build's tests, then every extra check in scripts/checks/ (sanitizer
# builds, fuzzing, other hosts), each of which installs what it needs itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

for check in "$root"/scripts/checks/*.sh; do
    [ -e "$check" ] || continue
    echo
    echo "== $(basename "$check" .sh)"
    "$check"
done
