#!/usr/bin/env bash
# Rewrites the golden statement recordings in tests/golden from a run of each
# operation on the reference databases. A deliberate step: run it only after a
# change meant to alter what an operation sends, then review every changed
# line with `git diff tests/golden` before committing. The tests never write
# these files themselves.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${QUELVORA_BUILD_DIR:-build}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target golden_trace_test
QUELVORA_WRITE_GOLDENS=1 "$build/tests/golden/golden_trace_test"
"$build/tests/golden/golden_trace_test"
git --no-pager diff --stat -- tests/golden
