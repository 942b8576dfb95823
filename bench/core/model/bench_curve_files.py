"""Writes and reads with ezdxf the entities of the curve-file benchmark
(bench_curve_files.cpp makes the same ones in the drawing format): 10,000
ellipses, 10,000 splines through five points, or a 100,000-entity mixed
drawing of lines, arcs, circles, light polylines, ellipses, splines and texts,
release 2000.

usage: bench_curve_files.py write CASE FILE | read FILE
CASE is ellipses, splines or mixed. Prints the seconds of the save (saveas,
the document already built) or of ezdxf.readfile, and the growth of the
process's resident size in bytes over that step (peak after it minus the
size before it).
"""
import math
import resource
import sys
import time

import ezdxf

ROW = 100
PITCH = 10.0


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * resource.getpagesize()


def peak_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def place(i):
    return (i % ROW) * PITCH, (i // ROW) * PITCH


def ellipse(msp, i, x, y):
    # Radii 4 and 2, turned by 10 degrees times i mod 36; every third one an
    # arc over the parameters 0.2 to 4.0.
    rot = math.radians(10 * (i % 36))
    major = (4 * math.cos(rot), 4 * math.sin(rot), 0)
    if i % 3 == 2:
        msp.add_ellipse((x, y), major, 0.5, 0.2, 4.0)
    else:
        msp.add_ellipse((x, y), major, 0.5)


def spline(msp, x, y):
    msp.add_spline([(x, y), (x + 2, y + 3), (x + 4, y - 1), (x + 6, y + 2), (x + 8, y)])


def mixed(msp, i, x, y):
    k = i % 7
    if k == 0:
        msp.add_line((x, y), (x + 2, y + 1))
    elif k == 1:
        msp.add_arc((x, y), 1.0, 10, 200)
    elif k == 2:
        msp.add_circle((x, y), 1.0)
    elif k == 3:
        msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)])
    elif k == 4:
        ellipse(msp, i, x, y)
    elif k == 5:
        spline(msp, x, y)
    else:
        msp.add_text("T%d" % i, height=0.5, dxfattribs={"insert": (x, y)})


def build(case):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    count = 100000 if case == "mixed" else 10000
    for i in range(count):
        x, y = place(i)
        if case == "ellipses":
            ellipse(msp, i, x, y)
        elif case == "splines":
            spline(msp, x, y)
        else:
            mixed(msp, i, x, y)
    return doc


def timed(step):
    before = resident_bytes()
    t0 = time.perf_counter()
    step()
    seconds = time.perf_counter() - t0
    print(seconds, max(0, peak_bytes() - before))


if sys.argv[1] == "write":
    doc = build(sys.argv[2])
    timed(lambda: doc.saveas(sys.argv[3]))
else:
    timed(lambda: ezdxf.readfile(sys.argv[2]))
