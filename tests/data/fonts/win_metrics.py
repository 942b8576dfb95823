"""Prints a font's Windows ascent and descent, its units per em, and the sum of
the advance widths of each text given (UTF-8 arguments), in font units:
    ascent descent units-per-em
    advance-sum (one line per text)
Characters the font lacks take the advance of its missing-glyph box."""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
os2 = font["OS/2"]
cmap = font.getBestCmap()
hmtx = font["hmtx"]
print(os2.usWinAscent, os2.usWinDescent, font["head"].unitsPerEm)
for text in sys.argv[2:]:
    total = 0
    for ch in text:
        glyph = cmap.get(ord(ch), ".notdef")
        total += hmtx[glyph][0]
    print(total)
