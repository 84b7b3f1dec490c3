#!/usr/bin/env bash
# Builds the benchmarks in a release tree without sanitizers, runs every one pinned to one core
# and prints the verdict tables they end with. Each bench's full output is kept in
# build-bench/bench-logs/. Arguments go to every bench (default: three repetitions, interleaved
# at random so that a change in the machine's load falls on ours and the reference alike,
# aggregates only); BENCH_CPU picks the core (default: the last one).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build-bench
CPU=${BENCH_CPU:-$(($(nproc) - 1))}
ARGS=("$@")
[ ${#ARGS[@]} -eq 0 ] && ARGS=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
                            --benchmark_report_aggregates_only=true)
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVP_SANITIZE=OFF -DVP_BENCH=ON \
      "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "${BENCH_JOBS:-8}" >/dev/null

LOGS=$BUILD/bench-logs
mkdir -p "$LOGS"
status=0
for bench in bench/*_bench.cpp; do
    name=$(basename "$bench" .cpp)
    echo "running $name on core $CPU" >&2
    if ! taskset -c "$CPU" "$BUILD/bin/$name" "${ARGS[@]}" >"$LOGS/$name.log" 2>&1; then
        echo "$name failed; see $LOGS/$name.log" >&2
        status=1
    fi
done
for bench in bench/*_bench.cpp; do
    name=$(basename "$bench" .cpp)
    sed -n '/^verdict: /,$p' "$LOGS/$name.log" | sed 's/\x1b\[[0-9;]*m//g'
done
exit $status
