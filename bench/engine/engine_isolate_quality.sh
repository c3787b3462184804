#!/usr/bin/env bash
# The voice isolation quality table: ours beside ffmpeg's afftdn against the clean voice.
#   bench/engine/engine_isolate_quality.sh [BUILD] [SECONDS]
# BUILD is a build folder configured with -DCORVANE_BENCH=ON (default build); SECONDS is
# the length of the speech (default 300, five minutes; a few seconds for a quick check).
set -euo pipefail
build=${1:-build}
export CORVANE_ISOLATE_SECONDS=${2:-300}
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/engine/engine_isolate_quality" --benchmark_format=json --benchmark_out="$json" \
  --benchmark_out_format=json >/dev/null
python3 - "$json" "$CORVANE_ISOLATE_SECONDS" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(f"{float(sys.argv[2]):.0f} s of speech; SNR and segmental SNR against the clean voice after the best single gain (dB),")
print("LSD = log-spectral distance (dB, lower is better), level = result against the voice (dB)")
print()
print("| input | ours SNR (gain) | afftdn SNR (gain) | ours segSNR | afftdn segSNR | ours LSD | afftdn LSD | ours level | afftdn level |")
print("|---|---|---|---|---|---|---|---|---|")
for r in runs:
    if r.get("error_occurred"):
        print(f"| {r['name']} | {r.get('error_message', 'failed')} |")
        continue
    clean = r["label"] == "clean"
    def snr(who):
        return f"{r[who + '_snr']:.1f}" if clean else f"{r[who + '_snr']:.1f} ({r[who + '_gain']:+.1f})"
    print(f"| {r['label']} | {snr('ours')} | {snr('afftdn')} | {r['ours_seg']:.1f} | {r['afftdn_seg']:.1f} | "
          f"{r['ours_lsd']:.2f} | {r['afftdn_lsd']:.2f} | {r['ours_level']:+.2f} | {r['afftdn_level']:+.2f} |")
PY
