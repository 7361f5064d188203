#!/usr/bin/env bash
# Fails on a gross slowdown of the conversion routines, never on noise: each
# job on a 32 MiB cube must take less than three times what it takes today,
# counted in `cp`s of the same bytes on the same machine at the same moment,
# plus half a second. Best of three runs each. A per-value system call or a lost
# buffer is a slowdown of ten or more; a busy machine slows cp as well.
#
#   speed_guard.sh KVWFT
set -euo pipefail
kvwft=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lx=128 ly=128 nc=512
head -c $((lx * ly * nc * 4)) /dev/urandom >"$work/cube.raw"
head -c $((lx * ly * nc * 2)) /dev/urandom >"$work/cube16.raw"
"$kvwft" --quiet run "DIZODIRU 3D3D tin=9 tout=4 lx=$lx ly=$ly nc=$nc fin=$work/cube.raw fout=$work/cube.fits ;"

now() { date +%s%N; }
best_of_three() {  # seconds of the fastest of three runs of "$@", output removed before each
    local best="" start took
    for _ in 1 2 3; do
        rm -f "$work"/out*
        start=$(now)
        "$@" >/dev/null
        took=$(($(now) - start))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "$best"
}

cp_ns=$(best_of_three cp "$work/cube.raw" "$work/out.raw")
failed=0
check() {  # check NAME CPS COMMAND [OPTION...]: today's time is about CPS copies
    local name=$1 cps=$2 command=$3 ns limit
    shift 3
    ns=$(best_of_three "$kvwft" --quiet run "$@" "$command")
    limit=$((3 * cps * cp_ns + 500000000))
    printf '%-34s %6.3f s  (limit %6.3f s, cp %.3f s)\n' "$name" "${ns}e-9" "${limit}e-9" "${cp_ns}e-9"
    if [ "$ns" -gt "$limit" ]; then
        echo "  FAIL: more than three times today's time" >&2
        failed=1
    fi
}
d="lx=$lx ly=$ly nc=$nc"
check "reorder by spectra -> by channels" 5 "DIZODIRU 3D3D tin=7 tout=9 $d fin=$work/cube.raw fout=$work/out.raw ;"
check "reorder through the temporary file" 12 "DIZODIRU 3D3D tin=9 tout=7 $d fin=$work/cube.raw fout=$work/out.raw ;" \
    --memory 0
check "raw big-endian -> FITS -32" 5 "DIZODIRU 3D3D tin=13 tout=4 $d fin=$work/cube.raw fout=$work/out.fits ;"
check "FITS -32 -> raw int16 with a, b" 5 "DIZODIRU 3D3D tin=4 tout=8 a=0.001 fin=$work/cube.fits fout=$work/out.raw ;"
check "raw int16 -> Zyn" 6 "DIZODIRU 3D3D tin=6 tout=2 $d fin=$work/cube16.raw fout=$work/out. ;"
exit $failed
