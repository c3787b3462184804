#!/bin/sh
# Runs a command inside a private session bus with an unlocked gnome-keyring answering as the
# Secret Service, in a throwaway home. With --no-default-keyring first, the daemon has no keyring
# at all, as on a desktop where none was ever made (told in TANDRY_NO_DEFAULT_KEYRING). Where that
# cannot start, the command still runs, told why in TANDRY_NO_SECRET_SERVICE, so that its tests
# skip with the reason. The bus's own chatter is dropped; the keyring daemons end with the bus.
set -u
unlock=--unlock
if [ "${1:-}" = --no-default-keyring ]; then
  shift
  unlock=--start
  export TANDRY_NO_DEFAULT_KEYRING=1
fi
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    TANDRY_NO_SECRET_SERVICE="$tool is not installed" TANDRY_KEYRING=1 exec "$@"
  fi
done
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 700 "$home/run" "$home/data" "$home/config"
UNLOCK=$unlock HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config TANDRY_KEYRING=1 \
  dbus-run-session -- sh -c '
    if ! printf pw | gnome-keyring-daemon "$UNLOCK" --components=secrets >/dev/null 2>"$HOME/keyring.log"; then
      export TANDRY_NO_SECRET_SERVICE="gnome-keyring-daemon did not start: $(head -c 300 "$HOME/keyring.log")"
    else
      # The daemon takes the Secret Service name a moment after its starter ends; a test asking
      # sooner would have the bus start a second, locked keyring.
      tries=0
      until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 400 ]; then
          export TANDRY_NO_SECRET_SERVICE="gnome-keyring-daemon started but never answered as the Secret Service"
          break
        fi
        sleep 0.05
      done
    fi
    exec "$@" 2>&3' sh "$@" 3>&2 2>/dev/null
