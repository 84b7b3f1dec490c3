#!/usr/bin/env bash
# Makes the committed seed corpora of the fuzz harnesses in tests/fuzz/corpus/HARNESS/: the
# fixtures as they stand (with the settings bytes some harnesses read first), small texts for
# the text readers, and the seeds the project's own writers make (tests/fuzz/seeds.cpp, built
# against the libraries of a test build). The test build replays every harness over them.
#   tools/gen_fuzz_corpus.sh [BUILD_DIR]   (default build-test, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-test}
F=tests/fixtures
C=tests/fuzz/corpus
rm -rf "$C"
mkdir -p "$C"

seed() { # HARNESS PREFIX-BYTES FILES...
  local harness=$1 prefix=$2; shift 2
  mkdir -p "$C/$harness"
  for f in "$@"; do
    { printf "$prefix"; cat "$f"; } >"$C/$harness/fixture-$(basename "$f")"
  done
}
text() { # HARNESS NAME TEXT (printf format)
  mkdir -p "$C/$1"
  printf -- "$3" >"$C/$1/$2"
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
seed component '\x00' $F/forms/*.bin
seed component '\x01' $F/forms/*.txt

text ini plain "[Main]\r\nPLOVersion=3\r\nName=Value\r\n; comment\r\n\r\n[Other]\r\nx=1\r\ny=\$1F\r\nz=1.5\r\n"
text ini odd "no section=1\n[Open\n[]\n=empty\n[A]\nk\nk=2\n[a]\nK=3\n"
text strings lines '\x00one\r\ntwo\nthree\rfour'
text strings comma '\x00a,"b c","say ""hi""",,end,'
text strings strict '\x49a;b c;"d;e";'
text strings nul '\x00a,b\x00c'
text scanner pascal '\x00unit U;\n{ LOCALIZE OFF }\nconst S = '"'"'it'"'"''"'"'s'"'"' + #13#10;\n(* c *) begin end.\n'
text scanner cpp '\x01#include <x>\n// LOCALIZE ON\nconst char* s = "a\\"b" L"w";\n/* c */ int x = 0x1F;\n'
text numtext float '-1.5E+300'
text numtext int '$7FFFFFFF'
text numtext format '%%s %%d %%.3f %%u %%x %%-8s %%1:s %%%%'
text locale german '\x00\x00\x04\x07\x00\x02DEU'
text locale neutral '\x00\x00\x00\x09\x00\x01ENU'
text cmdline plain 'prog.exe "a b" c\\"d "e\\\\" f'
text cmdline quotes '"" "x""y" \\\\\\" end'

# The seeds the project's writers make.
cmake --build "$BUILD" --target vplatform_vcl idiomatix vprocs >/dev/null
SAN=()
grep -q 'VP_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" && SAN=(-fsanitize=address,undefined)
g++ -std=c++20 "${SAN[@]}" -I. tests/fuzz/seeds.cpp -L"$BUILD/lib" -lidiomatix -lvprocs \
  -lvplatform_vcl -lvplatform_win -lvplatform_rtl -Wl,-rpath,"$PWD/$BUILD/lib" -o "$BUILD/fuzz_seeds"
ASAN_OPTIONS=detect_leaks=0 "$BUILD/fuzz_seeds" "$F" "$C"
du -sh "$C"
