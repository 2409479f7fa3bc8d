#!/usr/bin/env bash
# The benchmark: every operation of the table beside the Firebird tool that
# does the same job (isql-fb replaying a clearing's or a removal's statements,
# gfix -sweep, gbak -b + gbak -c, gbak -c, gstat -h), the command line's
# start-up beside isql-fb's, at three scales (about 10 thousand, 100 thousand
# and 1 million rows per database); medians of at least five runs, the pairs
# taken in turn.
#
#   scripts/bench.sh                the three scales (a long time at 1 million)
#   scripts/bench.sh --quick        the 10 thousand-row scale only
#   scripts/bench.sh --scale 100k   one scale
#
# Other options go to quelvora_bench (--repeat N, --only NAME,..., --no-window).
# Builds Release into build-bench; the reference databases are built once per
# scale into build-bench/data and copied for every measurement. The table is
# printed and written to build-bench/data/results.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/isolated-home.sh

# gstat is fbstat on Debian.
for tool in isql-fb gbak gfix "gstat fbstat"; do
  found=
  for name in $tool; do command -v "$name" >/dev/null && found=1; done
  [[ -n "$found" ]] || { echo "${tool%% *} is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || echo "xvfb-run is missing: the repaint under Xvfb is skipped (apt-get install xvfb)" >&2

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target quelvora_bench quelvora_window_bench quelvora-cli
isolated build-bench/bench/quelvora_bench --data build-bench/data "$@"
