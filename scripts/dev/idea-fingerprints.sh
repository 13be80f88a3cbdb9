#!/usr/bin/env bash
# Writes what the quillfold tool makes of a few hundred settings and seeds (the
# JSON, the exported MIDI files and, for every fifth seed, a rendered pass) into
# OUTDIR, with a sha256 list of them all in OUTDIR/fingerprints.txt. Run it with
# the tool before and after a change to generation and compare the two lists:
#   scripts/dev/idea-fingerprints.sh /tmp/before /tmp/quillfold-before
#   scripts/dev/idea-fingerprints.sh /tmp/after
#   diff /tmp/before/fingerprints.txt /tmp/after/fingerprints.txt
# Usage: idea-fingerprints.sh OUTDIR [QUILLFOLD] [SEEDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
tool="${2:-$root/build/tools/quillfold}"
count="${3:-300}"

# The twenty styles, as the tool's help lists them.
mapfile -t styles < <("$tool" generate --help | grep -A1 '^  --style NAME' | tail -1 \
                      | tr ',' '\n' | sed 's/^ *//;s/ *$//' | grep -v '^$')
(( ${#styles[@]} == 20 )) || { echo "could not read the twenty styles from the tool's help" >&2; exit 1; }
modes=(minor major dorian phrygian lydian mixolydian harmonic-minor)
keys=(C C# D D# E F F# G G# A A# B)
voicings=(as-generated smooth close open)
densities=(normal sparse busy "melody=busy,bass=sparse,drums=busy")
barsList=(2 4 8 16 32 3 7 12)

rm -rf "$out"
mkdir -p "$out"
for ((seed = 1; seed <= count; ++seed)); do
    args=(--seed "$seed" --style "${styles[seed % ${#styles[@]}]}" --mode "${modes[seed % 7]}"
          --key "${keys[(seed * 5) % 12]}" --bars "${barsList[seed % 8]}"
          --voicing "${voicings[(seed / 7) % 4]}" --density "${densities[(seed / 3) % 4]}"
          --swing "$(( (seed % 5) * 15 ))")
    dir="$out/$seed"
    mkdir -p "$dir"
    printf '%s\n' "${args[@]}" > "$dir/args.txt"
    "$tool" generate "${args[@]}" --json > "$dir/idea.json"
    "$tool" generate "${args[@]}" --out "$dir/midi" > /dev/null
    if (( seed % 5 == 0 )); then
        "$tool" render "${args[@]}" --out "$dir/pass.wav" > /dev/null
    fi
done
(cd "$out" && find . -type f ! -name fingerprints.txt | sort -V | xargs sha256sum) > "$out/fingerprints.txt"
echo "$(wc -l < "$out/fingerprints.txt") files fingerprinted in $out/fingerprints.txt"
