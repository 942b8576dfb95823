# The outline peer of the sliced part bench: shapely unites each level's
# sections with those of the level before it (the slice above) and buffers
# the union by the offset (16 segments a quarter circle), timed inside the
# process. Prints "ms cpu_ms total_area".
#
# /usr/bin/python3 sliced_part_union_peer.py RINGS_FILE OFFSET   (lines "level x0 y0 x1 y1 ...")
import sys
import time

from shapely.geometry import Polygon
from shapely.ops import unary_union

offset = float(sys.argv[2])
levels = {}
for line in open(sys.argv[1]):
    values = list(map(float, line.split()))
    if len(values) < 7:
        continue
    ring = list(zip(values[1::2], values[2::2]))
    levels.setdefault(values[0], []).append(Polygon(ring))
order = sorted(levels, reverse=True)  # the top slice first, as the part lists them
t, c = time.perf_counter(), time.process_time()
area = 0.0
for i, level in enumerate(order):
    pieces = list(levels[level])
    if i > 0:
        pieces += levels[order[i - 1]]
    area += unary_union(pieces).buffer(offset, 16).area
print((time.perf_counter() - t) * 1000, (time.process_time() - c) * 1000, area)
