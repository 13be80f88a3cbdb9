#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the main build's tests, then every extra check in scripts/checks/ (sanitizer
# builds, fuzzing, other hosts), each of which installs what it needs itself.
# Ends with the time each stage took, so that the suite's length stays in view.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

stage_times=()
print_stage_times() {
    echo
    echo "== stage times (wall clock)"
    printf '%s\n' "${stage_times[@]}"
    echo "total: ${SECONDS} s"
}
trap print_stage_times EXIT

# Runs one stage, the command after its name, and notes how long it took.
stage() {
    local name="$1"
    shift
    local started=$SECONDS
    echo
    echo "== $name"
    "$@"
    stage_times+=("$(printf '%-20s %6d s' "$name" $((SECONDS - started)))")
}

stage install-deps "$root/scripts/install-deps.sh"
stage build "$root/scripts/build.sh"
stage tests ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

for check in "$root"/scripts/checks/*.sh; do
    [ -e "$check" ] || continue
    stage "$(basename "$check" .sh)" "$check"
done
