"""FITS outputs keep their input's header, sky and spectral coordinates, as
astropy sees them.

Usage: fits_wcs_interop.py PATH_TO_kvwft

astropy writes cubes and images with full world coordinates (celestial SIN and
TAN projections, VRAD and FREQ spectral axes, a rotated PC matrix, a CD matrix,
an alternate description) and slice sets; kvwft converts them along every FITS
to FITS path. Every output must:
- give each of its pixels the world coordinates that the same data pixel has in
  the input (pixels are matched by their values, which are all different), to
  1e-9 relative, in every description;
- hold the input's other cards with their values and a HISTORY card of its own;
- pass fitsverify without errors and read with astropy.wcs without warnings.
Reordering a cube and back gives the input's cards and values again. Native and
old-format parameters survive a trip through FITS.

Needs astropy, numpy and fitsverify; a missing one is a failure, never a skip.
Exit status 0 when everything matched, 1 otherwise, every mismatch listed.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import warnings

# The library's FITS interoperability test checks for astropy and numpy on
# import, and judges fitsverify's reports for both tests.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_interop import fail, failures, run_fitsverify  # noqa: E402

import numpy as np  # noqa: E402
from astropy.io import fits  # noqa: E402
from astropy.wcs import WCS  # noqa: E402

LX, LY, LZ = 7, 6, 5  # all different; LZ < LX so cubes by spectra read as such
# Cards the program writes itself or that describe the array.
OWN = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "NAXIS3", "EXTEND", "COMMENT", "TIME_FIL", "KORVA",
       "DATAMIN", "DATAMAX", "KVORDER", "BLANK", "BSCALE", "BZERO", "HISTORY", ""}
CARRIED = {"OBJECT": "M 33", "TELESCOP": "VLA", "BUNIT": "Jy/beam", "BMAJ": 0.01, "BMIN": 0.005, "BPA": 30.0,
           "DATE-OBS": "2020-01-02T03:04:05", "MJD-OBS": 58850.12783564815, "SPECSYS": "LSRK"}

def kvwft(tool, *args):
    return subprocess.run([tool, "--quiet", *args], capture_output=True, text=True)


def run(tool, command):
    result = kvwft(tool, "run", command)
    if result.returncode != 0:
        fail(f"'{command}' exited {result.returncode}: {result.stderr.strip()}")
        return False
    return True


def celestial_cards(kind):
    """Cards of one description, keyed by (name, axis index) so they can be put in
    any axis order."""
    if kind == "sin_vrad":
        return {"CTYPE": {"x": "RA---SIN", "y": "DEC--SIN", "c": "VRAD"},
                "CRVAL": {"x": 83.63, "y": 22.01, "c": 1500.0},
                "CRPIX": {"x": 4.0, "y": 3.5, "c": 2.0},
                "CDELT": {"x": -0.0025, "y": 0.0025, "c": 650.0},
                "CUNIT": {"x": "deg", "y": "deg", "c": "m/s"}}
    return {"CTYPE": {"x": "RA---TAN", "y": "DEC--TAN", "c": "FREQ"},
            "CRVAL": {"x": 150.1, "y": 2.2, "c": 1.4200e9},
            "CRPIX": {"x": 3.5, "y": 2.25, "c": 1.0},
            "CDELT": {"x": -0.001, "y": 0.0015, "c": 1.5e5},
            "CUNIT": {"x": "deg", "y": "deg", "c": "Hz"}}


def make_header(kind, order, matrix, alternate):
    """A header for axes in `order` (a string of x, y, c in FITS order)."""
    header = fits.Header()
    cards = celestial_cards(kind)
    for i, axis in enumerate(order, start=1):
        for name, values in cards.items():
            if matrix == "cd" and name == "CDELT":
                continue
            header[f"{name}{i}"] = values[axis]
    angle = np.radians(30.0)
    rotation = {("x", "x"): np.cos(angle), ("x", "y"): -np.sin(angle),
                ("y", "x"): np.sin(angle), ("y", "y"): np.cos(angle)}
    for i, a in enumerate(order, start=1):
        for j, b in enumerate(order, start=1):
            if (a, b) not in rotation:
                continue
            if matrix == "pc":
                header[f"PC{i}_{j}"] = rotation[(a, b)]
            elif matrix == "cd":
                header[f"CD{i}_{j}"] = rotation[(a, b)] * cards["CDELT"][a]
    if matrix == "cd":
        header[f"CD{order.index('c') + 1}_{order.index('c') + 1}"] = cards["CDELT"]["c"]
    if matrix == "crota":
        header[f"CROTA{order.index('y') + 1}"] = 30.0
    if kind == "sin_vrad":
        header["RESTFRQ"] = 1.420405752e9
    if alternate:
        # A linear description in pixel-like units, as detectors' headers have.
        for i, axis in enumerate(order, start=1):
            header[f"CTYPE{i}A"] = {"x": "DETX", "y": "DETY", "c": "CHANNEL"}[axis]
            header[f"CRPIX{i}A"] = 1.0
            header[f"CRVAL{i}A"] = {"x": 10.0, "y": 20.0, "c": 0.0}[axis]
            header[f"CDELT{i}A"] = {"x": 0.5, "y": 0.25, "c": 1.0}[axis]
    for key, value in CARRIED.items():
        header[key] = value
    header["HISTORY"] = "made by the test"
    return header


def cube_data(order):
    """Values 1.. in the library's logical order, put in the file's axis order:
    every pixel has its own value."""
    logical = (np.arange(LX * LY * LZ, dtype=np.float32) + 1).reshape(LZ, LY, LX)  # (c, y, x)
    numpy_axes = {"x": 2, "y": 1, "c": 0}
    # astropy's array axes run from the last FITS axis to the first
    return np.ascontiguousarray(np.transpose(logical, [numpy_axes[a] for a in reversed(order)]))


def write(path, data, header):
    fits.PrimaryHDU(data, header).writeto(path, overwrite=True)


def load(path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with fits.open(path) as hdus:
            return hdus[0].header.copy(), np.array(hdus[0].data)


def descriptions(header):
    keys = [" "] + [k for k in "ABCDEFGHIJKLMNOPQRSTUVWXYZ" if f"CTYPE1{k}" in header]
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # astropy warns about anything odd in a header
        return {key: WCS(header, key=key) for key in keys}


def channel_of(header, key):
    """A slice's channel coordinate, kept in the program's own cards when its
    description has only the two celestial axes: {type: value}, or {}."""
    alt = key.strip()
    if f"KVCTYPE{alt}" not in header:
        return {}
    return {header[f"KVCTYPE{alt}"]: header[f"KVCVAL{alt}"]}


def sample(shape, rng):
    """Corners, centre and a random sample of array indexes."""
    corners = [tuple(0 if (k >> i) & 1 == 0 else n - 1 for i, n in enumerate(shape)) for k in range(2 ** len(shape))]
    centre = [tuple(n // 2 for n in shape)]
    random = [tuple(int(rng.integers(0, n)) for n in shape) for _ in range(12)]
    return corners + centre + random


def world(wcs, array_index, extra_axes):
    """World coordinates of an array index (numpy order) through a description
    with possibly more axes than the array, by axis type: outputs may put the
    axes in another order."""
    pixel = list(reversed(array_index)) + [0] * extra_axes
    values = wcs.wcs_pix2world(np.array([pixel], dtype=float), 0)[0]
    return dict(zip(wcs.wcs.ctype, values))


def same(a, b):
    return np.all(np.abs(a - b) <= 1e-9 * np.maximum(1.0, np.maximum(np.abs(a), np.abs(b))))


def same_world(a, b):
    return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)


def check_output(name, in_path, out_path, rng, squeezed=()):
    """Same world coordinates for the same data pixels, the cards carried, a
    clean file. The input's axes of the types `squeezed` (length 1) may have
    left the output's description."""
    run_fitsverify(out_path)
    in_header, in_data = load(in_path)
    out_header, out_data = load(out_path)
    try:
        in_wcs = descriptions(in_header)
        out_wcs = descriptions(out_header)
    except Warning as warning:
        fail(f"{name}: astropy warns about the header: {warning}")
        return
    if set(in_wcs) != set(out_wcs):
        fail(f"{name}: descriptions {sorted(out_wcs)} instead of {sorted(in_wcs)}")
        return
    where = {float(v): idx for idx, v in np.ndenumerate(in_data)}
    for index in sample(out_data.shape, rng):
        value = float(out_data[index])
        if value not in where:
            fail(f"{name}: value {value} at {index} is not an input value")
            return
        for key, wcs in out_wcs.items():
            got = {**world(wcs, index, wcs.naxis - out_data.ndim), **channel_of(out_header, key)}
            want = world(in_wcs[key], where[value], in_wcs[key].naxis - in_data.ndim)
            want = {k: v for k, v in want.items() if k in got or k not in squeezed}
            if not same_world(got, want):
                fail(f"{name}: description '{key}' at output pixel {index[::-1]} gives {got}, "
                     f"the input's pixel {where[value][::-1]} {want}")
                return
    for key, value in CARRIED.items():
        if out_header.get(key) != in_header.get(key):
            fail(f"{name}: {key} = {out_header.get(key)!r} instead of {in_header.get(key)!r}")
    history = [str(card.value) for card in out_header.cards if card.keyword == "HISTORY"]
    if "made by the test" not in history or not any(h.startswith("KVwFT ") for h in history):
        fail(f"{name}: HISTORY cards {history}")


