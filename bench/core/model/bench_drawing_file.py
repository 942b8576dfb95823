"""Writes the drawing-file benchmark's entities as a DXF file with ezdxf
(100,000 lines, circles, arcs, light polylines and texts, release 2000) and times
ezdxf.readfile on it.

usage: bench_drawing_file.py write FILE | time FILE ROUNDS
'time' prints the best time of the rounds in seconds.
"""
import sys
import time
import ezdxf


def write(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(100000):
        x, y = (i % 400) * 2.5, (i // 400) * 2.5
        k = i % 5
        if k == 0:
            msp.add_line((x, y), (x + 2, y + 1))
        elif k == 1:
            msp.add_circle((x, y), 1.0)
        elif k == 2:
            msp.add_arc((x, y), 1.0, 10, 200)
        elif k == 3:
            msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)])
        else:
            msp.add_text("T%d" % i, height=0.5, dxfattribs={"insert": (x, y)})
    doc.saveas(path)


def timed(path, rounds):
    best = None
    for _ in range(rounds):
        t0 = time.perf_counter()
        ezdxf.readfile(path)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(best)


if sys.argv[1] == "write":
    write(sys.argv[2])
else:
    timed(sys.argv[2], int(sys.argv[3]))
