#!/usr/bin/env bash
# Builds the executable of the sample project examples/Greeter with mingw-w64: its forms
# (Greeter's .dfm texts converted to binary form streams by fpc's Classes unit) as RCDATA named
# after their classes, and the resource strings of the map Greeter.drc as its string table, so
# the map and the executable agree as after a real build. Run from anywhere; the output is
# committed.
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

cd "$work"
x86_64-w64-mingw32-windres greeter.rc -O coff -o greeter-res.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry -Wl,--no-insert-timestamp main.c greeter-res.o \
    -o "$sample/Greeter.exe"
echo "gen_sample_project: $sample/Greeter.exe"
