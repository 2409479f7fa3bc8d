#!/usr/bin/env bash
# Installs what is missing for building and running (the run profile of
# install-deps.sh: no test or Windows tools), builds, creates the demo ZORVAN
# and PDV databases (once) and starts the window on them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELVORA_BUILD_TESTS=OFF \
  -DQUELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"

demo="$root/demo"
mkdir -p "$demo"
[[ -f "$demo/ZORVAN.FDB" ]] || build-release/refdb/quelvora-refdb zorvan "$demo/ZORVAN.FDB" --rows 20000
[[ -f "$demo/PDV.FDB" ]] || build-release/refdb/quelvora-refdb pdv "$demo/PDV.FDB" --rows 2000
if [[ ! -f "$demo/quelvora.conf" ]]; then
  # Owner-only from the start: a password added to it later stays private.
  (umask 077 && cat >"$demo/quelvora.conf") <<CONF
# Demo settings: the window's default paths point at the demo databases.
zorvan_path = $demo/ZORVAN.FDB
pdv_path = $demo/PDV.FDB
selection_path = $demo/Quelvora.CDS
CONF
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Quelvora foi compilado e os bancos de demonstração estão em $demo," >&2
  echo "mas não há tela disponível (DISPLAY não definido) para abrir a janela." >&2
  echo "Rode este comando numa sessão gráfica, ou com um servidor X virtual: xvfb-run bash scripts/run.sh" >&2
  exit 2
fi
export QUELVORA_SETTINGS="$demo/quelvora.conf"
exec build-release/app/quelvora
