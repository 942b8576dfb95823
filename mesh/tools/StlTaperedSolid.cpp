/*
 * Builds a closed solid between paired left and right contours: a tessellated face at each end and
 * a band of triangles along each contour pair. Point k of a left row belongs to point k of the
 * right row, and thinning keeps that pairing by erasing the same indexes from both.
 * BuildTaperedSolid checks and optionally thins the rows, then adds the two faces and the bands,
 * and takes its own triangles back if a step fails.
 */
#include "mesh/tools/StlTaperedSolid.h"

#include "mesh/CPolygonTessellator.h"
#include "mesh/CStlSolid.h"
#include "mesh/RegularSolids.h"

#include "core/geometry/3d/C3DPolyline.h"

#include <cmath>
#include <memory>

namespace {

// A segment shorter than this has no direction to project onto.
constexpr double kDegenerateChord = 1e-18;

C3DPoint Minus(const C3DPoint& a, const C3DPoint& b)
{
    return C3DPoint(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Parallel or zero-length edges give the zero vector instead of a division by zero. NearlyPlanar
// then gets a zero sine and accepts the quad.
C3DPoint UnitCross(const C3DPoint& u, const C3DPoint& v)
{
    const C3DPoint n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0 ? C3DPoint(n.x / length, n.y / length, n.z / length) : C3DPoint(0, 0, 0);
}

double Manhattan(const C3DPoint& a, const C3DPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Every point strictly between i and e projects onto the chord row[i] row[e]
// and lies within tolerance of it in XY.
bool WithinChord(const std::vector<C3DPoint>& row, std::size_t i, std::size_t e, double tolerance)
{
    const C3DPoint& a = row[i];
    const C3DPoint& b = row[e];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    for (std::size_t j = i + 1; j < e; ++j) {
        // Tested inside the loop, so neighbouring points pass even when they coincide. With points
        // in between, a chord whose ends meet is refused, which keeps a closed row from collapsing
        // onto its repeated end point.
        if (length2 < kDegenerateChord)
            return false;
        const double t = ((row[j].x - a.x) * dx + (row[j].y - a.y) * dy) / length2;
        // Written as a negated range so that a NaN is refused as well.
        if (!(t >= 0.0 && t <= 1.0))
            return false;
        const double ex = a.x + t * dx - row[j].x;
        const double ey = a.y + t * dy - row[j].y;
        const double distance = std::sqrt(ex * ex + ey * ey);
        if (!(distance <= tolerance))
            return false;
    }
    return true;
}

bool NearlyPlanar(const std::vector<C3DPoint>& p, const std::vector<C3DPoint>& q, std::size_t i, std::size_t e,
                  double tolerance)
{
    // The normals at the opposite corners p[i] and q[e] of the quad between the rows. They are
    // parallel when the quad is flat and drift apart as it twists.
    const C3DPoint a = UnitCross(Minus(p[e], p[i]), Minus(q[i], p[i]));
    const C3DPoint b = UnitCross(Minus(q[i], q[e]), Minus(p[e], q[e]));
    const C3DPoint axb(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const double s = std::sqrt(axb.x * axb.x + axb.y * axb.y + axb.z * axb.z);
    const double size = Manhattan(q[i], q[e]) + Manhattan(p[i], p[e]);
    // The sine of the angle between the normals is scaled by the lengths of both chords, so the
    // same twist weighs more on a long quad. A sine of 0.01 with chords of 10 and 10 gives 0.2,
    // which is multiplied by the factor and compared with the tolerance.
    return !(s * size * kTaperedPlanarityFactor > tolerance);
}

// Both rows have to pass, because a point is only ever removed together with its partner.
bool Passes(const std::vector<C3DPoint>& p, const std::vector<C3DPoint>& q, std::size_t i, std::size_t e,
            double tolerance)
{
    return WithinChord(p, i, e, tolerance) && WithinChord(q, i, e, tolerance) && NearlyPlanar(p, q, i, e, tolerance);
}

void FillPolyline(C3DPolyline& line, const std::vector<C3DPoint>& row)
{
    for (const C3DPoint& p : row)
        line.AddPoint(p.x, p.y, p.z);
}

// The face of the outline and its islands; the right face turned outward by
// exchanging the first two corners of each triangle.
bool AddFace(CStlSolid& solid, const std::vector<StlContourPair>& contours, bool right)
{
    // The written return type keeps this a reference; without it each call would copy a row.
    const auto row = [right](const StlContourPair& pair) -> const std::vector<C3DPoint>& {
        return right ? pair.right : pair.left;
    };
    C3DPolyline outer;
    FillPolyline(outer, row(contours[0]));
    CPolygonTessellator tessellator;
    bool done = false;
    // The first contour is the outer outline and the others are islands in it, so their order in
    // the vector matters.
    if (contours.size() > 1) {
        C3DPolylineList islands;
        for (std::size_t k = 1; k < contours.size(); ++k)
            FillPolyline(*islands.AddNewPolyline(), row(contours[k]));
        done = tessellator.TessellateGlu(outer, &islands);
    } else {
        done = tessellator.Tessellate(outer, nullptr, false);
    }
    if (!done || tessellator.triangles.empty())
        return false;
    if (right)
        for (auto t : tessellator.triangles)
            std::swap(t->vertices[0], t->vertices[1]);
    solid.triangles.AppendCopies(tessellator.triangles);
    return true;
}

}  // namespace

// From each kept point the chord is stretched as far as Passes allows, and the points it skips are
// erased from both rows. Five pairs on straight parallel lines shrink to the first and the last.
// Rows of different length are left alone, since their points cannot be paired.
void ThinPairedRows(std::vector<C3DPoint>& left, std::vector<C3DPoint>& right, double tolerance)
{
    if (left.size() != right.size())
        return;
    std::size_t i = 0;
    while (left.size() > 1 && i + 1 < left.size()) {
        const std::size_t n = left.size();
        std::size_t e = i + 1;
        while (true) {
            if (!Passes(left, right, i, e, tolerance)) {
                // Steps back to the last end that passed. If even the neighbour fails for lack of
                // planarity, e becomes i and nothing is erased.
                --e;
                break;
            }
            if (e + 1 >= n)
                break;
            ++e;
        }
        if (e > i + 1) {
            const auto from = static_cast<std::ptrdiff_t>(i + 1);
            const auto to = static_cast<std::ptrdiff_t>(e);
            left.erase(left.begin() + from, left.begin() + to);
            right.erase(right.begin() + from, right.begin() + to);
        }
        ++i;
    }
}

// The contours come by value, so thinning never touches the caller's rows. New triangles go behind
// those the solid already holds.
bool BuildTaperedSolid(CStlSolid& solid, std::vector<StlContourPair> contours, bool reduce, double tolerance)
{
    if (contours.empty())
        return false;
    for (StlContourPair& pair : contours) {
        // Refused before the first triangle is added, so there is nothing to undo here.
        if (pair.left.size() != pair.right.size() || pair.left.size() < 4)
            return false;
        if (reduce)
            ThinPairedRows(pair.left, pair.right, tolerance);
    }
    const std::size_t before = solid.triangles.size();
    // Cuts the list back to its earlier length, which works because the new triangles are added at
    // the end.
    const auto undo = [&] {
        while (solid.triangles.size() > before)
            solid.triangles.pop_back();
        return false;
    };
    if (!AddFace(solid, contours, false) || !AddFace(solid, contours, true))
        return undo();
    for (const StlContourPair& pair : contours)
        if (!AddRingBand(solid, pair.right, pair.left))
            return undo();
    // Reached only on success, once the faces and the bands are in the list.
    solid.Reset();
    return true;
}
