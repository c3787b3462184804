#!/usr/bin/env bash
# Runs a command in a network of its own: a private loopback on which the host names given before
# "--" are this machine (through a hosts file of its own), so that a test backend can answer at
# the addresses a program was built with, on any port, without reaching or disturbing the
# machine's network. Needs unprivileged user namespaces; where there are none it exits 77
# (skipped).
#   own-network.sh NAME... -- COMMAND...
set -euo pipefail
if [ "${CORVANE_OWN_NETWORK:-}" != 1 ]; then
  if ! unshare --user --map-root-user --net --mount true 2>/dev/null; then
    echo "own-network.sh: no user namespaces here, so no network of its own" >&2
    exit 77
  fi
  exec unshare --user --map-root-user --net --mount env CORVANE_OWN_NETWORK=1 "$0" "$@"
fi
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  names+=("$1")
  shift
done
[ $# -gt 0 ] && shift
ip link set lo up
hosts=$(mktemp)
trap 'rm -f "$hosts"' EXIT
printf '127.0.0.1 localhost %s\n::1 localhost\n' "${names[*]}" > "$hosts"
mount --bind "$hosts" /etc/hosts
"$@"
