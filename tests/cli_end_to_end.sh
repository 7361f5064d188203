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
expect "missing input" 1 "KVE41 Open file : cannot open file" -- run "DIZODIRU 3D3D tin=13 tout=23 lx=2 ly=2 nc=2 fin=$work/none fout=$work/b ;"
expect "comment" 0 "" -- run '// nothing ;'
expect "no subcommand" 2 - --
expect "unknown option" 2 - -- run --frobnicate 'x ;'
expect "help" 0 - -- --help
expect "version" 0 - -- --version
grep -q '^kvwft [0-9]' <("$kvwft" --version) || { echo "FAIL version text"; failures=$((failures + 1)); }

# A macro run in its own directory, with its log there and echoed on stdout.
mkdir "$work/m"
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2\n fin=in.raw fout=out.fits;\n// done ;' > "$work/m/job.kvm"
head -c 16 /dev/zero > "$work/m/in.raw"
expect "macro" 0 "" -- macro "$work/m/job.kvm"
[ -f "$work/m/out.fits" ] && [ -f "$work/m/KVw_mac.log" ] || { echo "FAIL macro outputs"; failures=$((failures + 1)); }
[ "$(tail -n 1 "$work/m/KVw_mac.log")" = "<== Macro set executed : TERMINATED" ] ||
    { echo "FAIL macro log end: $(tail -n 1 "$work/m/KVw_mac.log")"; failures=$((failures + 1)); }
printf 'DIZODIRU 2D2D tin=7 tout=3 lx=2 ly=2 fin=none.raw fout=out2.fits;' > "$work/m/bad.kvm"
expect "macro with a failing command" 1 "KVE41 Open file : cannot open file" -- macro "$work/m/bad.kvm"

# Signals, full disks and refused outputs: tests/output_safety_test.cpp, which
# paces the child by its own progress output instead of by the clock.

[ "$failures" -eq 0 ]
