#!/usr/bin/env bash
# Makes the application's TrueType faces from the two OFL font packages on npm. Run once by hand;
# its output is committed, so neither the build nor CI needs Node.
#   Instrument Sans: the four static faces, renamed into one family, plus "Instrument Sans Tabular"
#     (Regular, Medium, SemiBold), whose digits are the tabular ".tf" glyphs: Qt 6.4 has no
#     font-feature API.
#   Literata: the variable web subsets cut at optical size 24, weights 400/500/600, roman and
#     italic, each weight's script subsets merged into one face.
# Needs npm, and python3 with fontTools and brotli (Debian: python3-fonttools python3-brotli).
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund --silent \
  @expo-google-fonts/instrument-sans@0.4.2 @fontsource-variable/literata@5.3.0)

/usr/bin/python3 - "$work/node_modules" "$out" <<'PY'
import os, sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
from fontTools.merge import Merger

modules, out = sys.argv[1], sys.argv[2]
sans = os.path.join(modules, "@expo-google-fonts/instrument-sans")
literata = os.path.join(modules, "@fontsource-variable/literata/files")
subsets = ["latin", "latin-ext", "vietnamese", "greek", "greek-ext", "cyrillic", "cyrillic-ext"]
digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def rename(font, family, style, postscript, weight, italic):
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25)]
    full = family if style == "Regular" else f"{family} {style}"
    version = font["head"].fontRevision
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        for name_id, text in ((1, family), (2, style), (3, f"{version:.3f};{postscript}"),
                              (4, full), (6, postscript), (16, family), (17, style)):
            name.setName(text, name_id, *platform)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    bold = weight >= 700
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (1 if italic else 0) | (0b100000 if bold else 0)
    if not italic and not bold:
        os2.fsSelection |= 0b1000000
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    if "STAT" in font:
        del font["STAT"]


def save(font, postscript):
    font.save(os.path.join(out, postscript + ".ttf"))
    print("wrote", postscript)


for weight, style, folder in ((400, "Regular", "400Regular"), (500, "Medium", "500Medium"),
                              (600, "SemiBold", "600SemiBold"), (700, "Bold", "700Bold")):
    source = os.path.join(sans, folder, f"InstrumentSans_{folder}.ttf")
    font = TTFont(source)
    rename(font, "Instrument Sans", style, f"InstrumentSans-{style}", weight, False)
    save(font, f"InstrumentSans-{style}")
    if weight in (400, 500, 600):
        font = TTFont(source)
        cmap_tables = [t for t in font["cmap"].tables if t.isUnicode()]
        for table in cmap_tables:
            for offset, glyph in enumerate(digits):
                table.cmap[0x30 + offset] = glyph + ".tf"
        rename(font, "Instrument Sans Tabular", style, f"InstrumentSansTabular-{style}", weight, False)
        save(font, f"InstrumentSansTabular-{style}")

for italic in (False, True):
    for weight, style in ((400, "Regular"), (500, "Medium"), (600, "SemiBold")):
        parts = []
        for subset in subsets:
            path = os.path.join(literata, f"literata-{subset}-standard-{'italic' if italic else 'normal'}.woff2")
            font = TTFont(path)
            static = instancer.instantiateVariableFont(font, {"opsz": 24, "wght": weight})
            static.flavor = None
            part = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"literata-part-{os.getpid()}-{subset}.ttf")
            static.save(part)
            parts.append(part)
        merged = Merger().merge(parts)
        for part in parts:
            os.remove(part)
        if italic:
            style_name = "Italic" if style == "Regular" else f"{style} Italic"
            postscript = "Literata24pt-" + ("Italic" if style == "Regular" else f"{style}Italic")
        else:
            style_name, postscript = style, f"Literata24pt-{style}"
        rename(merged, "Literata 24pt", style_name, postscript, weight, italic)
        save(merged, postscript)
PY

{
  echo "The faces in this folder are made by make-fonts.sh from Instrument Sans and Literata,"
  echo "both under the SIL Open Font License 1.1, whose text follows."
  echo
  echo "Instrument Sans: Copyright 2022 The Instrument Sans Project Authors (https://github.com/Instrument/instrument-sans)"
  echo "Literata: Copyright 2017 The Literata Project Authors (https://github.com/googlefonts/literata)"
  echo
  sed -n '/SIL OPEN FONT LICENSE Version 1.1/,$p' "$work/node_modules/@expo-google-fonts/instrument-sans/LICENSE_FONT"
} > "$out/OFL.txt"
