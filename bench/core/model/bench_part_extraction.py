"""The peers of the part extraction benchmark: shapely on the same loose
pieces, each line of the file one piece as its vertex run ('x0 y0 x1 y1 ...').
polygonize(unary_union(pieces)) does the same job as the part extraction
(the pieces noded against each other, then the faces); plain polygonize takes
the pieces as already noded.

usage: bench_part_extraction.py FILE ROUNDS
Prints the best time of the rounds in seconds and the number of polygons, for
polygonize(unary_union(...)) and then for polygonize alone:
'union_seconds union_count plain_seconds plain_count'.
"""
import sys
import time

from shapely.geometry import LineString
from shapely.ops import polygonize, unary_union


def pieces(path):
    out = []
    with open(path) as f:
        for row in f:
            values = [float(v) for v in row.split()]
            if len(values) >= 4:
                out.append(LineString(list(zip(values[0::2], values[1::2]))))
    return out


def best_of(rounds, job):
    best, count = None, 0
    for _ in range(rounds):
        start = time.perf_counter()
        count = job()
        spent = time.perf_counter() - start
        best = spent if best is None else min(best, spent)
    return best, count


def main():
    lines = pieces(sys.argv[1])
    rounds = int(sys.argv[2])
    union = best_of(rounds, lambda: sum(1 for _ in polygonize(unary_union(lines))))
    plain = best_of(rounds, lambda: sum(1 for _ in polygonize(lines)))
    print(union[0], union[1], plain[0], plain[1])


main()
