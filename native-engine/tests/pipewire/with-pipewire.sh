#!/usr/bin/env bash
# Runs a command beside a private, headless PipeWire: its own D-Bus session, its own
# runtime folder, pipewire and wireplumber, a null sink "testsink" and a null source
# "testsource". Exits 77 (skipped) with the reason when the daemon cannot start. Tests run
# through it take the CTest resource lock "pipewire".
set -u
if [ -z "${CV_PW_INNER:-}" ]; then
  for tool in dbus-run-session pipewire wireplumber pw-cli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed; cannot start a PipeWire daemon"
      exit 77
    fi
  done
  CV_PW_INNER=1 exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/cv-pipewire-XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PIPEWIRE_REMOTE
cleanup() {
  [ -n "${wp:-}" ] && kill "$wp" 2>/dev/null
  [ -n "${pw:-}" ] && kill "$pw" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

pipewire >"$runtime/pipewire.log" 2>&1 &
pw=$!
for _ in $(seq 100); do [ -S "$runtime/pipewire-0" ] && break; sleep 0.05; done
if [ ! -S "$runtime/pipewire-0" ]; then
  echo "SKIP: the PipeWire daemon did not start:"; tail -5 "$runtime/pipewire.log"
  exit 77
fi
wireplumber >"$runtime/wireplumber.log" 2>&1 &
wp=$!
ok=
for _ in $(seq 100); do
  if pw-cli ls Client 2>/dev/null | grep -qi wireplumber; then ok=1; break; fi
  sleep 0.05
done
if [ -z "$ok" ]; then
  echo "SKIP: the session manager did not start:"; tail -5 "$runtime/wireplumber.log"
  exit 77
fi
pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=testsink media.class=Audio/Sink object.linger=true audio.position=[FL FR] }' >/dev/null
pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=testsource media.class=Audio/Source/Virtual object.linger=true audio.position=[MONO] }' >/dev/null
for _ in $(seq 100); do
  if pw-cli ls Node 2>/dev/null | grep -q '"testsink"'; then break; fi
  sleep 0.05
done
# Give the session manager a moment to make the new sink the default.
sleep 0.5
export CORVANE_PIPEWIRE_TEST=1
"$@"
