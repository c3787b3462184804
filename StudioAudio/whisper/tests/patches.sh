#!/usr/bin/env bash
# Our changes to whisper.cpp as its configure applies them (patches/apply.cmake), to a copy of the
# locked crate's pristine sources: each applies, a configure run again leaves them as they are,
# and sources they no longer fit stop the configure with the patch named.
# usage: tests/patches.sh CARGO
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cargo=$1
# Only this machine's packages: the build fetches no others (the Windows crates, say), and offline
# metadata for every platform would ask for them.
host=$("$cargo" -vV | sed -n 's/^host: //p')
crate=$(cd "$here" && "$cargo" metadata --locked --offline --format-version 1 --filter-platform "$host" |
  python3 -c 'import json, os, sys
print(next(os.path.dirname(p["manifest_path"]) for p in json.load(sys.stdin)["packages"] if p["name"] == "whisper-rs-sys"))')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configure() { (cd "$work/whisper.cpp" && cmake -P "$here/patches/apply.cmake"); }

cp -r "$crate/whisper.cpp" "$work/whisper.cpp"
configure
for patch in "$here"/patches/*.patch; do
  (cd "$work/whisper.cpp" && patch -p1 --reverse --dry-run --force --silent --input "$patch" >/dev/null) ||
    { echo "FAIL: $(basename "$patch") is not in the sources after the configure"; exit 1; }
done
cp "$work/whisper.cpp/src/whisper.cpp" "$work/applied.cpp"
configure
cmp -s "$work/whisper.cpp/src/whisper.cpp" "$work/applied.cpp" || { echo "FAIL: a second configure changed the sources"; exit 1; }

# Sources the first patch no longer fits: whisper.cpp's own as they were, with the decoder's lines
# that patch changes rewritten.
cp "$crate/whisper.cpp/src/whisper.cpp" "$work/whisper.cpp/src/whisper.cpp"
sed -i 's|    logits_out.resize(n_tokens\*n_vocab);|    logits_out.resize(n_vocab*n_tokens);|' "$work/whisper.cpp/src/whisper.cpp"
cp "$work/whisper.cpp/src/whisper.cpp" "$work/unfit.cpp"
if said=$(configure 2>&1); then echo "FAIL: the configure went on with a patch that does not fit"; exit 1; fi
said=$(tr -s ' \n' '  ' <<<"$said")
grep -q "0001-decoder-logits-only-where-asked.patch does not apply" <<<"$said" ||
  { echo "FAIL: the configure stopped without naming the patch: $said"; exit 1; }
cmp -s "$work/whisper.cpp/src/whisper.cpp" "$work/unfit.cpp" ||
  { echo "FAIL: a patch that does not fit left some of its hunks in the sources"; exit 1; }
echo "ok"
