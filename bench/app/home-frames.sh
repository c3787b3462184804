#!/bin/sh
# The home page over a library of 300 one-hour episodes (bench-said make): the route change to
# its first frame beside two 60 Hz frames, the frames while the facts and the index are built
# off the main thread, and the ready page, every frame beside 16.7 ms.
# Usage: bench/app/home-frames.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?build folder}
top=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/app/bench-said" make "$folder" 300 >/dev/null
# What the page's script engine caches goes in the bench's own folder, not the user's.
export LC_ALL=C.UTF-8 TZ=UTC XDG_CACHE_HOME="$folder/cache"
"$top/Corvane/testing/under-xvfb.sh" "$build/bench/app/bench-home-frames" "$folder" "${2:-5}" 2>/dev/null
