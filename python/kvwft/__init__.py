"""Python access to every format KVwFT reads and writes.

Arrays are float32 and indexed [y, x] for images and [channel, y, x] for
cubes, with y = 0 the top line of the image as the program shows it (for a
FITS image or a FITS cube by spectra that is the last FITS row; FITS cubes by
channels are read bottom up, as the program's conversions read them, so that
a pixel is the same one in every format). Undefined values are NaN.
See docs/python.md.
"""

import os
import shutil
import tempfile

import numpy

from . import _kvwft

__all__ = ["Error", "info", "read", "open", "write", "convert", "run", "run_macro", "DataFile"]


class Error(Exception):
    """A failure the library reported: `code` is its status code (0 for the
    messages of the command language and of the checks, which have none),
    `message` its exact text, `detail` the line that says more."""

    def __init__(self, code, message, detail=""):
        super().__init__(message if not detail else message + "\n" + detail)
        self.code = code
        self.message = message
        self.detail = detail


def info(path):
    """What `kvwft info --json` gives, as a dict."""
    return _kvwft.info(os.fspath(path))


class _NativeCopy:
    """A file converted through the core into a native file in a private
    directory, removed with this object: Zyn data are delta coded and cannot
    be read in parts, and raw arrays carry no dimensions of their own."""

    def __init__(self, path, options):
        self.directory = tempfile.mkdtemp(prefix="kvwft-")
        cube = "nc" in options or not options
        self.path = os.path.join(self.directory, "copy.kv3" if cube else "copy.kv2")
        try:
            order = {"order": "spectra"} if cube else {}
            _kvwft.convert(dict(options, src=path, dst=self.path, to="native", **order))
        except BaseException:
            self.remove()
            raise

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)


def _readable(path, raw):
    """The description of the file and, for Zyn and raw files, its native copy."""
    path = os.fspath(path)
    if raw:
        copy = _NativeCopy(path, raw)
        return _kvwft.info(copy.path), copy
    description = _kvwft.info(path)
    copy = _NativeCopy(path, {}) if _kvwft.is_zyn_kind(description["kind"]) else None
    return description, copy


class DataFile:
    """A data file open for reading parts of it: `line(y, channel=0)`,
    `spectrum(x, y)`, `plane(channel)`, `read()`; each reads only what it
    returns. Use as a context manager, or call close(). A raw array needs
    the options `kvwft convert` takes for it: from_, lx, ly, nc, input_order."""

    def __init__(self, path, **raw):
        self.info, self._copy = _readable(path, raw)
        try:
            self._file = _kvwft.DataFile(self._copy.path if self._copy else os.fspath(path))
        except BaseException:
            self._remove_copy()
            raise

    @property
    def shape(self):
        return self._file.shape

    @property
    def by_channels(self):
        return self._file.by_channels

    def line(self, y, channel=0):
        return self._file.line(y, channel)

    def spectrum(self, x, y):
        return self._file.spectrum(x, y)

    def plane(self, channel):
        return self._file.plane(channel)

    def read(self):
        return self._file.read_all()

    def close(self):
        self._file.close()
        self._remove_copy()

    def _remove_copy(self):
        if self._copy:
            self._copy.remove()
            self._copy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def open(path, **raw):  # noqa: A001 - the package's own open
    """Opens a data file for reading parts of it (see DataFile)."""
    return DataFile(path, **raw)


def read(path, **raw):
    """The whole file as (array, info): float32 of shape (ly, lx) or
    (lz, ly, lx), blanks as NaN; info is what info() gives, with the stored
    parameters and the comment. Raw arrays need from_, lx, ly (and nc)."""
    with DataFile(path, **raw) as f:
        return f.read(), f.info


_WRITE_OPTIONS = ("order", "bitpix", "a", "b")


def write(path, array, format=None, order=None, comment="", overwrite=False, bitpix=None, progress=None,
          **parameters):
    """Writes a numpy array (ly, lx) or (lz, ly, lx) as `format` (a name of
    `kvwft formats`, or a code; by default from the extension of `path`).
    `order` is "spectra" or "channels" for cubes; NaN becomes each format's
    blank; `parameters` are native parameters such as scale or xl1. The file
    is written through the program's own conversion from a native file, so it
    is the file `kvwft convert` would write. Returns the conversion report."""
    path = os.fspath(path)
    array = numpy.asarray(array, dtype=numpy.float32)
    if array.ndim == 3 and order is None:
        # Zyn files are written by channels only (from a cube by spectra).
        zyn = str(format) in ("zyn", "2") if format is not None else path.endswith(".")
        order = "channels" if zyn else "spectra"
    directory = tempfile.mkdtemp(prefix="kvwft-")
    try:
        source = os.path.join(directory, "array.kv3" if array.ndim == 3 else "array.kv2")
        # The native copy has the other ordering: a reordering conversion then
        # writes the output, one whose lines run the way read() reads them in
        # every format (the conversions that keep a FITS cube's ordering turn
        # its planes over).
        if array.ndim == 3 and order == "channels" and _keeps_fits_lines(path, format, bitpix):
            array = array[:, ::-1, :]
        _kvwft.write_native(source, array, order == "spectra", comment, parameters)
        options = {"src": source, "dst": path, "to": None if format is None else str(format), "order": order,
                   "bitpix": bitpix, "force": overwrite}
        return _kvwft.convert(options, progress)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


# FITS cubes by channels of these codes are written from a cube by spectra
# without the turn of the lines that code 4 (BITPIX -32) gets; read() reads
# every FITS cube by channels as code 4 is written.
_FITS_CHANNELS_KEEPING_LINES = {"15", "17", "19", "21"}


def _keeps_fits_lines(path, format, bitpix):
    if format is not None and str(format) in _FITS_CHANNELS_KEEPING_LINES:
        return True
    fits = str(format) == "fits" if format is not None else path.lower().endswith((".fits", ".fit", ".fts"))
    return fits and bitpix not in (None, -32)


def convert(src, dst, progress=None, **options):
    """`kvwft convert SRC DST` with its options as keywords: from_, to,
    input_order, order, bitpix, lx, ly, nc, a, b, first, cfht, force,
    dry_run. Returns the conversion report as a dict."""
    options = dict(options, src=os.fspath(src), dst=os.fspath(dst))
    return _kvwft.convert(options, progress)


def run(command, progress=None):
    """Runs one DIZODIRU command as `kvwft run` does; returns its report."""
    return _kvwft.run(command, progress)


def run_macro(path, progress=None):
    """Runs a macro file as `kvwft macro` does (its log KVw_mac.log beside
    it); returns {"macro": path, "conversions": [report, ...]}."""
    return _kvwft.run_macro(os.fspath(path), progress)


def decode_macro(path):
    """The macro's DIZODIRU commands decoded in order, each written out whole
    (values a line leaves out resolved from the lines before it, names made
    absolute), so that they can run in any order, anywhere."""
    return _kvwft.decode_macro(os.fspath(path))
