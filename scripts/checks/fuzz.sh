#!/usr/bin/env bash
# Fuzzes the processor for a bounded time with libFuzzer (clang 14, with
# AddressSanitizer and UndefinedBehaviorSanitizer), in build-asan/, shared with
# asan-ubsan.sh. Seeds come from fuzz/corpus/; what the run learns stays in
# build-asan/fuzz-corpus/ and crashing inputs land in build-asan/fuzz-findings/.
# FUZZ_SECONDS sets the time (60 by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/lib/packages.sh"
source "$root/scripts/lib/asan-build.sh"
build="$asan_build"

prepare_asan_build
cmake --build "$build" -j"$(nproc)" --target quillfold_processor_fuzzer

mkdir -p "$build/fuzz-corpus" "$build/fuzz-findings"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# No crash, no hang (a single input may take at most 60 s: the slowest, some hundred
# commands over a song with the restore check after each, take half that under ASan), no runaway memory
# (2 GB in all, 256 MB in one allocation); fails on the first finding.
"$build/fuzz/quillfold_processor_fuzzer" \
    -max_total_time="${FUZZ_SECONDS:-60}" \
    -timeout=60 \
    -rss_limit_mb=2048 \
    -malloc_limit_mb=256 \
    -max_len=4096 \
    -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/" \
    "$build/fuzz-corpus" "$root/fuzz/corpus"
