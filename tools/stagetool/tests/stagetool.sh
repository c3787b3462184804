#!/usr/bin/env bash
# stagetool through its command line: a cover drawn from a package made here and read back by
# identify; a photo cut out into the package, and one that has nothing to cut out.
set -euo pipefail
tool=$1
make_episode=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

package=$("$make_episode" "$work/Music/Corvane" "Night walks")
# The chosen look: forest in Anton.
python3 - "$package/episode.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("packaging", {})["cover"] = {"palette": "forest", "font": "Anton"}
json.dump(doc, open(path, "w"))
PY

"$tool" cover "$package" "$work/cover.jpg" --number 12 --home "$work" || fail "cover"
said=$(identify -format '%w %h %m %Q %[colorspace]' "$work/cover.jpg")
[ "$said" = "3000 3000 JPEG 88 sRGB" ] || fail "identify says: $said"
"$tool" cover "$package" "$work/small.jpg" --size 1400 || fail "cover at 1400"
[ "$(identify -format '%w %h' "$work/small.jpg")" = "1400 1400" ] || fail "the 1400 cover"
# Square corners: the very corner pixel is the forest ground, not black.
corner=$(convert "$work/small.jpg" -format '%[fx:int(255*p{0,0}.g)]' info:)
[ "$corner" -gt 40 ] || fail "the corner is $corner"

# A made photo: a dark figure on a light ground.
convert -size 900x600 gradient:'#e8e4dc-#d2d6da' -fill '#28222e' -draw 'ellipse 450,230 70,80 0,360' \
  -fill '#343c5c' -draw 'roundrectangle 320,300 580,640 60,60' "$work/me.png"
out=$("$tool" cutout "$package" "$work/me.png") || fail "cutout: $out"
[[ "$out" =~ ^media/cover-[0-9A-F-]{36}\.png$ ]] || fail "cutout printed: $out"
# ImageMagick 7 (Debian 13's) follows the channels with their count: "srgba 5.0".
[[ "$(identify -format '%m %[channels]' "$package/$out")" =~ ^"PNG srgba"( |$) ]] || fail "the cut-out is no RGBA PNG"

convert -size 800x600 xc:'#5a78a0' "$work/flat.png"
if out=$("$tool" cutout "$package" "$work/flat.png"); then fail "a flat picture was cut out"; fi
[ "$out" = "Nothing could be cut out of this photo. Try one where you stand out from the background." ] ||
  fail "flat said: $out"
printf 'not a picture' > "$work/notes.jpg"
if out=$("$tool" cutout "$package" "$work/notes.jpg"); then fail "a text file was cut out"; fi
[ "$out" = "This picture can't be read. Try a JPEG, PNG or HEIC photo." ] || fail "text said: $out"
[ "$(ls "$package/media" | wc -l)" -eq 1 ] || fail "the failures left files"

# A package kept outside the library: --home names the library whose show gives the brand.
mkdir -p "$work/Music/Corvane" "$work/elsewhere"
printf '%s' '{"shows": [{"id": "A1", "name": "Night Shift", "people": "solo", "episodes": [],' \
  ' "brand": {"palette": "oxblood", "font": "Anton", "names": []}}]}' > "$work/Music/Corvane/Shows.json"
outside=$("$make_episode" "$work/elsewhere" "Night walks")
"$tool" cover "$outside" "$work/own.jpg" --size 400 --home "$work" || fail "cover with --home"
"$tool" cover "$outside" "$work/plain.jpg" --size 400 || fail "cover without --home"
differ=$(compare -metric AE "$work/own.jpg" "$work/plain.jpg" null: 2>&1 || true)
[ "${differ%% *}" -gt 10000 ] || fail "--home changed nothing ($differ pixels differ)"

if "$tool" cover "$package" "$work/x.jpg" --size nine 2>/dev/null; then fail "a bad size was taken"; fi
echo ok
