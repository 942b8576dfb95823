"""Writes the drawing-exchange fixtures with ezdxf and lists what ezdxf reads
back from them, in the form the exchange tests print their own reading.

usage: exchange_fixtures.py OUT_FOLDER   (writes r12.dxf, r2000.dxf, r2018.dxf
and a .txt listing beside each)

Coordinates are listed as the exchange reader stores them: drawn from the far
side (extrusion (0, 0, -1)) an arc is mirrored about the Y axis.
"""
import sys
import ezdxf


def build(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    doc.layers.add("WALLS", color=3)
    msp.add_line((1, 2, 0), (3.5, 4.25, 0), dxfattribs={"layer": "WALLS"})
    msp.add_circle((5, 6), 2.5, dxfattribs={"layer": "Circles"})
    msp.add_arc((10, 0), 3, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_text("Grüße 25°", dxfattribs={"insert": (1, 1), "height": 2.5})
    msp.add_point((7, 8))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (1, 1))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (2, 2))
    msp.add_blockref("OUTER", (5, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1)])
    if version != "R12":
        msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (2, 0, 0, 0, 0), (2, 2, 0, 0, 0)], format="xyseb")
        msp.add_ellipse((1, 2), (4, 0, 0), 0.5)
        msp.add_open_spline([(0, 0), (1, 2), (3, 3), (5, 2), (6, 0)], degree=3)
        msp.add_mtext("First\\PSecond", dxfattribs={"insert": (3, 3), "char_height": 1})
    dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), override={"dimasz": 3.5})
    dim.render()
    return doc


def n(v):
    return repr(float(v))


def listing(doc):
    lines = []
    for e in doc.modelspace():
        t = e.dxftype()
        layer = e.dxf.layer
        if t == "LINE":
            s, d = e.dxf.start, e.dxf.end
            lines.append(f"LINE {layer} {n(s.x)} {n(s.y)} {n(d.x)} {n(d.y)}")
        elif t == "CIRCLE":
            c = e.dxf.center
            lines.append(f"CIRCLE {layer} {n(c.x)} {n(c.y)} {n(e.dxf.radius)}")
        elif t == "ARC":
            c = e.dxf.center
            a0, a1 = e.dxf.start_angle, e.dxf.end_angle
            cx = c.x
            if e.dxf.extrusion.z < 0:
                cx = -cx
                a0, a1 = (180 - a1) % 360, (180 - a0) % 360
            lines.append(f"ARC {layer} {n(cx)} {n(c.y)} {n(e.dxf.radius)} {n(a0)} {n(a1)}")
        elif t == "TEXT":
            p = e.dxf.insert
            lines.append(f"TEXT {layer} {n(p.x)} {n(p.y)} {n(e.dxf.height)} {e.dxf.text}")
        elif t == "POINT":
            p = e.dxf.location
            lines.append(f"POINT {layer} {n(p.x)} {n(p.y)}")
        elif t == "SOLID":
            a, d = e.dxf.vtx0, e.dxf.vtx3
            lines.append(f"SOLID {layer} {n(a.x)} {n(a.y)} {n(d.x)} {n(d.y)}")
        elif t == "INSERT":
            p = e.dxf.insert
            lines.append(f"INSERT {layer} {e.dxf.name} {n(p.x)} {n(p.y)} {n(e.dxf.xscale)} "
                         f"{n(e.dxf.yscale)} {n(e.dxf.rotation)}")
        elif t == "POLYLINE":
            pts = [(v.dxf.location.x, v.dxf.location.y, v.dxf.bulge) for v in e.vertices]
            lines.append(f"POLYLINE {layer} {len(pts)} " + " ".join(f"{n(x)} {n(y)} {n(b)}" for x, y, b in pts))
        elif t == "LWPOLYLINE":
            pts = list(e.get_points("xyb"))
            lines.append(f"POLYLINE {layer} {len(pts)} " + " ".join(f"{n(x)} {n(y)} {n(b)}" for x, y, b in pts))
        elif t == "ELLIPSE":
            c, m = e.dxf.center, e.dxf.major_axis
            lines.append(f"ELLIPSE {layer} {n(c.x)} {n(c.y)} {n(m.x)} {n(m.y)} {n(e.dxf.ratio)}")
        elif t == "SPLINE":
            cps = e.control_points
            lines.append(f"SPLINE {layer} {len(cps)} {len(e.knots)} {n(cps[0][0])} {n(cps[0][1])} "
                         f"{n(cps[-1][0])} {n(cps[-1][1])}")
        elif t == "MTEXT":
            p = e.dxf.insert
            lines.append(f"MTEXT {layer} {n(p.x)} {n(p.y)} {e.text}")
        elif t == "DIMENSION":
            asz = e.override().get("dimasz")
            lines.append(f"DIMENSION {layer} {e.dxf.dimtype} {e.dxf.geometry} {e.dxf.dimstyle} "
                         f"{n(asz)}")
    for layer in sorted(l.dxf.name for l in doc.layers):
        lines.append(f"LAYER {layer}")
    return lines


def main():
    out = sys.argv[1]
    for version, name in (("R12", "r12"), ("R2000", "r2000"), ("R2018", "r2018")):
        path = f"{out}/{name}.dxf"
        build(version).saveas(path)
        doc = ezdxf.readfile(path)
        with open(f"{out}/{name}.txt", "w", encoding="utf-8") as fh:
            fh.write("\n".join(listing(doc)) + "\n")


main()
