/*
 * Measures closed 3D contours, whose last point repeats the first, tests what lies inside them and
 * cuts them into triangles. GetNormal feeds the area, the centroid and the inside test. Box,
 * normal, area and centroid are kept once computed, so InvalidateCache has to follow a change of
 * the points. Triangulate works on a copy: SplitConvex fans the pieces that pass a check, cuts
 * others at a reflex corner and queues the parts, and the pieces left in the list are then fanned
 * without the check.
 */
#include "core/geometry/3d/C3DPolyline.h"

#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/3d/Segment3D.h"
#include "core/geometry/GeometryTolerances.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

enum class Axis { X, Y, Z };

// The axis the normal leans on most; ties go to Z, then to Y.
Axis DominantAxis(const C3DPoint& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az)
        return Axis::X;
    if (ay > az)
        return Axis::Y;
    return Axis::Z;
}

// Coordinates (a, b) of a point in a coordinate plane.
using Pick = double C3DPoint::*;

// Twice the signed area of the projection, from the closing form of the shoelace sum.
double TwiceProjectedArea(const C3DPointArray& p, Pick a, Pick b)
{
    const std::size_t n = p.size();
    if (n < 3)
        return 0.0;
    double s = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i)
        s += (*p[i]).*a * ((*p[i + 1]).*b - (*p[i - 1]).*b);
    // The last point is the first again, so its neighbours are p[1] and p[n - 2]. The square
    // (0,0), (1,0), (1,1), (0,1), (0,0) adds 1 + 1 + 0 above and 0 here, giving 2 for an area of
    // 1.
    s += (*p[n - 1]).*a * ((*p[1]).*b - (*p[n - 2]).*b);
    return s;
}

// Centroid (a, b) of the projection.
std::pair<double, double> ProjectedCentroid(const C3DPointArray& p, Pick a, Pick b)
{
    const double area = 0.5 * TwiceProjectedArea(p, a, b);
    double sa = 0.0, sb = 0.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const C3DPoint& u = *p[i];
        const C3DPoint& v = *p[i + 1];
        const double c = u.*a * v.*b - u.*b * v.*a;
        sa += c * (u.*a + v.*a);
        sb += c * (u.*b + v.*b);
    }
    // The sign of the area cancels, so both directions round the contour give the same centroid.
    // The projected area must not be zero, which is why GetCentroid projects across the dominant
    // axis.
    return {sa / (6.0 * area), sb / (6.0 * area)};
}

C3DPoint UnitCross(const C3DPoint& u, const C3DPoint& v)
{
    C3DPoint c;
    CrossProduct3D(c, u, v);
    // Nearly parallel edges can leave a product too short to scale, so callers test its length
    // before they use the direction.
    Normalize3D(c);
    return c;
}

// A unit normal that exists and lies within the fan tolerance of n.
bool TurnsWith(const C3DPoint& n, const C3DPoint& t)
{
    return Length3D(t) >= polyline3d_tol::kNormal && Length3D(n - t) <= polyline3d_tol::kFanNormal;
}

void AppendTriangle(C3DTriangleArray& triangles, const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    C3DTriangle* t = triangles.AddNewTriangle();
    t->vertices[0] = C3DPoint(a.x, a.y, a.z);
    t->vertices[1] = C3DPoint(b.x, b.y, b.z);
    t->vertices[2] = C3DPoint(c.x, c.y, c.z);
}

}  // namespace

void C3DPolyline::InvalidateCache()
{
    m_areaValid = false;
    m_normalValid = false;
    m_centroidValid = false;
    m_box.Reset();
}

C3DBox C3DPolyline::GetExtents()
{
    if (m_box.IsUnset() && !empty()) {
        const C3DPoint& f = *front();
        // Starting from the first point keeps the zeros of a default box out of the ranges.
        C3DBox b{f.x, f.x, f.y, f.y, f.z, f.z};
        for (const auto& p : *this) {
            b.minX = std::min(b.minX, p->x), b.maxX = std::max(b.maxX, p->x);
            b.minY = std::min(b.minY, p->y), b.maxY = std::max(b.maxY, p->y);
            b.minZ = std::min(b.minZ, p->z), b.maxZ = std::max(b.maxZ, p->z);
        }
        m_box = b;
    }
    return m_box;
}