def cards_of(header):
    return {card.keyword: card.value for card in header.cards if card.keyword not in OWN}


def same_cards(name, original, final):
    a, b = cards_of(original), cards_of(final)
    if set(a) != set(b):
        fail(f"{name}: cards {sorted(set(b) ^ set(a))} differ after the round trip")
        return
    for key in a:
        x, y = a[key], b[key]
        if isinstance(x, (int, float)) and not isinstance(x, bool):
            equal = isinstance(y, (int, float)) and abs(x - y) <= 1e-12 * max(1.0, abs(x))
        else:
            equal = str(x).rstrip() == str(y).rstrip()
        if not equal:
            fail(f"{name}: {key} = {y!r} after the round trip, {x!r} before")


def check_cubes(tool, work, rng):
    # (label, description, matrix, alternate)
    variants = [("sin", "sin_vrad", None, True), ("pc", "tan_freq", "pc", False), ("cd", "tan_freq", "cd", True),
                ("crota", "tan_freq", "crota", False)]
    # (input ordering, output code, what the routine does)
    paths = [("xyc", 4, 3, "channels to spectra"), ("xyc", 4, 14, "channels to spectra -64"),
             ("cxy", 3, 4, "spectra to channels -32"), ("cxy", 3, 15, "spectra to channels -64"),
             ("cxy", 3, 19, "spectra to channels 16-bit"), ("xyc", 4, 4, "channels to channels"),
             ("xyc", 4, 21, "channels to channels 32-bit"), ("cxy", 3, 3, "spectra to spectra"),
             ("cxy", 3, 18, "spectra to spectra 16-bit")]
    for label, kind, matrix, alternate in variants:
        for order in ("xyc", "cxy"):
            write(os.path.join(work, f"{label}_{order}.fits"), cube_data(order),
                  make_header(kind, order, matrix, alternate))
        for order, tin, tout, what in paths:
            src = os.path.join(work, f"{label}_{order}.fits")
            out = os.path.join(work, f"{label}_{order}_{tout}.fits")
            if run(tool, f"DIZODIRU 3D3D tin={tin} tout={tout} fin={src} fout={out} ;"):
                check_output(f"{label} {what}", src, out, rng)
        # Reordered and back to the same row order: the original's cards and values.
        for order, there, back in (("xyc", 3, 4), ("xyc", 14, 4), ("cxy", 4, 3), ("cxy", 4, 18)):
            src = os.path.join(work, f"{label}_{order}.fits")
            mid = os.path.join(work, f"{label}_{order}_mid.fits")
            end = os.path.join(work, f"{label}_{order}_back.fits")
            tin = 4 if order == "xyc" else 3
            if (run(tool, f"DIZODIRU 3D3D tin={tin} tout={there} fin={src} fout={mid} ;") and
                    run(tool, f"DIZODIRU 3D3D tin={7 - tin} tout={back} fin={mid} fout={end} ;")):
                check_output(f"{label} {order} there and back", src, end, rng)
                same_cards(f"{label} {order} there and back", load(src)[0], load(end)[0])


