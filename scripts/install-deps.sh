#!/usr/bin/env bash
# Installs every Debian package the build, the window, the tests, the package,
# the Windows cross build (MinGW-w64, run under wine) and its installer (NSIS), the demo and strace (a
# test that no name lookup is ever made) need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev fonts-liberation
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  libgtest-dev googletest nlohmann-json3-dev
  clang libclang-rt-14-dev
  xvfb xauth
  dpkg-dev fakeroot lintian desktop-file-utils file strace
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 nsis
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
