"""FITS files as pipelines write them, through the program itself.

Usage: fits_fidelity.py PATH_TO_kvwft

astropy writes cubes ordered either way with and without WCS axis types,
cubes with length-1 Stokes axes, scaled integer images with BLANK and float
data with NaN pixels. The program identifies them (`kvwft info --json`),
converts them (`kvwft run`) to raw floats, which are compared with what astropy
reads, and writes integer FITS files that astropy and fitsverify check.

Needs astropy, numpy and fitsverify; a missing one is a failure, never a skip.
Exit status 0 when everything matched, 1 otherwise, every mismatch listed.
"""

import json
import os
import subprocess
import sys
import tempfile

import fits_interop as common
from fits_interop import fail, np, fits

BLANK = common.BLANK
LOGICAL = common.LOGICAL_DTYPE


class Program:
    def __init__(self, path, work):
        self.path = path
        self.work = work

    def file(self, name):
        return os.path.join(self.work, name)

    def call(self, *args):
        return subprocess.run([self.path, "--quiet", *args], capture_output=True, text=True)

    def info(self, name):
        result = self.call("info", "--json", self.file(name))
        if result.returncode != 0:
            return None, result.stderr.strip()
        return json.loads(result.stdout), ""

    def run(self, command):
        return self.call("run", command)

    def to_raw_floats(self, fin, kind, tin, fout):
        """Converts fin to raw PC floats ordered by channels (cubes, tout 9) or an
        image (tout 7): the values in the library's logical order."""
        tout = 9 if kind == "3D3D" else 7
        return self.run(f"DIZODIRU {kind} tin={tin} tout={tout} fin={self.file(fin)} fout={self.file(fout)} ;")

    def raw_values(self, name, shape):
        return np.fromfile(self.file(name), dtype=LOGICAL).reshape(shape)


def expect_info(program, name, want):
    """`want`: the fields of `kvwft info --json` that must match."""
    got, error = program.info(name)
    if got is None:
        fail(f"{name}: kvwft info failed: {error}")
        return False
    wrong = {key: got.get(key) for key, value in want.items() if got.get(key) != value}
    if wrong:
        fail(f"{name}: kvwft info gave {wrong}, expected {dict((k, want[k]) for k in wrong)}")
        return False
    return True


def expect_values(name, got, want):
    """Raw float values against astropy's, NaN standing for the blank value."""
    nan = np.isnan(want)
    if got.shape != want.shape:
        fail(f"{name}: {got.shape} values, expected {want.shape}")
    elif not np.all(got[nan] == BLANK):
        fail(f"{name}: {np.count_nonzero(got[nan] != BLANK)} undefined pixels did not come out blank")
    elif not np.array_equal(got[~nan], want[~nan].astype(np.float32)):
        fail(f"{name}: values differ from astropy's (largest difference "
             f"{np.max(np.abs(got[~nan] - want[~nan]))})")
    else:
        return True
    return False


def wcs_header(*ctypes):
    header = fits.Header()
    for axis, ctype in enumerate(ctypes, start=1):
        header[f"CTYPE{axis}"] = ctype
    return header


