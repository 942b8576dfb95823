"""Writes exchange/dxf/data/DimArrows.dxf: one block per arrowhead of the
program's arrowhead catalogue, named "_" + its keyword, drawn for size 1 with
the tip at the origin and the arrow pointing along +X (the body lies on -X).

usage: /usr/bin/python3 tools/make_dim_arrows.py exchange/dxf/data/DimArrows.dxf
"""
import math
import sys

H = 1.0 / 6.0  # half width of the closed arrows


def line(x1, y1, x2, y2):
    return [(0, "LINE"), (8, "0"), (10, x1), (20, y1), (11, x2), (21, y2)]


def circle(x, y, r):
    return [(0, "CIRCLE"), (8, "0"), (10, x), (20, y), (40, r)]


def solid(*pts):
    pts = list(pts) + [pts[-1]] * (4 - len(pts))
    out = [(0, "SOLID"), (8, "0")]
    for i, (x, y) in enumerate(pts):
        out += [(10 + i, x), (20 + i, y)]
    return out


def arc(x, y, r, a0, a1):
    return [(0, "ARC"), (8, "0"), (10, x), (20, y), (40, r), (50, a0), (51, a1)]


def open_arrow(angle_deg):
    h = math.tan(math.radians(angle_deg / 2.0))
    return line(0, 0, -1, h) + line(0, 0, -1, -h)


ARROWS = {
    "CLOSEDFILLED": solid((0, 0), (-1, H), (-1, -H)),
    "CLOSEDBLANK": line(0, 0, -1, H) + line(-1, H, -1, -H) + line(-1, -H, 0, 0),
    "CLOSED": line(0, 0, -1, H) + line(-1, H, -1, -H) + line(-1, -H, 0, 0) + line(-1, 0, 0, 0),
    "DOT": solid((-0.25, -0.25), (0.25, -0.25), (-0.25, 0.25), (0.25, 0.25)) + circle(0, 0, 0.25),
    "ARCHTICK": line(-0.5, -0.5, 0.5, 0.5),
    "OBLIQUE": line(-0.5, -0.5, 0.5, 0.5),
    "OPEN": open_arrow(2 * math.degrees(math.atan(H))),
    "ORIGIN": circle(0, 0, 0.5),
    "ORIGIN2": circle(0, 0, 0.5) + circle(0, 0, 0.25),
    "OPEN90": open_arrow(90),
    "OPEN30": open_arrow(30),
    "DOTSMALL": circle(0, 0, 0.0625),
    "DOTBLANK": circle(0, 0, 0.25) + line(-1, 0, -0.25, 0),
    "SMALL": circle(0, 0, 0.25),
    "BOXBLANK": line(-0.25, -0.25, 0.25, -0.25) + line(0.25, -0.25, 0.25, 0.25)
    + line(0.25, 0.25, -0.25, 0.25) + line(-0.25, 0.25, -0.25, -0.25),
    "BOXFILLED": solid((-0.25, -0.25), (0.25, -0.25), (-0.25, 0.25), (0.25, 0.25)),
    "DATUMBLANK": line(0, 0.5, -1, 0) + line(-1, 0, 0, -0.5) + line(0, -0.5, 0, 0.5),
    "DATUMFILLED": solid((0, 0.5), (-1, 0), (0, -0.5)),
    "INTEGRAL": arc(0.44488, -0.09078, 0.45406, 101.2999, 167.1616)
    + arc(-0.44488, 0.09078, 0.45406, 281.2999, 347.1616),
    "NONE": [],
}


def value(code, v):
    # Groups 10 to 59 are reals; flags and counts (60 to 99) integers.
    if isinstance(v, str):
        return v
    if 10 <= code < 60:
        return f"{float(v):.6f}"
    return str(int(v))


def main():
    groups = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (0, "ENDSEC"),
              (0, "SECTION"), (2, "BLOCKS")]
    for name, body in ARROWS.items():
        groups += [(0, "BLOCK"), (8, "0"), (2, "_" + name), (70, 0), (10, 0.0), (20, 0.0), (30, 0.0),
                   (3, "_" + name)]
        groups += body
        groups += [(0, "ENDBLK"), (8, "0")]
    groups += [(0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"), (0, "ENDSEC"), (0, "EOF")]
    with open(sys.argv[1], "w", newline="\r\n") as fh:
        for code, v in groups:
            fh.write(f"{code:3d}\n{value(code, v)}\n")


main()
