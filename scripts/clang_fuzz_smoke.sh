#!/usr/bin/env bash
# The project built with clang 14 (Release, warnings as errors, fuzz targets on),
# then every fuzz target run briefly from its seeds, so that neither the clang
# build nor the targets can rot unseen. Longer fuzzing: fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}

CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release \
    -DKVWFT_WERROR=ON -DKVWFT_FUZZ=ON -DKVWFT_BUILD_TESTS=OFF >/dev/null
cmake --build build-clang -j"$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build-clang/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target" _fuzz)
    # The two Zyn decoders share one seed set.
    case $name in zyn_decode_*) seeds=fuzz/corpus/zyn_decode ;; *) seeds=fuzz/corpus/$name ;; esac
    mkdir -p "$work/$name"
    [ -d "$seeds" ] && cp "$seeds"/* "$work/$name/"
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
    echo "fuzz smoke: $name (${seconds} s)"
    # A fixed seed keeps a run reproducible: a crash seen here is seen again.
    "$target" "${dict[@]}" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -print_final_stats=0 "$work/$name" >"$work/$name.log" 2>&1 || {
        tail -40 "$work/$name.log"
        echo "fuzz smoke: $name failed" >&2
        exit 1
    }
done
echo "fuzz smoke: all targets ran clean"
