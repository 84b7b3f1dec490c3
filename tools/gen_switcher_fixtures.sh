#!/usr/bin/env bash
# Builds tests/fixtures/switcher/app.exe, the application of the language-switcher tests: the
# text forms beside it (a base form, a form inherited from it that embeds a frame, the frame
# and a data module) converted to binary form streams by fpc's Classes unit and carried as
# RCDATA named like their classes, two strings, and the own blocks of a localized executable,
# "VDR_LIBSETTINGS_" ("LDLL") and "VDR_EXESETTINGS_" ("VEXE"), version 3, English, build 2.
# Also converts options.txt (every standard control) to options.bin. Needs fpc and mingw-w64;
# the output is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/fixtures/switcher"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fpc -O1 -v0 -FE"$work" -FU"$work" "$here/tools/form_fixture_conv.pas" >/dev/null
for form in baseform customerform addressframe appdata options; do
  "$work/form_fixture_conv" txt2bin "$out/$form.txt" "$work/$form.bin"
done
cp "$work/options.bin" "$out/options.bin"

cd "$work"
# Signature, i32 version 3, u16 locale $0409, "English" (8-bit, u16 length), "English"
# (UTF-16, u16 length), u16 DVersion 6, u16 reserved, u32 build 2, pad byte.
block() {
    printf '%s\x03\x00\x00\x00\x09\x04\x07\x00English\x07\x00E\x00n\x00g\x00l\x00i\x00s\x00h\x00\x06\x00\x00\x00\x02\x00\x00\x00\x00' "$1"
}
block LDLL > ldll.bin
block VEXE > vexe.bin

cat > res.rc <<'RC'
LANGUAGE 9, 1
STRINGTABLE
BEGIN
  65000 "Ready"
  65001 "Saved"
END
TBASEFORM RCDATA "baseform.bin"
TCUSTOMERFORM RCDATA "customerform.bin"
TADDRESSFRAME RCDATA "addressframe.bin"
TAPPDATA RCDATA "appdata.bin"
VDR_LIBSETTINGS_ RCDATA "ldll.bin"
VDR_EXESETTINGS_ RCDATA "vexe.bin"
RC
printf 'int entry(void) { return 0; }\n' > main.c
x86_64-w64-mingw32-windres res.rc -O coff -o res.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry -Wl,--no-insert-timestamp main.c res.o \
    -o "$out/app.exe"
echo "written $out/app.exe and $out/options.bin"