def check_cube_orderings(program, rng):
    """Which way a cube runs: from the program's own keyword, the WCS spectral
    axis, and only then the axis lengths."""
    # (name, astropy shape, by channels, WCS axis types, evidence)
    cases = [
        # Radio cubes have more channels than pixels on a row: the lengths alone
        # would call them spectra first.
        ("RadioCubeVeloLsr", (256, 48, 64), 1, ("RA---SIN", "DEC--SIN", "VELO-LSR"), "WCS spectral axis (CTYPE)"),
        ("RadioCubeFreq", (200, 30, 40), 1, ("RA---TAN", "DEC--TAN", "FREQ"), "WCS spectral axis (CTYPE)"),
        # Spectra first with more channels than lines.
        ("SpectraFirstFreqLsr", (30, 40, 300), 0, ("FREQ-LSR", "RA---TAN", "DEC--TAN"), "WCS spectral axis (CTYPE)"),
        ("SpectraFirstWave", (9, 11, 13), 0, ("WAVE", "RA---TAN", "DEC--TAN"), "WCS spectral axis (CTYPE)"),
        # No WCS at all: the lengths decide, as they always have.
        ("NoWcsShortFirstAxis", (30, 40, 7), 0, (), "axis lengths"),
        ("NoWcsShortThirdAxis", (7, 30, 40), 1, (), "axis lengths"),
    ]
    for name, shape, by_channels, ctypes, evidence in cases:
        data = rng.normal(0.0, 10.0, shape).astype(np.float32)
        fits.PrimaryHDU(data, wcs_header(*ctypes)).writeto(program.file(name + ".fits"))
        lz, ly, lx = shape if by_channels else (shape[2], shape[0], shape[1])
        order = "by channels" if by_channels else "by spectra"
        if not expect_info(program, name + ".fits", {"nbdim": 3, "lx": lx, "ly": ly, "lz": lz, "order": order,
                                                     "order_from": evidence}):
            continue
        # tin 3 and 4 are alike: the ordering found in the file rules, so the
        # command names the other one.
        result = program.to_raw_floats(name + ".fits", "3D3D", 4 - by_channels, name + ".raw")
        if result.returncode != 0:
            fail(f"{name}: conversion failed: {result.stderr.strip()}")
            continue
        if expect_values(name, program.raw_values(name + ".raw", (lz, ly, lx)),
                         common.to_logical(data, 3, by_channels)):
            print(f"ok   ordering {name}")


def check_own_cube_by_spectra(program, rng):
    """A cube the program wrote ordered by spectra, with more channels than
    lines, comes back as it was written."""
    lx, ly, lz = 40, 30, 200
    spectra = rng.normal(0.0, 100.0, (ly, lx, lz)).astype(np.float32)  # raw by spectra: y, x, c
    spectra.tofile(program.file("own.raw"))
    steps = [
        f"DIZODIRU 3D3D tin=7 tout=0 lx={lx} ly={ly} nc={lz} fin={program.file('own.raw')} fout={program.file('own.kv3')} ;",
        f"DIZODIRU 3D3D tin=0 tout=3 fin={program.file('own.kv3')} fout={program.file('own.fits')} ;",
        f"DIZODIRU 3D3D tin=3 tout=7 fin={program.file('own.fits')} fout={program.file('back.raw')} ;",
    ]
    for command in steps:
        result = program.run(command)
        if result.returncode != 0:
            fail(f"own cube by spectra: {command} failed: {result.stderr.strip()}")
            return
    common.run_fitsverify(program.file("own.fits"))
    with fits.open(program.file("own.fits")) as hdus:
        header = hdus[0].header
        shape = hdus[0].data.shape
    keywords = list(header.keys())
    if shape != (ly, lx, lz) or header.get("KVORDER") != "SPECTRA":
        fail(f"own cube by spectra: astropy sees shape {shape}, KVORDER {header.get('KVORDER')!r}")
    if keywords[-2:] != ["DATAMAX", "DATAMIN"] or keywords.count("KVORDER") != 1:
        fail(f"own cube by spectra: keywords in the order {keywords}")
    if not expect_info(program, "own.fits", {"lx": lx, "ly": ly, "lz": lz, "order": "by spectra",
                                             "order_from": "KVORDER keyword"}):
        return
    text = program.call("info", program.file("own.fits")).stdout
    if "3D order: by spectra\n3D order from: KVORDER keyword\n" not in text:
        fail(f"own cube by spectra: kvwft info says\n{text}")
    if not np.array_equal(program.raw_values("back.raw", spectra.shape), spectra):
        fail("own cube by spectra: values read back differ from those written")
        return
    print("ok   own cube by spectra")


