#!/usr/bin/env bash
# The desktop program as a person uses it, under a real X server: start it,
# pick the types with the keyboard, convert a cube astropy wrote through the
# real file dialogs, check the output with the command line, quit. Every step
# waits for the window it needs by its title, with a time limit.
#   xvfb_end_to_end.sh KVWFT_GUI KVWFT_CLI PYTHON3 [SCREENSHOT_DIR]
set -euo pipefail
gui=$(realpath "$1") cli=$(realpath "$2") python=$3 shots=${4:-}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" gui_pid=""
cleanup() {
    [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/gui.log" ] && { echo "--- program output"; cat "$work/gui.log"; } >&2
    exit 1
}

# Polls a condition (a command) ten times a second for at most $1 seconds.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! visible "$1"; }

# Waits for a visible window whose title matches, gives it the keyboard and
# prints its id.
window() {
    wait_until 30 visible "$1" || fail "no window '$1'"
    local id
    id=$(xdotool search --onlyvisible --name "$1" | tail -1)
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    echo "$id"
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }

shot() {
    [ -n "$shots" ] || return 0
    command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v pnmtopng >/dev/null || return 0
    xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$2.png" 2>/dev/null || true
}

# A free display, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '\n' <"$work/display")"

# A cube as another program writes it: 7 x 5 pixels, 3 channels, FITS order.
mkdir "$work/data"
"$python" - "$work/data/cube.fits" <<'EOF'
import sys
import numpy as np
from astropy.io import fits
data = np.arange(3 * 5 * 7, dtype=np.float32).reshape(3, 5, 7) / 4
fits.PrimaryHDU(data).writeto(sys.argv[1])
EOF

mkdir "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
(cd "$work/data" && exec env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    "$gui" >"$work/gui.log" 2>&1) &
gui_pid=$!

main=$(window '^KVwFT$')
shot "$main" main-window
# Focus starts on the window scale buttons; the tab bar is next: one page
# to the right is "3D --> 3D".
keys Tab Tab Right
# The input list (FITS 3D ordered by channels, row 4), then the output list
# keeps its first row (native, ordered by spectra).
keys Tab Down Down Down Down
keys alt+x

box=$(window '^KVwFT  FileBox 3D3D$')
keys alt+i
window '^Open input data file$' >/dev/null
xdotool type --delay 20 "$work/data/cube.fits"
keys Return
wait_until 20 gone '^Open input data file$' || fail "the open dialog stayed"

xdotool windowfocus --sync "$box"
keys alt+o
window '^Create output data file$' >/dev/null
xdotool type --delay 20 "$work/data/spectra.kv3"
keys Return
wait_until 20 gone '^Create output data file$' || fail "the save dialog stayed"

xdotool windowfocus --sync "$box"
shot "$box" file-box
keys alt+x
progress=$(window '^KvwFT  Executing translation$')
wait_until 60 gone '^KVwFT  FileBox 3D3D$' || fail "the conversion did not end"
shot "$progress" progress-window

[ -f "$work/data/spectra.kv3" ] || fail "no output file"
"$cli" info "$work/data/spectra.kv3" >"$work/info" || fail "kvwft info failed: $(cat "$work/info")"
grep -q "X: 7   Y: 5   Z: 3" "$work/info" || fail "unexpected dimensions: $(cat "$work/info")"
grep -q "by spectra" "$work/info" || fail "unexpected ordering: $(cat "$work/info")"
# Channel 3 of pixel (7,5), the cube's last value, 104 / 4.
"$cli" dump "$work/data/spectra.kv3" 7 5 >"$work/dump" || fail "kvwft dump failed"
grep -Eq '^ +3 +26$' "$work/dump" || fail "unexpected values: $(cat "$work/dump")"

# The progress window's OK, then Quit File Translator. On a loaded machine
# the key can reach the server before the focus does (xdotool then reports a
# window that no longer exists): pressed again, at most a few times, while
# the window is still there.
press_until_gone() {
    local tries=5 id
    while visible "$1"; do
        [ "$tries" -gt 0 ] || return 1
        tries=$((tries - 1))
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) || true
        [ -z "$id" ] || xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
        keys "$2"
        wait_until 4 gone "$1" && return 0
    done
}
press_until_gone '^KvwFT  Executing translation$' alt+o || fail "the progress window stayed"
window '^KVwFT$' >/dev/null
keys alt+q
wait_until 20 bash -c "! kill -0 $gui_pid 2>/dev/null" || fail "the program did not end"
wait "$gui_pid" || fail "the program ended with status $?"
gui_pid=""
echo "ok: converted through the windows, checked with kvwft info and dump, quit"
