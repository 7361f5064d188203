#!/usr/bin/env bash
# Times kvwft beside the anchors of ../shared/bench (numpy/astropy, CFITSIO's
# programs, Montage, fpack/zstd, the C limits of the machine and cp) on the same
# generated data, in one run, and prints one table: for every job kvwft's median
# time, the fastest anchor, and kvwft's time over the anchor's and the limit's.
#
#   bench/run.sh [SIZE...]        sizes: medium (default), image, large, small
#
# Every row is measured by the anchors' own `measure` (hyperfine, 1 warm-up and
# 5 runs, inputs hot in the page cache, peak RSS from /usr/bin/time -v, the
# output checked against the generated reference). KVWFT=program to time
# another build; SKIP_ANCHORS=1 reuses the anchors' rows of an earlier run.
# The anchors' tools come from Debian: see ../shared/bench/README.md.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BENCH_DIR=$(cd "${ANCHORS:-$root/../shared/bench}" && pwd)
kvwft=${KVWFT:-$root/build/cli/kvwft}
sizes=${*:-medium}
DATA=${DATA:-/tmp/bench-data}
results=$DATA/results
mkdir -p "$results"
[ -x "$kvwft" ] || { echo "bench: no program at $kvwft (build first)" >&2; exit 1; }

if [ "${SKIP_ANCHORS:-0}" != 1 ] || [ ! -s "$results/anchors.tsv" ]; then
    # shellcheck disable=SC2086
    RESULTS=$results/anchors.tsv DATA=$DATA "$BENCH_DIR/run_anchors.sh" $sizes >/dev/null
fi

RESULTS=$results/kvwft.tsv
# shellcheck source=/dev/null
. "$BENCH_DIR/lib.sh"
results_header
work=$OUT/kvwft
mkdir -p "$work"

run() { echo "$kvwft --quiet run '$1'"; }

cube_jobs() {
    local s=$1 n lx ly lz A B F I d
    n=$DATA/$(name_of "$s")
    read -r lx ly lz <<<"$(meta "$s" dims)"
    A=$(meta "$s" A); B=$(meta "$s" B)
    F=$((lx * ly * lz * 4)); I=$((lx * ly * lz * 2))
    d="lx=$lx ly=$ly nc=$lz"
    measure "$s" "reorder sp->chan raw" kvwft "$F" "$work/o.raw" f32le-chan "" \
        "$(run "DIZODIRU 3D3D tin=7 tout=9 $d fin=${n}_sp_f32le.raw fout=$work/o.raw ;")"
    measure "$s" "reorder sp->chan fits" kvwft "$F" "$work/o.fits" fits-chan "" \
        "$(run "DIZODIRU 3D3D tin=3 tout=4 fin=${n}_sp_f32.fits fout=$work/o.fits ;")"
    measure "$s" "reorder chan->sp raw" kvwft "$F" "$work/o.raw" f32le-sp "" \
        "$(run "DIZODIRU 3D3D tin=9 tout=7 $d fin=${n}_chan_f32le.raw fout=$work/o.raw ;")"
    measure "$s" "reorder chan->sp fits" kvwft "$F" "$work/o.fits" fits-sp "" \
        "$(run "DIZODIRU 3D3D tin=4 tout=3 fin=${n}_chan_f32.fits fout=$work/o.fits ;")"
    measure "$s" "rawBE->fits -32" kvwft "$F" "$work/o.fits" fits-chan "" \
        "$(run "DIZODIRU 3D3D tin=13 tout=4 $d fin=${n}_chan_f32be.raw fout=$work/o.fits ;")"
    measure "$s" "rawLE->fits -32" kvwft "$F" "$work/o.fits" fits-chan "" \
        "$(run "DIZODIRU 3D3D tin=9 tout=4 $d fin=${n}_chan_f32le.raw fout=$work/o.fits ;")"
    measure "$s" "bitpix -32->16" kvwft "$F" "$work/o.fits" fits16-chan "A=$A B=$B" \
        "$(run "DIZODIRU 3D3D tin=4 tout=19 a=$A b=$B fin=${n}_chan_f32.fits fout=$work/o.fits ;")"
    measure "$s" "fits->i16le" kvwft "$F" "$work/o.raw" i16le-chan "A=$A B=$B" \
        "$(run "DIZODIRU 3D3D tin=4 tout=8 a=$A b=$B fin=${n}_chan_f32.fits fout=$work/o.raw ;")"
    # Zyn cubes are by channels and pair with cubes by spectra.
    measure "$s" "compress i16" kvwft "$I" "$work/c." "" "Zyn; ratio" \
        "$(run "DIZODIRU 3D3D tin=6 tout=2 $d fin=${n}_sp_i16le.raw fout=$work/c. ;")"
    sh -c "$(run "DIZODIRU 3D3D tin=6 tout=2 $d fin=${n}_sp_i16le.raw fout=$work/z. ;")"
    measure "$s" "decompress i16" kvwft "$I" "$work/o.raw" i16le-sp "Zyn" \
        "$(run "DIZODIRU 3D3D tin=2 tout=6 fin=$work/z. fout=$work/o.raw ;")"
    rm -f "$work"/*
}

image_jobs() {
    local s=$1 n lx ly A B F I d
    n=$DATA/$(name_of "$s")
    read -r lx ly <<<"$(meta "$s" dims)"
    A=$(meta "$s" A); B=$(meta "$s" B)
    F=$((lx * ly * 4)); I=$((lx * ly * 2))
    d="lx=$lx ly=$ly"
    measure "$s" "rawBE->fits -32" kvwft "$F" "$work/o.fits" fits "" \
        "$(run "DIZODIRU 2D2D tin=11 tout=3 $d fin=${n}_f32be.raw fout=$work/o.fits ;")"
    measure "$s" "rawLE->fits -32" kvwft "$F" "$work/o.fits" fits "" \
        "$(run "DIZODIRU 2D2D tin=7 tout=3 $d fin=${n}_f32le.raw fout=$work/o.fits ;")"
    measure "$s" "bitpix -32->16" kvwft "$F" "$work/o.fits" fits16 "A=$A B=$B" \
        "$(run "DIZODIRU 2D2D tin=3 tout=18 a=$A b=$B fin=${n}_f32.fits fout=$work/o.fits ;")"
    measure "$s" "fits->i16le" kvwft "$F" "$work/o.raw" i16le "A=$A B=$B" \
        "$(run "DIZODIRU 2D2D tin=3 tout=6 a=$A b=$B fin=${n}_f32.fits fout=$work/o.raw ;")"
    rm -f "$work"/*
}

for s in $sizes; do
    ensure_data "$s"
    cat "$DATA/$(name_of "$s")"_* >/dev/null
    case $s in
        image) image_jobs "$s" ;;
        *) cube_jobs "$s" ;;
    esac
done

table=$results/compare.md
$PY "$BENCH_DIR/table.py" --compare "$RESULTS" "$results/anchors.tsv" | tee "$table"
echo "rows: $RESULTS and $results/anchors.tsv   table: $table" >&2
