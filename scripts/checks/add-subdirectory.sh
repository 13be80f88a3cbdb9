#!/usr/bin/env bash
# Checks that the project builds as part of another CMake project: a wrapper
# project in build-sub/ adds it with add_subdirectory (tests and benchmarks off)
# and builds the engine's top library and the command-line tool from it.
# Uses ccache when it is installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-sub"
wrapper="$build/wrapper"

mkdir -p "$wrapper"
cat > "$wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(QuillfoldHost LANGUAGES C CXX)
set(QUILLFOLD_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QUILLFOLD_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
add_subdirectory("$root" quillfold)
CMAKE

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$wrapper" -B "$build/out" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build/out" -j"$(nproc)" --target quillfold_session quillfold
"$build/out/quillfold/tools/quillfold" --version
echo "builds when added with add_subdirectory"
