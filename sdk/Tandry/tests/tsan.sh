#!/usr/bin/env bash
# The consent service's tests under ThreadSanitizer, in their own build folder (default
# build-tsan-sdk beside the sources; CORVANE_TSAN_SDK_BUILD overrides it): its one lock, listeners
# that call back into it from many threads, and its sync and watchers on other threads. CORVANE_JOBS
# sets the parallel jobs; with CORVANE_BUILD_ONLY set it builds only.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
build=${CORVANE_TSAN_SDK_BUILD:-$top/build-tsan-sdk}
export CCACHE_BASEDIR=$top
# -Og without debug information: ThreadSanitizer's reports name the functions all the same, and the
# library's coroutines compile in a sixth less time than at -O1 (far less than at the default
# -O2 -g), while the tests take a few seconds more.
cmake -S "$top" -B "$build" -G Ninja -DCORVANE_MODULES=sdk/Tandry -DCORVANE_SANITIZE=thread \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -DCMAKE_C_FLAGS_RELWITHDEBINFO=-Og >/dev/null
# The consent tests' program alone (with the library): not the SDK's other tests.
cmake --build "$build" --target tandry-consent-tests -j "${CORVANE_JOBS:-$(nproc)}"
[ -z "${CORVANE_BUILD_ONLY:-}" ] || exit 0
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/sdk/Tandry/tandry-consent-tests" --gtest_filter='Consent*'
