"""Prints, for each character given, how many outer contours and holes its
glyph has in the font: one line "outers holes" per character. A contour
turning the same way as the glyph's largest one is an outer contour, one
turning the other way a hole."""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
glyf = font["glyf"]


def signed_area(points):
    total = 0.0
    for i in range(len(points)):
        x0, y0 = points[i - 1]
        x1, y1 = points[i]
        total += x0 * y1 - x1 * y0
    return total / 2.0


for ch in sys.argv[2]:
    glyph = glyf[cmap[ord(ch)]]
    coords, ends, _ = glyph.getCoordinates(glyf)
    areas = []
    start = 0
    for end in ends:
        areas.append(signed_area(list(coords[start:end + 1])))
        start = end + 1
    largest = max(areas, key=abs)
    outers = sum(1 for a in areas if a * largest > 0)
    print(outers, len(areas) - outers)
