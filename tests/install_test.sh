#!/usr/bin/env bash
# Installing like a Linux program: the man page renders and names every
# command and option of `kvwft --help`; `cmake --install` lays the files out in
# their standard places; the Debian package builds and names its dependencies.
set -u
build=$1
root=$2
gui=$3  # ON when the desktop program is built
python_dir=${4:-}  # where the Python package goes, relative to the prefix; empty when not built
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
kvwft=$build/cli/kvwft

warnings=$(MANWIDTH=80 man --warnings -l "$root/docs/kvwft.1" 2>&1 >/dev/null)
page=$(MANWIDTH=200 man -l "$root/docs/kvwft.1" 2>/dev/null | col -b)
[ -z "$warnings" ] && [ -n "$page" ] && echo "ok   man page renders" || fail "man page: $warnings"
# Every command and every long option the program knows appears in the page.
words=$("$kvwft" --help | awk 'tolower($0) ~ /^subcommands:/ { s = 1; next } s && NF { print $1 }')
[ -n "$words" ] || fail "no commands found in kvwft --help"
words="$words $("$kvwft" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ')"
for command in $words; do
    words="$words $("$kvwft" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ')"
done
for word in $words; do
    [ "$word" = --help ] && continue
    grep -q -- "$word" <<<"$page" || fail "man page does not name $word"
done
echo "ok   man page names: $(echo $words | wc -w) commands and options"

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
expected=(bin/kvwft share/man/man1/kvwft.1 share/doc/kvwft/cli.md share/doc/kvwft/formats.md
          share/doc/kvwft/command-language.md)
if [ "$gui" = ON ]; then
    expected+=(bin/kvwft-gui share/kvwft/help/kvwft.htm share/applications/kvwft-gui.desktop
               share/icons/hicolor/scalable/apps/kvwft.svg)
fi
if [ -n "$python_dir" ]; then
    expected+=("$python_dir/kvwft/__init__.py" "$python_dir/kvwft/batch.py")
fi
for f in "${expected[@]}"; do
    [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done
"$work/prefix/bin/kvwft" --version >/dev/null || fail "the installed kvwft does not run"
if [ "$gui" = ON ] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/prefix/share/applications/kvwft-gui.desktop" || fail "desktop entry"
fi
if [ -n "$python_dir" ]; then
    ls "$work/prefix/$python_dir"/kvwft/_kvwft*.so >/dev/null 2>&1 || fail "not installed: the compiled module"
    # A sanitizer build's module needs its run-time preloaded into the interpreter.
    (cd "$work" && PYTHONPATH="$work/prefix/$python_dir" LD_PRELOAD="${KVWFT_PYTHON_PRELOAD:-}" ASAN_OPTIONS=detect_leaks=0 \
        /usr/bin/python3 -c "import kvwft, kvwft.batch") ||
        fail "the installed Python module does not import"
fi
echo "ok   install layout (${#expected[@]} files)"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n 1)
if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libcfitsio libstdc++6; do
        grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    if [ "$gui" = ON ]; then
        for library in libqt6widgets6 qt6-qpa-plugins; do
            grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
        done
    fi
    contents=$(dpkg-deb -c "$deb")
    grep -q './usr/bin/kvwft$' <<<"$contents" || fail "the package lacks /usr/bin/kvwft"
    if [ -n "$python_dir" ]; then
        grep -q "./usr/$python_dir/kvwft/__init__.py$" <<<"$contents" || fail "the package lacks the Python module"
        grep -q "python3-numpy" <<<"$depends" || fail "Depends lacks python3-numpy: $depends"
    fi
    echo "ok   $(basename "$deb"): Depends: $depends"
else
    fail "no .deb built"
fi

[ "$failures" -eq 0 ]
