#!/usr/bin/env bash
# Compiles the editor's version resource editor/app/Lexibench.rc with windres and keeps its
# bytes as editor/app/Lexibench.ver, which the build puts into the editor's resource image.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-windres -O res -c 1252 -i "$root/editor/app/Lexibench.rc" -o "$work/Lexibench.res"
python3 "$root/tools/res_extract.py" "$work/Lexibench.res" 16 "$root/editor/app/Lexibench.ver"
