#!/usr/bin/env bash
# Studio sound made once per set of amounts: cvtool export of speech over noise plays the made voice
# (its floor well below the recording's), cvtool makesound reuses it untouched, other amounts replace
# it, a take peaking at -0.05 dBFS is lifted no higher than -0.1 dBFS, and work files are cleared
# only while no make holds the package.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rms() {  # RMS level in dB of seconds $2 to $3 of file $1
  ffmpeg -nostdin -i "$1" -af "atrim=$2:$3,astats=measure_overall=RMS_level:measure_perchannel=none" -f null - 2>&1 |
    sed -n 's/.*RMS level dB: //p' | tail -1
}
lufs() { ffmpeg -nostdin -i "$1" -af ebur128 -f null - 2>&1 | sed -n 's/^ *I: *\(-*[0-9.]*\) LUFS/\1/p' | tail -1; }

espeak-ng -v en-us -s 150 -w "$work/speech.wav" "Good morning. This is the news at nine. The weather will be fine all day."
ffmpeg -nostdin -v error -f lavfi -i "anoisesrc=color=white:amplitude=0.01:r=48000:d=7:seed=3" -i "$work/speech.wav" \
  -filter_complex "[1:a]aresample=48000,adelay=1s:all=1,apad=pad_dur=1[s];[0:a][s]amix=inputs=2:duration=shortest:normalize=0" \
  -ac 1 -c:a pcm_s16le "$work/voice.wav"
"$cvtool" export new "Voices" "$work/library" "$work/voice.wav" > "$work/out.txt" 2> "$work/err.txt"
if grep -q "not made" "$work/err.txt"; then cat "$work/err.txt"; exit 1; fi
package=$(ls -d "$work"/library/*.corvane)
exported="$work/library/Exports/Corvane/Voices/Voices.wav"
/usr/bin/python3 - "$(rms "$work/voice.wav" 0.1 0.8)" "$(lufs "$work/voice.wav")" \
  "$(rms "$exported" 0.1 0.8)" "$(lufs "$exported")" <<'PY'
import sys
raw_floor, raw_lufs, out_floor, out_lufs = map(float, sys.argv[1:])
# Below its loudness, the exported voice's floor is that of the isolated voice, not the recording's.
assert (out_lufs - out_floor) > (raw_lufs - raw_floor) + 8, sys.argv[1:]
PY

# The same amounts again: nothing new, the files untouched.
stamps() { stat -c '%n %y' "$package"/sound/*.caf "$package"/sound/*.json; }
stamps > "$work/before.txt"
"$cvtool" makesound "$package" > "$work/again.json"
stamps > "$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" || { diff "$work/before.txt" "$work/after.txt"; exit 1; }
grep -q '"file":"'"$package"'/sound/s_[a-z0-9]*-c550r0b400t500d350l700k0.caf"' "$work/again.json" || { cat "$work/again.json"; exit 1; }

# Other amounts: a new file and note, the old ones gone, the isolated take kept.
"$cvtool" makesound "$package" --amounts 0,0,0,0,0,700,0 > /dev/null
names=$(cd "$package/sound" && ls | sed 's/^s_[a-z0-9]*//' | sort | tr '\n' ' ')
[ "$names" = "-c0r0b0t0d0l700k0.caf -c0r0b0t0d0l700k0.json .clean.caf " ] || { echo "sound folder: $names"; exit 1; }

# A quiet take with one sample at -0.05 dBFS: the lift keeps that sample at or below -0.1 dBFS.
/usr/bin/python3 - "$work/peak.wav" <<'PY'
import math, struct, sys, wave
rate, n = 48000, 48000 * 4
peak = 10 ** (-0.05 / 20)
frames = bytearray()
for i in range(n):
    v = 0.02 * math.sin(2 * math.pi * 220 * i / rate) * (1 if (i // 12000) % 2 == 0 else 0.3)
    if i == n // 2: v = peak
    frames += struct.pack("<i", int(round(v * 2147483647)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(4); w.setframerate(rate); w.writeframes(bytes(frames))
PY
"$cvtool" export new "Peak" "$work/library2" "$work/peak.wav" > /dev/null 2>&1
peakpackage=$(ls -d "$work"/library2/*.corvane)
"$cvtool" makesound "$peakpackage" --amounts 0,0,0,0,0,700,0 > "$work/peak.json"
/usr/bin/python3 -c "
import json, sys
lift = json.loads(open(sys.argv[1]).readline())['lift']
assert 10 ** (-0.05 / 20) * lift <= 10 ** (-0.1 / 20) * 1.0001, lift
" "$work/peak.json"

# Work files of an ended make go; while another process holds the package for a make they stay.
touch "$package/sound/.x.caf.0000.part"
/usr/bin/python3 - "$package/sound/.making.lock" "$cvtool" "$package" <<'PY'
import fcntl, os, subprocess, sys
with open(sys.argv[1], "r+") as lock:
    fcntl.flock(lock, fcntl.LOCK_SH)
    subprocess.run([sys.argv[2], "makesound", sys.argv[3]], check=True, stdout=subprocess.DEVNULL)
    assert os.path.exists(os.path.join(os.path.dirname(sys.argv[1]), ".x.caf.0000.part")), "a running make's file went"
PY
"$cvtool" makesound "$package" > /dev/null
[ ! -e "$package/sound/.x.caf.0000.part" ] || { echo "the leftover stayed"; exit 1; }
echo ok
