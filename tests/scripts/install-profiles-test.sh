#!/usr/bin/env bash
# The two profiles of install-deps.sh: run holds no cross toolchain, wine,
# NSIS, clang, lintian or test framework, and still what the programs are
# built and run with; test holds all of run and the workshop.
set -euo pipefail
script="$1"
fail() {
  echo "install-profiles-test: $*" >&2
  exit 1
}

run="$(bash "$script" run --list)" || fail "install-deps.sh run --list failed"
test="$(bash "$script" test --list)" || fail "install-deps.sh test --list failed"
[[ "$(bash "$script" --list)" == "$test" ]] || fail "the default profile is not test"

# Names, not prefixes of names: mingw, wine, nsis, clang, lintian, gtest.
forbidden='mingw|^wine|wine[0-9]*$|^nsis|clang|^lintian$|gtest|googletest|^xvfb$|^strace$|^fakeroot$'
if grep -Eq "$forbidden" <<<"$run"; then
  fail "the run profile holds: $(grep -E "$forbidden" <<<"$run" | tr '\n' ' ')"
fi
for package in cmake ninja-build qt6-base-dev qt6-translations-l10n libfbclient2 firebird-dev firebird3.0-server-core; do
  grep -Fxq "$package" <<<"$run" || fail "the run profile lacks $package"
done
while read -r package; do
  grep -Fxq "$package" <<<"$test" || fail "the test profile lacks $package of the run profile"
done <<<"$run"
for package in g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 nsis lintian clang libgtest-dev; do
  grep -Fxq "$package" <<<"$test" || fail "the test profile lacks $package"
done
if bash "$script" nonsense --list >/dev/null 2>&1; then fail "an unknown profile was taken"; fi
echo "install-profiles-test: run: $(wc -l <<<"$run") packages, test: $(wc -l <<<"$test")"
