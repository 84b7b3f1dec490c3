#!/usr/bin/env bash
# Installs what is needed, makes a release build into build/ and lists what it built.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}"
cmake --build build -j "$(nproc)"

echo "Built:"
ls -1 build/lib build/bin 2>/dev/null | sed 's/^/  /'
