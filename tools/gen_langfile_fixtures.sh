#!/usr/bin/env bash
# Builds tests/fixtures/langfile/native64.exe with mingw-w64: the native executable of the
# golden language files (tests/runtime/langfile_golden.py). It carries the strings of the
# native file's constants, one string no language file has, the form TFORM1, the block
# "VDR_LIBSETTINGS_" ("LDLL", version 3, build 2) and the executable's own blocks
# "VDR_EXESETTINGS_" ("VEXE") and "VDR_LOC_LANGS_". The output is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/fixtures/langfile"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

# Signature, i32 version 3, u16 locale $0409, "English" (8-bit, u16 length), "English"
# (UTF-16, u16 length), u16 DVersion 6, u16 reserved, u32 build 2, pad byte.
block() {
    printf '%s\x03\x00\x00\x00\x09\x04\x07\x00English\x07\x00E\x00n\x00g\x00l\x00i\x00s\x00h\x00\x06\x00\x00\x00\x02\x00\x00\x00\x00' "$1"
}
block LDLL > ldll.bin
block VEXE > vexe.bin
printf 'deu\x00' > langs.bin
# A binary form: Form1 (Caption) with Button1 (Caption) and Edit1 (Tag).
printf 'TPF0\x06TForm1\x05Form1\x07Caption\x06\x0bMain window\x00\x07TButton\x07Button1\x07Caption\x06\x03&OK\x00\x00\x05TEdit\x05Edit1\x03Tag\x02\x2a\x00\x00\x00' > form.bin

long=""
for i in $(seq 20); do long="${long}Long text "; done

cat > res.rc <<RC
LANGUAGE 9, 1
STRINGTABLE
BEGIN
  100 "Only in the executable"
  64998 L"\x20ac and \x00e4"
  64999 "lower case"
  65000 "Hello"
  65001 "$long"
END
TFORM1 RCDATA "form.bin"
VDR_LIBSETTINGS_ RCDATA "ldll.bin"
VDR_EXESETTINGS_ RCDATA "vexe.bin"
VDR_LOC_LANGS_ RCDATA "langs.bin"
RC

cat > main.c <<'C'
int entry(void) { return 0; }
C

x86_64-w64-mingw32-windres res.rc -O coff -o res.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry -Wl,--no-insert-timestamp main.c res.o \
    -o "$out/native64.exe"
echo "written $out/native64.exe"
