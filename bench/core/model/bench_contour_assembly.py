"""Times shapely's polygonize on the pieces the contour assembly benchmark
writes (one piece a line: 'L x0 y0 x1 y1'; arcs come as their vertex runs:
'P x0 y0 x1 y1 ...').

usage: bench_contour_assembly.py FILE ROUNDS
Prints the best time of the rounds in seconds and the number of polygons.
"""
import sys
import time
from shapely.geometry import LineString
from shapely.ops import polygonize


def read(path):
    lines = []
    with open(path) as f:
        for row in f:
            v = row.split()
            if not v:
                continue
            c = [float(x) for x in v[1:]]
            lines.append(LineString(list(zip(c[0::2], c[1::2]))))
    return lines


def main():
    pieces = read(sys.argv[1])
    best = None
    count = 0
    for _ in range(int(sys.argv[2])):
        t0 = time.perf_counter()
        count = len(list(polygonize(pieces)))
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(best, count)


main()
