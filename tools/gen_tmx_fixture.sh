#!/usr/bin/env bash
# Makes tests/fixtures/tmx/po2tmx_de.tmx: a German TMX written by po2tmx of the translate
# toolkit from a small PO file. po2tmx writes no tuid, so each <tu> then receives, in order,
# the tuid its PO entry's msgctxt names, in the outside tool's naming of forms and strings.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/tmx
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/de.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"

msgctxt "App.exe.Forms.TForm1.Caption"
msgid "Main"
msgstr "Hauptfenster"

msgctxt "App.exe.Forms.TForm1.Label1.Caption"
msgid "Hello"
msgstr "Hallo & <Welt>"

msgctxt "App.exe.Forms.TForm1.Font.Name"
msgid "Arial"
msgstr "Tahoma"

msgctxt "App.exe.Strings.Unit1_SOpen"
msgid "Open\nfile"
msgstr "Datei\nöffnen"

msgctxt "App.exe.Strings.My_Unit.SHello"
msgid "Hello"
msgstr "Grüß dich"

msgctxt "App.exe.Other.Thing"
msgid "Skipped"
msgstr "Übersprungen"
PO

po2tmx --progress=none -l de -i "$work/de.po" -o "$work/de.tmx"
grep '^msgctxt' "$work/de.po" | sed 's/^msgctxt "\(.*\)"$/\1/' > "$work/tuids"
/usr/bin/python3 - "$work/de.tmx" "$work/tuids" "$out/po2tmx_de.tmx" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
tuids = open(sys.argv[2], encoding="utf-8").read().split("\n")
parts = text.split("<tu>")
assert len(parts) - 1 == len([t for t in tuids if t]), "one tuid per tu"
out = parts[0]
for tuid, rest in zip(tuids, parts[1:]):
    out += '<tu tuid="%s">' % tuid + rest
open(sys.argv[3], "w", encoding="utf-8").write(out)
PY
echo "wrote $out/po2tmx_de.tmx"
