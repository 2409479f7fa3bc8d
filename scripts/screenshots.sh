#!/usr/bin/env bash
# Takes the user guide's pictures (docs/img/*.png) from the real Qt window under
# Xvfb: reference ZORVAN database and settings made in a scratch folder, a
# home of their own, then docs/screenshots/Screenshots.cpp drives the window
# (the main window, its context menu, the clearing's confirmation, a dry run
# of the user removal, the run history, the file dialog) and grabs each.
# Run it after a change to the window and commit the pictures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/isolated-home.sh

bash scripts/install-deps.sh run
if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null
fi

# Its own Release build, or an existing build folder named by
# QUELVORA_SCREENSHOTS_BUILD (only the pictures' program is added to it).
build="${QUELVORA_SCREENSHOTS_BUILD:-build-docs}"
if [[ -n "${QUELVORA_SCREENSHOTS_BUILD:-}" ]]; then
  cmake -S . -B "$build" -DQUELVORA_BUILD_SCREENSHOTS=ON >/dev/null
else
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVORA_BUILD_TESTS=OFF -DQUELVORA_BUILD_BENCH=OFF \
    -DQUELVORA_BUILD_SCREENSHOTS=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target quelvora_screenshots quelvora-refdb quelvora-cli

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/refdb/quelvora-refdb" zorvan "$scratch/ZORVAN.FDB" --rows 3000 >/dev/null
cat >"$scratch/quelvora.conf" <<CONF
zorvan_path = $scratch/ZORVAN.FDB
selection_path = $scratch/Quelvora.CDS
CONF
export QUELVORA_SETTINGS="$scratch/quelvora.conf"

# One clearing run before, so that the history lists two runs; then the
# window in the same home.
mkdir -p docs/img
take() {
  "$build/cli/quelvora-cli" clear --kind zorvan --marks default --database "$scratch/ZORVAN.FDB" --yes --quiet >/dev/null
  # A desktop-like size and Qt's own style, whatever the machine's.
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/docs/screenshots/quelvora_screenshots" -style Fusion docs/img
}
LANG=C.UTF-8 isolated take
ls -l docs/img
