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

# A macro run in its own directory, with its log there and echoed on stdout.
mkdir "$work/m"
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2\n fin=in.raw fout=out.fits;\n// done ;' > "$work/m/job.kvm"
head -c 16 /dev/zero > "$work/m/in.raw"
expect "macro" 0 "" -- macro "$work/m/job.kvm"
[ -f "$work/m/out.fits" ] && [ -f "$work/m/KVw_mac.log" ] || { echo "FAIL macro outputs"; failures=$((failures + 1)); }
[ "$(tail -n 1 "$work/m/KVw_mac.log")" = "<== Macro set executed : TERMINATED" ] ||
    { echo "FAIL macro log end: $(tail -n 1 "$work/m/KVw_mac.log")"; failures=$((failures + 1)); }
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2 fin=none.raw fout=out2.fits;' > "$work/m/bad.kvm"
expect "macro with a failing command" 1 "KVE41 Open file : cannot open file
none.raw: No such file or directory" -- macro "$work/m/bad.kvm"

# Ctrl-C is the Abort button: the run stops, the output is deleted, exit 130.
head -c $((512 * 512 * 128 * 4)) /dev/zero > "$work/big.raw"
"$kvwft" run "DIZODIRU 3D3D tin=7 tout=5 lx=512 ly=512 nc=128 fin=$work/big.raw fout=$work/big.kv3 ;" 2>"$work/err" &
pid=$!
for _ in $(seq 1 200); do ls "$work"/_dummy_* >/dev/null 2>&1 && break; sleep 0.01; done
kill -INT "$pid"
wait "$pid"
got=$?
if [ "$got" = 130 ] && [ ! -e "$work/big.kv3" ] && ! ls "$work"/_dummy_* >/dev/null 2>&1; then
    echo "ok   interrupt"
else
    echo "FAIL interrupt: exit $got, $(ls "$work")"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
