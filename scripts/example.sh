#!/usr/bin/env bash
# Set-up, then the bundled example: every command of examples/commands.kvm
# through `kvwft run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
status=0
# Commands end at ";" and may run over several lines, as in a macro file.
while IFS= read -r command; do
    [ -n "${command// /}" ] || continue
    echo "== ${command};"
    build/cli/kvwft run "${command};" || status=$?
done < <(tr -d '\r\n' < examples/commands.kvm | tr ';' '\n')
exit $status
