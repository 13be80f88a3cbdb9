#!/usr/bin/env bash
# Checks the Debian package without installing it: builds it from the main build
# (scripts/package.sh; nothing is rebuilt when the build is current) and checks its
# files, its control fields, lintian's verdict, the desktop entry, the tool's manual
# page and bash completion against the tool's --help texts, and an unpacked copy:
# its tool composes the same idea as the built one, its VST3 bundle loads through the
# real VST3 factory (the host tests, pointed at it) and lilv finds its LV2 bundle.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build"

# shellcheck source=../lib/packages.sh
source "$root/scripts/lib/packages.sh"
ensure_packages dpkg-dev file lintian desktop-file-utils man-db lilv-utils

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

deb="$("$root/scripts/package.sh" | tail -n 1)"
"$root/scripts/build.sh" --target quillfold_host_tests > /dev/null
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
echo "checking $deb (project version $version)"
[ "$(basename "$deb")" = "zentrope-quillfold_${version}_amd64.deb" ] || fail "package file name $(basename "$deb")"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

#------------------------------------------------------------------------------
echo "== files"
contents="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||')"
expected=(
    "/usr/lib/vst3/Zentrope Quillfold.vst3/Contents/x86_64-linux/Zentrope Quillfold.so"
    "/usr/lib/lv2/Zentrope Quillfold.lv2/manifest.ttl"
    "/usr/lib/lv2/Zentrope Quillfold.lv2/dsp.ttl"
    "/usr/bin/zentrope-quillfold"
    "/usr/bin/quillfold"
    "/usr/share/applications/zentrope-quillfold.desktop"
    "/usr/share/icons/hicolor/48x48/apps/zentrope-quillfold.png"
    "/usr/share/icons/hicolor/256x256/apps/zentrope-quillfold.png"
    "/usr/share/man/man1/quillfold.1.gz"
    "/usr/share/man/man1/zentrope-quillfold.1.gz"
    "/usr/share/bash-completion/completions/quillfold"
    "/usr/share/doc/zentrope-quillfold/README.md"
    "/usr/share/doc/zentrope-quillfold/copyright"
    "/usr/share/doc/zentrope-quillfold/changelog.gz"
)
for path in "${expected[@]}"; do
    grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done
if grep -vE '^/$|^/usr(/|$)' <<< "$contents"; then fail "the files above lie outside /usr"; fi
if grep -E '^/usr/local(/|$)|^/home|^/root' <<< "$contents"; then fail "the files above lie in /usr/local or a home"; fi
# The bundle holds one plug-in library, of the architecture named in its path.
[ "$(grep -c '\.so$' <<< "$contents")" -eq 2 ] || fail "the package holds other than the two plug-in libraries"
while IFS= read -r elf; do
    description="$(file -b "$unpacked$elf")"
    grep -q 'x86-64' <<< "$description" || fail "$elf is not an x86-64 binary: $description"
    if grep -q 'not stripped' <<< "$description"; then fail "$elf is not stripped"; fi
done < <(grep -E '^/usr/bin/|\.so$' <<< "$contents" | grep -v '/$')

#------------------------------------------------------------------------------
echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zentrope-quillfold ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), the project's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# dpkg-shlibdeps's: versioned packages of the libraries the binaries link, the C library among them.
depends="$(field Depends)"
echo "Depends: $depends"
grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<< "$depends" || fail "Depends lacks a versioned libc6: $depends"
grep -qE '(^|, )libstdc\+\+6 \(>= ' <<< "$depends" || fail "Depends lacks libstdc++6: $depends"

#------------------------------------------------------------------------------
echo "== lintian"
lintian --fail-on error "$deb" 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error "$deb" > /dev/null 2>&1 || fail "lintian reports errors"

desktop-file-validate "$unpacked/usr/share/applications/zentrope-quillfold.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=zentrope-quillfold' "$unpacked/usr/share/applications/zentrope-quillfold.desktop" \
    || fail "the desktop entry does not start /usr/bin/zentrope-quillfold"