def check_stokes(tool, work, rng):
    """Cubes with a length-1 Stokes axis before or after the channels, which the
    reader squeezes: the output's description drops it when the matrix does not
    tie it to the other axes."""
    for label, stokes_axis in (("stokes_after", 4), ("stokes_before", 3)):
        header = make_header("sin_vrad", "xyc", "pc", False)
        # The channels move to the fourth axis when Stokes is the third.
        if stokes_axis == 3:
            for name in ("CTYPE", "CRVAL", "CRPIX", "CDELT", "CUNIT"):
                header[f"{name}4"] = header.pop(f"{name}3")
        header[f"CTYPE{stokes_axis}"], header[f"CRVAL{stokes_axis}"] = "STOKES", 1.0
        header[f"CRPIX{stokes_axis}"], header[f"CDELT{stokes_axis}"] = 1.0, 1.0
        data = cube_data("xyc")[np.newaxis] if stokes_axis == 4 else cube_data("xyc")[:, np.newaxis]
        src = os.path.join(work, f"{label}.fits")
        write(src, data, header)
        for tout in (3, 4):
            out = os.path.join(work, f"{label}_{tout}.fits")
            if run(tool, f"DIZODIRU 3D3D tin=4 tout={tout} fin={src} fout={out} ;"):
                check_output(f"{label} to code {tout}", src, out, rng, squeezed={"STOKES"})
                if "CTYPE4" in load(out)[0] or "WCSAXES" in load(out)[0]:
                    fail(f"{label} to code {tout}: the Stokes axis stays in the description")


