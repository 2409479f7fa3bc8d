#!/usr/bin/env bash
# A Firebird server on loopback for the tests: start | stop | status.
#
#   start   installs Debian's firebird3.0-server when missing, gives SYSDBA a
#           fresh password, starts the server as user firebird on 127.0.0.1 and
#           writes a settings file for the tests (user_name, password, lc_ctype
#           and "server = localhost/PORT"). Prints the settings file's path.
#   stop    stops the server and removes everything start made.
#   status  tells whether it runs and answers.
#
# Everything lives in one folder: $QUELVORA_FBSERVER_DIR when set, otherwise a
# fresh folder per start (mktemp -d /tmp/quelvora-fbserver.XXXXXX), so that
# runs on the same machine never share a server. The settings file that start
# prints lies in that folder; stop and status find the folder through
# QUELVORA_FBSERVER_DIR, or else through QUELVORA_SERVER_SETTINGS (the printed
# path). The folder holds firebird.conf, the security database, the lock
# folder, the pid file, sysdba.password and quelvora-server.conf (both 0600).
# The password is never printed. The server keeps its own lock folder: the
# embedded engine of the tests keeps its locks in /tmp/firebird, which belongs
# to root.
set -euo pipefail

marker=.quelvora-fbserver
if [[ -n "${QUELVORA_FBSERVER_DIR:-}" ]]; then
  run_dir="$QUELVORA_FBSERVER_DIR"
elif [[ "${1:-}" != start && -n "${QUELVORA_SERVER_SETTINGS:-}" ]]; then
  run_dir="$(dirname "$QUELVORA_SERVER_SETTINGS")"
elif [[ "${1:-}" == start ]]; then
  run_dir="$(mktemp -d /tmp/quelvora-fbserver.XXXXXX)"
else
  echo "firebird-server: set QUELVORA_FBSERVER_DIR (or QUELVORA_SERVER_SETTINGS) to the server's folder" >&2
  exit 2
fi
pid_file="$run_dir/firebird.pid"
password_file="$run_dir/sysdba.password"
settings_file="$run_dir/quelvora-server.conf"
port_file="$run_dir/port"
fb_user=firebird
server_bin=/usr/sbin/firebird

log() { echo "firebird-server: $*" >&2; }

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

install_server() {
  [[ -x "$server_bin" ]] && id "$fb_user" >/dev/null 2>&1 && return 0
  log "installing firebird3.0-server"
  # The package's postinst tries to start its own service on port 3050 (and
  # then changes SYSDBA's password in the system security database). A
  # policy-rc.d that refuses keeps it from doing either; ours runs separately.
  local policy=/usr/sbin/policy-rc.d made_policy=""
  if [[ ! -e "$policy" ]]; then
    as_root sh -c "printf '#!/bin/sh\nexit 101\n' >$policy && chmod 0755 $policy"
    made_policy=1
  fi
  local rc=0
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    firebird3.0-server >/dev/null || rc=$?
  if [[ $rc -ne 0 ]]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
    rc=0
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      firebird3.0-server >/dev/null || rc=$?
  fi
  [[ -n "$made_policy" ]] && as_root rm -f "$policy"
  [[ $rc -eq 0 ]] || { log "could not install firebird3.0-server"; exit 1; }
}

