#!/usr/bin/env bash
# Makes the built files of the sample project examples/Greeter, as a developer's build and
# refresh would, with the project's own release build of Resweep:
# 1. "Resweep -action:init" writes the project resource file Greeter.vir, which the main
#    program links ({$R Greeter.VIR});
# 2. mingw-w64 builds Greeter.exe: the forms (the .dfm texts converted to binary form streams
#    by fpc's Classes unit) as RCDATA named after their classes, the resource strings of the
#    map Greeter.drc as its string table, and Greeter.vir;
# 3. a refresh by Resweep writes the native language file, Greeter.vir and the native image;
# 4. tools/sample_translate.cpp writes the German and French language files with a few
#    translations, and their resource DLLs.
# Run from anywhere; the output is committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sample="$root/examples/Greeter"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fpc -O1 -v0 -FE"$work" -FU"$work" "$root/tools/form_fixture_conv.pas" >/dev/null
"$work/form_fixture_conv" txt2bin "$sample/MainForm.dfm" "$work/MainForm.bin"
"$work/form_fixture_conv" txt2bin "$sample/AboutForm.dfm" "$work/AboutForm.bin"

# The string table: every "#define <name> <id>" of the map with the text of its entry.
strings="$(tr -d '\r' < "$sample/Greeter.drc" | awk '
  $1 == "#define" { id[$2] = $3; next }
  /^[ \t]*[A-Za-z_][A-Za-z0-9_]*,/ {
    name = $0; sub(/^[ \t]*/, "", name); sub(/,.*/, "", name)
    text = $0; sub(/^[^,]*,[ \t]*/, "", text)
    if (name in id) printf "  %s %s\n", id[name], text
  }')"

cat > "$work/greeter.rc" <<RC
LANGUAGE 0, 0
STRINGTABLE
BEGIN
$strings
END
TFORMMAIN RCDATA "MainForm.bin"
TFORMABOUT RCDATA "AboutForm.bin"
RC

cat > "$work/main.c" <<'C'
int entry(void) { return 0; }
C

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 8 --target Resweep >/dev/null
rm -f "$sample"/Greeter.*.lng "$sample"/Greeter.DEU "$sample"/Greeter.FRA "$sample"/Greeter.vir \
    "$sample"/Greeter.NTV
"$build/bin/Resweep" "$sample/Greeter.dpr" -action:init -nowait >/dev/null

cd "$work"
x86_64-w64-mingw32-windres greeter.rc -O coff -o greeter-res.o
x86_64-w64-mingw32-windres -J res -i "$sample/Greeter.vir" -O coff -o greeter-vir.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry -Wl,--no-insert-timestamp main.c greeter-res.o \
    greeter-vir.o -o "$sample/Greeter.exe"
echo "gen_sample_project: $sample/Greeter.exe"

"$build/bin/Resweep" "$sample/Greeter.dpr" -nowait >/dev/null
g++ -std=c++20 -O1 -I"$root" "$root/tools/sample_translate.cpp" "$build"/lib/lib*.so \
    -Wl,-rpath,"$build/lib" -o "$work/sample_translate"
"$work/sample_translate" "$sample"
echo "gen_sample_project: language files and DLLs in $sample"
