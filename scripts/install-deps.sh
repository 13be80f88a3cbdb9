#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
# Does nothing (and needs no network) when everything is already installed.
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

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
    # the drag-out test: a virtual X server, and X11 with its XTest extension for
    # the test's own drop target and pointer
    xvfb libxtst-dev
    # LV2 hosts that load the LV2 plug-in in its tests: lilv's tools, jalv on a
    # dummy-driver JACK server, and the LV2 definition bundles lilv reads; lilv's
    # library for the test's own scripted LV2 host
    lilv-utils jalv jackd2 lv2-dev liblilv-dev
    # real music of known key for the key reader's test: tunes in ABC notation (abcmidi's
    # examples, converted by its abc2midi, and abcm2ps's), MMA's example songs and the
    # openMSX music set, all read where the packages install them
    abcmidi abcm2ps mma openttd-openmsx
    # songs of hundreds of bars whose parts enter late, for the import tests of the tool
    planetblupi-music-midi
    # the Debian package: CPack's DEB generator with dpkg-shlibdeps, the icons drawn
    # from the banner (Debian's Python with Pillow), and the package's checks
    dpkg-dev file python3-pil lintian desktop-file-utils man-db
)

ensure_packages "${packages[@]}"
