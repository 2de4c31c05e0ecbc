#!/bin/bash
# Installs every Debian package that the build, the tests and the game need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-14 libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1
  libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev
  libopenal-dev libvorbis-dev libogg-dev
  libpugixml-dev nlohmann-json3-dev libluajit-5.1-dev libpcre2-dev
  libvlc-dev vlc-plugin-base libtheora-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-dotgothic16 fonts-inconsolata
  xvfb xauth xdotool imagemagick zenity xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
