#!/usr/bin/env bash
# Fuzzes the selection-file loader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   bash scripts/fuzz.sh            the bounded run of the test command (60 s)
#   bash scripts/fuzz.sh 3600       a longer run, here one hour
#   bash scripts/fuzz.sh 3600 2     ... with two jobs in parallel
#
# Builds fuzz/ on its own with clang in build-fuzz (no Firebird, no Qt needed),
# writes a seed corpus of valid selection files (both catalogs, odd marks, a
# short and an empty file) and runs the fuzzer on it. Inputs that add coverage
# are kept in build-fuzz/found and reused by later runs. A failure leaves the
# input as crash-*, timeout-* or leak-* in build-fuzz/fuzz-artifacts;
# reproduce it with: build-fuzz/selection_file_fuzzer <file>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-60}"
jobs="${2:-1}"
build="$root/build-fuzz"

need=()
command -v clang++ >/dev/null || need+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
if ((${#need[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S fuzz -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELVORA_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" -j2

mkdir -p "$build/seeds" "$build/found" "$build/fuzz-artifacts"
"$build/selection_seed_corpus" "$build/seeds"

# The fuzzer in a home of its own (run by hand, outside the test command).
source "$root/scripts/isolated-home.sh"
isolate_rest
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict="$root/fuzz/selection.dict"
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/")
if ((jobs > 1)); then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
cd "$build"
./selection_file_fuzzer "${args[@]}" "$build/found" "$build/seeds"
