#!/usr/bin/env bash
# cvtool speaks plainly: its own words for a missing input, an unwritable destination and a
# path that is no package (never "io error 2" or "audio error 1"); "export --help" helps;
# progress goes only to a terminal, once per step; a long title is cut at a character
# boundary; "export PKG/" exports into the library. NaN and infinite samples of a float WAV
# are imported as silence, and counted.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
ffmpeg -nostdin -v error -f lavfi -i "sine=f=220:d=1:r=48000" -c:a pcm_s16le "$work/voice.wav"
mkdir -p "$work/plain"
echo "not a package" > "$work/file"

# command | words expected on standard error
while IFS='|' read -r command expected; do
  if eval "$command" > "$work/out.txt" 2> "$work/err.txt"; then fail "succeeded: $command"; fi
  grep -qF -- "$expected" "$work/err.txt" || { cat "$work/err.txt"; fail "\"$expected\" missing: $command"; }
  if grep -qE "io error|audio error" "$work/err.txt"; then cat "$work/err.txt"; fail "error numbers: $command"; fi
done <<EOF2
"$cvtool" export new T "$work/lib" "$work/missing.wav"|cannot read $work/missing.wav: No such file or directory
"$cvtool" export new T "$work/file/lib" "$work/voice.wav"|cannot make $work/file/lib: Not a directory
"$cvtool" export "$work/plain"|$work/plain is not an episode package
"$cvtool" export "$work/nothing"|$work/nothing is not an episode package
"$cvtool" read "$work/plain"|$work/plain is not an episode package
"$cvtool" plan "$work/file"|$work/file is not an episode package
"$cvtool" audio import "$work/missing.wav" "$work/plain"|cannot read $work/missing.wav: No such file or directory
"$cvtool" audio write "$work/missing.wav" "$work/plain/o.mp3"|cvtool: $work/missing.wav: cannot read or write the file
EOF2
[ ! -e "$work/lib" ] || fail "a refused export made the library"

# A destination that cannot be written is named as one, in every format: a missing folder, a
# path under a regular file, and a folder the user cannot write in (run as nobody when this runs
# as root, for whom every folder is writable). So is an export into such a folder.
# The peer runs a copy of cvtool in the scratch folder, with copies of the modules its run path
# leads to: the build may lie under a home folder that only its owner can enter (root's /root).
chmod 755 "$work"
install -m 755 "$cvtool" "$work/cvtool"
mkdir -m 755 "$work/modules"
runpath=$(readelf -d "$cvtool" | sed -n 's/.*Library r[a-z]*path: \[\(.*\)\]$/\1/p')
IFS=: read -ra folders <<< "$runpath"
for folder in "${folders[@]}"; do
  [ -n "$folder" ] && find "$folder" -maxdepth 1 -name '*.so*' -exec install -m 755 -t "$work/modules" {} +
done
[ -n "$(ls "$work/modules")" ] || fail "no modules found on cvtool's run path ($runpath)"
as_peer() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- env LD_LIBRARY_PATH="$work/modules" "$@"; else "$@"; fi
}
mkdir -p "$work/ro" "$work/lib5/Exports/Corvane/Locked"
chmod 555 "$work/ro" "$work/lib5/Exports/Corvane/Locked"
places="$work/missing/o $work/file/o"
peer=yes
if [ "$(id -u)" -eq 0 ]; then
  runuser -u nobody -- true 2> /dev/null && chown nobody "$work/lib5" || peer=no
fi
if [ $peer = yes ]; then places="$places $work/ro/o"; else echo "skipping the read-only folder: cannot run as nobody"; fi
for out in $places; do
  for ext in wav m4a mp3; do
    if as_peer "$work/cvtool" audio write "$work/voice.wav" "$out.$ext" > /dev/null 2> "$work/err.txt"; then
      fail "wrote $out.$ext"
    fi
    grep -qxF "cvtool: $out.$ext: cannot be written here (is the folder there and yours to write in?)" "$work/err.txt" \
      || { cat "$work/err.txt"; fail "$out.$ext was not named as unwritable"; }
  done
