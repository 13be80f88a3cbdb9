#!/usr/bin/env bash
# ThreadSanitizer on the engine tests, in build-tsan/, including a 60-second run
# of the message-thread / audio-thread exchange (PreviewExchangeSoak); any reported
# race fails. QUILLFOLD_EXCHANGE_SOAK_SECONDS sets that run's length.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-tsan"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DQUILLFOLD_SANITIZER=thread -DQUILLFOLD_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" -j"$(nproc)" --target quillfold_core_tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export QUILLFOLD_EXCHANGE_SOAK_SECONDS="${QUILLFOLD_EXCHANGE_SOAK_SECONDS:-60}"
"$build/tests/quillfold_core_tests"
