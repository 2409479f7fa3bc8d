#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (QUELVORA_SANITIZE) in build-asan and runs the whole test suite there.
#
#   bash scripts/sanitize.sh              all tests
#   bash scripts/sanitize.sh -R session   only the tests ctest selects
#
# Leaks are checked; scripts/lsan.supp silences those of the Firebird client
# and engine and of Qt's plugins only. Any finding fails its test. With a
# server started by scripts/firebird-server.sh and QUELVORA_SERVER_SETTINGS
# set, the server tests run too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
build="$root/build-asan"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVORA_BUILD_TESTS=ON -DQUELVORA_SANITIZE=ON >/dev/null
cmake --build "$build" -j2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# use_tls=0: LeakSanitizer's tracer otherwise crashes now and then reading the
# thread-local storage of a Firebird thread that is ending ("Tracer caught
# signal 11"). Not scanning TLS can only report more leaks, never hide one.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:use_tls=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
source scripts/isolated-home.sh
isolated ctest --test-dir "$build" --output-on-failure -j2 "$@"
