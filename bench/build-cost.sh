#!/usr/bin/env bash
# What a cold build costs: the steps of scripts/test (the build of scripts/build, then scripts/check:
# the suite while the libc++, ThreadSanitizer (engine and SDK) and AddressSanitizer variants build,
# then the variants' tests) into a fresh folder with the compiler cache off, each timed for wall time
# and CPU time (user + system, which the machine's other work hardly changes), then the slowest
# units of every build from their .ninja_log.
#
#   bench/build-cost.sh [-j N] [--two-cores | --cores LIST] [--no-tests] [--only-build] [--out DIR] [--keep]
#
#   -j N         parallel jobs of every build and test run (default: the cores it may use)
#   --two-cores  runs everything on cores 0 and 1 alone (taskset -c 0,1), -j2 unless -j says
#   --cores LIST runs everything on the cores listed (taskset -c LIST: 2,3), -j as many as listed
#   --no-tests   builds the variants one after the other but runs no tests
#   --only-build the build of scripts/build alone
#   --out DIR    builds into DIR (default a new folder under /tmp); it must not hold a build
#   --keep       keeps the build folders afterwards (they are removed by default)
#   --slowest N  how many of the slowest units to list (default 20)
#
# On a shared machine run it niced (nice -n 19 bench/build-cost.sh -j4): the CPU times stay
# comparable while the wall times grow with the load, so the load average is printed too.
# Installing packages (scripts/deps) is not part of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs="" cores="" tests=1 variants=1 out="" keep=0 slowest=20
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    --two-cores) cores=0,1 ;;
    --cores) cores=$2; shift ;;
    --no-tests) tests=0 ;;
    --only-build) variants=0 tests=0 ;;
    --out) out=$2; shift ;;
    --keep) keep=1 ;;
    --slowest) slowest=$2; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build-cost: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$jobs" ] || jobs=$([ -n "$cores" ] && taskset -c "$cores" nproc || nproc)
if [ -z "$out" ]; then
  out=$(mktemp -d /tmp/build-cost.XXXXXX)
elif [ -e "$out/build" ]; then
  echo "build-cost: $out already holds a build" >&2
  exit 2
fi
mkdir -p "$out"
[ "$keep" = 1 ] || trap 'rm -rf "$out"/build "$out"/build-libcxx "$out"/build-tsan "$out"/build-tsan-sdk "$out"/build-asan' EXIT

export CCACHE_DISABLE=1 CORVANE_JOBS=$jobs
export CORVANE_BUILD=$out/build CORVANE_LIBCXX_BUILD=$out/build-libcxx
export CORVANE_TSAN_BUILD=$out/build-tsan CORVANE_TSAN_SDK_BUILD=$out/build-tsan-sdk CORVANE_ASAN_BUILD=$out/build-asan
pin=()
[ -z "$cores" ] || pin=(taskset -c "$cores")

times=$out/times.txt
: >"$times"
# step NAME COMMAND...: runs the command, adds "NAME wall user system" to the times.
step() {
  local name=$1
  shift
  echo "build-cost: $name (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
  /usr/bin/time -f "$name %e %U %S" -a -o "$times" "${pin[@]}" "$@" >"$out/$name.log" 2>&1 || {
    echo "build-cost: $name failed; see $out/$name.log" >&2
    tail -20 "$out/$name.log" >&2
    exit 1
  }
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
step build "$top/scripts/build"
if [ "$tests" = 1 ]; then
  # As scripts/test runs them: the variants build at low priority while the suite runs, then their
  # tests run.
  step check "$top/scripts/check"
elif [ "$variants" = 1 ]; then
  step build-libcxx "$top/scripts/check-libcxx"
  CORVANE_BUILD_ONLY=1 step build-tsan "$top/native-engine/tests/tsan.sh"
  CORVANE_BUILD_ONLY=1 step build-tsan-sdk "$top/sdk/Tandry/tests/tsan.sh"
  CORVANE_BUILD_ONLY=1 step build-asan "$top/scripts/sanitize"
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Cold build cost: -j$jobs${cores:+ on cores $cores}, compiler cache off, $(nproc --all) cores"
echo "load average before: $load_before  after: $load_after"
awk '
  { wall[NR] = $2; cpu[NR] = $3 + $4; name[NR] = $1
    tw += $2; tc += $3 + $4
    if ($1 ~ /^build/) { bw += $2; bc += $3 + $4 } }
  END {
    printf "%-14s %10s %10s\n", "step", "wall min", "CPU min"
    for (i = 1; i <= NR; i++) printf "%-14s %10.1f %10.1f\n", name[i], wall[i] / 60, cpu[i] / 60
    if (NR > 1) {
      printf "%-14s %10.1f %10.1f\n", "all builds", bw / 60, bc / 60
      printf "%-14s %10.1f %10.1f\n", "all steps", tw / 60, tc / 60
    }
  }' "$times"

echo
echo "The $slowest slowest units (seconds of wall time each, at -j$jobs):"
for build in "$out"/build "$out"/build-libcxx "$out"/build-tsan "$out"/build-tsan-sdk "$out"/build-asan; do
  [ -f "$build/.ninja_log" ] || continue
  # The last entry of each output: start and end in milliseconds, then the output.
  awk -v b="$(basename "$build")" 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%8.1f  %s  %s\n", t[o], b, o }' \
    "$build/.ninja_log"
done | sort -rn | head -n "$slowest"
echo
echo "Logs and times: $out"
