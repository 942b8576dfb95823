#include "mesh/CMeshPlaneSection.h"

#include "mesh/CStlSolid.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <cmath>
#include <functional>

namespace {

const C3DPoint kUp(0.0, 0.0, 1.0);
// Distance a chain's first point may start from the front match.
constexpr double kNoMatch = 1e20;

}  // namespace

bool CMeshPlaneSection::ComputeSegments()
{
    m_segments.clear();
    using geometry_tol::kLength;
    // With an axis-aligned plane, triangles beside it are passed over unasked.
    double C3DPoint::*axis = nullptr;
    double C3DBox::*low = nullptr;
    double C3DBox::*high = nullptr;
    if (std::fabs(m_normal.z - 1.0) < kLength)
        axis = &C3DPoint::z, low = &C3DBox::minZ, high = &C3DBox::maxZ;
    else if (std::fabs(m_normal.y - 1.0) < kLength)
        axis = &C3DPoint::y, low = &C3DBox::minY, high = &C3DBox::maxY;
    else if (std::fabs(m_normal.x - 1.0) < kLength)
        axis = &C3DPoint::x, low = &C3DBox::minX, high = &C3DBox::maxX;
    for (const auto& t : m_solid->triangles) {
        if (!t)
            continue;
        if (axis) {
            C3DBox box;
            t->GetExtents(box);
            const double v = m_point.*axis;
            if (v < box.*low || v > box.*high)
                continue;
        }
        C3DPoint first, second;
        if (IntersectTrianglePlane3D(*t, m_point, m_normal, first, second))
            m_segments.emplace_back(first, second);
    }
    return m_segments.size() > kMinSegments;
}

bool CMeshPlaneSection::SectionToPoints(const CStlSolid& solid, C3DPoint point, CPointList& out)
{
    m_solid = &solid;
    m_point = point;
    m_normal = kUp;
    if (!ComputeSegments())
        return false;
    out.RemoveAll();
    for (const auto& s : m_segments)
        out.AddPoint(s.first.x, s.first.y, 1);
    return true;
}

bool CMeshPlaneSection::SectionToCurves(const CStlSolid& solid, C3DPoint point, CQVKCurves& out, CPointList* points)
{
    m_solid = &solid;
    m_point = point;
    m_normal = kUp;
    if (!ComputeSegments())
        return false;
    if (points) {
        points->RemoveAll();
        for (const auto& s : m_segments)
            if (!points->HasPointNear(CPoint2D(s.first.x, s.first.y), kListedPointGap))
                points->AddPoint(s.first.x, s.first.y, 1);
    }
    RemoveDuplicateSegments();
    ChainToCurves(out);
    return true;
}

bool CMeshPlaneSection::SectionToPolylines(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out, bool close,
                                           SectionChaining chaining)
{
    return CutToPolylines(solid, point, kUp, out, close, chaining);
}

bool CMeshPlaneSection::CutToPolylines(const CStlSolid& solid, C3DPoint point, C3DPoint normal, C3DPolylineList& out,
                                       bool close, SectionChaining chaining)
{
    m_solid = &solid;
    m_point = point;
    m_normal = normal;
    m_output = &out;
    out.RemoveAllPolylines();
    if (!ComputeSegments())
        return false;
    if (chaining == SectionChaining::Simple)
        ChainSegmentsSimple(close);
    else if (chaining == SectionChaining::Nearest)
        ChainSegmentsNearest();
    else
        ChainSegments(close);
    return true;
}

bool CMeshPlaneSection::SectionAtZ(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(0.0, 0.0, 1.0), out, true, SectionChaining::Nearest);
}

bool CMeshPlaneSection::SectionAtY(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(0.0, 1.0, 0.0), out, true, SectionChaining::Nearest);
}

bool CMeshPlaneSection::SectionAtX(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(1.0, 0.0, 0.0), out, true, SectionChaining::Nearest);
}

void CMeshPlaneSection::RemoveRepeatedSegments()
{
    const auto same = [](const C3DPoint& a, const C3DPoint& b) { return a.ManhattanDistance(b) < kSamePoint; };
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        for (std::size_t j = i + 1; j < m_segments.size();) {
            const auto& a = m_segments[i];
            const auto& b = m_segments[j];
            if ((same(a.first, b.first) && same(a.second, b.second)) ||
                (same(a.first, b.second) && same(a.second, b.first)))
                RemoveSegment(j);
            else
                ++j;
        }
}

void CMeshPlaneSection::ChainSegmentsNearest()
{
    // A segment met twice (by two triangles sharing a face, either way round) counts once.
    RemoveRepeatedSegments();
    while (!m_segments.empty()) {
        C3DPolyline* line = m_output->AddNewPolyline();
        line->AddPointCopy(m_segments[0].first);
        line->AddPointCopy(m_segments[0].second);
        RemoveSegment(0);
        while (true) {
            if (m_segments.empty()) {
                // Open at the end: no outline.
                m_output->RemoveLast();
                break;
            }
            const C3DPoint last = *line->back();
            double best = kNoMatch;
            std::size_t bestIndex = 0;
            bool bestIsStart = true;
            for (std::size_t i = 0; i < m_segments.size(); ++i) {
                const double ds = last.Distance(m_segments[i].first);
                const double de = last.Distance(m_segments[i].second);
                if (ds < best) {
                    best = ds;
                    bestIndex = i;
                    bestIsStart = true;
                }
                if (de < best) {
                    best = de;
                    bestIndex = i;
                    bestIsStart = false;
                }
            }
            const auto& s = m_segments[bestIndex];
            line->AddPointCopy(bestIsStart ? s.second : s.first);
            RemoveSegment(bestIndex);
            if (line->front()->ManhattanDistance(*line->back()) < kSamePoint) {
                if (line->size() <= 3)
                    m_output->RemoveLast();
                else
                    line->InvalidateCache();
                break;
            }
        }
    }
}

