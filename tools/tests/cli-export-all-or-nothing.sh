#!/usr/bin/env bash
# cvtool export delivers all its files or none: a late failure puts the earlier files back, a
# failed "export new" leaves no package, "nothing to export" leaves no empty folders, and SIGINT
# or SIGTERM cancels the export with no partial or probe file left. Opening a package sweeps
# what ended runs left.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
ffmpeg -nostdin -v error -f lavfi -i "sine=f=220:d=1:r=48000" -c:a pcm_s16le "$work/voice.wav"
ffmpeg -nostdin -v error -f lavfi -i "anullsrc=r=48000:cl=mono" -t 1 -c:a pcm_s16le "$work/silent.wav"
ffmpeg -nostdin -v error -f lavfi -i "sine=f=330:d=120:r=48000" -c:a pcm_s16le "$work/long.wav"
stray() { find "$1" -name '.*' \( -name '*.partial*' -o -name '*.probe' -o -name '*.previous' -o -name '.corvane-*' \) ; }

# The MP3 target taken by a folder: the export fails and the WAV and M4A are the old ones.
"$cvtool" export new "Twice" "$work/lib" "$work/voice.wav" > /dev/null
package=$(ls -d "$work"/lib/*.corvane)
out="$work/lib/Exports/Corvane/Twice"
sums=$(cd "$out" && sha256sum Twice.wav Twice.m4a)
touch -d "2001-01-01" "$out/Twice.wav" "$out/Twice.m4a"
rm "$out/Twice.mp3" && mkdir "$out/Twice.mp3"
if "$cvtool" export "$package" > /dev/null 2> "$work/err.txt"; then fail "an export over a folder succeeded"; fi
[ "$(cd "$out" && sha256sum Twice.wav Twice.m4a)" = "$sums" ] || fail "the failed export replaced files"
[ "$(stat -c %Y "$out/Twice.wav")" = "$(date -d 2001-01-01 +%s)" ] || fail "the WAV was touched"
[ -d "$out/Twice.mp3" ] || fail "the folder in the MP3's place went"
[ -z "$(stray "$work/lib")" ] || fail "stray files: $(stray "$work/lib")"
# Without the folder, the same export replaces all three.
rmdir "$out/Twice.mp3"
"$cvtool" export "$package" > /dev/null
[ -f "$out/Twice.mp3" ] && [ "$(stat -c %Y "$out/Twice.wav")" != "$(date -d 2001-01-01 +%s)" ] || fail "no second export"

# A failed "export new" leaves no package, and "nothing to export" no empty folders.
mkdir -p "$work/lib2/Exports/Corvane/Blocked/Blocked.mp3"
if "$cvtool" export new "Blocked" "$work/lib2" "$work/voice.wav" > /dev/null 2>&1; then fail "blocked export succeeded"; fi
[ -z "$(ls -A "$work/lib2" | grep -v '^Exports$')" ] || fail "a failed export new left: $(ls -A "$work/lib2")"
if "$cvtool" export new "Silent" "$work/lib3" "$work/silent.wav" > /dev/null 2> "$work/err.txt"; then
  fail "a silent episode was exported"
fi
grep -q "nothing to export" "$work/err.txt" || { cat "$work/err.txt"; fail "no words for nothing to export"; }
[ ! -e "$work/lib3" ] || fail "nothing to export left: $(find "$work/lib3")"

# SIGINT or SIGTERM during the export: cancelled, nothing half-made left.
for signal in INT TERM; do
  rm -rf "$work/lib4"
  "$cvtool" export new "Long" "$work/lib4" "$work/long.wav" > /dev/null 2> "$work/err.txt" &
  pid=$!
  for _ in $(seq 1 600); do
    [ -n "$(find "$work/lib4/Exports" -name '*.partial' 2>/dev/null)" ] && break
    sleep 0.05
  done
  [ -n "$(find "$work/lib4/Exports" -name '*.partial' 2>/dev/null)" ] || fail "the export never started writing"
  kill -$signal $pid
  status=0
  wait $pid || status=$?
  [ $status -eq 130 ] || { cat "$work/err.txt"; fail "SIG$signal gave status $status"; }
  grep -q "cancelled" "$work/err.txt" || fail "no words for the cancel"
  [ -z "$(find "$work/lib4" -name '*.partial*' -o -name '*.probe' -o -name '*.corvane' -o -name '.corvane-*')" ] \
    || fail "SIG$signal left: $(find "$work/lib4")"
done
# Opening a package sweeps what ended runs left in it and in its library, never a live run's.
sh -c 'exit 0' & dead=$!
wait $dead
touch "$package/episode.json.$dead.5" "$package/episode.json.$$.6"
mkdir -p "$work/lib/.corvane-import-$dead-ab12cd/x" "$work/lib/.corvane-new-$$-ab12cd"
"$cvtool" plan "$package" > /dev/null
[ ! -e "$package/episode.json.$dead.5" ] && [ ! -e "$work/lib/.corvane-import-$dead-ab12cd" ] || fail "nothing was swept"
[ -e "$package/episode.json.$$.6" ] && [ -e "$work/lib/.corvane-new-$$-ab12cd" ] || fail "a live run's files were swept"
echo "ok"
