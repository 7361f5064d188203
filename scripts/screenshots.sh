#!/usr/bin/env bash
# Set-up, then a picture of every window of the desktop program in
# docs/screenshots/: the windows are driven through a short session on
# generated example files and rendered on Qt's offscreen platform, so no
# display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
rm -rf docs/screenshots
QT_QPA_PLATFORM=offscreen build/ui/kvwft-gui-screenshots docs/screenshots 2>&1 |
    { grep -v -e 'does not support propagateSizeHints' -e 'does not support raise' -e 'XDG_RUNTIME_DIR' || true; }