#------------------------------------------------------------------------------
echo "== manual page and bash completion against --help"
tool="$unpacked/usr/bin/quillfold"
# The subcommands of the top help's "Commands:" list, and the options a help text
# gives: the usage lines' and those that start an option line.
subcommands=$("$tool" --help | awk '/^Commands:/ { list = 1; next } list && /^  [a-z]/ { print $1; next } { list = 0 }')
[ -n "$subcommands" ] || fail "no subcommands in quillfold --help"
options_in() { grep -oE -- '(^|[^[:alnum:]-])--?[A-Za-z][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u; }
options_of() { "$tool" "$@" --help | awk '/^$/ { usage_done = 1 } !usage_done || /^  -/' | options_in; }
# The rendered page without line breaks inside words, and the part of it under a heading.
page="$(MANWIDTH=400 man -l "$unpacked/usr/share/man/man1/quillfold.1.gz" 2> /dev/null | col -b)"
section_of() { awk -v heading="$1" '/^[A-Z]/ { inside = ($0 == heading) } inside' <<< "$page"; }
has_word() { grep -qE -- "(^|[^[:alnum:]-])$1([^[:alnum:]-]|\$)" <<< "$2"; }

completions() { # the words bash completes for the command line "$@" (its last word being completed)
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillfold; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$unpacked/usr/share/bash-completion/completions/quillfold" "$@"
}

top_words="$(completions quillfold '')"
for option in $(options_of); do
    has_word "$option" "$(section_of DESCRIPTION)" || fail "the page's DESCRIPTION lacks $option"
    grep -qxF -- "$option" <<< "$top_words" || fail "completion of quillfold lacks $option"
done
for command in $subcommands; do
    section="$(section_of "QUILLFOLD ${command^^}")"
    [ -n "$section" ] || fail "the page has no section QUILLFOLD ${command^^}"
    has_word "$command" "$(section_of SYNOPSIS)" || fail "the page's SYNOPSIS lacks $command"
    grep -qxF "$command" <<< "$top_words" || fail "completion of quillfold lacks the command $command"
    # Every option the command's help mentions anywhere is in its section of the page.
    for option in $("$tool" "$command" --help | options_in); do
        has_word "$option" "$section" || fail "the page's section of $command lacks $option"
    done
    command_words="$(completions quillfold "$command" -)"
    for option in $(options_of "$command"); do
        grep -qxF -- "$option" <<< "$command_words" || fail "completion of quillfold $command lacks $option"
    done
done
# A choice the usage line spells out completes as a value; a file name is left to bash.
[ "$(completions quillfold generate --mode harm)" = harmonic-minor ] || fail "completion of --mode harm is not harmonic-minor"
[ -z "$(completions quillfold generate --out '')" ] || fail "completion of --out offers words, not file names"

#------------------------------------------------------------------------------
echo "== the unpacked copy runs"
if ! cmp <("$tool" generate --seed 42 --json) <("$build/tools/quillfold" generate --seed 42 --json); then
    fail "the packaged quillfold composes another idea than the built one"
fi
"$tool" generate --seed 42 --out "$unpacked/idea" > /dev/null || fail "the packaged quillfold cannot write an idea"
[ -s "$unpacked/idea/Zentrope_all.mid" ] || fail "the packaged quillfold wrote no Zentrope_all.mid"

host_tests="$build/tests/host/quillfold_host_tests_artefacts/Release/quillfold_host_tests"
vst3="$unpacked/usr/lib/vst3/Zentrope Quillfold.vst3"
filter='FactoryFixture.*:HostedPlugin.ScansAsAStereoInstrumentWithItsIdentity:HostedPlugin.OutputsSilence*'
QUILLFOLD_VST3_BUNDLE="$vst3" "$host_tests" --gtest_filter="$filter" --gtest_brief=1 \
    || fail "the packaged VST3 bundle does not load as the host tests expect"
# The tests read the bundle named, not the built one: a missing bundle fails them.
if QUILLFOLD_VST3_BUNDLE="$unpacked/none.vst3" "$host_tests" --gtest_filter='FactoryFixture.*' > /dev/null 2>&1; then
    fail "the host tests pass without the bundle QUILLFOLD_VST3_BUNDLE names"
fi

uri="https://zentrope.audio/plugins/quillfold"
LV2_PATH="$unpacked/usr/lib/lv2:/usr/lib/lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not list the packaged LV2 bundle"
lv2_info="$(LV2_PATH="$unpacked/usr/lib/lv2:/usr/lib/lv2" lv2info "$uri")" || true
lv2_bundle="$(awk '$1 == "Bundle:" { print $2; exit }' <<< "$lv2_info")"
[ "$lv2_bundle" = "file://$unpacked/usr/lib/lv2/Zentrope%20Quillfold.lv2/" ] || fail "lv2info finds $uri in ${lv2_bundle:-no bundle}"

if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "the package holds what it should and its copies run"
