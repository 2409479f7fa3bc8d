# Sourced by the scripts that start the programs or the tests.
#
#   isolated COMMAND...      runs COMMAND with a home and XDG folders of its
#                            own, made for it and removed after it, so that
#                            nothing it or a program it starts writes (run
#                            records, settings, selection files) reaches the
#                            user's folders. Builds stay outside it: ccache
#                            and the compilers keep the user's own.
#   user_folders_listing     the program's state, config and data folders of
#                            the user (XDG_* honoured), every file and folder
#                            in them with its size and modification time.

isolated() {
  local home status=0
  home="$(mktemp -d "${TMPDIR:-/tmp}/quelvora-home.XXXXXX")"
  mkdir -p "$home/.config" "$home/.local/state" "$home/.local/share" "$home/.cache"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" "$@" || status=$?
  rm -rf "$home"
  return "$status"
}

user_folders_listing() {
  local folder
  for folder in "${XDG_STATE_HOME:-$HOME/.local/state}/quelvora" "${XDG_CONFIG_HOME:-$HOME/.config}/quelvora" \
    "${XDG_DATA_HOME:-$HOME/.local/share}/quelvora"; do
    if [[ -e "$folder" ]]; then
      find "$folder" -printf '%p %y %s %T@\n' | LC_ALL=C sort
    else
      echo "$folder absent"
    fi
  done
}

# The rest of the calling script (not its builds: call it after them) with a
# home and XDG folders of its own, removed when the script exits. For a
# script without an EXIT trap of its own.
isolate_rest() {
  isolated_home="$(mktemp -d "${TMPDIR:-/tmp}/quelvora-home.XXXXXX")"
  mkdir -p "$isolated_home/.config" "$isolated_home/.local/state" "$isolated_home/.local/share" \
    "$isolated_home/.cache"
  trap 'rm -rf "$isolated_home"' EXIT
  export HOME="$isolated_home" XDG_CONFIG_HOME="$isolated_home/.config" \
    XDG_STATE_HOME="$isolated_home/.local/state" XDG_DATA_HOME="$isolated_home/.local/share" \
    XDG_CACHE_HOME="$isolated_home/.cache"
}
