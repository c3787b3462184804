#!/usr/bin/python3
"""Makes one weight of a brand family into one TrueType file the studio carries.

The npm packages split every weight by script (Latin, Latin Extended, ...); a font file drawn by
the studio must hold the whole Latin alphabet, Turkish letters included, so the two Latin parts
are merged into one file. The parts were cut from variable fonts and name the family of the
master they came from ("Montserrat Thin"), so the names are written again: the family, and the
weight as its style.

  brand_font.py FAMILY WEIGHT OUT.ttf PART.woff2...
"""
import sys

from fontTools.merge import Merger

STYLES = {100: "Thin", 200: "ExtraLight", 300: "Light", 400: "Regular", 500: "Medium",
          600: "SemiBold", 700: "Bold", 800: "ExtraBold", 900: "Black"}


def rename(font, family, weight):
    style = STYLES[weight]
    # Regular and Bold are styles of the family itself; other weights are families of their own
    # for programs that know only four styles, and the typographic family says which they belong to.
    legacy_family = family if weight in (400, 700) else f"{family} {style}"
    legacy_style = style if weight in (400, 700) else "Regular"
    names = {1: legacy_family, 2: legacy_style, 4: f"{family} {style}",
             6: f"{family}-{style}".replace(" ", ""), 16: family, 17: style}
    table = font["name"]
    for name_id in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25):
        table.removeNames(nameID=name_id)
    table.setName(f"{family} {style}", 3, 3, 1, 0x409)
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
    font["OS/2"].usWeightClass = weight
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0b1100001) | (0b100000 if weight == 700 else 0b1000000)
    font["head"].macStyle = 1 if weight == 700 else 0


def main():
    family, weight, out, parts = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    font = Merger().merge(parts)
    font.flavor = None
    rename(font, family, weight)
    font.save(out)


if __name__ == "__main__":
    main()
