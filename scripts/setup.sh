#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing, silently
# when nothing is), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libcfitsio-dev wcslib-dev libcli11-dev libgtest-dev
          qt6-base-dev qt6-qpa-plugins fonts-dejavu-core python3-astropy fitsverify
          ${KVWFT_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Release with the default options is what a user builds; KVWFT_CMAKE_ARGS adds
# the developers' options (scripts/test.sh: warnings as errors).
build_type=${BUILD_TYPE:-Release}
# shellcheck disable=SC2086
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" ${KVWFT_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
