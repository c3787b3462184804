#!/usr/bin/env bash
# cvtool export --number, --cover and --chapter: a cover that is no JPEG or PNG is refused before
# anything is made; a JPEG cover, a number and chapters reach the MP3's tag, the cover byte for
# byte, as mutagen reads them.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -v error -f lavfi -i "sine=f=220:d=2:r=48000" -c:a pcm_s16le "$work/voice.wav"
ffmpeg -nostdin -v error -f lavfi -i color=c=0x334455:s=32x32 -frames:v 1 "$work/cover.jpg"
echo "not a picture" > "$work/cover.txt"

if "$cvtool" export new "Cover" "$work/library" "$work/voice.wav" --cover "$work/cover.txt" 2> "$work/err.txt"; then
  echo "a text file was taken as a cover"; exit 1
fi
grep -q "the cover must be a JPEG or PNG picture" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
[ ! -e "$work/library" ] || { echo "the refused export made the library"; exit 1; }
for bad in "--number 2x" "--chapter 1.5" "--chapter -1:Early"; do
  if "$cvtool" export new "Cover" "$work/library" "$work/voice.wav" $bad 2> "$work/err.txt"; then
    echo "$bad was taken"; exit 1
  fi
done
[ ! -e "$work/library" ] || { echo "the refused export made the library"; exit 1; }

"$cvtool" export new "Cover" "$work/library" "$work/voice.wav" --show "Tests" --number 3 --cover "$work/cover.jpg" \
  --chapter 0:Start --chapter 1.5:Second > "$work/out.txt"
mp3="$work/library/Exports/Tests/Cover/Cover.mp3"
got=$(/usr/bin/python3 -c "import sys; from mutagen.id3 import ID3; t = ID3(sys.argv[1]); p = t.getall('APIC'); \
print(t['TIT2'].text[0], t['TALB'].text[0], t['TRCK'].text[0], len(p), p[0].mime, p[0].data == open(sys.argv[2], 'rb').read(), \
[(c.start_time, c.end_time, str(c.sub_frames['TIT2'])) for c in t.getall('CHAP')])" \
  "$mp3" "$work/cover.jpg")
[ "$got" = "Cover Tests 3 1 image/jpeg True [(0, 1500, 'Start'), (1500, 2000, 'Second')]" ] || { echo "tag read back: $got"; exit 1; }
echo "ok"
