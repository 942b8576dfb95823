#include "mesh/ops/CStlCutTriangle.h"

#include "core/geometry/3d/Segment3D.h"

#include <cmath>

using namespace mesh_ops_tol;

namespace {

// A border edge is split only where the point lies this close to it (cross length).
constexpr double kBorderSplit = 1e-9;
// Start value of the search for the border edge a cut point lies on.
constexpr double kNoBorderEdge = 99999.0;
// Start value of the search for the sharpest left turn (angles are below 2 pi).
constexpr double kNoTurn = 1000.0;

bool Near(const C3DPoint& a, const C3DPoint& b)
{
    return a.ManhattanDistance(b) < kSamePoint;
}

C3DPoint CrossOf(const C3DPoint& a, const C3DPoint& b)
{
    C3DPoint c;
    CrossProduct3D(c, a, b);
    return C3DPoint(c.x, c.y, c.z);
}

}  // namespace

bool CStlCutTriangle::AcceptCutSegment(const C3DPoint& r, const C3DPoint& s, bool& onEdge) const
{
    for (const Segment& seg : cutSegments)
        if (Near(seg.first, r) && Near(seg.second, s))
            return false;
    const auto atVertex = [this](const C3DPoint& p) {
        return Near(p, vertices[0]) || Near(p, vertices[1]) || Near(p, vertices[2]);
    };
    if (atVertex(r) && atVertex(s))
        return false;
    for (int e = 0; e < 3; ++e) {
        const C3DPoint& a = vertices[e];
        const C3DPoint& b = vertices[(e + 1) % 3];
        if (IsPointOnSegment3DTol(r, a, b, kOnEdge) && IsPointOnSegment3DTol(s, a, b, kOnEdge)) {
            if (!Near(r, s))
                return false;
            onEdge = true;
            return true;
        }
    }
    return true;
}

void CStlCutTriangle::AddCutSegment(const C3DPoint& r, const C3DPoint& s, bool bothDirections)
{
    bool onEdge = false;
    if (!AcceptCutSegment(r, s, onEdge))
        return;
    cutSegments.emplace_back(C3DPoint::CopyCoordinates(r), C3DPoint::CopyCoordinates(s));
    if (bothDirections && !onEdge)
        cutSegments.emplace_back(C3DPoint::CopyCoordinates(s), C3DPoint::CopyCoordinates(r));
}

bool CStlCutTriangle::AcceptCutPoint(const C3DPoint& x) const
{
    for (const Segment& seg : cutSegments)
        if (Near(seg.first, x) || Near(seg.second, x))
            return false;
    return !(Near(x, vertices[0]) || Near(x, vertices[1]) || Near(x, vertices[2]));
}

void CStlCutTriangle::AddCutPoint(const C3DPoint& x)
{
    if (AcceptCutPoint(x))
        cutSegments.emplace_back(C3DPoint::CopyCoordinates(x), C3DPoint::CopyCoordinates(x));
}

void CStlCutTriangle::GetCutSegment(int32_t i, C3DPoint& start, C3DPoint& end) const
{
    start = cutSegments[static_cast<std::size_t>(i)].first;
    end = cutSegments[static_cast<std::size_t>(i)].second;
}

void CStlCutTriangle::RemoveCutSegment(int32_t i)
{
    cutSegments.erase(cutSegments.begin() + i);
}

void CStlCutTriangle::DropPointsOnSegments()
{
    for (std::size_t i = 0; i < cutSegments.size();) {
        const Segment& s = cutSegments[i];
        bool drop = false;
        if (Near(s.first, s.second))
            for (std::size_t j = 0; j < cutSegments.size() && !drop; ++j)
                drop = j != i && (Near(s.first, cutSegments[j].first) || Near(s.first, cutSegments[j].second));
        if (drop)
            cutSegments.erase(cutSegments.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void CStlCutTriangle::DropZeroSegments()
{
    for (std::size_t i = 0; i < cutSegments.size();) {
        if (Near(cutSegments[i].first, cutSegments[i].second))
            cutSegments.erase(cutSegments.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void CStlCutTriangle::BuildBorder()
{
    borderEdges.clear();
    for (int e = 0; e < 3; ++e)
        AddBorderEdge(C3DPoint::CopyCoordinates(vertices[e]), C3DPoint::CopyCoordinates(vertices[(e + 1) % 3]));
    for (const Segment& seg : cutSegments) {
        const C3DPoint& x = seg.first;
        int32_t best = -1;
        double bestValue = kNoBorderEdge;
        for (std::size_t i = 0; i < borderEdges.size(); ++i) {
            const C3DPoint& a = borderEdges[i].first;
            const C3DPoint& b = borderEdges[i].second;
            const C3DPoint d = b - a;
            if (Dot3D(d, x - a) < -kOnEdge || Dot3D(d, x - b) > kOnEdge)
                continue;
            if (a.Distance(x) < kSamePoint || b.Distance(x) < kSamePoint)
                continue;
            const double value = Length3D(CrossOf(x - a, d));
            if (value < bestValue) {
                bestValue = value;
                best = static_cast<int32_t>(i);
            }
        }
        if (best >= 0 && bestValue < kBorderSplit) {
            const C3DPoint end = borderEdges[static_cast<std::size_t>(best)].second;
            borderEdges[static_cast<std::size_t>(best)].second = C3DPoint::CopyCoordinates(x);
            AddBorderEdge(C3DPoint::CopyCoordinates(x), end);
        }
    }
}

void CStlCutTriangle::BuildLoopEdges()
{
    loopEdges.clear();
    for (const Segment& s : borderEdges)
        loopEdges.push_back({s.first, s.second, true});
    for (const Segment& s : cutSegments)
        loopEdges.push_back({s.first, s.second, false});
}

int32_t CStlCutTriangle::ExtractLoops(C3DPolylineList& loops, bool borderFirst)
{
    const C3DPoint n = GetNormal();
    int32_t added = 0;
    while (!loopEdges.empty()) {
        if (borderFirst && !loopEdges.front().border)
            break;
        C3DPolyline* loop = loops.AddNewPolyline();
        loop->AddPointCopy(loopEdges.front().start);
        loop->AddPointCopy(loopEdges.front().end);
        loopEdges.erase(loopEdges.begin());
        bool closed = false;
        while (true) {
            const C3DPoint p = *loop->back();
            const C3DPoint q = *(*loop)[loop->size() - 2];
            int32_t best = -1;
            double bestAngle = kNoTurn;
            for (std::size_t i = 0; i < loopEdges.size(); ++i) {
                const LoopEdge& e = loopEdges[i];
                if (e.start.Distance(p) >= kSamePoint)
                    continue;
                if (loop->size() >= 3 && e.end.Distance(q) < kSamePoint)
                    continue;
                const double angle = CornerAngle3D(q, p, e.start, e.end, n);
                if (angle < bestAngle) {
                    bestAngle = angle;
                    best = static_cast<int32_t>(i);
                }
            }
            if (best < 0)
                break;
            loop->AddPointCopy(loopEdges[static_cast<std::size_t>(best)].end);
            loopEdges.erase(loopEdges.begin() + best);
            if (loop->front()->Distance(*loop->back()) < kLoopClose) {
                closed = true;
                break;
            }
        }
        if (!closed || loop->size() <= 3) {
            loops.RemoveLast();
            continue;
        }
        loop->InvalidateCache();
        ++added;
    }
    return added;
}
