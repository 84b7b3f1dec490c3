#!/usr/bin/env bash
# Compiles tests/fixtures/version/version.rc with windres and keeps the bytes of its version
# resource as tests/fixtures/version/version.bin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-windres -O res -i "$root/tests/fixtures/version/version.rc" -o "$work/version.res"
python3 "$root/tools/res_extract.py" "$work/version.res" 16 "$root/tests/fixtures/version/version.bin"
