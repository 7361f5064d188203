import os
import subprocess

import pytest

KVWFT = os.environ.get("KVWFT_BINARY", "kvwft")


def run_cli(*args, cwd=None, check=True):
    """The command line program, as users run it."""
    result = subprocess.run([KVWFT, "--quiet", *map(str, args)], cwd=cwd, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError("kvwft %s failed (%d): %s" % (" ".join(map(str, args)), result.returncode, result.stderr))
    return result


@pytest.fixture(scope="session")
def dask_client():
    """One LocalCluster of two workers for the whole session: starting one
    takes seconds."""
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, dashboard_address=None)
    client = distributed.Client(cluster)
    yield client
    client.close()
    cluster.close()
