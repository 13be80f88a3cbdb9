#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer (no recovery: the first finding
# fails) on the engine and processor tests, built with clang 14 in build-asan/.
# The fuzzer (fuzz.sh) shares this build directory, so JUCE is compiled once for both.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/packages.sh"
source "$root/scripts/lib/asan-build.sh"
build="$asan_build"

prepare_asan_build
cmake --build "$build" -j"$(nproc)" --target quillfold_core_tests quillfold_plugin_tests

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" -L '^(core|plugin)$' --output-on-failure -j"$(nproc)"
