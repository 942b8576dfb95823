# The second peer of the milling bench: shapely's buffer of the same sections
# (n-gons of the solid's radius at each height) by the tool sample's radius,
# 16 segments a quarter circle, timed inside the process.
# Prints "ms cpu_ms".
#
# /usr/bin/python3 milling_buffer_peer.py N HEIGHTS_FILE   (lines "height radius")
import math
import sys
import time

from shapely.geometry import Polygon

n = int(sys.argv[1])
pairs = [tuple(map(float, line.split())) for line in open(sys.argv[2]) if line.strip()]
sections = []
for z, r in pairs:
    rr = 30 + 8 * math.sin(z / 25)
    sections.append((Polygon([(rr * math.cos(2 * math.pi * i / n), rr * math.sin(2 * math.pi * i / n))
                              for i in range(n)]), r))
t, c = time.perf_counter(), time.process_time()
for polygon, r in sections:
    polygon.buffer(r, 16)
print((time.perf_counter() - t) * 1000, (time.process_time() - c) * 1000)
