#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite
# against the embedded engine and a Firebird server started for the run, a
# bounded fuzz run of the selection-file loader, the Debian package built
# and checked as installed, and the Windows cross build with its database-free
# tests under wine. Installs the test profile of install-deps.sh (everything).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"

# The server lives in a folder of its own for this run (the settings file
# lies in it); stop finds it through QUELVORA_SERVER_SETTINGS.
if settings="$(bash scripts/firebird-server.sh start)"; then
  export QUELVORA_SERVER_SETTINGS="$settings"
  trap 'bash scripts/firebird-server.sh stop' EXIT
elif [[ "${CI:-}" == true ]]; then
  echo "test.sh: the Firebird server did not start" >&2
  exit 1
else
  echo "test.sh: no Firebird server; the server tests are skipped" >&2
fi

bash scripts/fuzz.sh 60
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"

bash scripts/package-test.sh
bash scripts/windows-test.sh
