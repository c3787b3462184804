#!/usr/bin/env bash
# The cover and picture work against libjpeg-turbo's tools on the same pixels and files:
#   the 3000 x 3000 cover's encoding at quality 0.88 against `cjpeg -quality 88` of the drawn
#   pixels (goal: within 1.2x), the drawing reported alone;
#   a 24-megapixel camera JPEG read at 2400 px against `djpeg -scale 1/4` of it (goal: 1.5x);
#   the cut-out of a 3000 x 2000 photo, its time alone.
# usage: bench/package/cover_compare.sh BUILD
set -euo pipefail
build=${1:?usage: cover_compare.sh BUILD}
bench=$build/bench/package/CoverBench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best() {  # the best of five runs of a command, in milliseconds
  local fastest=999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    (( ms < fastest )) && fastest=$ms
  done
  echo "$fastest"
}

read -r _ draw < <("$bench" cover "$work/cover.ppm" | grep '^draw')
encode=$("$bench" cover "$work/cover.ppm" | awk '/^encode/ {print $2}')
cjpeg_ms=$(best cjpeg -quality 88 -outfile "$work/cjpeg.jpg" "$work/cover.ppm")
echo "cover 3000x3000: draw ${draw} ms; encode ${encode} ms, cjpeg -quality 88 ${cjpeg_ms} ms (process included)," \
  "ratio $(awk -v a="$encode" -v b="$cjpeg_ms" 'BEGIN { printf "%.2f", a / b }')"

# A camera-sized photograph with detail everywhere.
convert -size 6000x4000 plasma:fractal -blur 0x1 -quality 92 "$work/photo.jpg"
readms=$("$bench" read "$work/photo.jpg" | awk '{print $2}')
djpeg_ms=$(best djpeg -scale 1/4 -outfile /dev/null "$work/photo.jpg")
echo "read 24 MP at 2400 px: ${readms} ms, djpeg -scale 1/4 ${djpeg_ms} ms (process included)," \
  "ratio $(awk -v a="$readms" -v b="$djpeg_ms" 'BEGIN { printf "%.2f", a / b }')"

convert -size 3000x2000 gradient:'#e8e4dc-#d2d6da' -fill '#28222e' -draw 'ellipse 1500,760 230,260 0,360' \
  -fill '#343c5c' -draw 'roundrectangle 1070,1000 1930,2100 200,200' "$work/person.png"
"$bench" cutout "$work/person.png"