def check_image(tool, work, rng):
    header = make_header("tan_freq", "xyc", "pc", True)
    for key in [k for k in header if k.endswith("3") or k.endswith("3A") or "_3" in k or k == "RESTFRQ"]:
        del header[key]
    src = os.path.join(work, "image.fits")
    write(src, cube_data("xyc")[0], header)
    for tout in (3, 14):
        out = os.path.join(work, f"image_{tout}.fits")
        if run(tool, f"DIZODIRU 2D2D tin=3 tout={tout} fin={src} fout={out} ;"):
            check_output(f"image to code {tout}", src, out, rng)


def macro(tool, work, command):
    """Slice sets are built from their pattern when the command runs from a
    macro file."""
    path = os.path.join(work, "job.kvm")
    with open(path, "w") as f:
        f.write(command + "\n")
    result = kvwft(tool, "macro", path)
    if result.returncode != 0:
        fail(f"macro '{command}' exited {result.returncode}: {result.stderr.strip()}")
    return result


def check_slices(tool, work, rng):
    for order, tin in (("xyc", 4), ("cxy", 3)):
        src = os.path.join(work, f"sin_{order}.fits")
        directory = os.path.join(work, f"slices_{order}")
        os.mkdir(directory)
        pattern = os.path.join(directory, "s??.fits")
        if macro(tool, work, f"DIZODIRU 3Ds tin={tin} tout=3 fin={src} fout={pattern} first=1 nc={LZ} ;").returncode:
            continue
        for c in range(LZ):
            check_output(f"slice {c + 1} of a cube by {order}", src, os.path.join(directory, f"s{c + 1:02d}.fits"), rng)
        # ... and the slices back into cubes of both orderings
        for tout in (4, 3):
            out = os.path.join(work, f"from_slices_{order}_{tout}.fits")
            command = f"DIZODIRU s3D tin=3 tout={tout} fin={pattern} fout={out} first=1 nc={LZ} lx={LX} ly={LY} ;"
            if macro(tool, work, command).returncode == 0:
                check_output(f"slices of a cube by {order} to code {tout}", src, out, rng)

    # Slices that astropy writes, with the channel as a third described axis.
    def write_slices(directory, spacing):
        os.mkdir(directory)
        data = cube_data("xyc")
        for c in range(LZ):
            header = make_header("sin_vrad", "xyc", "pc", False)
            header["WCSAXES"] = 3
            header["CRPIX3"] = 1.0
            header["CRVAL3"] = 1500.0 + spacing(c)
            fits.PrimaryHDU(data[c], header).writeto(os.path.join(directory, f"a{c + 1:02d}.fits"))
    even = os.path.join(work, "astropy_even")
    write_slices(even, lambda c: 650.0 * c)
    out = os.path.join(work, "from_astropy_slices.fits")
    command = f"DIZODIRU s3D tin=3 tout=4 fin={even}/a??.fits fout={out} first=1 nc={LZ} lx={LX} ly={LY} ;"
    if macro(tool, work, command).returncode == 0:
        run_fitsverify(out)
        wcs = descriptions(load(out)[0])[" "]
        got = wcs.wcs_pix2world(np.array([[0, 0, c] for c in range(LZ)], dtype=float), 0)[:, 2]
        if not same(got, 1500.0 + 650.0 * np.arange(LZ)):
            fail(f"cube from astropy's slices: channel values {got}")
    uneven = os.path.join(work, "astropy_uneven")
    write_slices(uneven, lambda c: 650.0 * c * c)
    refused = os.path.join(work, "from_uneven_slices.fits")
    path = os.path.join(work, "uneven.kvm")
    with open(path, "w") as f:
        f.write(f"DIZODIRU s3D tin=3 tout=4 fin={uneven}/a??.fits fout={refused} first=1 nc={LZ} lx={LX} ly={LY} ;\n")
    result = kvwft(tool, "macro", path)
    if result.returncode == 0 or "not evenly spaced" not in result.stderr or os.path.exists(refused):
        fail(f"uneven slices: exit {result.returncode}, stderr {result.stderr.strip()!r}, "
             f"output left: {os.path.exists(refused)}")


