#!/usr/bin/env bash
# Builds the utility library's test program with ThreadSanitizer in its own build tree and
# runs the table engine's tests that involve the memory index's build thread, together with
# the damaged-file checks. Exits non-zero on a failure or a reported race.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build-tsan
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVP_TSAN=ON -DVP_SANITIZE=OFF \
      -DVP_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "${TSAN_JOBS:-4}" --target vprocs_unit_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$BUILD/bin/vprocs_unit_tests" --gtest_filter='VBaseIndexConcurrency.*:VBaseIndex.*:VBaseDamage.*'