def check_degenerate_axes(program, rng):
    """Length-1 axes beyond the second never count, wherever they stand."""
    lx, ly, n = 12, 10, 16  # more channels than pixels on a row
    # (name, astropy shape, WCS axis types, nbdim, lz)
    cases = [
        ("SinglePlane", (1, ly, lx), ("RA---TAN", "DEC--TAN", "FREQ"), 2, 1),
        ("StokesAfterFrequency", (1, n, ly, lx), ("RA---SIN", "DEC--SIN", "FREQ", "STOKES"), 3, n),
        ("StokesBeforeFrequency", (n, 1, ly, lx), ("RA---SIN", "DEC--SIN", "STOKES", "FREQ"), 3, n),
        ("FourAxesWithoutWcs", (1, n, ly, lx), (), 3, n),
    ]
    for name, shape, ctypes, nbdim, lz in cases:
        data = rng.normal(0.0, 10.0, shape).astype(np.float32)
        fits.PrimaryHDU(data, wcs_header(*ctypes)).writeto(program.file(name + ".fits"))
        want = {"nbdim": nbdim, "lx": lx, "ly": ly, "lz": lz}
        if nbdim == 3:
            want["order"] = "by channels"
        if not expect_info(program, name + ".fits", want):
            continue
        squeezed = data.reshape((lz, ly, lx) if nbdim == 3 else (ly, lx))
        kind, tin = ("3D3D", 4) if nbdim == 3 else ("2D2D", 3)
        result = program.to_raw_floats(name + ".fits", kind, tin, name + ".raw")
        if result.returncode != 0:
            fail(f"{name}: conversion failed: {result.stderr.strip()}")
            continue
        got = program.raw_values(name + ".raw", (lz, ly, lx))
        if not expect_values(name, got, common.to_logical(squeezed, nbdim, 1)):
            continue
        # An image written to a native file is an image there too.
        if nbdim == 2:
            result = program.run(f"DIZODIRU 2D2D tin=3 tout=0 fin={program.file(name + '.fits')} "
                                 f"fout={program.file(name + '.kv2')} ;")
            if result.returncode != 0 or not expect_info(program, name + ".kv2", {"nbdim": 2, "lx": lx, "ly": ly}):
                fail(f"{name}: the native image made of it is not an image {result.stderr.strip()}")
                continue
        print(f"ok   axes {name}")

    # Two axes beyond the second that both count: neither an image nor a cube.
    data = rng.normal(0.0, 1.0, (4, 3, ly, lx)).astype(np.float32)
    fits.PrimaryHDU(data).writeto(program.file("TwoExtraAxes.fits"))
    refused = "KVE182 Read parameters : not a 2D or 3D FITS file"
    info = program.call("info", program.file("TwoExtraAxes.fits"))
    run = program.to_raw_floats("TwoExtraAxes.fits", "3D3D", 4, "TwoExtraAxes.raw")
    if info.returncode == 0 or info.stderr.strip() != refused:
        fail(f"TwoExtraAxes: kvwft info gave {info.returncode} {info.stderr.strip()!r}, expected {refused!r}")
    elif run.returncode == 0 or refused not in run.stderr or os.path.exists(program.file("TwoExtraAxes.raw")):
        fail(f"TwoExtraAxes: the conversion gave {run.returncode} {run.stderr.strip()!r} and must leave no output")
    else:
        print("ok   axes TwoExtraAxes refused")


def check_blank_inputs(program, rng):
    """An integer image with BLANK, BSCALE and BZERO: BLANK pixels are undefined."""
    raw = rng.integers(-3000, 3000, (9, 13)).astype(np.int16)
    raw[0, 0] = raw[4, 7] = raw[8, 12] = -999
    hdu = fits.PrimaryHDU((raw * 2.5 + 100.0).astype(np.float64))
    hdu.scale("int16", bscale=2.5, bzero=100.0)
    hdu.data[...] = raw
    hdu.header["BLANK"] = -999
    hdu.writeto(program.file("ScaledBlank.fits"))
    with fits.open(program.file("ScaledBlank.fits")) as hdus:
        want = np.array(hdus[0].data, dtype=np.float64)  # NaN where BLANK
    if np.count_nonzero(np.isnan(want)) != 3:
        fail("ScaledBlank: astropy does not see the three BLANK pixels; the case is wrong")
        return
    result = program.to_raw_floats("ScaledBlank.fits", "2D2D", 3, "ScaledBlank.raw")
    if result.returncode != 0:
        fail(f"ScaledBlank: conversion failed: {result.stderr.strip()}")
        return
    if not expect_values("ScaledBlank", program.raw_values("ScaledBlank.raw", (1, 9, 13)),
                         common.to_logical(want, 2, 1)):
        return
    minmax = program.call("minmax", program.file("ScaledBlank.fits"))
    if "Nb of null values found : 3" not in minmax.stdout:
        fail(f"ScaledBlank: kvwft minmax says {minmax.stdout!r}{minmax.stderr!r}")
        return
    print("ok   blanks ScaledBlank")


