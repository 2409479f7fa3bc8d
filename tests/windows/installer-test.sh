#!/usr/bin/env bash
# Installs quelvora-<version>-setup.exe silently under wine, checks what it
# installed (the programs' sizes, the Portuguese notes and the plain-text
# licence), runs the installed programs beside the stand-in Firebird client,
# and uninstalls it.
#   installer-test.sh SETUP.exe STAND_IN_FOLDER
# WINEPREFIX and the rest of wine's environment come from the caller
# (scripts/windows-test.sh).
set -euo pipefail
setup="$1"
stand_in="$2"
wine=/usr/lib/wine/wine64
fail() { echo "installer-test: $*" >&2; exit 1; }
shopt -s nullglob
# The installed programs are a Release build without symbols; the Debug
# build's are over 20 MB.
max_program_bytes=$((4 * 1000 * 1000))

# Per user: the user's own programs folder, no administrator needed.
"$wine" "$setup" /S /CurrentUser
/usr/lib/wine/wineserver -w
folders=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Quelvora)
((${#folders[@]} == 1)) || fail "not installed in the user's programs folder"
unix_folder="${folders[0]}"
folder="$(/usr/lib/wine/wine64 winepath -w "$unix_folder" 2>/dev/null | tr -d '\r')"
for f in quelvora.exe quelvora-cli.exe LEIA-ME.txt guia.md LICENCA.txt desinstalar.exe; do
  [[ -f "$unix_folder/$f" ]] || fail "$f was not installed"
done
links=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Quelvora.lnk)
((${#links[@]})) || fail "no Start-menu entry"

for f in quelvora.exe quelvora-cli.exe; do
  size=$(stat -c %s "$unix_folder/$f")
  ((size < max_program_bytes)) || fail "$f installs $size bytes (at most $max_program_bytes)"
  echo "installer-test: $f: $size bytes"
done
# The notes for the person who installs it, not the developers' README, and
# the licence as plain text, not Debian's copyright format: UTF-8 with a
# byte-order mark and CR LF line ends, as Notepad and the licence page read.
for f in LEIA-ME.txt LICENCA.txt; do
  [[ "$(head -c 3 "$unix_folder/$f" | od -An -tx1 | tr -d ' \n')" == efbbbf ]] || fail "$f has no byte-order mark"
  [[ "$(head -n 1 "$unix_folder/$f")" == *$'\r' ]] || fail "$f has no CR LF line ends"
done
grep -q "O cliente do Firebird 3, de 64 bits (fbclient.dll)" "$unix_folder/LEIA-ME.txt" || fail "LEIA-ME.txt does not name the Firebird client"
grep -q "quelvora-cli --help" "$unix_folder/LEIA-ME.txt" || fail "LEIA-ME.txt does not show the command line"
grep -q "Quelvora [0-9][0-9.]* - leia-me" "$unix_folder/LEIA-ME.txt" || fail "LEIA-ME.txt does not give the version"
! grep -q "^Format:" "$unix_folder/LICENCA.txt" || fail "LICENCA.txt is Debian's copyright file"
grep -q "todos os direitos são" "$unix_folder/LICENCA.txt" || fail "LICENCA.txt is not the licence text"

for program in quelvora quelvora-cli; do
  version="$(WINEPATH="$stand_in" "$wine" "$folder\\$program.exe" --version | tr -d '\r')"
  [[ "$version" =~ ^$program\ [0-9.]+\ \(cliente\ Firebird\ 0\.0\.0 ]] || fail "$program --version: $version"
done
[[ "$version" == *"(caminho de busca do sistema)" ]] || fail "quelvora-cli --version does not say where its client came from: $version"
WINEPATH="$stand_in" "$wine" "$folder\\quelvora.exe" --smoke-test || fail "quelvora.exe --smoke-test failed"
# The command line has no window to show: its help is its start-up check.
help="$(WINEPATH="$stand_in" "$wine" "$folder\\quelvora-cli.exe" --help | tr -d '\r')" ||
  fail "quelvora-cli.exe --help failed"
[[ "$help" == *"quelvora-cli clear [--kind zorvan|pdv]"* ]] || fail "quelvora-cli --help: $help"

"$wine" "$folder\\desinstalar.exe" /S /CurrentUser
/usr/lib/wine/wineserver -w
[[ ! -e "$unix_folder/quelvora.exe" && ! -e "$unix_folder/quelvora-cli.exe" ]] || fail "the uninstaller left the programs"
[[ ! -e "$unix_folder/LEIA-ME.txt" && ! -e "$unix_folder/LICENCA.txt" ]] || fail "the uninstaller left the texts"
links=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Quelvora.lnk)
((${#links[@]} == 0)) || fail "the uninstaller left the Start-menu entry"
echo "installer-test: installed, ran and uninstalled $(basename "$setup")"
