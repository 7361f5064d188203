#!/usr/bin/env bash
# Set-up, then every test: the suite as built for users (Release, GCC), then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, then a
# clang build with the fuzz targets, each fuzzed for a few seconds from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
KVWFT_EXTRA_PACKAGES="clang libclang-rt-14-dev" KVWFT_CMAKE_ARGS="-DKVWFT_WERROR=ON" bash scripts/setup.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKVWFT_SANITIZE=ON -DKVWFT_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" >/dev/null
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")

bash scripts/clang_fuzz_smoke.sh