def native_file(path, nbdim, by_channels):
    """A native file with every parameter set to a value no default has."""
    lz = 1 if nbdim == 2 else LZ
    word0 = 2 if nbdim == 2 else (-3 if by_channels else 3)
    block = struct.pack("<i8siiifiif", word0, b"NGC7331 ", LX, LY, lz, 0.35, 12, 7, 2.0)
    if nbdim == 2:
        block += struct.pack("<iffii", 3, 10.5, 2.5, 17, 4)
    else:
        block += struct.pack("<9f", 6583.45, 8.28, 816.0, -12.5, 899.0, 6598.95, 6587.1, -45.0, 375.5)
    block = block.ljust(128, b"\0")
    comment = (b"A comment that runs over more than one of the 32-character pieces" + b"\0").ljust(128, b" ")
    with open(path, "wb") as f:
        f.write((np.arange(LX * LY * lz, dtype="<f4") + 1).tobytes() + block + comment)


def tail(path):
    with open(path, "rb") as f:
        return f.read()[-256:]


def info(tool, path):
    result = kvwft(tool, "info", "--json", path)
    if result.returncode != 0:
        fail(f"info {path}: {result.stderr.strip()}")
        return {}
    data = json.loads(result.stdout)
    data.pop("file", None)
    return data


def check_parameters(tool, work):
    # (name, nbdim, by_channels, native code, FITS code, kind of command)
    cases = [("image", 2, False, 0, 3, "2D2D"), ("by_spectra", 3, False, 0, 3, "3D3D"),
             ("by_channels", 3, True, 5, 4, "3D3D")]
    for name, nbdim, by_channels, native_code, fits_code, command in cases:
        ext = "KV2" if nbdim == 2 else "KV3"
        src = os.path.join(work, f"params_{name}.{ext}")
        mid = os.path.join(work, f"params_{name}.fits")
        back = os.path.join(work, f"params_{name}_back.{ext}")
        native_file(src, nbdim, by_channels)
        if not (run(tool, f"DIZODIRU {command} tin={native_code} tout={fits_code} fin={src} fout={mid} ;") and
                run(tool, f"DIZODIRU {command} tin={fits_code} tout={native_code} fin={mid} fout={back} ;")):
            continue
        run_fitsverify(mid)
        try:
            descriptions(load(mid)[0])
        except Warning as warning:
            fail(f"native {name} through FITS: astropy warns: {warning}")
        if tail(src) != tail(back):
            fail(f"native {name} through FITS: parameter block and comment changed:\n"
                 f"{tail(src)!r}\n{tail(back)!r}")
        if nbdim == 3 and load(mid)[0].get("RESTWAV") != float(np.float32(6583.45)) * 1e-10:
            fail(f"native {name} to FITS: RESTWAV {load(mid)[0].get('RESTWAV')}")

    # Old-format files: what their parameter files keep comes back.
    for name, nbdim, command, native_code, old_code, fits_code in (("image", 2, "2D2D", 0, 1, 3),
                                                                    ("cube", 3, "3D3D", 0, 1, 3)):
        ext = "VK2" if nbdim == 2 else "VK3"
        native = os.path.join(work, f"params_{'image' if nbdim == 2 else 'by_spectra'}.{'KV2' if nbdim == 2 else 'KV3'}")
        old = os.path.join(work, f"old_{name}.{ext}")
        mid = os.path.join(work, f"old_{name}.fits")
        back = os.path.join(work, f"old_{name}_back.{ext}")
        if (run(tool, f"DIZODIRU {command} tin={native_code} tout={old_code} fin={native} fout={old} ;") and
                run(tool, f"DIZODIRU {command} tin={old_code} tout={fits_code} fin={old} fout={mid} ;") and
                run(tool, f"DIZODIRU {command} tin={fits_code} tout={old_code} fin={mid} fout={back} ;")):
            before, after = info(tool, old), info(tool, back)
            if before != after:
                fail(f"old {name} through FITS: {after} instead of {before}")


