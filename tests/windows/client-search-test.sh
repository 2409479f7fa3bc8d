#!/usr/bin/env bash
# Under wine: where the programs look for fbclient.dll and what they say when
# there is none, the first run's record in a state folder that does not exist
# yet, and the command line's accented text in a file and on a console.
#   client-search-test.sh WINE CLI.exe WINDOW.exe STAND_IN_FOLDER REFUSING_FOLDER
# WINEPREFIX and the rest of wine's environment come from the caller.
set -euo pipefail
wine="$1"
cli="$2"
window="$3"
stand_in="$4"
refusing="$5"
fail() { echo "client-search-test: $*" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Wine's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Runs a program, keeping its status, stdout and stderr (CR LF made LF).
run() {
  status=0
  "$wine" "$@" >"$work/out" 2>"$work/err" || status=$?
  out="$(tr -d '\r' <"$work/out")"
  err="$(tr -d '\r' <"$work/err")"
}
expect_status() { [[ "$status" == "$1" ]] || fail "$2: status $status, not $1; stderr: $err"; }
expect_in() { [[ "$2" == *"$1"* ]] || fail "$3: no \"$1\" in: $2"; }

# No fbclient.dll anywhere: nothing beside the programs, no setting, no
# installation in the registry, nothing on the search path.
export WINEPATH=
"$wine" reg delete 'HKLM\SOFTWARE\Firebird Project' /f >/dev/null 2>&1 || true
: >"$work/vazio.conf"
export QUELVORA_SETTINGS
QUELVORA_SETTINGS="$(windows_path "$work/vazio.conf")"
cli_folder="$(windows_path "$(dirname "$cli")")"
missing="O cliente Firebird (fbclient.dll) não foi encontrado. Lugares procurados:
- pasta do programa: $cli_folder\\fbclient.dll (não existe)
- configuração client_library (não definida)
- instalação do Firebird indicada no registro (nenhuma registrada)
- caminho de busca do sistema: fbclient.dll (não encontrado)
Instale o cliente do Firebird 3 para Windows de 64 bits (fbclient.dll), ou indique o arquivo na configuração client_library."
run "$cli" clear --kind pdv --database 'C:\nada\PDV.FDB' --yes
expect_status 3 "clear without a client"
[[ "$err" == "quelvora-cli: $missing" ]] || fail "clear without a client said: $err"
run "$cli" --version
expect_status 3 "--version without a client"
expect_in "$missing" "$err" "--version without a client"
# What needs no client still works.
run "$cli" list --kind pdv
expect_status 0 "list without a client"
run "$window" --smoke-test
expect_status 3 "the window without a client"
expect_in "quelvora: O cliente Firebird (fbclient.dll) não foi encontrado." "$err" "the window without a client"
expect_in "Instale o cliente do Firebird 3 para Windows de 64 bits" "$err" "the window without a client"

# A file of that name that is no DLL, and a DLL that is no client: told
# place by place, and the search goes on.
mkdir "$work/estragado"
cp "$cli" "$work/estragado/"
echo "não é uma DLL" >"$work/estragado/fbclient.dll"
echo 'client_library = C:\windows\system32\kernel32.dll' >"$work/kernel.conf"
QUELVORA_SETTINGS="$(windows_path "$work/kernel.conf")" run "$work/estragado/quelvora-cli.exe" --version
expect_status 3 "--version with unusable DLLs"
expect_in "- pasta do programa: $(windows_path "$work/estragado")\fbclient.dll (não é uma biblioteca de 64 bits para Windows)
- configuração client_library: C:\windows\system32\kernel32.dll (não é um cliente Firebird: falta a função fb_interpret)" \
  "$err" "--version with unusable DLLs"

# The DLL beside the program.
mkdir "$work/programa"
cp "$cli" "$stand_in/fbclient.dll" "$work/programa/"
run "$work/programa/quelvora-cli.exe" --version
expect_status 0 "--version beside the DLL"
expect_in "cliente Firebird carregado de $(windows_path "$work/programa")\\fbclient.dll (pasta do programa)" "$out" \
  "--version beside the DLL"

# The setting, as a file and as the folder that holds it; a relative path is
# refused by the settings reader.
echo "client_library = $(windows_path "$stand_in/fbclient.dll")" >"$work/arquivo.conf"
echo "client_library = $(windows_path "$stand_in")" >"$work/pasta.conf"
for conf in arquivo pasta; do
  QUELVORA_SETTINGS="$(windows_path "$work/$conf.conf")" run "$cli" --version
  expect_status 0 "--version with the setting ($conf)"
  expect_in "cliente Firebird carregado de $(windows_path "$stand_in")\\fbclient.dll (configuração client_library)" \
    "$out" "--version with the setting ($conf)"
done
echo "client_library = fbclient.dll" >"$work/relativo.conf"
QUELVORA_SETTINGS="$(windows_path "$work/relativo.conf")" run "$cli" clear --kind pdv --database 'C:\nada\PDV.FDB' --yes
expect_status 3 "a relative client_library"
expect_in 'valor inválido em client_library: "fbclient.dll"' "$err" "a relative client_library"

# The installation the registry names.
key='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'
"$wine" reg add "$key" /v DefaultInstance /d "$(windows_path "$stand_in")\\" /f >/dev/null
run "$cli" --version
"$wine" reg delete 'HKLM\SOFTWARE\Firebird Project' /f >/dev/null
expect_status 0 "--version with the registry"
expect_in "cliente Firebird carregado de $(windows_path "$stand_in")\\fbclient.dll (instalação do Firebird indicada no registro)" \
  "$out" "--version with the registry"

# The search path.
WINEPATH="$(windows_path "$stand_in")" run "$cli" --version
expect_status 0 "--version from the search path"
expect_in "(caminho de busca do sistema)" "$out" "--version from the search path"

# The first run: the state folder and its parents do not exist. The client
# refuses the connection; the run's record is written all the same, and the
# history lists it. LOCALAPPDATA is set in cmd, since wine gives each
# program its own.
local_folder="$(windows_path "$work/conta/AppData/Local")"
echo "client_library = $(windows_path "$refusing/fbclient.dll")" >"$work/recusa.conf"
QUELVORA_SETTINGS="$(windows_path "$work/recusa.conf")" run cmd /c \
  "set LOCALAPPDATA=$local_folder&& $(windows_path "$cli") clear --kind pdv --database C:\\nada\\PDV.FDB --yes"
expect_status 3 "the first run"
[[ "$err" != *"registro da execução"* ]] || fail "the first run's record was not written: $err"
compgen -G "$work/conta/AppData/Local/Quelvora/quelvora-*.log" >/dev/null || fail "no record in the new state folder"
run cmd /c "set LOCALAPPDATA=$local_folder&& $(windows_path "$cli") history"
expect_status 0 "history after the first run"
expect_in $'\tclear\tC:\\nada\\PDV.FDB\t' "$out" "history after the first run"

# Accented text written to a file comes out as UTF-8, as on Linux.
"$wine" cmd /c "set LOCALAPPDATA=$local_folder&& $(windows_path "$cli") history > $(windows_path "$work/historico.txt")"
head -1 "$work/historico.txt" | tr -d '\r' | grep -qx $'NÚMERO\tINÍCIO\tOPERAÇÃO\tBANCO DE DADOS\tRESULTADO\tLINHAS\tFALHAS\tENSAIO' ||
  fail "history written to a file: $(head -1 "$work/historico.txt" | od -c | head -3)"
"$wine" "$cli" --help >"$work/ajuda.txt"
iconv -f UTF-8 -t UTF-8 "$work/ajuda.txt" >/dev/null || fail "--help written to a file is not UTF-8"
grep -q "seleção" "$work/ajuda.txt" || fail "--help written to a file lost its accents"
# And to a console: script gives wine a terminal, which wine makes the
# program's console and shows in UTF-8.
LANG=C.UTF-8 script -qec "$wine $cli --help" /dev/null >"$work/console.txt" </dev/null
grep -q "seleção" "$work/console.txt" || fail "--help on a console lost its accents: $(grep -a marks "$work/console.txt")"
echo "client-search-test: passed"
