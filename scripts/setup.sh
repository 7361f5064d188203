#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing), then
# configures and builds into build/: everything, or only KVWFT_BUILD_TARGETS.
# Each step says what it does and shows its progress, so a first run on a
# fresh machine (minutes of apt-get and compiling) is never silent.
set -euo pipefail
cd "$(dirname "$0")/.."
step() { printf '\n==> %s\n' "$*" >&2; }

packages=(cmake g++ make pkg-config libcfitsio-dev wcslib-dev libcli11-dev libgtest-dev
          qt6-base-dev qt6-qpa-plugins fonts-dejavu-core python3-astropy fitsverify man-db dpkg-dev
          xvfb xdotool fonts-noto-mono fonts-urw-base35
          pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed
          ${KVWFT_EXTRA_PACKAGES:-})
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    step "Installing with apt-get: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    step "Packages: all installed"
fi

# Release with the default options is what a user builds; KVWFT_CMAKE_ARGS adds
# the developers' options (scripts/test.sh: warnings as errors).
build_type=${BUILD_TYPE:-Release}
step "Configuring build/ ($build_type${KVWFT_CMAKE_ARGS:+ $KVWFT_CMAKE_ARGS})"
# shellcheck disable=SC2086
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" ${KVWFT_CMAKE_ARGS:-}
targets=${KVWFT_BUILD_TARGETS:-}
step "Building ${targets:-everything} with $(nproc) jobs"
# shellcheck disable=SC2086
cmake --build build -j"$(nproc)" ${targets:+--target $targets}
