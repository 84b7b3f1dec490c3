#!/usr/bin/env bash
# Compiles the plug-in's version resource wizard/ide/wizlet.rc with windres and keeps its bytes
# as wizard/ide/wizlet.ver, which the build puts into the plug-in's resource image.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-windres -O res -i "$root/wizard/ide/wizlet.rc" -o "$work/wizlet.res"
python3 "$root/tools/res_extract.py" "$work/wizlet.res" 16 "$root/wizard/ide/wizlet.ver"
