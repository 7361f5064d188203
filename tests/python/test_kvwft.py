"""The Python module against numpy arrays, the command line and astropy."""

import json
import os
import shutil
import signal
import threading
import time

import numpy as np
import pytest
from astropy.io import fits

import kvwft
from conftest import run_cli

SHAPE = (4, 3, 5)  # lz, ly, lx: three different lengths, so a swapped axis shows


def cube(integers=False):
    values = np.arange(np.prod(SHAPE), dtype=np.float32).reshape(SHAPE) * (1 if integers else 0.25) - 7
    values[1, 2, 3] = np.nan
    values[3, 0, 0] = np.nan
    return values


# Every output format: (format, bitpix, raw, what an undefined value reads
# back as). Integer formats get integer values; raw files are read back with
# their dimensions.
FORMATS = [
    ("native", None, None, np.nan),
    ("native-swapped", None, None, np.nan),
    ("old16", None, None, np.nan),
    ("fits", -32, None, np.nan),
    ("fits", -64, None, np.nan),
    ("fits", 16, None, np.nan),
    ("fits", 32, None, np.nan),
    ("zyn", None, None, 0.0),  # Zyn has no blank value
    ("raw-pc-f32", None, "raw-pc-f32", np.nan),
    ("raw-unix-f32", None, "raw-unix-f32", np.nan),
    ("raw-pc-i16", None, "raw-pc-i16", -32768.0),  # BlankValue clipped to int16
    ("raw-unix-i16", None, "raw-unix-i16", -32768.0),
]
EXTENSIONS = {"native": ".kv3", "native-swapped": ".kv3", "old16": ".vk3", "fits": ".fits", "zyn": "."}
ORDERS = {"old16": ["spectra"], "zyn": ["channels"]}
INTEGER = {"old16", "zyn", "raw-pc-i16", "raw-unix-i16"}


def integer_format(fmt, bitpix):
    return fmt in INTEGER or (bitpix is not None and bitpix > 0)


@pytest.mark.parametrize("fmt,bitpix,raw,blank", FORMATS, ids=lambda v: str(v))
def test_cube_round_trip_every_format(tmp_path, fmt, bitpix, raw, blank):
    values = cube(integers=integer_format(fmt, bitpix))
    expected = np.where(np.isnan(values), blank, values)
    for order in ORDERS.get(fmt, ["spectra", "channels"]):
        path = str(tmp_path / ("cube-" + order + EXTENSIONS.get(fmt, ".raw")))
        report = kvwft.write(path, values, format=fmt, order=order, bitpix=bitpix, comment="round trip")
        assert report["written"] == values.size
        options = dict(from_=raw, lx=SHAPE[2], ly=SHAPE[1], nc=SHAPE[0], input_order=order) if raw else {}
        back, info = kvwft.read(path, **options)
        assert back.dtype == np.float32 and back.shape == SHAPE
        np.testing.assert_array_equal(back, expected, err_msg="%s by %s" % (fmt, order))
        if not raw:
            assert info["order"] == "by " + order
            assert info["swapped"] == (fmt == "native-swapped")


def test_fits_8_round_trip(tmp_path):
    # Bytes hold 0..254 and BLANK 255: values shifted into that range.
    values = cube(integers=True) + 7
    for order in ("spectra", "channels"):
        path = str(tmp_path / ("bytes-" + order + ".fits"))
        kvwft.write(path, values, format="fits", order=order, bitpix=8)
        with fits.open(path) as hdul:
            assert hdul[0].header["BITPIX"] == 8
        back, _ = kvwft.read(path)
        np.testing.assert_array_equal(back, values, err_msg="FITS 8 by " + order)


@pytest.mark.parametrize("fmt,bitpix,raw,blank", [f for f in FORMATS if f[0] != "zyn"], ids=lambda v: str(v))
def test_image_round_trip(tmp_path, fmt, bitpix, raw, blank):
    values = cube(integers=integer_format(fmt, bitpix))[1]
    expected = np.where(np.isnan(values), blank, values)
    path = str(tmp_path / ("image" + EXTENSIONS.get(fmt, ".raw").replace("3", "2")))
    kvwft.write(path, values, format=fmt, bitpix=bitpix)
    back, _ = kvwft.read(path, **(dict(from_=raw, lx=SHAPE[2], ly=SHAPE[1]) if raw else {}))
    np.testing.assert_array_equal(back, expected)


