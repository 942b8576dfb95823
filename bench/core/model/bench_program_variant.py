"""Times shapely's simplify on the closed contour the program variant
benchmark writes (one vertex a line: 'x y').

usage: bench_program_variant.py FILE TOLERANCE ROUNDS
Prints the best time of the rounds in seconds and the vertex count left.
"""
import sys
import time
from shapely.geometry import Polygon


def main():
    with open(sys.argv[1]) as f:
        points = [tuple(float(v) for v in row.split()) for row in f if row.strip()]
    outline = Polygon(points)
    tol = float(sys.argv[2])
    best = None
    count = 0
    for _ in range(int(sys.argv[3])):
        t0 = time.perf_counter()
        count = len(outline.simplify(tol).exterior.coords)
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(best, count)


main()
