#include "cam/parts3d/StlPartSections.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/model/entities/EntityEditOps.h"
#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlSolid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The ring's vertices without a repeated closing vertex.
int OpenCount(const StlContour& c)
{
    const int n = c.GetSize();
    return (n >= 2 && IsContourClosed(c)) ? n - 1 : n;
}

}  // namespace

double ContourSignedArea(const StlContour& c)
{
    const int n = OpenCount(c);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint2D& p = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& q = *c.Points()[static_cast<std::size_t>((i + 1) % n)];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2.0;
}

bool IsContourClosed(const StlContour& c)
{
    return c.GetSize() >= 3 && Manhattan(*c.Points().front(), *c.Points().back()) < kStlSectionPointGap;
}

void CloseContour(StlContour& c)
{
    if (c.GetSize() >= 1 && !IsContourClosed(c))
        c.AddCopy(*c.Points().front());
}

StlContour ContourConvexHull(const StlContour& c)
{
    StlContour hull(c);
    CloseContour(hull);  // the hull routine drops the closing vertex
    if (ConvexHullOfPoints(hull) == 0)
        return {};
    CloseContour(hull);
    return hull;
}

bool ContourContainsPoint(const StlContour& c, double x, double y)
{
    const int n = OpenCount(c);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const CPoint2D& a = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& b = *c.Points()[static_cast<std::size_t>(j)];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

CPoint2D ContourCentroid(const StlContour& c)
{
    const int n = OpenCount(c);
    double a2 = 0.0, cx = 0.0, cy = 0.0;
    for (int i = 0; i < n; ++i) {
        const CPoint2D& p = *c.Points()[static_cast<std::size_t>(i)];
        const CPoint2D& q = *c.Points()[static_cast<std::size_t>((i + 1) % n)];
        const double cross = p.x * q.y - q.x * p.y;
        a2 += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    if (std::abs(a2) < std::numeric_limits<double>::epsilon()) {
        // A degenerate ring: the mean of its vertices.
        CPoint2D mean(0.0, 0.0);
        for (int i = 0; i < n; ++i) {
            mean.x += c.Points()[static_cast<std::size_t>(i)]->x / n;
            mean.y += c.Points()[static_cast<std::size_t>(i)]->y / n;
        }
        return mean;
    }
    return CPoint2D(cx / (3.0 * a2), cy / (3.0 * a2));
}

std::vector<PathHit> IntersectPath(const CPointList& path, const CPoint2D& a, const CPoint2D& b)
{
    std::vector<PathHit> hits;
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (int k = 0; k + 1 < path.GetSize(); ++k) {
        const CPoint2D& p = *path.Points()[static_cast<std::size_t>(k)];
        const CPoint2D& q = *path.Points()[static_cast<std::size_t>(k + 1)];
        const double ex = q.x - p.x, ey = q.y - p.y;
        const double denom = dx * ey - dy * ex;
        if (std::abs(denom) < 1e-15)
            continue;  // parallel: touching along a line counts at its neighbours' ends
        const double s = ((p.x - a.x) * ey - (p.y - a.y) * ex) / denom;  // along the probe
        const double t = ((p.x - a.x) * dy - (p.y - a.y) * dx) / denom;  // along the path segment
        if (s < -1e-12 || s > 1.0 + 1e-12 || t < -1e-12 || t > 1.0 + 1e-12)
            continue;
        const CPoint2D at(p.x + ex * t, p.y + ey * t);
        // A crossing at a vertex is found on both of its segments once.
        if (!hits.empty() && Manhattan(hits.back().point, at) < kStlSamePoint)
            continue;
        hits.push_back({at, k + std::clamp(t, 0.0, 1.0)});
    }
    return hits;
}

// --- CStlSliceSection --------------------------------------------------------------------------

bool CStlSliceSection::Compute(const CStlSolid& solid, double offset, const CMeshHeightIndex* index)
{
    regions.clear();
    C3DPolylineList polylines;
    CMeshPlaneSection cut(index);
    if (!cut.SectionToPolylines(solid, C3DPoint(0.0, 0.0, height + offset), polylines, false,
                                SectionChaining::General)) {
        state = SectionState::NoRegion;
        return false;
    }
    for (const auto& polyline : polylines) {
        StlContour ring;
        for (const auto& p : *polyline)
            ring.AddPoint(p->x, p->y);
        if (IsContourClosed(ring))
            regions.push_back(std::move(ring));
    }
    state = regions.empty() ? SectionState::NoRegion : SectionState::Computed;
    return !regions.empty();
}

bool CStlSliceSection::MatchContours(const StlContourList& a, const StlContourList& b, StlContourList& outA,
                                     StlContourList& outB)
{
    outA.clear();
    outB.clear();
    if (a.empty() || a.size() != b.size())
        return false;
    std::vector<bool> taken(b.size(), false);
    for (const StlContour& ca : a) {
        const CPoint2D centre = ContourCentroid(ca);
        std::size_t best = b.size();
        double bestDistance = 0.0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (taken[j])
                continue;
            const CPoint2D other = ContourCentroid(b[j]);
            const double d = std::hypot(other.x - centre.x, other.y - centre.y);
            if (best == b.size() || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        taken[best] = true;
        outA.push_back(ca);
        outB.push_back(b[best]);
    }
    return true;
}

void CStlSliceSection::OrientPair(StlContour& a, StlContour& b)
{
    for (StlContour* c : {&a, &b}) {
        if (ContourSignedArea(*c) < 0.0) {
            StlContour reversed;
            for (auto it = c->Points().rbegin(); it != c->Points().rend(); ++it)
                reversed.AddCopy(**it);
            *c = std::move(reversed);
        }
    }
}

bool CStlSliceSection::FindStartPoints(const StlContour& a, const StlContour& b, int& startA, int& startB)
{
    const int na = OpenCount(a);
    const int nb = OpenCount(b);
    if (na == 0 || nb == 0)
        return false;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < na; ++i) {
        const CPoint2D& p = *a.Points()[static_cast<std::size_t>(i)];
        for (int j = 0; j < nb; ++j) {
            const CPoint2D& q = *b.Points()[static_cast<std::size_t>(j)];
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            if (d < best) {
                best = d;
                startA = i;
                startB = j;
            }
        }
    }
    return true;
}

StlContour CStlSliceSection::RestartAt(const StlContour& c, int i)
{
    const int n = OpenCount(c);
    StlContour out;
    for (int k = 0; k < n; ++k)
        out.AddCopy(*c.Points()[static_cast<std::size_t>((i + k) % n)]);
    CloseContour(out);
    return out;
}

CStlSliceSection* CStlSectionArray::AddNew()
{
    m_sections.push_back(std::make_unique<CStlSliceSection>());
    m_sections.back()->number = GetSize() - 1;
    return m_sections.back().get();
}
