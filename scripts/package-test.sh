#!/usr/bin/env bash
# Builds the Debian package from a Release build (build-pkg), unpacks it into a
# throw-away root and checks it as installed: its dependencies, no build-folder
# run paths, stripped programs that start from the system's libraries (the
# window offscreen through --smoke-test, the reference generator on the
# embedded engine, the command line's --help and its bash completion, the three
# programs' --version), the desktop entry, and lintian.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=build-pkg

# Warnings lintian gives that are kept on purpose; keep in step with the
# README's Install section. None at present.
kept_warnings=()

fail() {
  echo "package-test: $*" >&2
  exit 1
}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVORA_BUILD_TESTS=OFF \
  -DQUELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/quelvora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/quelvora_*.deb)
((${#debs[@]} == 1)) && [[ -f "${debs[0]}" ]] || fail "cpack made no single quelvora_*.deb"
deb="${debs[0]}"

# The Firebird client and Qt come from shlibdeps; the embedded engine is a
# plugin the client loads at run time and must be named by hand.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package-test: Depends: $depends"
depended="$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")"
for package in libfbclient2 firebird3.0-server-core libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  grep -Fxq "$package" <<<"$depended" || fail "Depends lacks $package"
done

recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -Fq "qt6-translations-l10n" <<<"$recommends" || fail "Recommends lacks qt6-translations-l10n: $recommends"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
bin="$scratch/root/usr/bin"
programs=(quelvora quelvora-refdb)
[[ -f "$root/cli/CMakeLists.txt" ]] && programs+=(quelvora-cli)
for program in "${programs[@]}"; do
  [[ -x "$bin/$program" ]] || fail "usr/bin/$program is not in the package"
  ! readelf -d "$bin/$program" | grep -Eq 'RPATH|RUNPATH' || fail "$program keeps a run path"
  file "$bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [[ -f "$scratch/root/usr/share/man/man1/$program.1.gz" ]] || fail "$program has no manual page"
done

# The installed programs on the system's libraries alone: no LD_LIBRARY_PATH,
# a home of their own, its XDG folders below it, so no person's settings are
# read and no run record reaches the person's state folder.
export HOME="$scratch/home" QUELVORA_SETTINGS="$scratch/home/quelvora.conf" XDG_RUNTIME_DIR="$scratch/run"
unset LD_LIBRARY_PATH XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [[ -x "$bin/quelvora-cli" ]]; then
  "$bin/quelvora-cli" --help >"$scratch/help.txt" || fail "quelvora-cli --help failed"
  [[ -s "$scratch/help.txt" ]] || fail "quelvora-cli --help printed nothing"
  # The installed completion, sourced alone, answers as bash asks it.
  completion="$scratch/root/usr/share/bash-completion/completions/quelvora-cli"
  [[ -f "$completion" ]] || fail "the bash completion of quelvora-cli is not in the package"
  answers="$(bash -c 'source "$1" || exit 1
    COMP_WORDS=("$2" rem); COMP_CWORD=1; _quelvora_cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=("$2" clear --kind ""); COMP_CWORD=3; _quelvora_cli; echo "${COMPREPLY[*]}"' \
    _ "$completion" "$bin/quelvora-cli")" || fail "the bash completion could not be sourced"
  [[ "$answers" == $'remove-establishment remove-local99 remove-user\nzorvan pdv' ]] ||
    fail "the bash completion answered: $answers"
fi
for program in "${programs[@]}"; do
  version="$("$bin/$program" --version)" || fail "$program --version failed"
  [[ "$version" =~ ^$program\ [0-9.]+\ \(cliente\ Firebird\ [0-9]+\.[0-9]+\.[0-9]+\)$ ]] ||
    fail "$program --version printed: $version"
done
"$bin/quelvora-refdb" pdv "$scratch/PDV.FDB" --rows 50 >/dev/null || fail "quelvora-refdb could not create a database"
QT_QPA_PLATFORM=offscreen timeout 60 "$bin/quelvora" --smoke-test || fail "the window did not start and quit"

guide="$scratch/root/usr/share/doc/quelvora/guia.md"
[[ -s "$guide" ]] || fail "the user guide is not in the package"
grep -o '](img/[^)]*)' "$guide" | sed 's/^](//; s/)$//' | while read -r picture; do
  [[ -f "$scratch/root/usr/share/doc/quelvora/$picture" ]] || fail "the guide's $picture is not in the package"
done

desktop="$scratch/root/usr/share/applications/quelvora.desktop"
desktop-file-validate "$desktop" || fail "quelvora.desktop is not valid"
[[ -f "$scratch/root/usr/share/icons/hicolor/scalable/apps/quelvora.svg" ]] || fail "the icon is not in the package"

suppress=()
((${#kept_warnings[@]})) && suppress=(--suppress-tags "$(IFS=,; echo "${kept_warnings[*]}")")
lintian --fail-on error,warning "${suppress[@]}" "$deb" || fail "lintian found errors or warnings"
echo "package-test: $deb is good"
