#!/usr/bin/env bash
# The benchmark: the tool's own cost beside the database's work, at three
# scales (about 10 thousand, 100 thousand and 1 million rows per database).
#
#   scripts/bench.sh            all three scales (several minutes)
#   scripts/bench.sh --quick    the 10 thousand-row scale only
#
# Other options go to quelvora_bench (--repeat N, --only NAME,..., --no-window,
# --scale 10k|100k|1M).
# Builds Release into build-bench; the reference databases are built once per
# scale into build-bench/data and copied for every measurement. The table is
# printed and written to build-bench/data/results.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/isolated-home.sh

command -v isql-fb >/dev/null || { echo "isql-fb is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
command -v xvfb-run >/dev/null || echo "xvfb-run is missing: the repaint under Xvfb is skipped (apt-get install xvfb)" >&2

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target quelvora_bench quelvora_window_bench quelvora-cli
isolated build-bench/bench/quelvora_bench --data build-bench/data "$@"
