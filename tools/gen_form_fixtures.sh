#!/usr/bin/env bash
# Converts the text forms under tests/fixtures/forms/ to binary form streams (*.bin) with fpc's
# Classes unit, and one of them to a resource-headed stream (*.res), so that the unit tests
# compare our codec with an independent converter without needing fpc.
# Usage: tools/gen_form_fixtures.sh   (run from anywhere; needs fpc)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
fixtures="$root/tests/fixtures/forms"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fpc -O1 -v0 -FE"$work" -FU"$work" "$root/tools/form_fixture_conv.pas" >/dev/null
conv="$work/form_fixture_conv"

for text in "$fixtures"/*.txt; do
  "$conv" txt2bin "$text" "${text%.txt}.bin"
done
"$conv" txt2res "$fixtures/nested.txt" "$fixtures/nested.res"
echo "gen_form_fixtures: $(ls "$fixtures"/*.bin | wc -l) binary forms, 1 resource form"
