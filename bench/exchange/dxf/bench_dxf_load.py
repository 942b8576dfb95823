"""Writes the benchmark's drawing with ezdxf (100,000 entities, release 2000)
and times ezdxf.readfile on it.

usage: bench_dxf_load.py write FILE | time FILE ROUNDS | savetime FILE ROUNDS
'time' prints the best time of the rounds in seconds; 'savetime' the best
time of writing the file's document (doc.saveas) to a temporary file.
"""
import sys
import time
import ezdxf


def write(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for name in ("WALLS", "DOORS", "TEXT"):
        doc.layers.add(name)
    kinds = 5
    for i in range(100000):
        x, y = (i % 400) * 2.5, (i // 400) * 2.5
        k = i % kinds
        if k == 0:
            msp.add_line((x, y), (x + 2, y + 1), dxfattribs={"layer": "WALLS"})
        elif k == 1:
            msp.add_circle((x, y), 1.0, dxfattribs={"layer": "DOORS"})
        elif k == 2:
            msp.add_arc((x, y), 1.0, 10, 200)
        elif k == 3:
            msp.add_lwpolyline([(x, y), (x + 1, y), (x + 1, y + 1, 0.5), (x, y + 1)], format="xyb")
        else:
            msp.add_text(f"T{i}", dxfattribs={"insert": (x, y), "height": 0.5, "layer": "TEXT"})
    doc.saveas(path)


def timed(path, rounds):
    best = None
    for _ in range(rounds):
        t0 = time.perf_counter()
        ezdxf.readfile(path)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(best)


def save_timed(path, rounds):
    import os
    import tempfile

    doc = ezdxf.readfile(path)
    fd, out = tempfile.mkstemp(suffix=".dxf")
    os.close(fd)
    best = None
    try:
        for _ in range(rounds):
            t0 = time.perf_counter()
            doc.saveas(out)
            t = time.perf_counter() - t0
            best = t if best is None else min(best, t)
    finally:
        os.remove(out)
    print(best)


if sys.argv[1] == "write":
    write(sys.argv[2])
elif sys.argv[1] == "savetime":
    save_timed(sys.argv[2], int(sys.argv[3]))
else:
    timed(sys.argv[2], int(sys.argv[3]))
