#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# --no-install-recommends matters: a recommended X font package makes SDL's
# message box block forever under Xvfb.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libx11-dev libglew-dev libglu1-mesa-dev libfreetype-dev libpng-dev zlib1g-dev
    liblua5.3-dev libenet-dev libglm-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libgl1-mesa-dri mesa-utils xdotool x11-apps imagemagick
    fonts-dejavu-core fonts-liberation
    clang-14 libclang-rt-14-dev lld
    ccache
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