def test_fits_orientation_against_astropy(tmp_path):
    # Line 0 is the top line: the last FITS row.
    image = cube()[0]
    kvwft.write(tmp_path / "i.fits", image)
    np.testing.assert_array_equal(fits.getdata(tmp_path / "i.fits")[::-1], image)
    made = np.random.default_rng(1).random((6, 5), dtype=np.float32)
    fits.PrimaryHDU(made).writeto(tmp_path / "astropy.fits")
    np.testing.assert_array_equal(kvwft.read(tmp_path / "astropy.fits")[0], made[::-1])


def test_read_equals_dump_of_cli_outputs(tmp_path):
    """Files the command line wrote, from a FITS cube astropy wrote, read as
    `kvwft dump` lists them."""
    made = np.random.default_rng(2).random((4, 3, 5), dtype=np.float32) * 100  # NAXIS1 5, NAXIS2 3, NAXIS3 4
    made[2, 1, 0] = np.nan
    source = tmp_path / "made.fits"
    fits.PrimaryHDU(made).writeto(source)  # by channels: three axes with NAXIS1 >= NAXIS3
    outputs = []
    for name, order in [("c.kv3", "channels"), ("s.kv3", "spectra"), ("s.fits", "spectra"), ("c.fits", "channels"),
                        ("s.vk3", "spectra")]:
        run_cli("convert", source, tmp_path / name, "--order", order)
        outputs.append(tmp_path / name)
    for path in [source, *outputs]:
        values, info = kvwft.read(path)
        assert values.shape == (info["lz"], info["ly"], info["lx"])
        for x, y in [(1, 1), (5, 3), (2, 2)]:
            listed = json.loads(run_cli("dump", path, x, y, "--json").stdout)["values"]
            listed = np.array([np.nan if v is None else v for v in listed], dtype=np.float32)
            if path.suffix == ".vk3":
                listed[listed < -31999] = np.nan  # the dump lists stored values
            np.testing.assert_array_equal(values[:, y - 1, x - 1], listed, err_msg=str(path))


def test_write_then_cli_info_agrees(tmp_path):
    values = cube()
    path = tmp_path / "p.kv3"
    kvwft.write(path, values, comment="M 82 in H alpha", scale=2.5, xl1=6563.0, ix0=7)
    listed = json.loads(run_cli("info", path, "--json").stdout)
    assert (listed["lx"], listed["ly"], listed["lz"]) == (5, 3, 4)
    assert listed["comment"] == "M 82 in H alpha"
    assert listed["parameters"]["scale"] == 2.5 and listed["parameters"]["xl1"] == 6563.0
    assert listed["parameters"]["ix0"] == 7
    assert kvwft.info(path) == listed
    with pytest.raises(TypeError):
        kvwft.write(tmp_path / "q.kv3", values, bogus=1)


def test_open_reads_parts(tmp_path):
    values = cube(integers=True)
    for name, order in [("s.kv3", "spectra"), ("c.kv3", "channels"), ("s.fits", "spectra"), ("c.fits", "channels"),
                        ("z.", "channels")]:
        kvwft.write(tmp_path / name, np.nan_to_num(values) if name == "z." else values, order=order)
        expected = np.nan_to_num(values) if name == "z." else values
        with kvwft.open(tmp_path / name) as f:
            assert f.shape == SHAPE
            np.testing.assert_array_equal(f.spectrum(4, 2), expected[:, 2, 4])
            np.testing.assert_array_equal(f.plane(1), expected[1])
            np.testing.assert_array_equal(f.line(2, channel=3), expected[3, 2])
            with pytest.raises(IndexError):
                f.spectrum(5, 0)
            with pytest.raises(IndexError):
                f.plane(-1)


def test_errors_raise_kvwft_error_with_the_library_code(tmp_path):
    (tmp_path / "text.kv3").write_text("not a data file")
    kvwft.write(tmp_path / "there.fits", cube())
    cases = [
        (lambda: kvwft.info(tmp_path / "missing.kv3"), 41, "KVE41 Open file : cannot open file"),
        (lambda: kvwft.read(tmp_path / "missing.kv3"), 41, "KVE41 Open file : cannot open file"),
        (lambda: kvwft.convert(tmp_path / "missing.kv3", tmp_path / "o.fits"), 41, "KVE41 Open file : cannot open file"),
        (lambda: kvwft.convert(tmp_path / "there.fits", tmp_path / "there.fits"), 0, None),
        (lambda: kvwft.run("DIZODIRU 3D3D tin=99 tout=0 fin=a.kv3 fout=b.kv3 ;"), 0,
         "Macro line 0 : error : string #2 : tin"),
        (lambda: kvwft.run("DIZODIRU 3D3D tin=0 tout=0 fin=%s fout=%s ;" % (tmp_path / "missing.kv3", tmp_path / "o.kv3")),
         41, "KVE41 Open file : cannot open file"),
    ]
    for call, code, message in cases:
        with pytest.raises(kvwft.Error) as raised:
            call()
        assert raised.value.code == code, raised.value
        if message is not None:
            assert raised.value.message == message
    with pytest.raises(kvwft.Error) as raised:
        kvwft.info(tmp_path / "text.kv3")
    assert raised.value.message.startswith("KVE%d " % raised.value.code) and raised.value.code > 0
    assert not (tmp_path / "o.fits").exists() and not (tmp_path / "o.kv3").exists()