void CMeshPlaneSection::RemoveDuplicateSegments()
{
    // At most one later copy running the same way goes per segment.
    for (std::size_t i = 0; i + 1 < m_segments.size(); ++i)
        for (std::size_t j = i + 1; j < m_segments.size(); ++j)
            if (m_segments[j].first.ManhattanDistance(m_segments[i].first) < kDuplicateGap &&
                m_segments[j].second.ManhattanDistance(m_segments[i].second) < kDuplicateGap) {
                RemoveSegment(j);
                break;
            }
}

void CMeshPlaneSection::ChainToCurves(CQVKCurves& out)
{
    while (!m_segments.empty()) {
        CCurve* curve = out.AddNewCurve(nullptr);
        const C3DPoint start = m_segments[0].first;
        C3DPoint end = m_segments[0].second;
        curve->BeginPolyline(start.x, start.y);
        curve->AddPoint(end.x, end.y);
        RemoveSegment(0);
        for (;;) {
            if (std::fabs(end.x - start.x) + std::fabs(end.y - start.y) <= kChainGap)
                break;
            const auto near = [&end](const C3DPoint& p) {
                return std::fabs(p.x - end.x) < kChainGap && std::fabs(p.y - end.y) < kChainGap;
            };
            std::size_t k = 0;
            bool found = false;
            for (; k < m_segments.size() && !found; ++k) {
                if (near(m_segments[k].first)) {
                    end = m_segments[k].second;
                    found = true;
                } else if (near(m_segments[k].second)) {
                    end = m_segments[k].first;
                    found = true;
                }
            }
            if (!found)
                break;
            curve->AddPoint(end.x, end.y);
            RemoveSegment(k - 1);
        }
        curve->UpdatePathBox();
    }
}

void CMeshPlaneSection::ChainWith(bool close, const std::function<bool(C3DPolyline&)>& extend)
{
    while (!m_segments.empty()) {
        C3DPolyline* chain = m_output->AddNewPolyline();
        chain->AddPointCopy(m_segments[0].first);
        chain->AddPointCopy(m_segments[0].second);
        RemoveSegment(0);
        bool closed = false;
        while (extend(*chain)) {
            if (chain->front()->ManhattanDistance(*chain->back()) < geometry_tol::kLength) {
                closed = true;
                break;
            }
        }
        if (!closed && close)
            chain->AddPointCopy(*chain->front());
    }
}

void CMeshPlaneSection::ChainSegments(bool close)
{
    // Copies in either direction count once.
    RemoveRepeatedSegments();
    ChainWith(close, [this](C3DPolyline& chain) {
        const C3DPoint first = *chain.front();
        const C3DPoint last = *chain.back();
        double bestFront = kNoMatch, bestBack = kNoMatch;
        std::size_t front = 0, back = 0;
        bool frontAtStart = false, backAtStart = false;
        for (std::size_t k = 0; k < m_segments.size(); ++k) {
            const auto& s = m_segments[k];
            if (const double d = first.ManhattanDistance(s.first); d < bestFront)
                bestFront = d, front = k, frontAtStart = true;
            if (const double d = first.ManhattanDistance(s.second); d < bestFront)
                bestFront = d, front = k, frontAtStart = false;
            if (const double d = last.ManhattanDistance(s.first); d < bestBack)
                bestBack = d, back = k, backAtStart = true;
            if (const double d = last.ManhattanDistance(s.second); d < bestBack)
                bestBack = d, back = k, backAtStart = false;
        }
        bool useFront = bestFront < kChainGap;
        const bool useBack = bestBack < kChainGap;
        if (!useFront && !useBack)
            return false;
        // One segment best for both ends extends the back only.
        if (useFront && useBack && front == back)
            useFront = false;
        if (useBack) {
            const auto& s = m_segments[back];
            chain.AddPointCopy(backAtStart ? s.second : s.first);
            RemoveSegment(back);
            if (useFront && front > back)
                --front;
        }
        if (useFront) {
            const auto& s = m_segments[front];
            chain.InsertPointCopy(0, frontAtStart ? s.second : s.first);
            RemoveSegment(front);
        }
        return true;
    });
}

void CMeshPlaneSection::ChainSegmentsSimple(bool close)
{
    ChainWith(close, [this](C3DPolyline& chain) {
        const C3DPoint last = *chain.back();
        std::size_t k = 0;
        for (; k < m_segments.size(); ++k)
            if (m_segments[k].first.ManhattanDistance(last) < kSimpleChainGap ||
                m_segments[k].second.ManhattanDistance(last) < kSimpleChainGap)
                break;
        if (k == m_segments.size())
            return false;
        const auto s = m_segments[k];
        if (s.first.ManhattanDistance(last) < kSimpleChainGap)
            chain.AddPointCopy(s.second);
        if (s.second.ManhattanDistance(last) < kSimpleChainGap)
            chain.AddPointCopy(s.first);
        RemoveSegment(k);
        return true;
    });
}
