#!/usr/bin/env bash
# RealtimeSanitizer check of the audio thread: builds the engine library, the plug-in's
# shared code and the realtime tests with clang 19 in build-rtsan/ (incrementally) and runs
# them. The preview's processing (and the processor's, automated) runs in real-time regions,
# where any allocation, lock (but a synthesiser's own), sleep or blocking system call aborts
# the test.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-rtsan"

# shellcheck source=../lib/packages.sh
source "$root/scripts/lib/packages.sh"
ensure_packages clang-19 libclang-rt-19-dev binutils

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
        -DQUILLFOLD_SANITIZER=realtime -DQUILLFOLD_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --target quillfold_realtime_tests quillfold_realtime_processor_tests -j"$(nproc)"

log="$build/realtime-tests.log"
if ctest --test-dir "$build" -L realtime --output-on-failure 2>&1 | tee "$log"; then
    exit 0
fi

# clang 19's runtime prints its stack frames as module+offset only; name them.
echo
echo "Stack frames of the reports above:"
grep -oE '\(/[^ +()]+\+0x[0-9a-f]+\)' "$log" | tr -d '()' | awk '!seen[$0]++' | while IFS=+ read -r module offset; do
    printf '%s+%s  ' "$(basename "$module")" "$offset"
    addr2line -Cfpe "$module" "$offset" 2>/dev/null || echo "?"
done
exit 1