def check_info(tool, work):
    result = kvwft(tool, "info", "--json", os.path.join(work, "sin_xyc.fits"))
    try:
        axes = json.loads(result.stdout).get("wcs", [])
    except json.JSONDecodeError:
        axes = []
    types = [axis.get("type") for axis in axes]
    if types != ["RA---SIN", "DEC--SIN", "VRAD"] or axes[2].get("unit") != "m/s" or axes[0].get("crval") != 83.63:
        fail(f"info --json WCS summary: {axes}")
    text = kvwft(tool, "info", os.path.join(work, "sin_cxy.fits")).stdout
    if "WCS axis 1: VRAD [m/s], 1500 at pixel 2, step 650\n" not in text or "WCS axis 2: RA---SIN [deg]" not in text:
        fail(f"info WCS summary:\n{text}")
    plain = os.path.join(work, "plain.fits")
    write(plain, cube_data("xyc"), fits.Header())
    if "wcs" in info(tool, plain) or "WCS" in kvwft(tool, "info", plain).stdout:
        fail("info shows world coordinates for a file without any")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    rng = np.random.default_rng(12)
    with tempfile.TemporaryDirectory() as work:
        check_cubes(tool, work, rng)
        check_image(tool, work, rng)
        check_stokes(tool, work, rng)
        check_slices(tool, work, rng)
        check_parameters(tool, work)
        check_info(tool, work)
    if failures:
        print(f"{len(failures)} mismatch(es)")
        return 1
    print("all FITS headers and world coordinates matched")
    return 0


if __name__ == "__main__":
    sys.exit(main())
