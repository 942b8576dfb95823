#!/usr/bin/python3
"""Writes texts.dxf, a drawing of texts in styles whose fonts are seldom
installed (the shape fonts "txt" and "simplex", the TrueType files "arial.ttf"
and "times.ttf"), a rotated text, a CJK text and a two-paragraph multi-line
heading, inside a frame, and texts.json with the box of each text.

The box of a text is the outline ezdxf.disassemble gives it: for a TEXT the
rectangle from its insertion point along its rotation, as long as ezdxf's
estimate of the text's width (width factor included) and from its descender
to its cap height; for an MTEXT the rectangle of its reference width over its
estimated lines. "corners" are that outline's four corners, "box" its
axis-aligned extents; "extents" is the box of the whole drawing (the frame).

Run with the system's Python: /usr/bin/python3 make_texts.py
"""
import json
import os

import ezdxf
from ezdxf import disassemble

HERE = os.path.dirname(os.path.abspath(__file__))

doc = ezdxf.new("R2010")
doc.styles.new("SHAPE_TXT", dxfattribs={"font": "txt"})
doc.styles.new("SHAPE_SIMPLEX", dxfattribs={"font": "simplex.shx"})
doc.styles.new("TT_ARIAL", dxfattribs={"font": "arial.ttf"})
doc.styles.new("TT_TIMES", dxfattribs={"font": "times.ttf"})
msp = doc.modelspace()

msp.add_lwpolyline([(0, 0), (160, 0), (160, 120), (0, 120)], close=True)

texts = [
    ("txt", msp.add_text("Shape txt 12", dxfattribs={"style": "SHAPE_TXT", "height": 2.5, "insert": (10, 105)})),
    ("simplex", msp.add_text("Simplex 34", dxfattribs={"style": "SHAPE_SIMPLEX", "height": 2.5, "insert": (10, 90)})),
    ("arial", msp.add_text("Arial 56", dxfattribs={"style": "TT_ARIAL", "height": 2.5, "insert": (10, 75)})),
    ("times", msp.add_text("Times 78", dxfattribs={"style": "TT_TIMES", "height": 2.5, "insert": (10, 60)})),
    ("cjk", msp.add_text("中文字体", dxfattribs={"style": "TT_ARIAL", "height": 3.0, "insert": (10, 45)})),
    ("rotated", msp.add_text("Turned 45 deg", dxfattribs={"style": "TT_ARIAL", "height": 2.5,
                                                          "insert": (95, 50), "rotation": 45})),
]
heading = msp.add_mtext("Heading one\\PSecond line", dxfattribs={"style": "SHAPE_TXT", "char_height": 3.0,
                                                                 "insert": (10, 30), "width": 60})
heading.dxf.attachment_point = 1  # top left
texts.append(("mtext", heading))

doc.saveas(os.path.join(HERE, "texts.dxf"))

out = {"extents": [0.0, 0.0, 160.0, 120.0], "texts": []}
for name, e in texts:
    (prim,) = list(disassemble.to_primitives([e]))
    corners = [(round(v.x, 6), round(v.y, 6)) for v in prim.vertices()][:4]
    xs = [c[0] for c in corners]
    ys = [c[1] for c in corners]
    out["texts"].append({
        "name": name,
        "kind": e.dxftype(),
        "height": e.dxf.height if e.dxftype() == "TEXT" else e.dxf.char_height,
        "corners": corners,
        "box": [min(xs), min(ys), max(xs), max(ys)],
    })
with open(os.path.join(HERE, "texts.json"), "w", encoding="utf-8") as f:
    json.dump(out, f, indent=1)
    f.write("\n")
