#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer (no recovery: the first finding
# fails) on the engine and processor tests, built with clang 14 in build-asan/.
# The fuzzer (fuzz.sh) shares this build directory, so JUCE is compiled once for both.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-asan"
source "$root/scripts/lib/packages.sh"

ensure_packages clang-14 libclang-rt-14-dev

# fuzz.sh configures the same way; the first of the two to run creates the directory.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DQUILLFOLD_SANITIZER=address,undefined -DQUILLFOLD_FUZZ=ON -DQUILLFOLD_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" -j"$(nproc)" --target quillfold_core_tests quillfold_plugin_tests

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" -L '^(core|plugin)$' --output-on-failure -j"$(nproc)"
