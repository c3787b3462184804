#!/usr/bin/env bash
# Symbolic links in a package never lead cvtool out of it: an export does not read a source
# behind a linked "media", "cvtool read" does not print a transcript behind a linked
# "transcripts", and "cvtool audio import" writes no take behind a linked "media" or "peaks".
# Each is refused with the package's "outside the package" words.
set -euo pipefail
cvtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
ffmpeg -nostdin -v error -f lavfi -i "sine=f=220:d=1:r=48000" -c:a pcm_s16le "$work/voice.wav"

# A package with one recording, made the ordinary way.
fresh() {
  rm -rf "$work/library" "$work/outside"
  mkdir -p "$work/outside"
  "$cvtool" export new "Linked" "$work/library" "$work/voice.wav" > "$work/made.txt"
  package=$(ls -d "$work"/library/*.corvane)
  source=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sources"][0]["id"])' "$package/episode.json")
}

# 1. media linked to /etc, the source's file "media/passwd": the export refuses it.
fresh
python3 - "$package/episode.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc["sources"][0]["file"] = "media/passwd"
json.dump(doc, open(path, "w"), indent=2, sort_keys=True)
PY
rm -rf "$package/media" "$work/library/Exports"
ln -s /etc "$package/media"
if "$cvtool" export "$package" > "$work/out.txt" 2> "$work/err.txt"; then fail "the export read /etc/passwd"; fi
grep -q "media/passwd is outside the package" "$work/err.txt" || { cat "$work/err.txt"; fail "no outside words"; }
[ -z "$(find "$work/library/Exports" -type f 2>/dev/null)" ] || fail "the refused export left files"

# 2. transcripts linked to an outside folder: cvtool read never prints the outside words.
fresh
echo "{\"format\":1,\"language\":\"en\",\"words\":[{\"end\":24000,\"kind\":\"word\",\"speaker\":0,\"start\":0,\"text\":\"OUTSIDESECRET\"}]}" \
  > "$work/outside/$source.json"
ln -s "$work/outside" "$package/transcripts"
"$cvtool" read "$package" > "$work/out.txt" 2> "$work/err.txt" || true
if grep -q OUTSIDESECRET "$work/out.txt"; then fail "cvtool read printed the outside transcript"; fi
grep -q "transcripts/$source.json is outside the package" "$work/err.txt" || { cat "$work/err.txt"; fail "no outside words"; }

# 3. audio import with media or peaks linked outside writes nothing there.
for linked in media peaks; do
  fresh
  rm -rf "${package:?}/$linked"
  ln -s "$work/outside" "$package/$linked"
  if "$cvtool" audio import "$work/voice.wav" "$package" > "$work/out.txt" 2> "$work/err.txt"; then
    fail "the import wrote through the linked $linked"
  fi
  grep -q "$linked is outside the package" "$work/err.txt" || { cat "$work/err.txt"; fail "no outside words ($linked)"; }
  [ -z "$(ls -A "$work/outside")" ] || fail "the import left files outside ($linked)"
  [ -z "$(ls -A "$work/library" | grep '^\.')" ] || fail "the import left its work folder ($linked)"
done

# Links that stay inside the package still work.
fresh
mv "$package/media" "$package/media-real"
ln -s media-real "$package/media"
"$cvtool" audio import "$work/voice.wav" "$package" > "$work/out.txt" || fail "an inside link was refused"
echo "ok"
