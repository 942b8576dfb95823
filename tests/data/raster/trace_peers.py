#!/usr/bin/python3
"""Independent measures for the tracing tests.

outlines REF.geojson OURS.txt: each of our closed outlines (blocks of "x y"
lines, a blank line between) against the nearest ring of the reference
polygons; prints the largest Hausdorff distance, the largest relative area
difference, the number of our outlines and of the reference rings.

skeleton IMAGE.pbm OURS.pbm: components and loops (eight-connected) of the
reference skeleton of IMAGE and of OURS; prints the four numbers.
"""
import json
import sys

import numpy as np


def read_pbm(path):
    data = open(path, 'rb').read()
    tokens = []
    pos = 0

    def token():
        nonlocal pos
        while True:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b'#':
                while data[pos:pos + 1] not in (b'\n', b''):
                    pos += 1
                continue
            break
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        return data[start:pos]

    magic = token()
    w = int(token())
    h = int(token())
    if magic == b'P1':
        bits = [c for c in data[pos:] if c in (ord('0'), ord('1'))]
        return np.array([b == ord('1') for b in bits[:w * h]]).reshape(h, w)
    pos += 1
    row = (w + 7) // 8
    raw = np.frombuffer(data[pos:pos + row * h], dtype=np.uint8).reshape(h, row)
    return np.unpackbits(raw, axis=1)[:, :w].astype(bool)


def hausdorff(a, b):
    """Both ways, every edge sampled at a quarter of a pixel."""
    from shapely.geometry import Point

    def samples(ring):
        n = max(int(ring.length / 0.25), 1)
        return [ring.interpolate(i * ring.length / n) for i in range(n)]

    return max(max(b.distance(p) for p in samples(a)), max(a.distance(p) for p in samples(b)))


def outlines(ref_path, ours_path):
    from shapely.geometry import LinearRing, Polygon
    rings = []
    for feature in json.load(open(ref_path))['features']:
        geometry = feature['geometry']
        polys = [geometry['coordinates']] if geometry['type'] == 'Polygon' else geometry['coordinates']
        for poly in polys:
            for ring in poly:
                rings.append(LinearRing(ring))
    ours = []
    block = []
    for line in open(ours_path).read().splitlines() + ['']:
        if line.strip():
            block.append(tuple(float(v) for v in line.split()))
        elif block:
            ours.append(LinearRing(block))
            block = []
    worst_h = 0.0
    worst_a = 0.0
    for ring in ours:
        distances = [hausdorff(ring, r) for r in rings]
        best = rings[distances.index(min(distances))]
        worst_h = max(worst_h, min(distances))
        ref_area = Polygon(best).area
        worst_a = max(worst_a, abs(Polygon(ring).area - ref_area) / ref_area)
    print(f'{worst_h:.6f} {worst_a:.6f} {len(ours)} {len(rings)}')


def counts(image):
    from skimage.measure import euler_number, label
    components = int(label(image, connectivity=2).max())
    loops = components - int(euler_number(image, connectivity=2))
    return components, loops


def skeleton(image_path, ours_path):
    from skimage.morphology import skeletonize
    ref = skeletonize(read_pbm(image_path))
    ours = read_pbm(ours_path)
    print(*counts(ref), *counts(ours))


if __name__ == '__main__':
    {'outlines': outlines, 'skeleton': skeleton}[sys.argv[1]](*sys.argv[2:])
