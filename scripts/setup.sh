#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
    juce-modules-source cmake make g++ pkg-config ccache
    libgtest-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick python3
    clang-14 libclang-rt-14-dev
    libjack-jackd2-dev jackd2 jalv lv2-dev lilv-utils sordi
    fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The build fetches the window's typeface with npm. Any npm will do (a Node.js installed from
# elsewhere brings its own), so Debian's is installed only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
