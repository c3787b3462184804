#!/usr/bin/env bash
# The fake engine and fake capture tests under ThreadSanitizer, in their own build folder
# (default build-tsan beside the sources; CORVANE_TSAN_BUILD overrides it). CORVANE_JOBS sets the
# parallel jobs; with CORVANE_BUILD_ONLY set it builds only.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${CORVANE_TSAN_BUILD:-$top/build-tsan}
export CCACHE_BASEDIR=$top
# -O1 without debug information: ThreadSanitizer's reports name the functions all the same, and the
# build costs far less than at the default -O2 -g.
cmake -S "$top" -B "$build" -G Ninja -DCORVANE_MODULES=native-engine -DCORVANE_SANITIZE=thread \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 >/dev/null
cmake --build "$build" --target native-engine-tests -j "${CORVANE_JOBS:-$(nproc)}"
[ -z "${CORVANE_BUILD_ONLY:-}" ] || exit 0
# The engine loads its libraries' modules by name through the program's run path, but
# ThreadSanitizer's interception of dlopen makes its runtime the caller, whose run path is empty:
# the build's modules folder is named here instead.
LD_LIBRARY_PATH="$build/modules${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/native-engine/native-engine-tests" --gtest_filter='FakeEngine*:FakeCapture*:CaptureInput*'
