"""Many conversions at once on a dask.distributed cluster.

convert_many() takes (source, destination) pairs, or a macro file whose
commands are first decoded in order, as a run of the macro would decode them,
and then run as independent tasks. See docs/cluster.md.
"""

import os

from . import Error, _kvwft

__all__ = ["convert_many", "tasks_of", "as_table"]


def tasks_of(pairs_or_macro, **options):
    """The commands or convert() options that convert_many() submits, one per
    conversion, in the macro's or the pairs' order."""
    if isinstance(pairs_or_macro, (str, os.PathLike)):
        if options:
            raise TypeError("the commands of a macro carry their own options")
        return [{"command": c} for c in _kvwft.decode_macro(os.fspath(pairs_or_macro))]
    tasks = []
    for src, dst in pairs_or_macro:
        task = dict(options)
        task.update(src=os.path.abspath(os.fspath(src)), dst=os.path.abspath(os.fspath(dst)))
        tasks.append(task)
    return tasks


def _run_task(task):
    """One conversion on a worker: the report, or the failure, as a row."""
    row = {"command": task.get("command"), "src": task.get("src"), "dst": task.get("dst"), "ok": False,
           "code": None, "message": None, "report": None}
    try:
        if "command" in task:
            report = _kvwft.run(task["command"])
        else:
            report = _kvwft.convert(dict(task))
        row.update(ok=True, report=report, command=report.get("command", row["command"]))
    except Error as e:
        row.update(code=e.code, message=str(e))
    return row


def convert_many(pairs_or_macro, client=None, **options):
    """Runs every conversion as one task on a dask.distributed client and
    returns one row per conversion, in order: a dict with command (or src and
    dst), ok, code and message of a failure, and the conversion report. A
    failed conversion is reported in its row; the others go on.

    `client` is a distributed.Client, a scheduler address such as
    "tcp://head:8786", or None for a LocalCluster of this machine (closed
    again at the end). `options` are convert()'s, for pairs only."""
    from distributed import Client, LocalCluster

    tasks = tasks_of(pairs_or_macro, **options)
    owned = []
    if client is None:
        cluster = LocalCluster(processes=True, threads_per_worker=1, dashboard_address=None)
        owned.append(cluster)
        client = Client(cluster)
        owned.insert(0, client)
    elif isinstance(client, str):
        client = Client(client)
        owned.append(client)
    try:
        futures = client.map(_run_task, tasks, pure=False)
        rows = client.gather(futures)
    finally:
        for thing in owned:
            thing.close()
    return rows


def as_table(rows):
    """The rows as text, one line per conversion: a quick look for a terminal."""
    lines = []
    for row in rows:
        what = row["command"] or "%s -> %s" % (row["src"], row["dst"])
        if row["ok"]:
            r = row["report"]
            lines.append("ok      %s  (%s values, %s blank)" % (what, r.get("written"), r.get("blank")))
        else:
            lines.append("FAILED  %s  %s" % (what, (row["message"] or "").replace("\n", " / ")))
    return "\n".join(lines)
