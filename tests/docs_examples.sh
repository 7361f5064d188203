#!/usr/bin/env bash
# Runs the example commands of the users' documentation, in order, in a
# scratch directory holding the bundled example cube: what a user copies from
# docs/cli.md and docs/command-language.md must work as written.
set -u
kvwft_binary=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The lines of the code block under "## Examples, one for each kind".
examples() {
    awk '/^## Examples, one for each kind/ { section = 1; next }
         section && /^```/ { if (inside) exit; inside = 1; next }
         inside { print }' "$1"
}

# The shell lines call `kvwft`: this one.
kvwft() { "$kvwft_binary" --quiet "$@"; }

run_examples() {  # run_examples DOC MODE: MODE "run" gives each line to kvwft run, "shell" runs it
    local doc=$1 mode=$2 count=0 line status
    rm -rf "${work:?}"/* && cp "$root/examples/example_cube.raw" "$work/"
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        count=$((count + 1))
        if [ "$mode" = run ]; then
            (cd "$work" && kvwft run "$line") >/dev/null 2>"$work/err.txt"
        else
            (cd "$work" && eval "$line") >/dev/null 2>"$work/err.txt"
        fi
        status=$?
        if [ "$status" = 0 ]; then
            echo "ok   $(basename "$doc"): $line"
        else
            echo "FAIL $(basename "$doc"): $line: exit $status: $(cat "$work/err.txt")"; failures=$((failures + 1))
        fi
    done < <(examples "$doc")
    [ "$count" -ge 4 ] || { echo "FAIL $(basename "$doc"): $count examples found"; failures=$((failures + 1)); }
}

run_examples "$root/docs/command-language.md" run
[ -f "$work/rebuilt.fits" ] && [ -f "$work/image16.fits" ] || { echo "FAIL command-language outputs"; failures=$((failures + 1)); }
run_examples "$root/docs/cli.md" shell
[ -f "$work/rebuilt.kv3" ] && [ -f "$work/image.vk2" ] || { echo "FAIL cli outputs"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
