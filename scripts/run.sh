#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the quillfold tool, installs
# them where hosts and shells look for them, and composes a first idea.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target Quillfold_VST3 Quillfold_LV2 Quillfold_Standalone quillfold

# The VST3 bundle, where VST3 hosts look for it.
bundle_name="Zentrope Quillfold.vst3"
built="$root/build/Quillfold_artefacts/Release/VST3/$bundle_name"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "${dest:?}/$bundle_name"
cp -R "$built" "$dest/"
echo "Installed the VST3 plug-in:  $dest/$bundle_name"

# The LV2 bundle, where LV2 hosts look for it.
lv2_bundle_name="Zentrope Quillfold.lv2"
lv2_built="$root/build/Quillfold_artefacts/Release/LV2/$lv2_bundle_name"
lv2_dest="$HOME/.lv2"
mkdir -p "$lv2_dest"
rm -rf "${lv2_dest:?}/$lv2_bundle_name"
cp -R "$lv2_built" "$lv2_dest/"
echo "Installed the LV2 plug-in:   $lv2_dest/$lv2_bundle_name"
echo "Standalone app:              $root/build/Quillfold_artefacts/Release/Standalone/Zentrope Quillfold"

# The command-line tool, on the user's PATH.
bin="$HOME/.local/bin"
mkdir -p "$bin"
install -m 0755 "$root/build/tools/quillfold" "$bin/quillfold"
echo "Installed the quillfold tool: $bin/quillfold"
case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "  ($bin is not on your PATH; add it, or run $bin/quillfold)" ;;
esac

# A first idea: its MIDI files to drag into any host, and a WAV of its preview
# to listen to at once. One seed, so both are the same idea.
ideas="$HOME/Zentrope Quillfold ideas/first-idea"
seed=$(( (RANDOM << 30) ^ (RANDOM << 15) ^ RANDOM ))
echo
"$bin/quillfold" generate --seed "$seed" --out "$ideas"
"$bin/quillfold" render --seed "$seed" --out "$ideas/Zentrope_preview.wav"
