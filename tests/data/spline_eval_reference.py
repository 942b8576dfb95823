#!/usr/bin/python3
"""Reference values for the spline evaluation test (test_spline_eval.cpp).

Evaluates B-splines with scipy.interpolate.BSpline, an implementation
independent of ours, and prints C++ table rows to paste into the test.
Rational splines are evaluated on their homogeneous coordinates
(x w, y w, w) and divided afterwards; offset curves are formed from the
evaluated derivatives.

Run: /usr/bin/python3 tests/data/spline_eval_reference.py
"""
import math

import numpy as np
from scipy.interpolate import BSpline

# name, order, knots, control points (x, y, w), offset, parameters
CASES = [
    ("cubic_clamped", 4,
     [0, 0, 0, 0, 1, 2, 3, 3, 3, 3],
     [(0, 0, 1), (1, 2, 1), (3, 3, 1), (4, 0, 1), (6, -1, 1), (7, 2, 1)],
     0.0, [0.0, 0.3, 1.0, 1.7, 2.5, 3.0]),
    ("quadratic_uniform_unclamped", 3,
     [-2, -1, 0, 1, 2, 3, 4],
     [(0, 0, 1), (1, 1, 1), (2, 0, 1), (3, 1, 1)],
     0.0, [0.0, 0.5, 1.0, 1.9, 2.0]),
    ("linear_polyline", 2,
     [0, 0, 1, 2, 2],
     [(0, 0, 1), (3, 4, 1), (5, 4, 1)],
     0.0, [0.0, 0.25, 1.0, 1.5, 2.0]),
    ("quadratic_double_knot", 3,
     [0, 0, 0, 1, 1, 2, 2, 2],
     [(0, 0, 1), (1, 2, 1), (2, 2, 1), (3, 1, 1), (4, 3, 1)],
     0.0, [0.0, 0.4, 1.0, 1.6, 2.0]),
    ("rational_cubic", 4,
     [0, 0, 0, 0, 0.5, 1, 1, 1, 1],
     [(0, 0, 1), (1, 2, 2), (2, -1, 0.5), (3, 1, 1.5), (4, 0, 1)],
     0.0, [0.0, 0.2, 0.5, 0.75, 1.0]),
    ("rational_quadratic_arc", 3,
     [0, 0, 0, 1, 1, 1],
     [(1, 0, 1), (1, 1, math.sqrt(0.5)), (0, 1, 1)],
     0.0, [0.0, 0.3, 0.5, 1.0]),
    ("rational_cubic_offset", 4,
     [0, 0, 0, 0, 0.5, 1, 1, 1, 1],
     [(0, 0, 1), (1, 2, 2), (2, -1, 0.5), (3, 1, 1.5), (4, 0, 1)],
     0.25, [0.0, 0.2, 0.5, 0.75, 1.0]),
    ("cubic_clamped_offset", 4,
     [0, 0, 0, 0, 1, 2, 3, 3, 3, 3],
     [(0, 0, 1), (1, 2, 1), (3, 3, 1), (4, 0, 1), (6, -1, 1), (7, 2, 1)],
     -0.5, [0.3, 1.0, 2.5]),
]


def evaluate(order, knots, ctrl, offset, t):
    """Point, first and second derivative of the (offset) curve at t."""
    hom = np.array([(x * w, y * w, w) for x, y, w in ctrl], dtype=float)
    spl = BSpline(np.array(knots, dtype=float), hom, order - 1, extrapolate=False)
    a = [spl(t, nu) if nu < order else np.zeros(3) for nu in range(4)]
    if any(np.any(np.isnan(v)) for v in a):
        raise ValueError("parameter outside the knot range")
    # Rational rule: C = A / W, derivatives by Leibniz.
    w = [a[j][2] for j in range(4)]
    c = []
    for j in range(4):
        v = a[j][:2].copy()
        for i in range(1, j + 1):
            v -= math.comb(j, i) * w[i] * c[j - i]
        c.append(v / w[0])
    if offset == 0.0:
        return c[0], c[1], c[2]
    # Offset curve: C + d N with N the right-hand unit normal (C'.y, -C'.x)/|C'|.
    def turn(v):
        return np.array([v[1], -v[0]])
    s = np.linalg.norm(c[1])
    n0 = turn(c[1]) / s
    sp = np.dot(c[1], c[2]) / s
    n1 = (turn(c[2]) - sp * n0) / s
    # Second derivative of N by differentiating once more.
    spp = (np.dot(c[2], c[2]) + np.dot(c[1], c[3]) - sp * sp) / s
    n2 = (turn(c[3]) - 2 * sp * n1 - spp * n0) / s
    return c[0] + offset * n0, c[1] + offset * n1, c[2] + offset * n2


def fmt(v):
    return repr(float(v))


def main():
    for name, order, knots, ctrl, offset, params in CASES:
        for t in params:
            p, d1, d2 = evaluate(order, knots, ctrl, offset, t)
            print('    {"%s", %s, {%s, %s}, {%s, %s}, {%s, %s}},' % (
                name, fmt(t), fmt(p[0]), fmt(p[1]), fmt(d1[0]), fmt(d1[1]),
                fmt(d2[0]), fmt(d2[1])))


if __name__ == "__main__":
    main()
