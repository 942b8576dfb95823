"""Writes the drawings of the file importers' tests, with ezdxf.

usage: import_fixtures.py OUT_FOLDER

  unit_line.dxf     (R12) one LINE from (0, 0) to (1, 0)
  lines_50.dxf      (R12) 50 LINEs of length 1 + i/100, 10 apart (none touch)
  lines_51.dxf      (R12) the same with 51
  two_lengths.dxf   (R12) two open POLYLINEs: 100 long from (0, 0) and
                    120 long from (0, 50)
  squares.dxf       (R2000) two closed LWPOLYLINEs: a 10 x 10 square at
                    (0, 0) and a 20 x 20 square at (30, 0)
  truncated.dxf     squares.dxf cut in the middle of its ENTITIES
"""
import os
import sys

import ezdxf


def lines(path, n):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for i in range(n):
        msp.add_line((0, 10 * i), (1 + i / 100, 10 * i))
    doc.saveas(path)


def main(out):
    doc = ezdxf.new("R12")
    doc.modelspace().add_line((0, 0), (1, 0))
    doc.saveas(os.path.join(out, "unit_line.dxf"))

    lines(os.path.join(out, "lines_50.dxf"), 50)
    lines(os.path.join(out, "lines_51.dxf"), 51)

    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_polyline2d([(0, 0), (60, 0), (60, 40)])
    msp.add_polyline2d([(0, 50), (70, 50), (70, 100)])
    doc.saveas(os.path.join(out, "two_lengths.dxf"))

    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)
    msp.add_lwpolyline([(30, 0), (50, 0), (50, 20), (30, 20)], close=True)
    path = os.path.join(out, "squares.dxf")
    doc.saveas(path)
    with open(path, "rb") as f:
        data = f.read()
    cut = data.index(b"LWPOLYLINE") + 40
    with open(os.path.join(out, "truncated.dxf"), "wb") as f:
        f.write(data[:cut])


if __name__ == "__main__":
    main(sys.argv[1])
