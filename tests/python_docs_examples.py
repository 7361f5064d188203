"""Runs the examples of docs/python.md and docs/cluster.md as a user would:
each document's Python blocks in order, as one script, in a scratch
directory; the Slurm script once per array task, with the variables Slurm
sets. Usage: python_docs_examples.py DOCS_DIRECTORY"""

import os
import re
import subprocess
import sys
import tempfile

BLOCK = re.compile(r"^```(\w+)\n(.*?)^```", re.S | re.M)


def blocks(path, language):
    with open(path) as doc:
        return [code for lang, code in BLOCK.findall(doc.read()) if lang == language]


def run(command, cwd, env=None):
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    if result.returncode != 0:
        print(result.stderr, end="")
        raise SystemExit("FAIL %s: exit %d" % (" ".join(command), result.returncode))


def main(docs):
    for name in ("python.md", "cluster.md"):
        python = blocks(os.path.join(docs, name), "python")
        if not python:
            raise SystemExit("FAIL %s: no Python example" % name)
        with tempfile.TemporaryDirectory() as work:
            script = os.path.join(work, "example.py")
            with open(script, "w") as out:
                out.write("\n".join(python))
            run([sys.executable, script], work)
            print("ok   %s: %d Python blocks" % (name, len(python)))
            for shell in blocks(os.path.join(docs, name), "bash"):
                if "#SBATCH --array=0-3" not in shell:
                    continue
                with open(os.path.join(work, "convert.sh"), "w") as out:
                    out.write(shell)
                # The macro of the Python example, less its failing line.
                with open(os.path.join(work, "jobs.kvm")) as macro:
                    lines = [line for line in macro if "missing" not in line]
                with open(os.path.join(work, "jobs.kvm"), "w") as macro:
                    macro.writelines(lines)
                for task in range(4):
                    env = dict(os.environ, SLURM_ARRAY_TASK_ID=str(task), SLURM_ARRAY_TASK_COUNT="4")
                    run(["bash", "convert.sh"], work, env)
                logs = sorted(f for f in os.listdir(work) if f.startswith("KVw_mac.") and "of4" in f)
                if len(logs) != 4:
                    raise SystemExit("FAIL %s: Slurm logs %s" % (name, logs))
                print("ok   %s: the Slurm array script, 4 tasks" % name)


if __name__ == "__main__":
    main(sys.argv[1])
