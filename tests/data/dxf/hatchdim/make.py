"""Writes the hatch and linear-dimension drawings of the import and drawing
tests with ezdxf, and beside each a .txt listing of what ezdxf itself makes of
it, for the tests to compare their pictures with.

usage: /usr/bin/python3 tests/data/dxf/hatchdim/make.py   (writes here)

hatch_ansi31.dxf     a closed rectangle (LWPOLYLINE) and an ANSI31 pattern
                     HATCH of the same rectangle, no block
hatch_ansi31.txt     BOUNDARY xmin ymin xmax ymax
                     PATTERN name angle scale
                     LINE x1 y1 x2 y2   one per pattern line ezdxf clips to
                                        the boundary
dim_linear.dxf       a horizontal linear DIMENSION with the block ezdxf
                     renders for it (lines, arrows, text)
dim_linear.txt       TEXT x y height text   where ezdxf puts the measurement
                     ARROW x y              the tip of each arrow
                     DEFPOINTS x1 y1 x2 y2 lx ly
dim_ezdxf_style.dxf  the same dimension in the style ezdxf sets up by itself
                     (EZDXF: ticks, text placed by the user, lengths in
                     metres shown in centimetres), ten times its size so
                     that it shows at the scale of the others
dim_ezdxf_style.txt  as dim_linear.txt
"""
import os
import ezdxf
from ezdxf.render import hatching

HERE = os.path.dirname(os.path.abspath(__file__))

BOX = (10.0, 10.0, 50.0, 30.0)


def write_hatch():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    x0, y0, x1, y1 = BOX
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    msp.add_lwpolyline(corners, close=True)
    hatch = msp.add_hatch(color=3)
    hatch.set_pattern_fill("ANSI31", scale=1.0)
    hatch.paths.add_polyline_path(corners, is_closed=True)
    doc.saveas(os.path.join(HERE, "hatch_ansi31.dxf"))
    with open(os.path.join(HERE, "hatch_ansi31.txt"), "w") as out:
        out.write("BOUNDARY %.6f %.6f %.6f %.6f\n" % BOX)
        out.write("PATTERN %s %.6f %.6f\n" % (hatch.dxf.pattern_name, hatch.dxf.pattern_angle,
                                              hatch.dxf.pattern_scale))
        for start, end in hatching.hatch_entity(hatch):
            out.write("LINE %.6f %.6f %.6f %.6f\n" % (start.x, start.y, end.x, end.y))


def dim_doc():
    doc = ezdxf.new("R2000")
    # Sizes that show at the scale of the drawing: 2.5 high text and arrows,
    # closed filled arrowheads (DIMBLK empty).
    doc.dimstyles.new("HD", dxfattribs={
        "dimtxt": 2.5, "dimasz": 2.5, "dimexo": 0.625, "dimexe": 1.25, "dimgap": 0.625,
        "dimtad": 1, "dimdec": 2, "dimblk": "", "dimblk1": "", "dimblk2": "",
    })
    return doc


def list_dimension(dim, name):
    block = dim.dimension.get_geometry_block()
    with open(os.path.join(HERE, name), "w") as out:
        for e in block:
            if e.dxftype() == "MTEXT":
                p = e.dxf.insert
                out.write("TEXT %.6f %.6f %.6f %s\n" % (p.x, p.y, e.dxf.char_height, e.plain_text()))
            elif e.dxftype() == "INSERT":
                # An arrowhead block, inserted at its tip.
                p = e.dxf.insert
                out.write("ARROW %.6f %.6f\n" % (p.x, p.y))
        d = dim.dimension.dxf
        out.write("DEFPOINTS %.6f %.6f %.6f %.6f %.6f %.6f\n" % (
            d.defpoint2.x, d.defpoint2.y, d.defpoint3.x, d.defpoint3.y, d.defpoint.x, d.defpoint.y))


P1, P2, BASE = (10.0, 10.0), (50.0, 10.0), (30.0, 20.0)


def write_dimension():
    doc = dim_doc()
    dim = doc.modelspace().add_linear_dim(base=BASE, p1=P1, p2=P2, dimstyle="HD")
    dim.render()
    doc.saveas(os.path.join(HERE, "dim_linear.dxf"))
    list_dimension(dim, "dim_linear.txt")


def write_ezdxf_style_dimension():
    doc = ezdxf.new("R2000", setup=True)
    dim = doc.modelspace().add_linear_dim(base=BASE, p1=P1, p2=P2, override={"dimscale": 10})
    dim.render()
    doc.saveas(os.path.join(HERE, "dim_ezdxf_style.dxf"))
    list_dimension(dim, "dim_ezdxf_style.txt")


if __name__ == "__main__":
    write_hatch()
    write_dimension()
    write_ezdxf_style_dimension()
