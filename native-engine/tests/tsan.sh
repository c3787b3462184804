#!/usr/bin/env bash
# The fake engine and fake capture tests under ThreadSanitizer, in their own build folder
# (default build-tsan beside the sources; CORVANE_TSAN_BUILD overrides it).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${CORVANE_TSAN_BUILD:-$top/build-tsan}
cmake -S "$top" -B "$build" -G Ninja -DCORVANE_MODULES=native-engine -DCORVANE_SANITIZE=thread >/dev/null
cmake --build "$build" --target native-engine-tests -j "$(nproc)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/native-engine/native-engine-tests" --gtest_filter='FakeEngine*:FakeCapture*:CaptureInput*'