def check_blank_outputs(program, rng):
    """Float data with NaN written to integer FITS: the NaN pixels take the
    declared BLANK value, the others their own; values that do not fit still fail."""
    ly, lx, lz = 9, 13, 4
    image = rng.integers(0, 200, (ly, lx)).astype(np.float32)
    image[0, 0] = image[4, 7] = image[ly - 1, lx - 1] = np.nan
    fits.PrimaryHDU(image).writeto(program.file("NaNImage.fits"))
    cube = rng.integers(-100, 200, (lz, ly, lx)).astype(np.float32)
    cube[1, 2, 3] = cube[lz - 1, 0, lx - 1] = np.nan
    fits.PrimaryHDU(cube).writeto(program.file("NaNCube.fits"))
    # (name, kind, tin, tout, input file, BITPIX, its values)
    cases = [
        ("ToBitpix8", "2D2D", 3, 16, "NaNImage", 8, image),
        ("ToBitpix16", "2D2D", 3, 18, "NaNImage", 16, image),
        ("ToBitpix32", "2D2D", 3, 20, "NaNImage", 32, image),
        ("CubeToBitpix16", "3D3D", 4, 19, "NaNCube", 16, cube),
    ]
    for name, kind, tin, tout, source, bitpix, values in cases:
        out = program.file(name + ".fits")
        result = program.run(f"DIZODIRU {kind} tin={tin} tout={tout} fin={program.file(source + '.fits')} fout={out} ;")
        if result.returncode != 0:
            fail(f"{name}: conversion failed: {result.stderr.strip()}")
            continue
        common.run_fitsverify(out)
        with fits.open(out, do_not_scale_image_data=True) as hdus:
            header = hdus[0].header
            stored = np.array(hdus[0].data)
        blank = header.get("BLANK")
        nan = np.isnan(values)
        if header.get("BITPIX") != bitpix or blank is None:
            fail(f"{name}: BITPIX {header.get('BITPIX')}, BLANK {blank!r}")
        elif stored.shape != values.shape or not np.all(stored[nan] == blank):
            fail(f"{name}: the NaN pixels are not stored as BLANK = {blank}")
        elif np.any(stored[~nan] == blank) or not np.array_equal(stored[~nan], values[~nan].astype(stored.dtype)):
            fail(f"{name}: defined values differ from the input's")
        else:
            print(f"ok   blanks {name} (BLANK = {blank})")

    overflow = fits.PrimaryHDU(np.array([[1.0, 40000.0, np.nan]], dtype=np.float32))
    overflow.writeto(program.file("Overflow.fits"))
    result = program.run(f"DIZODIRU 2D2D tin=3 tout=18 fin={program.file('Overflow.fits')} "
                         f"fout={program.file('Overflow16.fits')} ;")
    message = "KVE1412 FITS overflow : data value exceeds depth of coding"
    if result.returncode == 0 or message not in result.stderr:
        fail(f"Overflow: exit {result.returncode} {result.stderr.strip()!r}, expected {message!r}")
    else:
        print("ok   blanks Overflow still fails")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fits_fidelity.py PATH_TO_kvwft")
    common.require_fitsverify()
    rng = np.random.default_rng(20261212)
    with tempfile.TemporaryDirectory(prefix="kvwft_fidelity_") as work:
        program = Program(sys.argv[1], work)
        check_cube_orderings(program, rng)
        check_own_cube_by_spectra(program, rng)
        check_degenerate_axes(program, rng)
        check_blank_inputs(program, rng)
        check_blank_outputs(program, rng)
    return common.exit_status("all FITS files read and written faithfully")


if __name__ == "__main__":
    sys.exit(main())
