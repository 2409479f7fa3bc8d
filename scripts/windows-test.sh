#!/usr/bin/env bash
# Cross-builds the core libraries, quelvora-cli.exe, the window quelvora.exe
# (winapp/) and the tests that need no database for 64-bit Windows with
# MinGW-w64 (Debug, build folder build-win64) and runs those tests under
# wine, without a display: wine's null graphics driver makes the windows,
# which are driven through their messages. The installer is made from a
# Release build of the two programs alone (build-win64-release, stripped),
# installed silently, its programs run and it is uninstalled. The core, the command line
# and the window are built for 32-bit Windows too (build-win32, not run),
# where the Firebird client's handles are pointers and its functions
# __stdcall.
#
#   bash scripts/windows-test.sh            build and run the tests
#   bash scripts/windows-test.sh --build    build only
#
# The Firebird client is an import library made from cmake/fbclient.def (a
# client function the code calls that the .def lacks fails the link). Some
# tests link code that names client functions without calling them: they
# load a stand-in fbclient.dll that ends the program if it is ever called
# (tests/windows). The wine prefix is made once in build-win64/wineprefix
# (30-60 s; wineboot may complain about rundll32, which is harmless).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/isolated-home.sh

build="$root/build-win64"
run_tests=true
[[ "${1:-}" == --build ]] && run_tests=false

bash scripts/install-deps.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_BUILD_APP=OFF -DQUELVORA_BUILD_DATABASE_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

# The installer's build: only the two programs it ships (and what they link)
# are compiled, optimised; no tests.
release="$root/build-win64-release"
cmake -S . -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUELVORA_BUILD_APP=OFF -DQUELVORA_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$release" -j"$(nproc)" --target installer

cmake -S . -B "$root/build-win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_BUILD_APP=OFF -DQUELVORA_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$root/build-win32" -j"$(nproc)"

$run_tests || exit 0

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all DISPLAY=
# No Mono or Gecko prompts: nothing here needs them. No menu builder: the
# installer's Start-menu entry would become a desktop entry in the user's
# own data folder.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "windows-test.sh: making the wine prefix (once)"
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w || true
fi
# Windows without a display: wine's null graphics driver.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w || true
# The prefix's per-user folders of the program (%APPDATA%, %LOCALAPPDATA%)
# start empty in every run and are emptied after it, as the Linux tests'
# homes are.
fresh_appdata() {
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quelvora "$WINEPREFIX"/drive_c/users/*/AppData/Local/Quelvora
}
fresh_appdata
status=0
isolated ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?
setup=("$release"/quelvora-*-setup.exe)
isolated bash tests/windows/installer-test.sh "${setup[0]}" "$build/tests/bin" || status=$?
fresh_appdata
/usr/lib/wine/wineserver -k 2>/dev/null || true
exit "$status"