port_in_use() {
  ss -Hltn "sport = :$1" 2>/dev/null | grep -q . && return 0
  # Without ss, try to connect.
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Not 3050: for a local path that the embedded engine cannot open, the client
# tries localhost:3050 next, and the tests' embedded failures must not reach
# this server.
# Ports already tried by this start are passed as arguments and skipped.
choose_port() {
  local p
  for p in $(seq 43050 43099); do
    [[ " $* " == *" $p "* ]] && continue
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  log "no free port"
  return 1
}

running() {
  [[ -f "$pid_file" ]] && kill -0 "$(cat "$pid_file")" 2>/dev/null
}

# True when SYSDBA can log in to the services manager. The password goes
# through the environment, never through the command line.
answers() {
  local port
  port="$(cat "$port_file" 2>/dev/null)" || return 1
  ISC_USER=SYSDBA ISC_PASSWORD="$(cat "$password_file")" \
    timeout 10 fbsvcmgr "localhost/$port:service_mgr" info_server_version >/dev/null 2>&1
}

start() {
  if running && answers; then
    log "already running"
    echo "$settings_file"
    return 0
  fi
  [[ $(id -u) -eq 0 ]] || { log "start needs root (the server runs as user $fb_user)"; exit 1; }
  install_server
  stop_processes

  mkdir -p "$run_dir"
  chmod 0755 "$run_dir"
  touch "$run_dir/$marker"
  log "folder $run_dir"
  # The setup's embedded isql reads this folder's firebird.conf too; the
  # port is written for real before each launch.
  write_config 0
  prepare_root

  local port tried=() attempt
  for attempt in 1 2 3 4 5; do
    port="$(choose_port "${tried[@]}")" || break
    tried+=("$port")
    echo "$port" >"$port_file"
    write_config "$port"
    if launch "$port"; then
      write_settings "$port" "$(cat "$password_file")"
      log "running on 127.0.0.1:$port (pid $(cat "$pid_file"))"
      echo "$settings_file"
      return 0
    fi
    log "attempt $attempt: the server does not answer on port $port; its output:"
    cat "$run_dir/server.out" >&2 || true
    stop_processes
  done
  log "the server did not start"
  stop_server quiet
  exit 1
}

write_config() {
  cat >"$run_dir/firebird.conf" <<CONF
# Test server: loopback only, its own security database and port.
ServerMode = Super
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $1
SecurityDatabase = $run_dir/security3.fdb
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
CONF
  chmod 0644 "$run_dir/firebird.conf"
}

prepare_root() {
  # The run folder becomes the server's root: it must also hold what the
  # package keeps in its own root (character sets, plugins, messages).
  local fb_lib entry
  fb_lib="$(dirname "$(find /usr/lib -path '*/firebird/3.0/firebird.msg' -print -quit)")"
  for entry in "$fb_lib"/*; do
    case "$(basename "$entry")" in
      firebird.conf | databases.conf | intl) ;;
      *) ln -sfn "$entry" "$run_dir/$(basename "$entry")" ;;
    esac
  done
  # Copied, not linked: through a link the character-set module loads but
  # defines nothing ("CHARACTER SET WIN1252 is not defined").
  mkdir -p "$run_dir/intl"
  cp -L "$fb_lib"/intl/* "$run_dir/intl/"

  # A fresh security database from the package's, with a password of our own.
  install -o "$fb_user" -g "$fb_user" -m 0660 /var/lib/firebird/3.0/system/security3.fdb "$run_dir/security3.fdb"
  local password
  password="$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
  (umask 077 && printf '%s\n' "$password" >"$password_file")
  chmod 0600 "$password_file"
  # Embedded, as root, with a throwaway lock folder: the server's lock files
  # must belong to the server's user.
  local setup_lock="$run_dir/setup-lock"
  mkdir -p "$setup_lock"
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" |
    FIREBIRD="$run_dir" FIREBIRD_LOCK="$setup_lock" isql-fb -q -user SYSDBA "$run_dir/security3.fdb" >/dev/null
  rm -rf "$setup_lock"
  chown "$fb_user:$fb_user" "$run_dir/security3.fdb"

  mkdir -p "$run_dir/lock"
  chown "$fb_user:$fb_user" "$run_dir/lock"
  chmod 0770 "$run_dir/lock"
}

# Starts the server on the port in firebird.conf and waits until it answers
# there. A port is free when chosen but may be taken before the server binds
# it: then the server dies or something else holds the port, and the caller
# tries another. Answering with our fresh SYSDBA password proves that the
# server listening on the port is ours.
launch() {
  local port="$1"
  # FIREBIRD points the server at our firebird.conf; plugins, messages and
  # character sets stay where the package put them.
  # A UTF-8 locale: the server converts file names to the locale's character
  # set, and the C locale has no accents.
  setsid env -i PATH=/usr/sbin:/usr/bin:/bin HOME=/var/lib/firebird LANG=C.UTF-8 \
    FIREBIRD="$run_dir" FIREBIRD_LOCK="$run_dir/lock" \
    setpriv --reuid="$fb_user" --regid="$fb_user" --init-groups \
    "$server_bin" </dev/null >"$run_dir/server.out" 2>&1 &
  echo $! >"$pid_file"

  local _
  for _ in $(seq 1 100); do
    running || return 1
    # The server stays up when it cannot listen; it says so in its output.
    grep -q "Error while listening" "$run_dir/server.out" 2>/dev/null && return 1
    # Another process's listener on the port: it will never be ours (and
    # logging in to another server only earns the failed-login delay).
    if command -v ss >/dev/null && ss -Hltnp "sport = :$port" 2>/dev/null | grep -q . &&
      ! ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$(cat "$pid_file"),"; then
      return 1
    fi
    answers && return 0
    sleep 0.2
  done
  return 1
}

write_settings() {
  (umask 077 && cat >"$settings_file" <<CONF
# Connection settings for the tests against the loopback Firebird server.
# "server" is read by the tests only: paths are written server:/path/file.fdb.
user_name = SYSDBA
password = $2
lc_ctype = WIN1252
server = localhost/$1
CONF
  )
  chmod 0600 "$settings_file"
}

stop_processes() {
  if [[ -f "$pid_file" ]]; then
    local pid
    pid="$(cat "$pid_file")"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      local _
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
      done
      if kill -0 "$pid" 2>/dev/null; then
        log "still running 10 s after TERM, killing"
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
    rm -f "$pid_file"
  fi
}

stop_server() {
  stop_processes
  [[ "${1:-}" == quiet ]] || log "stopped"
  # Only a folder this script made (or one not yet made) is removed.
  if [[ -f "$run_dir/$marker" ]]; then
    rm -rf "$run_dir"
  elif [[ -d "$run_dir" ]]; then
    log "$run_dir holds no server of ours; left as it is"
  fi
}

status() {
  if running && answers; then
    echo "running on 127.0.0.1:$(cat "$port_file") (pid $(cat "$pid_file")), settings in $settings_file"
  elif running; then
    echo "process $(cat "$pid_file") is up but does not answer"
    return 1
  else
    echo "not running"
    return 3
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop_server ;;
  status) status ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
