"""Writes drawings of block inserts, dimensions and leaders with ezdxf and lists
what ezdxf makes of them, for the import tests to compare with.

usage: insert_fixtures.py OUT_FOLDER   (writes r12, r2000 and r2018 .dxf files
named inserts_<version>, with a .txt listing beside each)

Listing, one model-space entity after another:
  INSERT layer block x y xscale yscale rotation count
     followed by count lines "FLAT LINE x1 y1 x2 y2", "FLAT CIRCLE x y r" or
     "FLAT ELLIPSE x y major-radius":
     the block's lines and circles, nested inserts flattened, where ezdxf puts
     them in the drawing;
  DIMENSION layer how type measurement   (how: the ezdxf method that made it)
  LEADER layer arrow n x1 y1 ... xn yn
  LINE layer x1 y1 x2 y2                 (the entity after attributes)
An insert drawn from the far side (extrusion (0, 0, -1)) is listed as the
reader stores it: insertion X, X scale and rotation negated.
"""
import math
import sys
import ezdxf


def build(version):
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    doc.layers.add("PARTS", color=2)

    inner = doc.blocks.new("INNER", base_point=(1, 0))
    inner.add_line((1, 0), (3, 1))
    inner.add_circle((2, 2), 0.5)
    outer = doc.blocks.new("OUTER")
    outer.add_line((0, 0), (0, 4))
    outer.add_blockref("INNER", (5, 5), dxfattribs={"rotation": 90})
    outer.add_blockref("INNER", (-5, 0), dxfattribs={"xscale": 2, "yscale": 2})
    tagged = doc.blocks.new("TAGGED")
    tagged.add_line((0, 0), (2, 0))
    tagged.add_attdef("NUMBER", (0, 1), dxfattribs={"height": 0.5})

    msp.add_blockref("INNER", (10, 10), dxfattribs={"layer": "PARTS"})
    msp.add_blockref("INNER", (0, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
    msp.add_blockref("OUTER", (20, -3), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": -45})
    msp.add_blockref("INNER", (4, 4), dxfattribs={"xscale": 3, "yscale": 3, "rotation": 20,
                                                  "extrusion": (0, 0, -1)})
    ref = msp.add_blockref("TAGGED", (7, 1), dxfattribs={"rotation": 10})
    ref.add_attrib("NUMBER", "42", (7, 2))
    ref.add_attrib("NAME", "pin", (7, 3))
    msp.add_line((0, 0), (1, 1))

    def rendered(how, dim):
        dim.render()
        return how

    made = []
    made.append(rendered("linear", msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0))))
    made.append(rendered("linear", msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0), angle=30)))
    made.append(rendered("linear", msp.add_linear_dim(base=(15, 0), p1=(0, 0), p2=(3, 7), angle=90)))
    made.append(rendered("linear", msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 2), location=(3, 7))))
    made.append(rendered("aligned", msp.add_aligned_dim(p1=(0, 0), p2=(10, 5), distance=2)))
    made.append(rendered("angular3p", msp.add_angular_dim_3p(base=(5, 5), center=(0, 0), p1=(10, 0), p2=(0, 10))))
    made.append(rendered("angular2l", msp.add_angular_dim_2l(base=(5, 5), line1=((0, 0), (10, 0)),
                                                             line2=((0, 0), (0, 10)))))
    made.append(rendered("radius", msp.add_radius_dim(center=(1, 2), radius=5, angle=45)))
    made.append(rendered("radius", msp.add_radius_dim(center=(1, 2), radius=5, angle=45, location=(9, 9))))
    made.append(rendered("diameter", msp.add_diameter_dim(center=(1, 2), radius=4, angle=30)))
    made.append(rendered("diameter", msp.add_diameter_dim(center=(1, 2), radius=4, angle=30, location=(9, 9))))
    made.append(rendered("ordinate_x", msp.add_ordinate_x_dim(feature_location=(3, 4), offset=(0, 5))))
    made.append(rendered("ordinate_y", msp.add_ordinate_y_dim(feature_location=(3, 4), offset=(5, 0))))
    made.append(rendered("linear", msp.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(6, 0),
                                                      override={"dimasz": 0.75, "dimtad": 2, "dimclrd": 1})))
    if version != "R12":
        msp.add_leader([(0, 0), (4, 3), (8, 3)], override={"dimasz": 1.25})
        msp.add_leader([(1, 1), (2, 5), (6, 6)])
    return doc, made


def n(v):
    return repr(float(v))


def flatten(entity, out):
    for v in entity.virtual_entities():
        t = v.dxftype()
        if t == "INSERT":
            flatten(v, out)
        elif t == "LINE":
            s, e = v.dxf.start, v.dxf.end
            out.append(f"FLAT LINE {n(s.x)} {n(s.y)} {n(e.x)} {n(e.y)}")
        elif t == "CIRCLE":
            c = v.ocs().to_wcs(v.dxf.center)  # a mirrored circle keeps its centre in its own system
            out.append(f"FLAT CIRCLE {n(c.x)} {n(c.y)} {n(v.dxf.radius)}")
        elif t == "ELLIPSE":  # a circle scaled unevenly
            c = v.dxf.center
            out.append(f"FLAT ELLIPSE {n(c.x)} {n(c.y)} {n(v.dxf.major_axis.magnitude)}")


def listing(doc, made):
    lines = []
    hows = iter(made)
    for e in doc.modelspace():
        t = e.dxftype()
        layer = e.dxf.layer
        if t == "INSERT":
            p = e.dxf.insert
            x, sx, rot = p.x, e.dxf.xscale, e.dxf.rotation
            if e.dxf.extrusion.z < 0:
                x, sx, rot = -x, -sx, -rot
            flat = []
            flatten(e, flat)
            lines.append(f"INSERT {layer} {e.dxf.name} {n(x)} {n(p.y)} {n(sx)} {n(e.dxf.yscale)} {n(rot)} "
                         f"{len(flat)}")
            lines.extend(flat)
        elif t == "DIMENSION":
            m = e.get_measurement()
            if not isinstance(m, float):
                m = m.x if e.dxf.dimtype & 64 else m.y  # the ordinate: X or Y of the feature
            lines.append(f"DIMENSION {layer} {next(hows)} {e.dxf.dimtype} {n(m)}")
        elif t == "LEADER":
            # The leader's own arrow size rides in its extended data, else the drawing's.
            arrow = doc.header.get("$DIMASZ", 0.0)
            if e.has_xdata("ACAD"):
                reals = [t.value for t in e.get_xdata("ACAD") if t.code == 1040]
                if reals:
                    arrow = reals[-1]
            pts = " ".join(f"{n(v[0])} {n(v[1])}" for v in e.vertices)
            lines.append(f"LEADER {layer} {n(arrow)} {len(e.vertices)} {pts}")
        elif t == "LINE":
            s, d = e.dxf.start, e.dxf.end
            lines.append(f"LINE {layer} {n(s.x)} {n(s.y)} {n(d.x)} {n(d.y)}")
    return lines


def main():
    out = sys.argv[1]
    for version, name in (("R12", "r12"), ("R2000", "r2000"), ("R2018", "r2018")):
        doc, made = build(version)
        path = f"{out}/inserts_{name}.dxf"
        doc.saveas(path)
        back = ezdxf.readfile(path)
        with open(f"{out}/inserts_{name}.txt", "w", encoding="utf-8") as fh:
            fh.write("\n".join(listing(back, made)) + "\n")


main()