std::optional<C3DPoint> C3DPolyline::GetNormal()
{
    if (m_normalValid)
        return m_normal;
    const std::size_t n = size();
    if (n < 4)
        return std::nullopt;
    C3DPoint normal;
    // Four points are a closed triangle, for which one cross product is enough. Longer contours
    // sum over every edge, so a single reflex corner cannot flip the result; a counter-clockwise
    // unit square in the xy plane sums to (0, 0, 2).
    if (n == 4) {
        const C3DPoint& p0 = *(*this)[0];
        const C3DPoint& p1 = *(*this)[1];
        const C3DPoint& p2 = *(*this)[2];
        CrossProduct3D(normal, p1 - p0, p2 - p1);
    } else {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const C3DPoint& u = *(*this)[i];
            const C3DPoint& v = *(*this)[i + 1];
            normal.x += (u.z + v.z) * (u.y - v.y);
            normal.y += (u.z - v.z) * (u.x + v.x);
            normal.z += (u.y + v.y) * (u.x - v.x);
        }
    }
    // For a flat closed contour this length is twice the enclosed area, so a tiny or folded one
    // has no normal. The failure is not kept, and the next call computes it again.
    if (Length3D(normal) <= polyline3d_tol::kNormal)
        return std::nullopt;
    Normalize3D(normal);
    m_normal = C3DPoint(normal.x, normal.y, normal.z);
    m_normalValid = true;
    return m_normal;
}

double C3DPolyline::GetArea()
{
    if (m_areaValid)
        return m_area;
    if (size() < 3)
        return 0.0;
    const std::optional<C3DPoint> n = GetNormal();
    if (!n)
        return 0.0;
    double s = 0.0, nd = 1.0;
    switch (DominantAxis(*n)) {
    case Axis::X: s = TwiceProjectedArea(*this, &C3DPoint::y, &C3DPoint::z), nd = n->x; break;
    case Axis::Y: s = TwiceProjectedArea(*this, &C3DPoint::x, &C3DPoint::z), nd = n->y; break;
    case Axis::Z: s = TwiceProjectedArea(*this, &C3DPoint::x, &C3DPoint::y), nd = n->z; break;
    }
    // Projection shrinks the area by the size of nd: a sum of 1.6 with nd 0.8 gives 1.6 / 1.6 = 1.
    // Taking the largest component keeps the divisor well away from zero. The sign is that of the
    // turn in the chosen coordinate pair.
    m_area = s * Length3D(*n) / (2.0 * std::fabs(nd));
    m_areaValid = true;
    return m_area;
}

double C3DPolyline::GetAbsArea()
{
    return std::fabs(GetArea());
}

double C3DPolyline::GetAreaXY() const
{
    return 0.5 * TwiceProjectedArea(*this, &C3DPoint::x, &C3DPoint::y);
}

double C3DPolyline::GetAreaXZ() const
{
    return 0.5 * TwiceProjectedArea(*this, &C3DPoint::x, &C3DPoint::z);
}

double C3DPolyline::GetAreaYZ() const
{
    return 0.5 * TwiceProjectedArea(*this, &C3DPoint::y, &C3DPoint::z);
}

C3DPoint C3DPolyline::GetCentroidXY() const
{
    const auto [a, b] = ProjectedCentroid(*this, &C3DPoint::x, &C3DPoint::y);
    return C3DPoint(a, b, 0.0);
}

C3DPoint C3DPolyline::GetCentroidXZ() const
{
    const auto [a, b] = ProjectedCentroid(*this, &C3DPoint::x, &C3DPoint::z);
    return C3DPoint(a, b, 0.0);
}

C3DPoint C3DPolyline::GetCentroidYZ() const
{
    const auto [a, b] = ProjectedCentroid(*this, &C3DPoint::y, &C3DPoint::z);
    return C3DPoint(a, b, 0.0);
}

C3DPoint C3DPolyline::GetCentroid()
{
    if (m_centroidValid || empty())
        return m_centroid;
    const C3DPoint& p0 = *front();
    if (size() < 3)
        return p0;
    const std::optional<C3DPoint> normal = GetNormal();
    if (!normal)
        return p0;
    const C3DPoint& n = *normal;
    // Two coordinates from the projection across the dominant axis; the third
    // where the parallel to that axis meets the plane through the first point.
    C3DPoint c;
    switch (DominantAxis(n)) {
    case Axis::X: {
        // The pair comes back in x and y of the result, so yz.x is a y and yz.y is a z.
        const C3DPoint yz = GetCentroidYZ();
        c = C3DPoint(p0.x - (n.y * (yz.x - p0.y) + n.z * (yz.y - p0.z)) / n.x, yz.x, yz.y);
        break;
    }
    case Axis::Y: {
        const C3DPoint xz = GetCentroidXZ();
        c = C3DPoint(xz.x, p0.y - (n.x * (xz.x - p0.x) + n.z * (xz.y - p0.z)) / n.y, xz.y);
        break;
    }
    case Axis::Z: {
        const C3DPoint xy = GetCentroidXY();
        // With p0 = (0, 0, 5), n = (0, 0.6, 0.8) and a projected centroid (1, 4), z is 5 - 2.4 /
        // 0.8 = 2.
        c = C3DPoint(xy.x, xy.y, p0.z - (n.x * (xy.x - p0.x) + n.y * (xy.y - p0.y)) / n.z);
        break;
    }
    }
    m_centroid = c;
    m_centroidValid = true;
    return m_centroid;
}

