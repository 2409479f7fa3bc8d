#!/usr/bin/env bash
# Installs the Debian packages of a profile:
#   run   what building and running the window, the command line and the
#         reference generator need (scripts/run.sh);
#   test  (the default) all of run, and what the tests, the package, the
#         sanitizers, the Windows cross build (MinGW-w64, run under wine) and
#         its installer (NSIS) and strace (a test that no name lookup is ever
#         made) need.
# With --list the profile's packages are printed, one a line, and nothing is
# installed.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev fonts-liberation qt6-translations-l10n
  libfbclient2 firebird-dev firebird3.0-server-core
)
test_packages=(
  "${run_packages[@]}"
  firebird3.0-utils
  libgtest-dev googletest nlohmann-json3-dev
  clang libclang-rt-14-dev
  xvfb xauth
  dpkg-dev fakeroot lintian desktop-file-utils file strace
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 nsis
)

profile=test
list=false
for arg in "$@"; do
  case "$arg" in
    run | test) profile="$arg" ;;
    --list) list=true ;;
    *)
      echo "install-deps.sh: unknown argument: $arg (run, test, --list)" >&2
      exit 2
      ;;
  esac
done
if [[ "$profile" == run ]]; then
  packages=("${run_packages[@]}")
else
  packages=("${test_packages[@]}")
fi
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
