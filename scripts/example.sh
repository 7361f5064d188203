#!/usr/bin/env bash
# Set-up, then the bundled example: the macro examples/demo.kvm converts a
# small raw cube through the native, FITS, slice and compressed formats, in a
# scratch copy under build/example, and the results are inspected.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
kvwft=$PWD/build/cli/kvwft
rm -rf build/example
mkdir -p build/example
cp examples/demo.kvm examples/example_cube.raw build/example/
"$kvwft" --quiet macro build/example/demo.kvm
echo
for f in example_cube.kv3 example_cube.fits slice07.fit example_cube. from_zyn.kv3; do
    echo "== $f"
    "$kvwft" info "build/example/$f"
done
echo "== minimum and maximum of example_cube.fits"
"$kvwft" minmax build/example/example_cube.fits
