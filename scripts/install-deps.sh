#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
# Does nothing (and needs no network) when everything is already installed.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake pkg-config
    # JUCE 7 with the VST3 SDK, and the system libraries Debian's JUCE links
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # text in headless editor snapshots
    fonts-dejavu-core
    # an independent reader of the exported MIDI files
    python3 python3-mido
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
