#!/bin/sh
# Runs a command on a session bus of its own, made as a desktop makes the user's: its socket in a
# runtime folder that only this user can enter.
set -eu
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
dbus-run-session --config-file="$(dirname "$0")/private-bus.conf" -- "$@"