done
[ -z "$(ls -A "$work/ro")" ] || fail "the read-only folder holds: $(ls -A "$work/ro")"
if [ $peer = yes ]; then
  locked="$work/lib5/Exports/Corvane/Locked/Locked"
  if as_peer "$work/cvtool" export new Locked "$work/lib5" "$work/voice.wav" > /dev/null 2> "$work/err.txt"; then
    fail "exported into a read-only folder"
  fi
  grep -qE "^cvtool: the export failed: $locked\.(wav|m4a|mp3) cannot be written: its folder is missing or not writable\$" \
    "$work/err.txt" || { cat "$work/err.txt"; fail "the export did not name the file it cannot write"; }
fi

"$cvtool" export --help > "$work/out.txt" 2> "$work/err.txt" || fail "export --help failed"
grep -q "usage: cvtool export PACKAGE" "$work/out.txt" || fail "export --help printed no help"

# Not a terminal: no progress. A terminal: each percentage at most once.
"$cvtool" export new "Quiet" "$work/lib" "$work/voice.wav" > /dev/null 2> "$work/err.txt"
if grep -q "%" "$work/err.txt"; then fail "progress went to a file: $(cat "$work/err.txt")"; fi
script -qec "\"$cvtool\" export new Loud \"$work/lib\" \"$work/voice.wav\" >/dev/null" "$work/typescript" > /dev/null
tr '\r' '\n' < "$work/typescript" | grep -E '^(importing|exporting) +[0-9]+%' > "$work/steps.txt" || fail "no progress on a terminal"
[ -z "$(sort "$work/steps.txt" | uniq -d)" ] || fail "a step was shown twice: $(sort "$work/steps.txt" | uniq -d)"

# A title longer than 120 bytes is cut before a two-byte character that would straddle the cut.
long=$(printf 'a%.0s' $(seq 1 119))é
"$cvtool" export new "$long" "$work/lib" "$work/voice.wav" > /dev/null
folder=$(ls "$work/lib/Exports/Corvane" | grep '^aaa')
[ "$folder" = "$(printf 'a%.0s' $(seq 1 119))" ] || fail "cut to: $folder"

# PKG/ exports into the library, not into the package.
package=$(ls -d "$work"/lib/*.corvane | head -1)
rm -rf "$work/lib/Exports"
"$cvtool" export "$package/" > /dev/null
[ -d "$work/lib/Exports" ] && [ ! -e "$package/Exports" ] || fail "PKG/ exported into the package"

# NaN and infinity in a float WAV become silence in the take, and are counted.
python3 - "$work/nan.wav" <<'PY'
import math, struct, sys
samples = [0.5, float("nan"), -0.25, float("inf"), float("-inf")] + [0.1] * 4795
data = struct.pack("<%df" % len(samples), *samples)
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, 48000, 192000, 4, 32)
open(sys.argv[1], "wb").write(header + b"data" + struct.pack("<I", len(data)) + data)
PY
"$cvtool" audio import "$work/nan.wav" "$package" > "$work/out.txt" 2> "$work/err.txt"
grep -q "^cvtool: 3 samples of .* became silence" "$work/err.txt" || { cat "$work/err.txt"; fail "no count of replaced samples"; }
take="$package/$(sed -n 's/^file: //p' "$work/out.txt")"
ffmpeg -nostdin -v error -i "$take" -f f32le -acodec pcm_f32le - | python3 -c '
import math, struct, sys
data = sys.stdin.buffer.read()
values = struct.unpack("<%df" % (len(data) // 4), data)
bad = [v for v in values if not math.isfinite(v)]
sys.exit("%d samples are not finite" % len(bad) if bad else 0)'
echo "ok"
