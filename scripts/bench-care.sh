#!/usr/bin/env bash
# The database-care benchmark: quelvora-cli's compaction beside gbak -b
# followed by gbak -c of the same database, and its sweep beside gfix -sweep,
# on a ZORVAN reference database after the default clearing (the window's
# start-up marks: the state the care steps are for), at about 100 thousand and 1 million rows. Every timed run
# starts from a fresh copy of that state; the table gives the medians and the
# file sizes before and after.
#
#   scripts/bench-care.sh                 both scales, 3 runs each
#   scripts/bench-care.sh --quick         100 thousand rows, 1 run
#   scripts/bench-care.sh --scale 1M      one scale (100k or 1M)
#   scripts/bench-care.sh --runs N
#
# Builds Release into build-bench; the databases are kept in
# build-bench/care-data. The table is printed and written to
# build-bench/care-data/results.md. Not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scales=(100k 1M)
runs=3
while [[ $# -gt 0 ]]; do
  case "$1" in
    --quick) scales=(100k); runs=1 ;;
    --scale) scales=("$2"); shift ;;
    --runs) runs="$2"; shift ;;
    *) echo "bench-care.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

for tool in gbak gfix; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
done
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target quelvora-cli quelvora-refdb
# The runs' records in a home of their own, not in the user's state folder.
source scripts/isolated-home.sh
isolate_rest
cli="$root/build-bench/cli/quelvora-cli"
refdb="$root/build-bench/refdb/quelvora-refdb"
data="$root/build-bench/care-data"
mkdir -p "$data"
settings="$data/quelvora.conf"
: >"$settings"
export ISC_USER=SYSDBA ISC_PASSWORD=masterkey

rows_of() { case "$1" in 100k) echo 100000 ;; 1M) echo 1000000 ;; *) echo "bad scale $1" >&2; exit 2 ;; esac; }
size_of() { stat -c %s "$1"; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1000000 }'; }
# Seconds of one command, as a decimal.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

table="$data/results.md"
{
  echo "| Step, about N rows (ZORVAN, after the default clearing) | Tool s | Firebird tools s | Tool/tools | Size before MB | Size after MB (tool / tools) |"
  echo "|---|---:|---:|---:|---:|---:|"
} >"$table"

for scale in "${scales[@]}"; do
  cleared="$data/zorvan-$scale-cleared.fdb"
  if [[ ! -f "$cleared" ]]; then
    echo "bench-care.sh: building the $scale database" >&2
    rm -f "$data/zorvan-$scale.fdb"
    "$refdb" zorvan "$data/zorvan-$scale.fdb" --rows "$(rows_of "$scale")" >/dev/null
    cp "$data/zorvan-$scale.fdb" "$cleared.tmp"
    "$cli" clear --kind zorvan --database "$cleared.tmp" --settings "$settings" -yq >/dev/null 2>&1 || true
    mv "$cleared.tmp" "$cleared"
  fi
  before=$(size_of "$cleared")
  work="$data/work"
  tool_compact=() tools_compact=() tool_sweep=() tools_sweep=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work"; mkdir -p "$work"
    cp "$cleared" "$work/A.fdb"
    tool_compact+=("$(seconds "$cli" compact --kind zorvan --database "$work/A.fdb" --settings "$settings" --no-keep -yq)")
    tool_after=$(size_of "$work/A.fdb")
    cp "$cleared" "$work/B.fdb"
    tools_compact+=("$(seconds sh -c "gbak -b '$work/B.fdb' '$work/B.fbk' && gbak -c '$work/B.fbk' '$work/B-new.fdb'")")
    tools_after=$(size_of "$work/B-new.fdb")
    rm -f "$work"/*.fdb "$work"/*.fbk
    cp "$cleared" "$work/C.fdb"
    tool_sweep+=("$(seconds "$cli" sweep --kind zorvan --database "$work/C.fdb" --settings "$settings" -yq)")
    cp "$cleared" "$work/D.fdb"
    tools_sweep+=("$(seconds gfix -sweep "$work/D.fdb")")
    rm -f "$work"/*.fdb
  done
  tc=$(median "${tool_compact[@]}"); gc=$(median "${tools_compact[@]}")
  ts=$(median "${tool_sweep[@]}"); gs=$(median "${tools_sweep[@]}")
  {
    printf '| Compaction, %s (median of %d) | %.2f | %.2f | %.2f | %s | %s / %s |\n' "$scale" "$runs" "$tc" "$gc" \
      "$(awk -v a="$tc" -v b="$gc" 'BEGIN { print a / b }')" "$(mb "$before")" "$(mb "$tool_after")" "$(mb "$tools_after")"
    printf '| Sweep, %s (median of %d) | %.2f | %.2f | %.2f | %s | - |\n' "$scale" "$runs" "$ts" "$gs" \
      "$(awk -v a="$ts" -v b="$gs" 'BEGIN { print a / b }')" "$(mb "$before")"
  } >>"$table"
  rm -rf "$work"
done
cat "$table"
