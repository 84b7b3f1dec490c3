#!/usr/bin/env bash
# Builds tests/fixtures/version/editor_version.exe with mingw-w64: a small executable whose
# version resource (editor_version.rc) has two string tables, the translation table naming
# the second one first. Run from anywhere; the output is committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/fixtures/version"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
x86_64-w64-mingw32-windres -O coff -i "$out/editor_version.rc" -o version.o
printf 'int main(void) { return 0; }\n' > main.c
x86_64-w64-mingw32-gcc -s -Wl,--no-insert-timestamp -o "$out/editor_version.exe" main.c version.o
