#!/usr/bin/python3
"""Reads a DXF file with ezdxf (a reader independent of ours) and prints what
it finds in the modelspace, one line per entity and per polyline vertex, so
that the writer's tests can compare it with the paths they wrote:

  LINE layer x1 y1 x2 y2
  ARC layer cx cy r start end
  CIRCLE layer cx cy r
  POLYLINE layer flags smooth vertex-count
  VERTEX x y bulge flags
  OTHER type

Exit status 2 when ezdxf cannot read the file (its message on stderr).
Run: /usr/bin/python3 tests/data/dxf/check_written.py FILE
"""
import sys

import ezdxf


def num(v):
    return "%.9g" % v


def main():
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except Exception as exc:  # any failure to read is the finding
        print("ezdxf cannot read the file: %s" % exc, file=sys.stderr)
        return 2
    for e in doc.modelspace():
        t = e.dxftype()
        layer = e.dxf.layer
        if t == "LINE":
            s, f = e.dxf.start, e.dxf.end
            print("LINE", layer, num(s.x), num(s.y), num(f.x), num(f.y))
        elif t == "ARC":
            c = e.dxf.center
            print("ARC", layer, num(c.x), num(c.y), num(e.dxf.radius), num(e.dxf.start_angle),
                  num(e.dxf.end_angle))
        elif t == "CIRCLE":
            c = e.dxf.center
            print("CIRCLE", layer, num(c.x), num(c.y), num(e.dxf.radius))
        elif t == "POLYLINE":
            vertices = list(e.vertices)
            print("POLYLINE", layer, e.dxf.flags, e.dxf.get("smooth_type", 0), len(vertices))
            for v in vertices:
                p = v.dxf.location
                print("VERTEX", num(p.x), num(p.y), num(v.dxf.get("bulge", 0.0)), v.dxf.get("flags", 0))
        else:
            print("OTHER", t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
