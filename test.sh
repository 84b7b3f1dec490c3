#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/format.sh --check

BUILD=build-test
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVP_SANITIZE=ON "${LAUNCHER[@]}"
cmake --build "$BUILD" -j "$(nproc)"

# The memory index's build thread, once more under ThreadSanitizer.
if [ $# -eq 0 ]; then
  TSAN_JOBS="$(nproc)" tools/tsan.sh
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" -j "$(nproc)" --output-on-failure "$@"
