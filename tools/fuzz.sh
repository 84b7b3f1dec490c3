#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz/ with clang (address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each for a number of seconds, seeded from tests/fixtures/
# and from seeds the project's writers make. For engineers; the test build does not run it.
#
#   tools/fuzz.sh [-t SECONDS] [-j PARALLEL] [-b] [HARNESS...]
#     -t  seconds per harness (default 60)     -j  harnesses run at once (default 4)
#     -b  build only                            HARNESS  names as in tests/fuzz/NAME_fuzz.cpp
#
# Findings (crash-*, timeout-*, oom-*, leak-*) land in build-fuzz/findings/HARNESS/, logs in
# build-fuzz/logs/, the grown corpora in build-fuzz/corpus/HARNESS/ (kept between runs).
# Replay one input: build-fuzz/fuzz/HARNESS FILE
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=60
PARALLEL=4
BUILD_ONLY=0
while getopts "t:j:b" opt; do
  case $opt in
    t) SECONDS_EACH=$OPTARG ;;
    j) PARALLEL=$OPTARG ;;
    b) BUILD_ONLY=1 ;;
    *) sed -n 2,13p "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

BUILD=build-fuzz
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
LIBFLAGS="-O1 -g $SAN -fsanitize=fuzzer-no-link"
CCACHE=()
command -v ccache >/dev/null && CCACHE=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# The project's libraries, built with clang and coverage instrumentation.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= -DVP_BENCH=OFF -DVP_SANITIZE=OFF -DVP_LAYER_CHECK=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$LIBFLAGS" -DCMAKE_CXX_FLAGS="$LIBFLAGS" "${CCACHE[@]}" >/dev/null
cmake --build "$BUILD" -j "$PARALLEL" --target idiomatix vprocs vplatform_vcl

LIBS=(-L"$BUILD/lib" -lidiomatix -lvprocs -lvplatform_vcl -lvplatform_win -lvplatform_rtl -Wl,-rpath,"$PWD/$BUILD/lib")
mkdir -p "$BUILD/fuzz"
build_one() { # SOURCE OUTPUT EXTRA-FLAGS...
  local src=$1 out=$2; shift 2
  if [ ! -x "$out" ] || [ -n "$(find "$src" tests/fuzz/FuzzSupport.h "$BUILD/lib" -newer "$out" -print -quit)" ]; then
    echo "building $out"
    clang++ -std=c++20 -O1 -g $SAN "$@" -I. -DVP_SOURCE_DIR="\"$PWD\"" "$src" "${LIBS[@]}" -o "$out"
  fi
}

ALL=()
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  ALL+=("$name")
  build_one "$src" "$BUILD/fuzz/$name" -fsanitize=fuzzer &
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n; done
done
build_one tests/fuzz/seeds.cpp "$BUILD/fuzz/seeds" -fsanitize-coverage=0 &
wait
[ "$BUILD_ONLY" = 1 ] && exit 0

# Seed corpora: fixtures as they stand (with the settings bytes some harnesses read first),
# and the seeds the project's writers make.
F=tests/fixtures
C=$BUILD/corpus
mkdir -p "$C"
seed() { # HARNESS PREFIX-BYTES FILES...
  local harness=$1 prefix=$2; shift 2
  mkdir -p "$C/$harness"
  for f in "$@"; do
    { printf "$prefix"; cat "$f"; } >"$C/$harness/fixture-$(basename "$f")"
  done
}
seed form_binary "" $F/forms/*.bin $F/forms/*.res
seed form_text "" $F/forms/*.txt
seed formproc "" $F/forms/*.bin
seed pe_image "" $F/pe/*.exe $F/pe/*.dll
seed module "" $F/pe/*.exe $F/pe/*.dll
seed winres '\x00' $F/pe/*.exe $F/pe/*.dll
seed winres '\x01' $F/pe/*.res $F/forms/*.res
seed version "" $F/version/version.bin
seed lzv "" $F/version/version.bin
seed langfile "" $F/langfile/*.lng
"$BUILD/fuzz/seeds" "$F" "$C"
# The committed corpora (tools/gen_fuzz_corpus.sh), which the test build replays.
for d in tests/fuzz/corpus/*/; do
  mkdir -p "$C/$(basename "$d")"
  cp -n "$d"* "$C/$(basename "$d")/" 2>/dev/null || true
done

[ $# -gt 0 ] && RUN=("$@") || RUN=("${ALL[@]}")
mkdir -p "$BUILD/logs"
run_one() {
  local name=$1
  mkdir -p "$C/$name" "$BUILD/findings/$name"
  echo "fuzzing $name for ${SECONDS_EACH}s"
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" UBSAN_OPTIONS="print_stacktrace=1" \
  "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name/" \
    "$C/$name" >"$BUILD/logs/$name.log" 2>&1 && status=ok || status="FAILED (see $BUILD/logs/$name.log)"
  echo "$name: $status"
}
for name in "${RUN[@]}"; do
  run_one "$name" &
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n; done
done
wait
echo "findings:"
find "$BUILD/findings" -type f | sed 's/^/  /'