void C3DPolyline::Reverse()
{
    const std::size_t n = size();
    for (std::size_t i = 0; i < n / 2; ++i)
        std::swap(*(*this)[i], *(*this)[n - 1 - i]);
}

bool C3DPolyline::HasCollinearVertex() const
{
    const std::size_t n = size();
    if (n < 3)
        return false;
    const auto straight = [](const C3DPoint& a, const C3DPoint& b, const C3DPoint& c) {
        using polyline3d_tol::kCollinearSpacing;
        if (a.ManhattanDistance(b) < kCollinearSpacing || b.ManhattanDistance(c) < kCollinearSpacing ||
            a.ManhattanDistance(c) < kCollinearSpacing)
            return false;
        C3DPoint cross;
        CrossProduct3D(cross, b - a, c - a);
        // Twice the triangle's area over its base is the distance of b from the line a to c:
        // (0,0,0), (1,h,0), (2,0,0) gives 2h / 2 = h. The spacing test above keeps the base from
        // being near zero.
        return Length3D(cross) / a.Distance(c) < geometry_tol::kLength;
    };
    for (std::size_t i = 0; i + 2 < n; ++i)
        if (straight(*(*this)[i], *(*this)[i + 1], *(*this)[i + 2]))
            return true;
    return straight(*(*this)[n - 2], *(*this)[n - 1], *(*this)[1]);
}

void C3DPolyline::TransformPoints(const CTransform3D& transform)
{
    InvalidateCache();
    for (auto& p : *this)
        p->Transform(transform);
}

void C3DPolyline::Close()
{
    // Only a gap of at least kLength gets a closing point, so a second call adds nothing.
    if (size() >= 2 && back()->ManhattanDistance(*front()) >= geometry_tol::kLength)
        AddPointCopy(*front());
}

bool C3DPolyline::AppendRangeAndClose(const C3DPointArray& source, int32_t first, int32_t last)
{
    for (int32_t i = std::max(first, 0); i <= last && i < source.GetSize(); ++i)
        AddPointCopy(*source[static_cast<std::size_t>(i)]);
    Close();
    return size() > 3;
}

bool C3DPolyline::FanTriangulate(C3DTriangleArray& triangles, bool check)
{
    const std::size_t n = size();
    if (n < 3)
        return false;
    if (n <= 4) {
        AppendTriangle(triangles, *(*this)[0], *(*this)[1], *(*this)[2]);
        return true;
    }
    const C3DPoint c = GetCentroid();
    // Every edge is checked before the first triangle is added, so a refusal leaves the array as
    // it was. The test asks whether the centroid lies on the inner side of each edge, which a
    // contour with a reflex corner can also pass. A closed square has 5 points and yields 4
    // triangles.
    if (check) {
        const std::optional<C3DPoint> normal = GetNormal();
        if (!normal)
            return false;
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (!TurnsWith(*normal, UnitCross(*(*this)[i + 1] - *(*this)[i], c - *(*this)[i + 1])))
                return false;
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        AppendTriangle(triangles, *(*this)[i], *(*this)[i + 1], c);
    return true;
}

bool C3DPolyline::Triangulate(C3DTriangleArray& triangles)
{
    C3DPolylineList pieces;
    pieces.AddCopy(*this);
    if (!pieces.SplitConvex(triangles)) {
        // This also drops triangles that were in the array before the call.
        PtrArrayDeleteAll(triangles);
        return false;
    }
    bool ok = true;
    for (auto& piece : pieces)
        ok = piece->FanTriangulate(triangles, false) && ok;
    return ok;
}

C3DPolyline* C3DPolylineList::AddNewPolyline()
{
    push_back(std::make_unique<C3DPolyline>());
    return back().get();
}

C3DPolyline* C3DPolylineList::AddCopy(const C3DPolyline& polyline)
{
    C3DPolyline* copy = AddNewPolyline();
    for (const auto& p : polyline)
        copy->AddPointCopy(*p);
    return copy;
}

void C3DPolylineList::RemoveAt(int32_t index)
{
    PtrArrayDeleteItemAt(*this, index);
}

void C3DPolylineList::RemoveLast()
{
    if (!empty())
        pop_back();
}

void C3DPolylineList::SortByArea(bool ascending)
{
    // Exchange passes with a halving gap, each gap repeated until a pass swaps nothing.
    const std::size_t n = size();
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (std::size_t i = 0; i + gap < n; ++i) {
                const double a = (*this)[i]->GetAbsArea();
                const double b = (*this)[i + gap]->GetAbsArea();
                if (ascending ? a > b : a < b) {
                    std::swap((*this)[i], (*this)[i + gap]);
                    swapped = true;
                }
            }
        }
    }
}

