#!/usr/bin/env bash
# Runs every conversion of a small awkward cube (odd sizes, blanks, values
# beyond the int16 range, fractions) and image through two kvwft programs and
# compares what they leave: output bytes, exit status, stdout and stderr. The
# speed work keeps the translation exactly as it was; this shows it.
#
#   bench/identical_outputs.sh REFERENCE_KVWFT [KVWFT]   (default build/cli/kvwft)
#
# The candidate runs each command twice: as it comes, and with --memory 0, so
# that the reorderings go through their temporary file as large cubes do.
# Only the local time written in FITS headers may differ. Inputs that only
# kvwft writes (native, old, Zyn) are made once with the reference program.
# Needs /usr/bin/python3 with numpy and astropy.
set -euo pipefail
cd "$(dirname "$0")/.."
reference=$(realpath "$1")
candidate=$(realpath "${2:-build/cli/kvwft}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/in
mkdir -p "$in"
# DIMS="LX LY NC" makes the cube larger, past the few-MiB buffers of the routines.
read -r lx ly nc <<<"${DIMS:-37 23 19}"

/usr/bin/python3 - "$in" $lx $ly $nc <<'EOF'
import sys
import numpy as np
from astropy.io import fits
d, lx, ly, nc = sys.argv[1], *map(int, sys.argv[2:])
rng = np.random.default_rng(7)
chan = (rng.standard_normal((nc, ly, lx)) * 9000).astype(np.float32)
chan[0, 0, :5] = [40000.5, -40000.5, 0.25, -0.75, 32767.9]
chan[0, 1, :7] = [2.5, -2.5, 0.5, -0.5, -0.3, 255.5, -32768.5]
chan[3, 4, 5] = np.nan
chan[:, 7, 8] = np.nan
sp = np.ascontiguousarray(np.transpose(chan, (1, 2, 0)))     # [y][x][c]
i16 = np.clip(np.nan_to_num(chan, nan=-32768), -32768, 32767).astype(np.int16)
i16sp = np.ascontiguousarray(np.transpose(i16, (1, 2, 0)))
for order, f, i in (("sp", sp, i16sp), ("chan", chan, i16)):
    for e, tag in (("<", "le"), (">", "be")):
        f.astype(e + "f4").tofile(f"{d}/{order}_f32{tag}.raw")
        i.astype(e + "i2").tofile(f"{d}/{order}_i16{tag}.raw")
fits.PrimaryHDU(chan).writeto(f"{d}/chan.fits")
hdu = fits.PrimaryHDU(np.transpose(chan, (1, 2, 0))[::-1].copy())  # NAXIS1 = channels
hdu.header["KVORDER"] = "SPECTRA"
hdu.writeto(f"{d}/sp.fits")
fits.PrimaryHDU(i16).writeto(f"{d}/chan_i16.fits")
img = chan[1]
img.astype("<f4").tofile(f"{d}/img_f32le.raw")
img.astype(">f4").tofile(f"{d}/img_f32be.raw")
np.clip(np.nan_to_num(img), -32768, 32767).astype("<i2").tofile(f"{d}/img_i16le.raw")
np.clip(np.nan_to_num(img), -32768, 32767).astype(">i2").tofile(f"{d}/img_i16be.raw")
fits.PrimaryHDU(img).writeto(f"{d}/img.fits")
EOF

dims="lx=$lx ly=$ly nc=$nc"
make_input() {  # make_input NAME COMMAND: an input only kvwft writes
    "$reference" --quiet run "$2" >/dev/null 2>&1 || true
    [ -e "$in/$1" ] || echo "identical_outputs: could not make $1" >&2
}
make_input sp.kv3 "DIZODIRU 3D3D tin=7 tout=0 $dims fin=$in/sp_f32le.raw fout=$in/sp.kv3 ;"
make_input chan.kv3 "DIZODIRU 3D3D tin=9 tout=5 $dims fin=$in/chan_f32le.raw fout=$in/chan.kv3 ;"
make_input sp.vk3 "DIZODIRU 3D3D tin=6 tout=1 $dims fin=$in/sp_i16le.raw fout=$in/sp.vk3 ;"
make_input zyn. "DIZODIRU 3D3D tin=6 tout=2 $dims fin=$in/sp_i16le.raw fout=$in/zyn. ;"
make_input img.kv2 "DIZODIRU 2D2D tin=7 tout=0 lx=$lx ly=$ly fin=$in/img_f32le.raw fout=$in/img.kv2 ;"
make_input img.vk2 "DIZODIRU 2D2D tin=7 tout=1 lx=$lx ly=$ly fin=$in/img_f32le.raw fout=$in/img.vk2 ;"
make_input s01.fits "DIZODIRU 3Ds tin=9 tout=3 $dims first=1 fin=$in/chan_f32le.raw fout=$in/s??.fits ;"
make_input r01.raw "DIZODIRU 3Ds tin=9 tout=7 $dims first=1 fin=$in/chan_f32le.raw fout=$in/r??.raw ;"

cube_input() {
    case $1 in
        0) echo sp.kv3 ;; 1) echo sp.vk3 ;; 2) echo zyn. ;; 3) echo sp.fits ;; 4) echo chan.fits ;; 5) echo chan.kv3 ;;
        6) echo sp_i16le.raw ;; 7) echo sp_f32le.raw ;; 8) echo chan_i16le.raw ;; 9) echo chan_f32le.raw ;;
        10) echo sp_i16be.raw ;; 11) echo sp_f32be.raw ;; 12) echo chan_i16be.raw ;; 13) echo chan_f32be.raw ;;
    esac
}
image_input() {
    case $1 in
        0) echo img.kv2 ;; 1) echo img.vk2 ;; 3) echo img.fits ;; 6) echo img_i16le.raw ;; 7) echo img_f32le.raw ;;
        10) echo img_i16be.raw ;; 11) echo img_f32be.raw ;;
    esac
}
suffix() {
    case $1 in
        0 | 5 | 22 | 23) echo .kv3 ;; 1) echo .vk3 ;; 2) echo . ;; 3 | 4 | 1[4-9] | 2[01]) echo .fits ;; *) echo .raw ;;
    esac
}

