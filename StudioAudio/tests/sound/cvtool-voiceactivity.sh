#!/usr/bin/env bash
# cvtool voiceactivity on a package of speech: the cache file beside the peaks holds "CVVA", the
# count and the (start, end) pairs that are printed; a truncated cache is rewritten on the next use
# and a whole one is read as it is.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

espeak-ng -v en-us -s 150 -w "$work/speech.wav" "Good morning. This is the news at nine."
ffmpeg -nostdin -v error -i "$work/speech.wav" -af "adelay=1s:all=1,apad=pad_dur=2" -ar 48000 -c:a pcm_s16le "$work/voice.wav"
"$cvtool" export new "Voices" "$work/library" "$work/voice.wav" > /dev/null 2>&1
package=$(ls -d "$work"/library/*.corvane)
"$cvtool" voiceactivity "$package" > "$work/first.json"
cache=$(ls "$package"/peaks/*.voice)
/usr/bin/python3 - "$work/first.json" "$cache" <<'PY'
import json, struct, sys
shown = json.load(open(sys.argv[1]))
data = open(sys.argv[2], "rb").read()
assert data[:4] == b"CVVA", data[:4]
n, = struct.unpack_from("<q", data, 4)
assert len(data) == 12 + 16 * n and n >= 1, (n, len(data))
pairs = [list(struct.unpack_from("<qq", data, 12 + 16 * i)) for i in range(n)]
assert list(shown.values()) == [pairs], (shown, pairs)
# The speech begins after one second of silence and ends before the padding.
assert pairs[0][0] >= 48000 * 0.8 and pairs[-1][1] <= 48000 * 4.5, pairs
PY

# A truncated cache is made again; a whole one (here of made-up regions) is read as it is.
head -c 13 "$cache" > "$work/short" && cp "$work/short" "$cache"
"$cvtool" voiceactivity "$package" > "$work/again.json"
cmp -s "$work/first.json" "$work/again.json" || { echo "the rewritten cache differs"; exit 1; }
[ "$(stat -c %s "$cache")" -gt 13 ] || { echo "the truncated cache was not rewritten"; exit 1; }
/usr/bin/python3 -c "import struct, sys; open(sys.argv[1], 'wb').write(b'CVVA' + struct.pack('<qqq', 1, 7, 9))" "$cache"
grep -q '\[\[7,9\]\]' <("$cvtool" voiceactivity "$package") || { echo "the cache was not used"; exit 1; }
echo ok
