# Sourced by scripts/checks/asan-ubsan.sh and scripts/checks/fuzz.sh: the clang 14
# AddressSanitizer + UndefinedBehaviorSanitizer build both of them share, in
# build-asan/, so JUCE is compiled once for the tests and the fuzzer.
# Needs $root set and scripts/lib/packages.sh sourced.

asan_build="$root/build-asan"

prepare_asan_build() {
    ensure_packages clang-14 libclang-rt-14-dev

    # Whichever check runs first creates the directory.
    if [ ! -f "$asan_build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$asan_build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
            -DQUILLFOLD_SANITIZER=address,undefined -DQUILLFOLD_FUZZ=ON -DQUILLFOLD_BUILD_BENCHMARKS=OFF
    fi
}