bool C3DPolylineList::SplitConvex(C3DTriangleArray& triangles)
{
    if (empty())
        return true;
    // Limits the rotations without a cut over the whole run, since a rotation leaves the number of
    // corners unchanged and could repeat for ever.
    const int32_t startPoints = front()->GetSize();
    int32_t rounds = 0;
    std::size_t i = 0;
    while (i < size()) {
        C3DPolyline& p = *(*this)[i];
        p.Close();
        p.InvalidateCache();
        if (p.FanTriangulate(triangles, true)) {
            erase(begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const std::optional<C3DPoint> normal = p.GetNormal();
        if (!normal)
            return false;
        const C3DPoint& n = *normal;
        const int32_t count = p.GetSize();
        const auto at = [&p](int32_t k) -> const C3DPoint& { return *p[static_cast<std::size_t>(k)]; };
        int32_t reflex = -1;
        for (int32_t j = 0; j + 2 <= count && reflex < 0; ++j) {
            // The corner tested is j + 1. At the closing point the next one is point 1, because
            // point 0 is the same place.
            const C3DPoint& next = at(j + 2 == count ? 1 : j + 2);
            const C3DPoint g = UnitCross(at(j + 1) - at(j), next - at(j + 1));
            if (Length3D(g) >= polyline3d_tol::kNormal && Length3D(n - g) > polyline3d_tol::kFanNormal)
                reflex = j;
        }
        if (reflex < 0) {
            // The piece failed the fan check but has no reflex corner to cut at, so it stays in
            // the list for the caller.
            ++i;
            continue;
        }
        // The polyline rotated to start at the reflex corner, closed again.
        C3DPointArray q;
        for (int32_t k = reflex + 1; k < count; ++k)
            q.AddPointCopy(at(k));
        // Begins at 1 because the closing point already stood for point 0. With 6 points and
        // reflex 1 the order is 2, 3, 4, 5, 1, 2.
        for (int32_t k = 1; k <= reflex + 1; ++k)
            q.AddPointCopy(at(k));
        const int32_t qn = q.GetSize();
        const auto qa = [&q](int32_t k) -> const C3DPoint& { return *q[static_cast<std::size_t>(k)]; };
        double best = polyline3d_tol::kSplitAngle;
        int32_t choice = -1;
        // Looks for the end q[k] of a cut from q[0]. It must lie on the inner side of the first
        // edge, and among the candidates that pass the crossing test the smallest angle at q[1]
        // wins.
        for (int32_t k = 2; k < qn; ++k) {
            const C3DPoint g = UnitCross(qa(1) - qa(0), qa(k) - qa(1));
            if (Length3D(g) < polyline3d_tol::kNormal || Length3D(n - g) >= polyline3d_tol::kFanNormal)
                continue;
            const double angle = CornerAngle3D(qa(0), qa(1), qa(1), qa(k), n);
            if (angle >= best)
                continue;
            bool crosses = false;
            // The edge leaving q[k] and the last edge into q[0] share an end with the cut, so they
            // are left out. With qn 8 and k 3 the edges 4-5 and 5-6 are tested.
            for (int32_t m = k + 1; m <= qn - 3 && !crosses; ++m) {
                C3DPoint first, second;
                crosses = IntersectSegments3D(qa(0), qa(k), qa(m), qa(m + 1), first, second) != 0;
            }
            if (crosses)
                continue;
            choice = k;
            best = angle;
        }
        if (choice >= 0) {
            C3DPolyline* a = AddNewPolyline();
            // Both parts hold q[0] and q[choice], so the cut becomes an edge of each. With qn 7
            // and choice 3 each part gets 4 points and a closing one.
            const bool aOk = a->AppendRangeAndClose(q, 0, choice);
            C3DPolyline* b = AddNewPolyline();
            const bool bOk = b->AppendRangeAndClose(q, choice, qn - 1);
            if (!aOk || !bOk)
                return false;
        } else {
            // Starting at this corner makes the next search reach it last, so another reflex
            // corner is tried first.
            C3DPolyline* rotated = AddNewPolyline();
            for (const auto& point : q)
                rotated->AddPointCopy(*point);
            if (++rounds > startPoints) {
                erase(begin() + static_cast<std::ptrdiff_t>(i));
                return false;
            }
        }
        // The new pieces went to the end of the list, so i now names the next one waiting.
        erase(begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

bool C3DPolyline::IsPointOnBoundary(const C3DPoint& point) const
{
    for (std::size_t i = 0; i + 1 < size(); ++i)
        if (IsPointOnSegment3D(point, *(*this)[i], *(*this)[i + 1]))
            return true;
    return false;
}

bool C3DPolyline::ContainsPoint(const C3DPoint& point, bool onBoundary)
{
    if (size() <= 3)
        return false;
    // On an edge the angle is pi with no clear sign, so this case must be settled before the sum.
    if (IsPointOnBoundary(point))
        return onBoundary;
    const std::optional<C3DPoint> n = GetNormal();
    if (!n)
        return false;
    constexpr double kPi = 3.141592653589793;
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < size(); ++i) {
        const C3DPoint& a = *(*this)[i];
        const C3DPoint& b = *(*this)[i + 1];
        C3DPoint u = a - point;
        C3DPoint v = b - point;
        Normalize3D(u);
        Normalize3D(v);
        const double angle = std::acos(std::clamp(Dot3D(u, v), -1.0, 1.0));
        C3DPoint turn;
        CrossProduct3D(turn, point - a, b - point);
        sum += Dot3D(turn, *n) > 0.0 ? angle : -angle;
    }
    // Seen from inside, the angles add up to 2 pi in size, as four times pi / 2 at the centre of a
    // square; from outside in the same plane they cancel to 0. The limit pi lies between, and fabs
    // makes the direction of the contour irrelevant.
    return std::fabs(sum) > kPi;
}

bool C3DPolyline::ContainsPolyline(C3DPolyline& other)
{
    const C3DBox mine = GetExtents();
    const C3DBox theirs = other.GetExtents();
    if (!mine.ContainsSegment(C3DPoint(theirs.minX, theirs.minY, theirs.minZ),
                              C3DPoint(theirs.maxX, theirs.maxY, theirs.maxZ)))
        return false;
    for (const auto& p : other)
        if (!ContainsPoint(*p, false))
            return false;
    return true;
}

void C3DPolylineList::RemoveFacingAway(const C3DPoint& direction)
{
    // A zero direction gives a product of 0 with every normal, which says nothing about facing.
    if (direction.IsZeroVector())
        return;
    std::erase_if(*this, [&direction](const std::unique_ptr<C3DPolyline>& polyline) {
        const std::optional<C3DPoint> n = polyline->GetNormal();
        // A contour without a normal stays in the list.
        return n && Dot3D(*n, direction) < polyline3d_tol::kNormal;
    });
}

void C3DPolylineList::ExtractLoneContours(C3DPolylineList& target)
{
    if (size() == 1) {
        target.push_back(std::move(front()));
        clear();
        return;
    }
    // With the largest first, a contour that holds q stands before it and those that q holds stand
    // after it, as the two loops below expect.
    SortByArea(false);
    for (std::size_t i = 0; i < size();) {
        C3DPolyline& q = *(*this)[i];
        bool nested = false;
        for (std::size_t j = 0; j < i && !nested; ++j)
            nested = (*this)[j]->ContainsPolyline(q);
        for (std::size_t j = i + 1; j < size() && !nested; ++j)
            nested = q.ContainsPolyline(*(*this)[j]);
        if (nested) {
            ++i;
            continue;
        }
        // A lone contour neither holds another nor lies in one, so taking it out does not change
        // the answer for the rest. The slot emptied by the move must be erased before the next
        // pass reads it.
        target.push_back(std::move((*this)[i]));
        erase(begin() + static_cast<std::ptrdiff_t>(i));
    }
}
