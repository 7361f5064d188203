"""FITS files as other FITS software sees them.

Usage: fits_interop.py PATH_TO_fits_interop_tool

1. The tool writes every kind of FITS file the library writes (images and both
   cube orderings, BITPIX 8, 16, 32, -32, -64, blank pixels in each). Each must
   pass fitsverify without errors and read back with astropy with the same axes,
   values and keywords.
2. astropy writes FITS files of its own (scaled integers, unsigned integers,
   floats with NaN pixels, BITPIX 64); the tool reads them through the library and
   must get the values astropy reads.

Needs astropy, numpy and fitsverify; a missing one is a failure, never a skip.
Exit status 0 when everything matched, 1 otherwise, every mismatch listed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

try:
    import numpy as np
    from astropy.io import fits
except ImportError as error:
    sys.exit(f"FAIL: the FITS interoperability test needs astropy and numpy ({error}); "
             "install python3-astropy (scripts/setup.sh does)")

BLANK = np.float32(-3.1e38)
# The library's header carries four KORVA cards by design; fitsverify warns about
# any repeated keyword that is not commentary. Every other warning is a failure.
EXPECTED_WARNING = re.compile(r"\*\*\* Warning: Keyword KORVA is duplicated in card #\d+ and card #\d+\.")
TIME_TEXT = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4}$")
LOGICAL_DTYPE = np.dtype(np.float32).newbyteorder("=")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def to_fits_array(logical, nbdim, by_channels):
    """The library's logical values, shape (lz, ly, lx) with line 0 at the top, as
    astropy indexes the file's data: FITS rows run bottom up; a cube ordered by
    spectra has axes (channel, x, row), i.e. astropy shape (ly, lx, lz)."""
    flipped = logical[:, ::-1, :]
    if nbdim == 2:
        return flipped[0]
    if by_channels:
        return flipped
    return flipped.transpose(1, 2, 0)


def to_logical(data, nbdim, by_channels):
    """The inverse of to_fits_array."""
    if nbdim == 2:
        return data[::-1, :][np.newaxis]
    if by_channels:
        return data[:, ::-1, :]
    return data.transpose(2, 0, 1)[:, ::-1, :]


def require_fitsverify():
    if shutil.which("fitsverify") is None:
        sys.exit("FAIL: fitsverify is not installed (Debian package fitsverify; scripts/setup.sh installs it)")


def exit_status(all_agree):
    """0 with the line `all_agree` when nothing failed, else 1 with the count."""
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print(all_agree)
    return 0


def run_fitsverify(path):
    # fitsverify's exit status counts warnings as well as errors (and -q reports
    # a file with warnings as failed), so errors are judged by a run with -e,
    # which exits 0 exactly when there are none, and the warnings are read from
    # the full report.
    name = os.path.basename(path)
    errors_only = subprocess.run(["fitsverify", "-e", path], capture_output=True, text=True)
    if errors_only.returncode != 0 or "0 error(s)" not in errors_only.stdout:
        fail(f"{name}: fitsverify found errors (exit {errors_only.returncode}):\n"
             f"{errors_only.stdout}{errors_only.stderr}")
    full = subprocess.run(["fitsverify", path], capture_output=True, text=True)
    summary = re.search(r"Verification found (\d+) warning\(s\) and (\d+) error\(s\)", full.stdout)
    warnings_seen = [line.strip() for line in full.stdout.splitlines() if line.startswith("*** Warning")]
    unexpected = [line for line in warnings_seen if not EXPECTED_WARNING.fullmatch(line)]
    if summary is None or unexpected or len(warnings_seen) != int(summary.group(1)):
        fail(f"{name}: unexpected fitsverify warnings:\n{full.stdout}{full.stderr}")


def check_written(tool, work):
    out_dir = os.path.join(work, "written")
    os.mkdir(out_dir)
    result = subprocess.run([tool, "write", out_dir], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"the tool could not write its files: {result.stderr}")
        return
    with open(os.path.join(out_dir, "manifest.tsv")) as manifest:
        rows = [line.rstrip("\n").split("\t") for line in manifest][1:]
    if len(rows) != 15:
        fail(f"the tool wrote {len(rows)} files instead of 15")
    for name, _kind, bitpix, nbdim, by_channels, lx, ly, lz, vmin, vmax, comment in rows:
        bitpix, nbdim, by_channels = int(bitpix), int(nbdim), int(by_channels)
        lx, ly, lz = int(lx), int(ly), int(lz)
        path = os.path.join(out_dir, name + ".fits")
        run_fitsverify(path)

        logical = np.fromfile(os.path.join(out_dir, name + ".f32"), dtype=LOGICAL_DTYPE).reshape(lz, ly, lx)
        with warnings.catch_warnings():
            warnings.simplefilter("error")  # astropy warns about anything odd in a file
            with fits.open(path) as hdus:
                hdu_count = len(hdus)
                header = hdus[0].header
                data = np.array(hdus[0].data)
        if hdu_count != 1:
            fail(f"{name}: {hdu_count} HDUs")
        axes = [lx, ly] if nbdim == 2 else [lx, ly, lz] if by_channels else [lz, lx, ly]
        got_axes = [header.get(f"NAXIS{i + 1}") for i in range(header.get("NAXIS", 0))]
        if header.get("BITPIX") != bitpix or got_axes != axes:
            fail(f"{name}: BITPIX {header.get('BITPIX')} axes {got_axes}, expected {bitpix} {axes}")
            continue

        # Blank pixels are NaN in float files; in integer files they hold the
        # declared BLANK value, which astropy reads as NaN.
        expected = to_fits_array(logical, nbdim, by_channels)
        want = np.where(expected == BLANK, np.nan, expected).astype(np.float64)
        if not np.array_equal(np.asarray(data, dtype=np.float64), want, equal_nan=True):
            fail(f"{name}: values differ from what the library wrote")
        if (bitpix > 0) != ("BLANK" in header):
            fail(f"{name}: BITPIX {bitpix} with BLANK {header.get('BLANK')}")

        # The comment, 32 characters a card, each piece ending at the text's end.
        padded = (comment[:127] + "\0").ljust(128)
        pieces = [padded[i:i + 32].split("\0")[0] for i in range(0, 128, 32)]
        ours = [str(card.value) for card in header.cards
                if card.keyword == "COMMENT" and str(card.value).startswith("= '")]
        if [text[3:].rstrip("' ") for text in ours] != [piece.rstrip() for piece in pieces]:
            fail(f"{name}: COMMENT cards {ours}, expected the pieces {pieces}")
        for key, value, note in (("DATAMAX", vmax, "max pixel value"), ("DATAMIN", vmin, "min pixel value")):
            card = header.cards[key] if key in header else None
            if card is None or np.float32(card.value) != np.float32(float(value)) or card.comment != note:
                fail(f"{name}: {key} card {card}, expected {value} / {note}")
        time_card = header.cards["TIME_FIL"] if "TIME_FIL" in header else None
        if time_card is None or not TIME_TEXT.match(time_card.value) or time_card.comment != "written at":
            fail(f"{name}: TIME_FIL card {time_card}")
        korva = [(card.value.rstrip(), card.comment) for card in header.cards if card.keyword == "KORVA"]
        want_korva = [(f"{nbdim}-D KORVA file", "KORVA file"),
                      ("KORVA software FITS interface vers. 1.00", "KORVA software"),
                      ("KVwFT file translator", "KORVA software"),
                      ("the KVwFT developers", "KORVA software")]
        if korva != want_korva:
            fail(f"{name}: KORVA cards {korva}")
        print(f"ok   written {name}")


def foreign_files():
    """Files as astropy writes them: (name, HDU, kind, nbdim, byChannels)."""
    rng = np.random.default_rng(20240611)
    lx, ly, lz = 13, 9, 4

    image = rng.normal(0.0, 50.0, (ly, lx)).astype(np.float32)
    image[0, 0] = image[4, 7] = image[ly - 1, lx - 1] = np.nan
    yield "FloatImageWithNaN", fits.PrimaryHDU(image), 2, 2, 1

    cube = rng.normal(0.0, 1.0e6, (lz, ly, lx))
    cube[1, 2, 3] = cube[lz - 1, 0, lx - 1] = np.nan
    yield "DoubleCubeByChannelsWithNaN", fits.PrimaryHDU(cube), 3, 3, 1

    scaled = fits.PrimaryHDU((rng.integers(-3000, 3000, (ly, lx)) * 2.5 + 100.0).astype(np.float32))
    scaled.scale("int16", bscale=2.5, bzero=100.0)
    yield "Int16WithBscaleBzero", scaled, 5, 2, 1

    unsigned = rng.integers(0, 65536, (ly, lx)).astype(np.uint16)
    unsigned[0, 0], unsigned[1, 1] = 0, 65535
    yield "Uint16ByBzero", fits.PrimaryHDU(unsigned), 5, 2, 1

    spectra = rng.integers(0, 256, (ly, lx, lz)).astype(np.uint8)
    yield "Uint8CubeBySpectra", fits.PrimaryHDU(spectra), 4, 3, 0

    scaled32 = fits.PrimaryHDU((rng.integers(-2**20, 2**20, (lz, ly, lx)) * 0.5 - 3.0).astype(np.float64))
    scaled32.scale("int32", bscale=0.5, bzero=-3.0)
    yield "Int32CubeWithBscaleBzero", scaled32, 6, 3, 1

    yield "Int64Image", fits.PrimaryHDU(rng.integers(-1000, 1000, (ly, lx)).astype(np.int64)), 7, 2, 1


def check_foreign(tool, work):
    in_dir = os.path.join(work, "foreign")
    os.mkdir(in_dir)
    for name, hdu, kind, nbdim, by_channels in foreign_files():
        path = os.path.join(in_dir, name + ".fits")
        hdu.writeto(path)
        with fits.open(path) as hdus:  # the values as astropy reads its own file back
            data = np.array(hdus[0].data, dtype=np.float64)
        values_path = os.path.join(in_dir, name + ".f32")
        result = subprocess.run([tool, "read", path, values_path], capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{name}: the library cannot read it: {result.stderr.strip()}")
            continue
        if nbdim == 2:
            ly, lx = data.shape
            lz = 1
        elif by_channels:
            lz, ly, lx = data.shape
        else:
            ly, lx, lz = data.shape
        want_header = [kind, nbdim, by_channels, lx, ly, lz]
        got_header = [int(word) for word in result.stdout.split()]
        if got_header != want_header:
            fail(f"{name}: kind nbdim byChannels lx ly lz {got_header}, expected {want_header}")
            continue
        got = np.fromfile(values_path, dtype=LOGICAL_DTYPE).reshape(lz, ly, lx)
        want = to_logical(data, nbdim, by_channels)
        nan = np.isnan(want)
        if kind in (2, 3):
            if not np.all(got[nan] == BLANK):
                fail(f"{name}: NaN pixels did not read as the blank value")
        elif nan.any():
            fail(f"{name}: astropy read NaN from an integer file; the case is wrong")
        if not np.allclose(got[~nan], want[~nan].astype(np.float32), rtol=1e-6, atol=0.0):
            worst = np.max(np.abs(got[~nan] - want[~nan]))
            fail(f"{name}: values differ from astropy's (largest difference {worst})")
        print(f"ok   foreign {name}")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fits_interop.py PATH_TO_fits_interop_tool")
    require_fitsverify()
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="kvwft_interop_") as work:
        check_written(tool, work)
        check_foreign(tool, work)
    return exit_status("all FITS files agree")


if __name__ == "__main__":
    sys.exit(main())
