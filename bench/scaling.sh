#!/usr/bin/env bash
# Time and peak memory of one reorder (raw float32 by spectra -> by channels)
# at growing sizes, to show that the time grows linearly and the memory not
# at all. The inputs are sparse files (zeros), so that disk space and the time
# to generate them do not limit the sizes; the outputs are written in full.
#
#   bench/scaling.sh [DIR]    (default /tmp/kvwft-scaling; needs 2 x the largest cube free)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kvwft=${KVWFT:-$root/build/cli/kvwft}
dir=${1:-/tmp/kvwft-scaling}
mkdir -p "$dir"
trap 'rm -f "$dir"/in.raw "$dir"/out.raw' EXIT
# 64 MiB, 512 MiB, 2.5 GiB and more if SIZES asks (e.g. "1024 1024 6400" for 25 GiB)
sizes=${SIZES:-"256 256 256,512 512 512,1024 1024 640"}
printf '| cube | bytes | time s | MB/s | peak RSS MiB |\n|---|---|---|---|---|\n'
IFS=, read -ra cubes <<<"$sizes"
for cube in "${cubes[@]}"; do
    read -r lx ly nc <<<"$cube"
    bytes=$((lx * ly * nc * 4))
    rm -f "$dir/in.raw" "$dir/out.raw"
    truncate -s "$bytes" "$dir/in.raw"
    sync
    /usr/bin/time -f "%e %M" -o "$dir/time" "$kvwft" --quiet run \
        "DIZODIRU 3D3D tin=7 tout=9 lx=$lx ly=$ly nc=$nc fin=$dir/in.raw fout=$dir/out.raw ;"
    read -r seconds kib <"$dir/time"
    printf '| %sx%sx%s | %s | %s | %.0f | %.0f |\n' "$lx" "$ly" "$nc" "$bytes" "$seconds" \
        "$(echo "$bytes / 1000000 / $seconds" | bc -l)" "$(echo "$kib / 1024" | bc -l)"
done
