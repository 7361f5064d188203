#!/usr/bin/env bash
# Runs the installed-style binary the way scripts do and checks exit statuses
# and the exact bytes written to stderr.
set -u
kvwft=$1
python3=${2:-/usr/bin/python3}  # with astropy and numpy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect NAME STATUS STDERR -- ARGS...
    local name=$1 status=$2 stderr=$3
    shift 4
    "$kvwft" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" != "$status" ]; then
        echo "FAIL $name: exit $got, expected $status"; failures=$((failures + 1)); return
    fi
    if [ "$stderr" != "-" ] && [ "$(cat "$work/err")" != "$stderr" ]; then
        echo "FAIL $name: stderr '$(cat "$work/err")', expected '$stderr'"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

expect "bad tin for 2D2D" 1 "Macro line 0 : error : string #2 : tin
tin must be 0..11 for 2D2D" -- run 'DIZODIRU 2D2D tin=12 tout=0 fin=a fout=b ;'
expect "same in lower case" 1 "Macro line 0 : error : string #2 : tin
tin must be 0..11 for 2D2D" -- run 'dizodiru 2d2d tin=12 tout=0 fin=a fout=b ;'
expect "missing fout" 1 "DIZODIRU parameters missing
tin, tout, fin and fout are needed; missing: fout" -- run 'DIZODIRU 3D3D tin=0 tout=3 fin=a ;'
expect "missing input" 1 "KVE41 Open file : cannot open file
$work/none: No such file or directory" -- run "DIZODIRU 3D3D tin=13 tout=23 lx=2 ly=2 nc=2 fin=$work/none fout=$work/b ;"
expect "comment" 0 "" -- run '// nothing ;'
expect "no subcommand" 2 - --
expect "unknown option" 2 - -- run --frobnicate 'x ;'
expect "help" 0 - -- --help
expect "version" 0 - -- --version
grep -q '^kvwft [0-9]' <("$kvwft" --version) || { echo "FAIL version text"; failures=$((failures + 1)); }

# Listings that scripts read are JSON that parses.
"$kvwft" formats --json | "$python3" -c 'import json, sys; d = json.load(sys.stdin); assert len(d["outputs_3d"]) == 24, d' &&
    echo "ok   formats --json" || { echo "FAIL formats --json"; failures=$((failures + 1)); }

# A FITS cube written by astropy, 3 x 4 pixels by 8 channels: its short first
# axis makes detection take it as ordered by spectra; --input-order corrects it.
"$python3" - "$work/astro.fits" <<'PY'
import sys, numpy
from astropy.io import fits
z, y, x = numpy.mgrid[0:8, 0:4, 0:3]
fits.PrimaryHDU((z * 100 + y * 10 + x).astype(numpy.float32)).writeto(sys.argv[1])
PY
expect "convert with --input-order" 0 - -- convert --quiet "$work/astro.fits" "$work/astro.kv3" --input-order channels --order spectra
# Pixel x=3 holds channel*100 + row*10 + 2 along its spectrum: the channels
# are the cube's third axis and x its first, whichever way rows are counted.
if "$kvwft" info "$work/astro.kv3" | grep -q "Dimensions: X: 3   Y: 4   Z: 8" &&
    "$kvwft" dump "$work/astro.kv3" 3 1 | awk 'NR > 2 && NF == 2 { if ($2 % 10 != 2 || int($2 / 100) != $1 - 1) bad = 1; n++ }
                                              END { exit bad || n != 8 }'; then
    echo "ok   FITS input order"
else
    echo "FAIL FITS input order: $("$kvwft" info "$work/astro.kv3"; "$kvwft" dump "$work/astro.kv3" 3 1)"; failures=$((failures + 1))
fi

# minmax names the extremes in FITS pixels too (NAXIS1, NAXIS2, NAXIS3 from 1,
# rows from the bottom), for an image and for cubes in either ordering, as
# astropy wrote them; --json and --csv parse.
"$python3" - "$work" <<'PY'
import sys, numpy
from astropy.io import fits
def put(name, shape, low, high):
    data = numpy.full(shape, 5.0, dtype=numpy.float32)
    data[low], data[high] = -1.0, 9.0
    fits.PrimaryHDU(data).writeto(sys.argv[1] + "/" + name)
put("mm2.fits", (4, 5), (3, 0), (1, 2))            # FITS (1, 4) and (3, 2)
put("mm3c.fits", (3, 4, 5), (0, 0, 4), (2, 1, 3))  # by channels: (5, 1, 1) and (4, 2, 3)
put("mm3s.fits", (4, 5, 3), (3, 4, 2), (1, 2, 0))  # by spectra: (3, 5, 4) and (1, 3, 2)
PY
for case in "mm2.fits;[1, 4];[3, 2]" "mm3c.fits;[5, 1, 1];[4, 2, 3]" "mm3s.fits;[3, 5, 4];[1, 3, 2]"; do
    IFS=';' read -r name low high <<<"$case"
    json=$("$kvwft" minmax --json "$work/$name")
    if "$python3" -c 'import json, sys; d = json.loads(sys.argv[1])
assert d["min"]["value"] == -1 and str(d["min"]["fits_pixel"]) == sys.argv[2], d
assert d["max"]["value"] == 9 and str(d["max"]["fits_pixel"]) == sys.argv[3], d' "$json" "$low" "$high"; then
        echo "ok   minmax FITS pixels of $name"
    else
        echo "FAIL minmax FITS pixels of $name: $json"; failures=$((failures + 1))
    fi
done
"$kvwft" minmax --csv "$work/mm3c.fits" | "$python3" -c 'import csv, sys; rows = list(csv.DictReader(sys.stdin))
assert [r["fits_naxis3"] for r in rows] == ["1", "3"], rows' && echo "ok   minmax --csv" ||
    { echo "FAIL minmax --csv"; failures=$((failures + 1)); }
"$kvwft" dump --json "$work/mm3c.fits" 4 2 | "$python3" -c 'import json, sys; d = json.load(sys.stdin)
assert d["values"] == [5, 5, 9], d' && echo "ok   dump --json of a cube by channels" ||
    { echo "FAIL dump --json"; failures=$((failures + 1)); }

# A macro run in its own directory, with its log there and echoed on stdout.
mkdir "$work/m"
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2\n fin=in.raw fout=out.fits;\n// done ;' > "$work/m/job.kvm"
head -c 16 /dev/zero > "$work/m/in.raw"
expect "macro" 0 "kvwft: 4 values written, 0 blank, 0 clipped, 0 truncated to integers, min 0 max 0" -- macro "$work/m/job.kvm"
[ -f "$work/m/out.fits" ] && [ -f "$work/m/KVw_mac.log" ] || { echo "FAIL macro outputs"; failures=$((failures + 1)); }
[ "$(tail -n 1 "$work/m/KVw_mac.log")" = "<== Macro set executed : TERMINATED" ] ||
    { echo "FAIL macro log end: $(tail -n 1 "$work/m/KVw_mac.log")"; failures=$((failures + 1)); }
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2 fin=none.raw fout=out2.fits;' > "$work/m/bad.kvm"
expect "macro with a failing command" 1 "KVE41 Open file : cannot open file
none.raw: No such file or directory" -- macro "$work/m/bad.kvm"

# Signals, full disks and refused outputs: tests/output_safety_test.cpp, which
# paces the child by its own progress output instead of by the clock.

[ "$failures" -eq 0 ]
