#!/usr/bin/env bash
# Prints every benchmark of the project as one table (generation, the preview's
# processBlock real-time factors, editor painting, saving and restoring the idea),
# then callgrind's count of the instructions spent rendering one all-parts preview
# pass, for comparing costs from run to run. Builds in build-bench/ (Release,
# incrementally). Not part of CI.
# Usage: scripts/benchmarks.sh [Google Benchmark options, e.g. --benchmark_filter=preview]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"

"$root/scripts/install-deps.sh" >&2
# shellcheck source=lib/packages.sh
source "$root/scripts/lib/packages.sh"
ensure_packages valgrind >&2

# Build output goes to stderr: stdout is the table and the count.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" -j"$(nproc)" --target quillfold_benchmarks quillfold_editor_benchmarks quillfold >&2

results="$build/benchmark-results"
mkdir -p "$results"
rm -f "$results"/*.json

for executable in quillfold_benchmarks quillfold_editor_benchmarks; do
    echo "Running $executable ..." >&2
    "$build/benchmarks/$executable" --benchmark_out="$results/$executable.json" \
        --benchmark_out_format=json "$@" > /dev/null
done

# One row per benchmark: CPU time per iteration and, where a benchmark reports
# them, its counters (realTimeFactor: seconds of audio per second of CPU).
python3 - "$results"/*.json <<'PY'
import json, sys

rows = [("benchmark", "cpu time / iteration", "iterations", "counters")]
for path in sys.argv[1:]:
    with open(path) as f:
        text = f.read()
    if not text.strip():
        continue   # a filter that matched nothing in this executable
    report = json.loads(text)
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
            continue
        counters = {k: v for k, v in b.items()
                    if k not in ("name", "family_index", "per_family_instance_index", "run_name", "run_type",
                                 "repetitions", "repetition_index", "threads", "iterations", "real_time",
                                 "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "label",
                                 "error_occurred", "error_message")
                    and isinstance(v, (int, float))}
        text = ", ".join(f"{k} {v:,.1f}" for k, v in sorted(counters.items()))
        rows.append((b["name"], f"{b['cpu_time']:,.1f} {b['time_unit']}", f"{b['iterations']:,}", text))

widths = [max(len(r[i]) for r in rows) for i in range(3)]
for n, r in enumerate(rows):
    print(f"{r[0]:<{widths[0]}}  {r[1]:>{widths[1]}}  {r[2]:>{widths[2]}}  {r[3]}".rstrip())
    if n == 0:
        print("-" * (sum(widths) + 4 + max(len(r[3]) for r in rows) + 2))
PY

# Instructions of renderPreviewPass alone (callgrind collects only inside it):
# one pass of the seed-42 idea, all parts, as `quillfold render` writes it.
echo
echo "Running callgrind on quillfold render --seed 42 ..." >&2
valgrind --tool=callgrind --callgrind-out-file="$results/render.callgrind" \
    --toggle-collect='renderPreviewPass*' \
    "$build/tools/quillfold" render --seed 42 --part all --out "$results/render-seed42.wav" \
    > /dev/null 2> "$results/render.callgrind.log"

instructions="$(awk '/^totals:/ { print $2 }' "$results/render.callgrind")"
echo "callgrind: renderPreviewPass, seed 42, all parts, one pass: $instructions instructions"
