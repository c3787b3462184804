#!/usr/bin/env bash
# Inside a private session bus: starts the stand-in file manager, waits for its name, runs the
# test program given, and stops the stand-in.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export FAKE_FILE_MANAGER_LOG=$(mktemp)
/usr/bin/python3 "$here/fake_file_manager.py" &
fake=$!
trap 'kill $fake 2>/dev/null; rm -f "$FAKE_FILE_MANAGER_LOG"' EXIT
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.FileManager1 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.1
done
"$@"