def test_convert_reports_and_refuses_to_replace(tmp_path):
    kvwft.write(tmp_path / "in.kv3", cube())
    report = kvwft.convert(tmp_path / "in.kv3", tmp_path / "out.vk3", a=2.0)
    assert report["completed"] and report["written"] == cube().size and report["blank"] == 2
    assert report["truncated"] > 0 and report["integer_output"]
    assert "a=2" in report["command"]
    with pytest.raises(kvwft.Error, match="exists; give --force"):
        kvwft.convert(tmp_path / "in.kv3", tmp_path / "out.vk3")
    assert kvwft.convert(tmp_path / "in.kv3", tmp_path / "out.vk3", force=True)["completed"]
    assert kvwft.convert(tmp_path / "in.kv3", tmp_path / "x.fits", dry_run=True)["command"].startswith("DIZODIRU 3D3D")
    assert not (tmp_path / "x.fits").exists()


def big_cube(tmp_path):
    path = tmp_path / "big.kv3"
    kvwft.write(path, np.ones((64, 256, 256), dtype=np.float32), order="spectra")
    return path


def leftovers(directory):
    return sorted(p.name for p in directory.iterdir() if p.name not in ("big.kv3",))


def test_keyboard_interrupt_leaves_nothing(tmp_path):
    source = big_cube(tmp_path)
    calls = []

    def progress(percent, status):
        calls.append(percent)
        if len(calls) == 1:
            os.kill(os.getpid(), signal.SIGINT)  # Ctrl-C, as the terminal sends it
            # The signal is seen at the next poll, 50 ms on, and the
            # conversion may be over by then: it waits here instead.
            time.sleep(0.06)

    with pytest.raises(KeyboardInterrupt):
        kvwft.convert(source, tmp_path / "out.fits", order="channels", progress=progress)
    assert leftovers(tmp_path) == []
    # A callback's own exception stops the conversion the same way.
    with pytest.raises(ZeroDivisionError):
        kvwft.convert(source, tmp_path / "out.fits", progress=lambda percent, status: 1 / 0)
    assert leftovers(tmp_path) == []


def test_long_calls_release_the_interpreter(tmp_path):
    source = big_cube(tmp_path)
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    started = time.monotonic()
    kvwft.convert(source, tmp_path / "out.kv3", order="channels")
    elapsed = time.monotonic() - started
    done.set()
    counter.join()
    # The counting thread ran while the conversion did.
    assert elapsed < 0.05 or len(ticks) > 10


def test_run_macro_returns_every_report(tmp_path):
    for i in range(2):
        kvwft.write(tmp_path / ("in%d.kv3" % i), cube())
    (tmp_path / "m.KVM").write_text("DIZODIRU 3D3D tin=0 tout=3 fin=in0.kv3 fout=o0.fits ;\n"
                                    "// comment ;\nDIZODIRU 3D3D tin=0 tout=1 a=4 fin=in1.kv3 fout=o1.vk3 ;\n")
    here = os.getcwd()
    result = kvwft.run_macro(tmp_path / "m.KVM")
    assert os.getcwd() == here
    assert [r["written"] for r in result["conversions"]] == [cube().size] * 2
    assert (tmp_path / "o1.vk3").exists() and (tmp_path / "KVw_mac.log").exists()
    (tmp_path / "bad.KVM").write_text("DIZODIRU 3D3D tin=0 tout=3 fin=none.kv3 fout=o2.fits ;\n")
    with pytest.raises(kvwft.Error) as raised:
        kvwft.run_macro(tmp_path / "bad.KVM")
    assert raised.value.code == 41


MACRO = """// persistent values: a, b, lx, ly, nc carry over to the lines after them ;
DIZODIRU 3D3D tin=0 tout=3 a=2 b=1 fin=in0.kv3 fout=out0.fits ;
DIZODIRU 3D3D tin=0 tout=1 fin=in1.kv3 fout=out1.vk3 ;
DIZODIRU 3D3D tin=9 tout=0 lx=5 ly=3 nc=4 fin=raw2.bin fout=out2.kv3 ;
__PARAMS dd=sub ;
DIZODIRU 3D3D tin=9 tout=4 a=0.5 fin=raw3.bin fout=out3.fits ;
DIZODIRU 3D3D tin=0 tout=18 b=0 fin=in4.kv3 fout=out4.fits ;
"""


