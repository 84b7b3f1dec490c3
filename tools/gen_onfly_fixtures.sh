#!/usr/bin/env bash
# Builds tests/fixtures/onfly/module.dll, the library module of the on-the-fly switcher's tests:
# a DLL built with the localization library exports "SwitchToFile" and "BackToModuleRes" and
# carries the own blocks "VDR_LIBSETTINGS_" ("LDLL") and "VDR_EXESETTINGS_" ("VEXE"), version 3,
# English, build 2, and one string. Needs mingw-w64; the output is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/fixtures/onfly"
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
cat > res.rc <<'RC'
LANGUAGE 9, 1
STRINGTABLE
BEGIN
  64000 "Module ready"
END
VDR_LIBSETTINGS_ RCDATA "ldll.bin"
VDR_EXESETTINGS_ RCDATA "vexe.bin"
RC
cat > module.c <<'C'
__declspec(dllexport) void SwitchToFile(const void *name, void *info) { (void)name; (void)info; }
__declspec(dllexport) void BackToModuleRes(void *module) { (void)module; }
int entry(void) { return 1; }
C
x86_64-w64-mingw32-windres res.rc -O coff -o res.o
x86_64-w64-mingw32-gcc -Os -s -shared -nostdlib -e entry -Wl,--no-insert-timestamp module.c res.o \
    -o "$out/module.dll"
echo "written $out/module.dll"
