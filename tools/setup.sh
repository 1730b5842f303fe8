#!/usr/bin/env bash
# Idempotent set-up of a Debian 12 machine for building and testing the module.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
packages=(cmake make g++ gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix mingw-w64-tools
          libz-mingw-w64-dev googletest libwine-dev wine wine32:i386 wine64 xvfb xauth fonts-wine
          binutils-mingw-w64-i686 clang libclang-rt-14-dev zlib1g-dev libpng-dev
          python3 pcf2bdf xfonts-75dpi
          libasound2:i386)  # the audio tests play through Wine's ALSA driver to a file
packages+=(socat)  # pseudo-terminal pairs that stand in for serial ports in the tests
packages+=(xdotool)  # input given to a private display while kzrun --record listens
# One query answers the usual case, everything there, at once (./kz run asks every time).
installed=$(dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -c 'install ok installed' || true)
[ "$installed" -eq ${#packages[@]} ] && exit 0
for p in "${packages[@]}"; do have "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${need[@]}" </dev/null