def macro_directory(path):
    """A macro whose later lines leave out values an earlier line gave."""
    (path / "sub").mkdir(parents=True)
    rng = np.random.default_rng(3)
    for i in (0, 1):
        kvwft.write(path / ("in%d.kv3" % i), rng.random(SHAPE, dtype=np.float32) * 100)
    kvwft.write(path / "sub" / "in4.kv3", rng.random(SHAPE, dtype=np.float32) * 100)
    kvwft.write(path / "raw2.bin", rng.random(SHAPE, dtype=np.float32), format="raw-pc-f32", order="channels")
    kvwft.write(path / "sub" / "raw3.bin", rng.random(SHAPE, dtype=np.float32), format="raw-pc-f32", order="channels")
    (path / "run.KVM").write_text(MACRO)
    return path / "run.KVM"


OUTPUTS = ["out0.fits", "out1.vk3", "out1.%%3", "out2.kv3", "sub/out3.fits", "sub/out4.fits"]


def same_output(a, b):
    """Equal files; FITS headers without the TIME_FIL card, which holds the time of writing."""
    if a.suffix != ".fits":
        return a.read_bytes() == b.read_bytes()
    with fits.open(a) as fa, fits.open(b) as fb:
        ha, hb = fa[0].header.copy(), fb[0].header.copy()
        for h in (ha, hb):
            h.remove("TIME_FIL", ignore_missing=True)
        return ha == hb and np.array_equal(fa[0].data, fb[0].data, equal_nan=True)


def test_shards_together_equal_the_whole_run(tmp_path):
    whole = macro_directory(tmp_path / "whole")
    run_cli("macro", whole)
    sharded = macro_directory(tmp_path / "sharded")
    produced = []
    for index in range(3):
        before = {p for p in sharded.parent.rglob("out*")}
        run_cli("macro", "--shard", "%d/3" % index, sharded)
        produced.append({p for p in sharded.parent.rglob("out*")} - before)
        assert (sharded.parent / ("KVw_mac.%dof3.log" % index)).exists()
    assert all(produced) and not set.intersection(*produced)  # every shard ran its own
    for name in OUTPUTS:
        assert same_output(whole.parent / name, sharded.parent / name), name
    for bad in ["3/3", "1", "-1/2", "0/0", "a/b"]:
        assert run_cli("macro", "--shard", bad, sharded, check=False).returncode == 2


def test_convert_many_resolves_the_macro_like_a_run(tmp_path, dask_client):
    from kvwft import batch

    whole = macro_directory(tmp_path / "whole")
    run_cli("macro", whole)
    parallel = macro_directory(tmp_path / "parallel")
    rows = batch.convert_many(parallel, client=dask_client)
    assert [r["ok"] for r in rows] == [True] * 5, batch.as_table(rows)
    for name in OUTPUTS:
        assert same_output(whole.parent / name, parallel.parent / name), name


def test_convert_many_reports_a_failure_and_goes_on(tmp_path, dask_client):
    from kvwft import batch

    kvwft.write(tmp_path / "a.kv3", cube())
    pairs = [(tmp_path / "a.kv3", tmp_path / "a.fits"), (tmp_path / "missing.kv3", tmp_path / "m.fits"),
             (tmp_path / "a.kv3", tmp_path / "a.vk3")]
    rows = batch.convert_many(pairs, client=dask_client, a=2.0)
    assert [r["ok"] for r in rows] == [True, False, True]
    assert rows[1]["code"] == 41 and rows[1]["message"].startswith("KVE41")
    assert "a=2" in rows[2]["report"]["command"]
    assert (tmp_path / "a.fits").exists() and not (tmp_path / "m.fits").exists()
    assert "FAILED" in batch.as_table(rows)


def test_a_macro_that_does_not_decode_sends_nothing(tmp_path):
    from kvwft import batch

    (tmp_path / "bad.KVM").write_text("DIZODIRU 3D3D tin=0 tout=3 fin=a.kv3 fout=a.fits ;\nDIZODIRU 3D3D tin=0 ;\n")
    with pytest.raises(kvwft.Error) as raised:
        batch.tasks_of(tmp_path / "bad.KVM")
    assert raised.value.message == "DIZODIRU parameters missing" and raised.value.code == 0
    with pytest.raises(kvwft.Error) as raised:
        batch.tasks_of(tmp_path / "none.KVM")
    assert raised.value.code == 510
