#!/usr/bin/env bash
# Times kvwft on the same generated cubes as the side-by-side anchors in
# ../shared/bench (numpy/astropy, CFITSIO tools, the C limits), one job per
# anchor row, so the two tables can be read together.
#
#   bench/run.sh [small|medium|large]      (default: medium)
#
# Needs the build (bash scripts/setup.sh), /usr/bin/python3 with numpy and
# astropy for the data generator, and hyperfine when installed (otherwise
# /usr/bin/time, one run each).
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-medium}
data=${DATA:-/tmp/bench-data}
kvwft=$PWD/build/cli/kvwft
anchors=${ANCHORS:-../shared/bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

/usr/bin/python3 "$anchors/gen_data.py" "$size" --out "$data" >/dev/null
read -r lx ly lz < <(/usr/bin/python3 -c "import json;d=json.load(open('$data/cube_$size.json'));print(*d['dims'] if 'dims' in d else (d['lx'],d['ly'],d['lz']))")
a=500 b=-28000
c=$data/cube_$size

jobs=(
  "reorder by spectra -> by channels (raw float32)|DIZODIRU 3D3D tin=7 tout=9 lx=$lx ly=$ly nc=$lz fin=${c}_sp_f32le.raw fout=$out/o.raw ;"
  "reorder by channels -> by spectra (raw float32)|DIZODIRU 3D3D tin=9 tout=7 lx=$lx ly=$ly nc=$lz fin=${c}_chan_f32le.raw fout=$out/o.raw ;"
  "raw float32 big-endian -> FITS -32|DIZODIRU 3D3D tin=13 tout=4 lx=$lx ly=$ly nc=$lz fin=${c}_chan_f32be.raw fout=$out/o.fits ;"
  "FITS -32 -> raw int16 little-endian with A, B|DIZODIRU 3D3D tin=4 tout=8 a=$a b=$b fin=${c}_chan_f32.fits fout=$out/o.raw ;"
  "FITS -32 by spectra -> native by channels|DIZODIRU 3D3D tin=3 tout=5 fin=${c}_sp_f32.fits fout=$out/o.kv3 ;"
)
for job in "${jobs[@]}"; do
    name=${job%%|*}
    command=${job#*|}
    echo "== $name"
    if command -v hyperfine >/dev/null; then
        hyperfine --warmup 1 --runs 5 --style basic "$kvwft --quiet run '$command'" 2>&1 | grep -E "Time|Range"
    else
        /usr/bin/time -f "   %e s, peak RSS %M KiB" "$kvwft" --quiet run "$command"
    fi
done