commands=()
for tin in $(seq 0 13); do
    for tout in $(seq 0 23); do
        for ab in "" "a=0.5 b=-3"; do
            commands+=("DIZODIRU 3D3D tin=$tin tout=$tout $dims $ab fin=$in/$(cube_input "$tin") fout=OUT/c$(suffix "$tout") ;")
        done
    done
done
for tin in 0 1 3 6 7 10 11; do
    for tout in 0 1 3 6 7 10 11 14 16 18 20 22; do
        commands+=("DIZODIRU 2D2D tin=$tin tout=$tout lx=$lx ly=$ly fin=$in/$(image_input "$tin") fout=OUT/i$(suffix "$tout") ;")
    done
done
for tin in 0 4 9 12; do
    for tout in 0 3 7 18; do
        commands+=("DIZODIRU 3Ds tin=$tin tout=$tout $dims first=1 fin=$in/$(cube_input "$tin") fout=OUT/s??$(suffix "$tout") ;")
    done
done
for tout in 0 3 4 7 8 2 19; do
    commands+=("DIZODIRU s3D tin=3 tout=$tout $dims first=1 fin=$in/s??.fits fout=OUT/c$(suffix "$tout") ;")
    commands+=("DIZODIRU s3D tin=7 tout=$tout $dims first=1 fin=$in/r??.raw fout=OUT/c$(suffix "$tout") ;")
done

# A card holding the local time of writing is the one thing allowed to differ.
normalise='s/[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/TIME/g'
differ=0
n=0
for command in "${commands[@]}"; do
    n=$((n + 1))
    for who in ref new file; do
        dir=$work/$who/$n
        mkdir -p "$dir"
        program=$reference options=()
        [ $who != ref ] && program=$candidate
        [ $who = file ] && options=(--memory 0)
        (cd "$dir" && set +e && "$program" run "${options[@]}" "${command//OUT/$dir}" >stdout 2>stderr; echo $? >rc) || true
        sed -i "s|$dir|OUT|g" "$dir/stdout" "$dir/stderr"
        for f in "$dir"/*; do
            case $f in *.fits) LC_ALL=C sed -E -i "$normalise" "$f" ;; esac
        done
    done
    for who in new file; do
        if ! diff -r "$work/ref/$n" "$work/$who/$n" >"$work/diff" 2>&1; then
            differ=$((differ + 1))
            echo "DIFFERS ($who): $command" >&2
            head -5 "$work/diff" >&2
        fi
    done
    rm -rf "${work:?}/ref/$n" "${work:?}/new/$n" "${work:?}/file/$n"
done
echo "identical_outputs: $n commands, $differ differences"
[ "$differ" -eq 0 ]
