#!/usr/bin/env bash
# Installs quelvora-<version>-setup.exe silently under wine, runs the
# installed programs beside the stand-in Firebird client, and uninstalls it.
#   installer-test.sh SETUP.exe STAND_IN_FOLDER
# WINEPREFIX and the rest of wine's environment come from the caller
# (scripts/windows-test.sh).
set -euo pipefail
setup="$1"
stand_in="$2"
wine=/usr/lib/wine/wine64
fail() { echo "installer-test: $*" >&2; exit 1; }
shopt -s nullglob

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

version="$(WINEPATH="$stand_in" "$wine" "$folder\\quelvora-cli.exe" --version | tr -d '\r')"
[[ "$(head -1 <<<"$version")" =~ ^quelvora-cli\ [0-9.]+\ \(cliente\ Firebird\ 0\.0\.0\)$ ]] || fail "quelvora-cli --version: $version"
[[ "$version" == *"(caminho de busca do sistema)" ]] || fail "quelvora-cli --version does not say where its client came from: $version"
WINEPATH="$stand_in" "$wine" "$folder\\quelvora.exe" --smoke-test || fail "quelvora.exe --smoke-test failed"

"$wine" "$folder\\desinstalar.exe" /S /CurrentUser
/usr/lib/wine/wineserver -w
[[ ! -e "$unix_folder/quelvora.exe" && ! -e "$unix_folder/quelvora-cli.exe" ]] || fail "the uninstaller left the programs"
links=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Quelvora.lnk)
((${#links[@]} == 0)) || fail "the uninstaller left the Start-menu entry"
echo "installer-test: installed, ran and uninstalled $(basename "$setup")"
