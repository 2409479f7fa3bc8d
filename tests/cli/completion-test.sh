#!/usr/bin/env bash
# The bash completion of quelvora-cli, sourced from the source tree and asked
# as bash asks it (COMP_WORDS, COMP_CWORD), with the built program giving the
# catalog's names.
#   completion-test.sh <completion file> <quelvora-cli>
set -uo pipefail
completion="$1"
cli="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
unset QUELVORA_SETTINGS
mkdir -p "$HOME" "$work/copias"
touch "$work/Seleção Nova.cds" "$work/quelvora.conf"

# shellcheck source=/dev/null
source "$completion" || exit 1
failed=0

[[ "$(complete -p quelvora-cli)" == "complete -F _quelvora_cli quelvora-cli" ]] || {
  echo "FAIL: quelvora-cli is not bound to _quelvora_cli: $(complete -p quelvora-cli 2>&1)"
  failed=1
}

# expect "ANSWER|..." WORD...: the last WORD is the one being completed; the
# answers compared in their order.
expect() {
  local expected="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quelvora_cli
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}")"
  [[ -z "${COMPREPLY[*]}" ]] && got=""
  if [[ "$got" != "${expected//|/$'\n'}" ]]; then
    echo "FAIL: $*"
    echo "  expected: $expected"
    echo "  got:      ${got//$'\n'/|}"
    failed=1
  fi
}

# The commands, asked of the program; none from one that cannot be run.
commands="clear|remove-establishment|remove-local99|remove-user|sweep|compact|restore|verify|stats|undo|list|history"
expect "remove-establishment|remove-local99|remove-user" "$cli" rem
expect "$commands" "$cli" ""
expect "$commands" "$cli" --kind pdv ""
expect "list" "$cli" --settings "$work/quelvora.conf" l
expect "" "$work/nowhere/quelvora-cli" ""
# --kind's values, with "--kind=" split at '=' by bash or whole.
expect "zorvan|pdv" quelvora-cli clear --kind ""
expect "zorvan|pdv" quelvora-cli clear --kind =
expect "pdv" quelvora-cli clear --kind = P
expect "--kind=zorvan" quelvora-cli clear --kind=z
# The options a command takes.
expect "--no-header" quelvora-cli list --n
# history: "show N", or the list's options; --last's count is no command.
expect "show" quelvora-cli history ""
expect "--last|--no-header|--json|--help" quelvora-cli history --
expect "--json|--help" quelvora-cli history show 2 --
expect "" quelvora-cli history --last ""
expect "--no-header" quelvora-cli history --last 3 --n
expect "--database|--settings|--user|--password-file|--role|--log|--backup|--yes|--dry-run|--quiet|--verbose|--json|--help" quelvora-cli remove-user 5 --
expect "--kind|--marks|--database|--settings|--user|--password-file|--role|--log|--backup|--yes|--dry-run|--quiet|--verbose|--json|--help" "$cli" clear ""
expect "--kind|--marks|--database|--settings|--user|--password-file|--role|--log|--backup|--quiet|--verbose|--json|--help" "$cli" stats ""
expect "--dry-run" "$cli" sweep --dr
# --marks: the words, the groups (ZORVAN only) and the catalog's names of the
# kind from the program; a list completes its last item, in any case, without
# the items already in it.
expect "default" "$cli" clear --kind pdv --marks d
expect "tabelas" "$cli" list --kind zorvan --marks ta
expect "tabelas" "$cli" list --kind=ZORVAN --marks ta
expect "" "$cli" list --kind pdv --marks ta
expect "PDV_VENDA,PDV_VENDEDORRESUMIDO|PDV_VENDA,PDV_VENDAMESA" "$cli" list --kind pdv --marks PDV_VENDA,pdv_vend
expect "SCA_CLIENTE,produtos" "$cli" clear --kind zorvan --marks SCA_CLIENTE,Prod
expect "produtos,SCA_UNIDADE|produtos,SCA_UNIDADE_XML" "$cli" clear --kind zorvan --marks produtos,sca_unid
expect "--marks=SCA_SENHA" "$cli" list --kind zorvan --marks=SCA_SEN
expect "SCA_SENHA" "$cli" list --kind zorvan --marks = SCA_SEN
expect "default|all|produtos|tabelas" "$cli" clear --marks ""
# Files after the options that name one; after "--marks @" with the '@'.
expect "@$work/Seleção Nova.cds" "$cli" clear --kind pdv --marks "@$work/Sel"
for option in --database --settings --log --password-file; do
  expect "$work/Seleção Nova.cds" "$cli" clear "$option" "$work/Sel"
done
expect "$work/copias" "$cli" clear --backup = "$work/c"
expect "--backup=$work/copias" "$cli" clear "--backup=$work/c"

# Every catalog name of the kind, after the words.
COMP_WORDS=("$cli" list --kind zorvan --marks "")
COMP_CWORD=5
COMPREPLY=()
_quelvora_cli
if ((${#COMPREPLY[@]} != 121)) || [[ "${COMPREPLY[*]:0:5}" != "default all produtos tabelas SCG_LANCAMENTOCONTABIL" ]] ||
  [[ "${COMPREPLY[120]}" != "$("$cli" list --kind zorvan --no-header | tail -1 | cut -f2)" ]]; then
  echo "FAIL: --marks after --kind zorvan gave ${#COMPREPLY[@]} words: ${COMPREPLY[*]:0:6} ..."
  failed=1
fi
exit "$failed"
