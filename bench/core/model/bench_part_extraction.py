"""The peer of the part extraction benchmark: shapely's polygonize on the
same loose pieces, each line of the file one piece as its vertex run
('x0 y0 x1 y1 ...').

usage: bench_part_extraction.py FILE ROUNDS
Prints the best time of the rounds in seconds, then the number of polygons.
"""
import sys
import time

from shapely.geometry import LineString
from shapely.ops import polygonize


def pieces(path):
    out = []
    with open(path) as f:
        for row in f:
            values = [float(v) for v in row.split()]
            if len(values) >= 4:
                out.append(LineString(list(zip(values[0::2], values[1::2]))))
    return out


def main():
    lines = pieces(sys.argv[1])
    best, count = None, 0
    for _ in range(int(sys.argv[2])):
        start = time.perf_counter()
        count = sum(1 for _ in polygonize(lines))
        spent = time.perf_counter() - start
        best = spent if best is None else min(best, spent)
    print(best, count)


main()
