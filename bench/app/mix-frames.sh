#!/usr/bin/env bash
# The mix screen while it plays: bench-mix-frames under Xvfb (the main thread's work per frame),
# then again under qmlprofiler, whose trace gives every binding evaluated while it played; each
# binding that ran is listed with its count beside the listen row's refreshes.
#   bench/app/mix-frames.sh BUILD [SECONDS]
set -euo pipefail
build=$(cd "${1:?the build folder}" && pwd)
seconds=${2:-10}
top=$(cd "$(dirname "$0")/../.." && pwd)
xvfb=$top/Corvane/testing/under-xvfb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TZ=UTC
"$xvfb" "$build/bench/app/bench-mix-frames" "$seconds" 2>/dev/null | tee "$work/plain.txt"
"$xvfb" /usr/lib/qt6/bin/qmlprofiler -o "$work/trace.qtd" "$build/bench/app/bench-mix-frames" "$seconds" \
  >"$work/profiled.txt" 2>&1
python3 - "$work/trace.qtd" "$seconds" "$work/profiled.txt" <<'PY'
import re, sys, collections
import xml.etree.ElementTree as ET
trace, seconds, printed = sys.argv[1], float(sys.argv[2]), open(sys.argv[3]).read()
root = ET.parse(trace).getroot()
end = int(root.get("traceEnd"))
kinds = {}
for event in root.iter("event"):
    if event.findtext("type") == "Binding":
        name = event.findtext("filename", "").rsplit("/", 1)[-1]
        kinds[event.get("index")] = "%s:%s %s" % (name, event.findtext("line"), (event.findtext("details") or "").strip()[:60])
counts = collections.Counter()
# Only what ran while the episode played: the last SECONDS of the trace.
since = end - int(seconds * 1e9)
for r in root.iter("range"):
    index = r.get("eventIndex")
    if index in kinds and int(r.get("startTime")) >= since:
        counts[kinds[index]] += 1
refreshes = int(re.search(r"listen_refreshes=(\d+)", printed).group(1))
print("bindings evaluated while playing (%d listen refreshes):" % refreshes)
for name, n in counts.most_common():
    print("  %5d  %s" % (n, name))
total = sum(counts.values())
print("bindings per refresh: %.1f (%d in all)" % (total / max(refreshes, 1), total))
PY
