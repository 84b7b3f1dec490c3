#!/usr/bin/env bash
# Regenerates platform/win/LocaleTable.cpp from the locale database of wine: builds
# tools/locale_probe.c with mingw-w64, runs it in a temporary wine prefix and converts its
# output. Run from anywhere; needs x86_64-w64-mingw32-gcc, wine64 and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
wine="${WINE64:-/usr/lib/wine/wine64}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-gcc -O1 -o "$work/locale_probe.exe" "$root/tools/locale_probe.c" -lgdi32
WINEPREFIX="$work/prefix" WINEDEBUG=-all LANG=C.UTF-8 LC_ALL= \
  "$wine" "$work/locale_probe.exe" >"$work/probe.txt" 2>/dev/null
python3 "$root/tools/gen_locale_table.py" "$work/probe.txt" "$root/platform/win/LocaleTable.cpp"
echo "wrote platform/win/LocaleTable.cpp ($(grep -c '^L' "$work/probe.txt") enumerated locales)"
