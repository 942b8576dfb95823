#!/usr/bin/python3
"""Fixtures of the path library's DXF reader, made by ezdxf (an independent
writer), each as a text file and as its binary twin (*_bin.dxf).

  /usr/bin/python3 tests/data/dxf/make_fixtures.py            # the small files, here
  /usr/bin/python3 tests/data/dxf/make_fixtures.py --big DIR  # the 25,000-vertex polyline, into DIR

The small files are committed; the big one (over a megabyte) is made by the
test at run time.

The broken_*.dxf files are ezdxf's output with one fault put in by hand, each
before or inside entities that must still be read: a SEQEND that closes no
sequence, an ENDBLK in ENTITIES, a LINE inside a POLYLINE's vertices and a LINE
inside an INSERT's attributes. Each holds the LINEs (i,0)-(i,1) for i = 0..3 on
layer "L", the injected LINE (9,0)-(9,1) on layer "FOREIGN", and for the broken
sequences the POLYLINE or INSERT that the fault spoils.

shapes.dxf holds, in ENTITIES:
  LINE (0,0)-(10,0)                             layer "0"
  CIRCLE centre (5,5) r 2                       layer "CLAMPS", colour 1
  ARC centre (0,0) r 3 from 350 to 10 degrees   layer "0"
  SOLID (0,0) (1,0) (0,1) (1,1)
  TRACE (0,0) (2,0) (2,1) (0,1)
  3DFACE (0,0) (1,0) (1,1) (1,1)                corners 3 and 4 coincide
  POINT (3,3)                                   no path
  TEXT "hello"                                  no path
  POLYLINE open, bulged: (0,0) b 1, (2,0) b 0, (2,2)
  POLYLINE closed: (0,0) (4,0) (4,3) (0,3)      layer "CLAMPS"
  POLYLINE spline-fit, cubic (75 = 6): frame (0,0) (1,2) (3,2) (4,0), fit vertices between
  INSERT of block "PART" with one ATTRIB
and the block "PART": LINE (0,0)-(1,1) and CIRCLE centre (0,0) r 0.5.
"""
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME_CONTROL = 16   # vertex flag: frame control point of a spline-fit polyline
FIT_VERTEX = 8       # vertex flag: created by spline fitting


def save_both(doc, folder, stem):
    doc.saveas(os.path.join(folder, stem + ".dxf"))
    doc.saveas(os.path.join(folder, stem + "_bin.dxf"), fmt="bin")


def shapes():
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    doc.layers.new("CLAMPS")

    blk = doc.blocks.new(name="PART")
    blk.add_line((0, 0), (1, 1))
    blk.add_circle((0, 0), 0.5)
    blk.add_attdef("NAME", (0, 0))

    msp.add_line((0, 0), (10, 0))
    msp.add_circle((5, 5), 2, dxfattribs={"layer": "CLAMPS", "color": 1})
    msp.add_arc((0, 0), 3, 350, 10)
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(0, 0), (2, 0), (2, 1), (0, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 0)])
    msp.add_point((3, 3))
    msp.add_text("hello")
    msp.add_polyline2d([(0, 0, 1.0), (2, 0, 0.0), (2, 2, 0.0)], format="xyb")
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True, dxfattribs={"layer": "CLAMPS"})

    spline = msp.add_polyline2d([])
    spline.dxf.flags = spline.dxf.flags | 4
    spline.dxf.smooth_type = 6
    frame = [(0, 0), (1, 2), (3, 2), (4, 0)]
    spline.append_vertices(frame[:1], dxfattribs={"flags": FRAME_CONTROL})
    spline.append_vertices([(0.5, 0.9), (2, 1.5), (3.5, 0.9)], dxfattribs={"flags": FIT_VERTEX})
    spline.append_vertices(frame[1:], dxfattribs={"flags": FRAME_CONTROL})

    ref = msp.add_blockref("PART", (10, 10))
    ref.add_attrib("NAME", "first", (10, 10))
    return doc


def big_polyline():
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    points = [(i * 0.5, (i % 7) * 0.25, 0.25 if i % 100 == 0 else 0.0) for i in range(25000)]
    msp.add_polyline2d(points, format="xyb")
    return doc


FOREIGN_LINE = "  0\nLINE\n  8\nFOREIGN\n 10\n9.0\n 20\n0.0\n 11\n9.0\n 21\n1.0\n"


def broken(kind):
    """Text of a file with the fault `kind` put in."""
    import io
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    blk = doc.blocks.new(name="PART")
    blk.add_line((0, 0), (1, 1))
    blk.add_attdef("A", (0, 0))
    blk.add_attdef("B", (0, 0))
    msp.add_line((0, 0), (0, 1), dxfattribs={"layer": "L"})
    if kind == "vertex_run":
        msp.add_polyline2d([(0, 0), (5, 0), (5, 5), (0, 5)], close=True, dxfattribs={"layer": "P"})
    if kind == "attrib_run":
        ref = msp.add_blockref("PART", (10, 10))
        ref.add_attrib("A", "first", (10, 10))
        ref.add_attrib("B", "second", (10, 12))
    for i in range(1, 4):
        msp.add_line((i, 0), (i, 1), dxfattribs={"layer": "L"})
    out = io.StringIO()
    doc.write(out)
    text = out.getvalue()
    entities = text.index("ENTITIES\n")

    def nth(marker, n):
        at = entities
        for _ in range(n):
            at = text.index(marker, at + 1)
        return at + 1  # after the newline before the code line

    second_line = nth("\n  0\nLINE\n", 2)
    if kind == "stray_seqend":
        return text[:second_line] + "  0\nSEQEND\n  8\n0\n" + FOREIGN_LINE + text[second_line:]
    if kind == "stray_endblk":
        return text[:second_line] + "  0\nENDBLK\n  8\n0\n" + FOREIGN_LINE + text[second_line:]
    if kind == "vertex_run":
        at = nth("\n  0\nVERTEX\n", 2)
        return text[:at] + FOREIGN_LINE + text[at:]
    at = nth("\n  0\nATTRIB\n", 2)
    return text[:at] + FOREIGN_LINE + text[at:]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--big":
        save_both(big_polyline(), sys.argv[2], "big_polyline")
        return
    save_both(shapes(), HERE, "shapes")
    for kind in ("stray_seqend", "stray_endblk", "vertex_run", "attrib_run"):
        with open(os.path.join(HERE, "broken_" + kind + ".dxf"), "w", newline="\n") as f:
            f.write(broken(kind))


if __name__ == "__main__":
    main()
