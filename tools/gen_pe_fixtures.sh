#!/usr/bin/env bash
# Builds the PE fixtures of tests/fixtures/pe with mingw-w64: executables and DLLs for
# both bitnesses carrying the same resources, one image without resources and a ".res"
# file compiled by windres. Run from anywhere; the output is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/fixtures/pe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

# A form-like binary block and a text block for the named RCDATA entries.
printf 'TPF0\x06TForm1\x05Form1\x00\x00\xff\x01\x02' > form.bin
printf 'settings\r\nline two\r\n' > text.bin

cat > res.rc <<'RC'
LANGUAGE 0, 0
STRINGTABLE
BEGIN
  1 "First"
  2 "Second string"
  15 "Last of block one"
  16 "First of block two"
  100 L"Gr\x00fc\x00dfe aus K\x00f6ln"
  101 L"\x65e5\x672c\x8a9e \xd83d\xde00"
  1000 "Tab\there ""quoted"""
  1007 "Line\nbreak"
  65535 "Highest ID"
END
TFORM1 RCDATA "form.bin"
SETTINGS RCDATA "text.bin"
7 RCDATA { "seven" }
300 RCDATA { 1, 2, 3 }
LANGUAGE 9, 1
MULTI RCDATA { "english" }
LANGUAGE 7, 1
MULTI RCDATA { "german!" }
LANGUAGE 12, 1
MULTI RCDATA { "francais" }
LANGUAGE 0, 0
1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 1,2,3,4
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "Fixture"
      VALUE "FileVersion", "1.2.3.4"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC

cat > main.c <<'C'
int entry(void) { return 0; }
C

build() { # triplet, entry symbol, output, extra flags...
    local triplet="$1" sym="$2" output="$3"
    shift 3
    "$triplet-windres" res.rc -O coff -o "res-$triplet.o"
    "$triplet-gcc" -Os -s -nostdlib -e "$sym" -Wl,--no-insert-timestamp "$@" main.c \
        "res-$triplet.o" -o "$out/$output"
}

build x86_64-w64-mingw32 entry app64.exe
build x86_64-w64-mingw32 entry lib64.dll -shared
build i686-w64-mingw32 _entry app32.exe
build i686-w64-mingw32 _entry lib32.dll -shared
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry -Wl,--no-insert-timestamp main.c \
    -o "$out/nores64.exe"
x86_64-w64-mingw32-windres res.rc -O res -o "$out/strings.res"

# A run-time package is told apart by the table it exports.
cat > package.c <<'C'
__declspec(dllexport) int package_info_table __asm__("@GetPackageInfoTable") = 1;
int entry(void) { return 0; }
C
x86_64-w64-mingw32-gcc -Os -s -nostdlib -shared -e entry -Wl,--no-insert-timestamp package.c \
    -o "$out/package64.dll"
echo "fixtures written to $out"
