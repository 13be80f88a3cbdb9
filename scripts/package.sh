#!/usr/bin/env bash
# Builds the Debian package of the plug-in, the app and the tool from the main build
# (build/, Release, as scripts/run.sh makes it, incrementally) with CPack's DEB generator:
# build/package/zentrope-quillfold_<version>_amd64.deb. Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target Quillfold_VST3 Quillfold_LV2 Quillfold_Standalone quillfold quillfold_package_files

rm -f "$build"/package/zentrope-quillfold_*.deb
(cd "$build" && cpack --config CPackConfig.cmake)
ls "$build"/package/zentrope-quillfold_*_amd64.deb
