#!/usr/bin/env bash
# A drive path (the default paths among them) never reaches the network on a
# system without drive letters: quelvora-cli runs under strace, and neither an
# Internet or netlink socket nor the resolver's files may show in the trace.
#   no-name-lookup.sh <quelvora-cli>
set -uo pipefail
cli="$1"
skip=77
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here (ptrace refused): skipped" >&2
  exit "$skip"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# No settings file: the default paths apply.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
unset QUELVORA_SETTINGS
mkdir -p "$HOME"
reason="é um caminho de unidade do Windows, que não existe neste sistema."
failed=0
cases=(
  "clear --kind pdv"
  "clear --kind zorvan"
  "remove-user 5"
  "remove-local99 --database C:/dados/ZORVAN.FDB"
  "remove-user 5 --backup=$work/copias"
)
for args in "${cases[@]}"; do
  # shellcheck disable=SC2086
  strace -f -qq -o "$work/trace" -e trace=socket,connect,sendto,openat \
    "$cli" $args --yes --quiet >"$work/out" 2>"$work/err"
  status=$?
  if [[ $status -ne 3 ]]; then
    echo "FAIL [$args]: exit status $status, expected 3 (connection failure)"; failed=1
  fi
  if grep -E 'AF_INET|AF_NETLINK|/etc/hosts|/etc/resolv\.conf|/etc/host\.conf' "$work/trace"; then
    echo "FAIL [$args]: a name lookup was started (above)"; failed=1
  fi
  if ! grep -qF "$reason" "$work/out"; then
    echo "FAIL [$args]: the log does not give the reason:"; cat "$work/out" "$work/err"; failed=1
  fi
done
[[ $failed -eq 0 ]] && echo "no name lookup in ${#cases[@]} runs"
exit "$failed"
