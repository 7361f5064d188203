#!/usr/bin/env bash
# Runs the installed-style binary the way scripts do and checks exit statuses
# and the exact bytes written to stderr.
set -u
kvwft=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect NAME STATUS STDERR -- ARGS...
    local name=$1 status=$2 stderr=$3
    shift 4
    "$kvwft" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" != "$status" ]; then
        echo "FAIL $name: exit $got, expected $status"; failures=$((failures + 1)); return
    fi
    if [ "$stderr" != "-" ] && [ "$(cat "$work/err")" != "$stderr" ]; then
        echo "FAIL $name: stderr '$(cat "$work/err")', expected '$stderr'"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

expect "bad tin for 2D2D" 1 "Macro line 0 : error : string #2 : tin" -- \
    run 'DIZODIRU 2D2D tin=12 tout=0 fin=a fout=b ;'
expect "same in lower case" 1 "Macro line 0 : error : string #2 : tin" -- \
    run 'dizodiru 2d2d tin=12 tout=0 fin=a fout=b ;'
expect "missing fout" 1 "DIZODIRU parameters missing" -- run 'DIZODIRU 3D3D tin=0 tout=3 fin=a ;'
expect "decoded" 0 "" -- run 'DIZODIRU 3D3D tin=13 tout=23 fin=a fout=b ;'
expect "comment" 0 "" -- run '// nothing ;'
expect "no subcommand" 2 - --
expect "unknown option" 2 - -- run --frobnicate 'x ;'
expect "help" 0 - -- --help
expect "version" 0 - -- --version
grep -q '^kvwft [0-9]' <("$kvwft" --version) || { echo "FAIL version text"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
