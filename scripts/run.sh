#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs it where VST3 hosts
# look for it, and composes a first idea with the command-line tool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target Quillfold_VST3 Quillfold_Standalone

bundle_name="Zentrope Quillfold.vst3"
built="$root/build/Quillfold_artefacts/Release/VST3/$bundle_name"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "${dest:?}/$bundle_name"
cp -R "$built" "$dest/"
echo "Installed the VST3 plug-in: $dest/$bundle_name"
echo "Standalone app: $root/build/Quillfold_artefacts/Release/Standalone/Zentrope Quillfold"
