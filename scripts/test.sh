#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite
# against the embedded engine and a Firebird server started for the run, a
# bounded fuzz run of the selection-file loader, the Debian package built
# and checked as installed, and the Windows cross build with its database-free
# tests under wine. Installs the test profile of install-deps.sh (everything).
# The tests and the programs they start run with homes and XDG folders of
# their own; at the end the user's own state, config and data folders of the
# program must be as they were.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/isolated-home.sh

user_folders_before="$(user_folders_listing)"
server_started=false
finish() {
  local status=$?
  if $server_started; then bash scripts/firebird-server.sh stop || status=1; fi
  if ! diff <(echo "$user_folders_before") <(user_folders_listing) >&2; then
    echo "test.sh: the run changed the user's own folders of the program (listing before <, after >)" >&2
    status=1
  fi
  exit "$status"
}
trap finish EXIT

bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"

# The server lives in a folder of its own for this run (the settings file
# lies in it); stop finds it through QUELVORA_SERVER_SETTINGS.
if settings="$(bash scripts/firebird-server.sh start)"; then
  export QUELVORA_SERVER_SETTINGS="$settings"
  server_started=true
elif [[ "${CI:-}" == true ]]; then
  echo "test.sh: the Firebird server did not start" >&2
  exit 1
else
  echo "test.sh: no Firebird server; the server tests are skipped" >&2
fi

isolated bash scripts/fuzz.sh 60
export QT_QPA_PLATFORM=offscreen
isolated ctest --test-dir build --output-on-failure -j"$(nproc)"

bash scripts/package-test.sh
bash scripts/windows-test.sh
