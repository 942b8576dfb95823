// Entities to GEOS and back, and the GEOS buffer of an entity.

#include "core/model/collection/GeosConversion.h"

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"

#include <geos_c.h>

#include <cmath>
#include <vector>

namespace {

// Regions enclosing less than this give no polygon.
constexpr double kMinPolygonArea = 0.1;
// A ring repeats its first point at the end, so a triangle already takes four.
constexpr int kMinRingPoints = 4;
constexpr int kMinLinePoints = 2;
constexpr double kPointSize = 5.0;
// Geometry type ids of the single geometries: a point, then line string and
// linear ring (read as polylines), then a polygon.
constexpr int kGeosPoint = 0;
constexpr int kGeosPolygon = 3;

// Owns one GEOS context together with the error flag its handler sets.
struct ThreadContext {
    GEOSContextHandle_t handle = nullptr;
    bool error = false;

    ThreadContext()
    {
        handle = GEOS_init_r();
        if (!handle)
            return;
        GEOSContext_setNoticeMessageHandler_r(
            handle, [](const char*, void*) {}, nullptr);
        // GEOS hands this pointer back to the handler on every error, so the object must stay at
        // its address for as long as the context lives. That is also why copying is ruled out
        // below, besides the handle being finished twice.
        GEOSContext_setErrorMessageHandler_r(
            handle, [](const char*, void* self) { static_cast<ThreadContext*>(self)->error = true; }, this);
    }
    ~ThreadContext()
    {
        if (handle)
            GEOS_finish_r(handle);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
};

ThreadContext& Context()
{
    // Each thread builds its own context on first use and finishes it when the thread ends, so
    // neither handle nor error flag is shared between threads.
    thread_local ThreadContext context;
    return context;
}

using Coords = std::vector<CPoint2D>;

// An empty list passes, so callers for whom that matters test the size themselves.
bool AllFinite(const Coords& pts)
{
    for (const CPoint2D& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// The caller owns the returned sequence until it hands it to a geometry. If a coordinate cannot be
// set, the sequence is destroyed here.
GEOSCoordSequence* MakeSequence(GEOSContextHandle_t h, const Coords& pts)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
    if (!seq)
        return nullptr;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (!GEOSCoordSeq_setX_r(h, seq, static_cast<unsigned>(i), pts[i].x) ||
            !GEOSCoordSeq_setY_r(h, seq, static_cast<unsigned>(i), pts[i].y)) {
            GEOSCoordSeq_destroy_r(h, seq);
            return nullptr;
        }
    return seq;
}

// The coordinates of a linear entity: its polyline vertices, curves through
// their approximation within the length tolerance.
bool LinearCoords(CCurve& c, Coords& out)
{
    PathObj* main = c.GetPath(1);
    if (!main)
        return false;
    // Holds the approximation until the vertices are read; p only borrows it, or the entity's own
    // path.
    PathObjPtr approx;
    const PathObj* p = main;
    // A polyline made of straight segments alone is already exact and is read as it is. Anything
    // else, including a polyline with arcs, goes through the approximation.
    if (!(main->kind == PATH_POLYLINE && HasOnlyStraightSegments(c))) {
        approx.reset(PathToPolylinePath(c.GetPath(0), ModelLengthTolerance()));
        p = approx.get();
    }
    const std::vector<PathVertex> v = PolylineVertexList(p);
    // Points are appended to what out already holds, so callers pass an empty list.
    for (const PathVertex& x : v)
        out.emplace_back(x.x, x.y);
    return out.size() >= static_cast<std::size_t>(kMinLinePoints);
}

// Closed entities become linear rings and open ones line strings. The caller owns the geometry.
// With ringOnly an open entity gives null.
GEOSGeometry* LinearToGeos(CCurve& c, bool ringOnly)
{
    Coords pts;
    if (!LinearCoords(c, pts) || !AllFinite(pts))
        return nullptr;
    const bool closed = c.IsClosed();
    if (ringOnly && !closed)
        return nullptr;
    if (closed) {
        // GEOS accepts a ring only when its first and last points are exactly equal, while an
        // entity may count as closed with a tiny gap. The last point is overwritten, not followed
        // by another one, so the count stays the same: ends at (0, 0) and (0.00000001, 0) both
        // become (0, 0).
        pts.back().x = pts.front().x;
        pts.back().y = pts.front().y;
        if (pts.size() < static_cast<std::size_t>(kMinRingPoints))
            return nullptr;
    }
    GEOSContextHandle_t h = ThreadGeosContext();
    GEOSCoordSequence* seq = MakeSequence(h, pts);
    if (!seq)
        return nullptr;
    // The geometry takes the sequence over, also when it fails.
    return closed ? GEOSGeom_createLinearRing_r(h, seq) : GEOSGeom_createLineString_r(h, seq);
}

// A ring of a polygon: must convert, be non-empty and a valid ring.
GEOSGeometry* RingOf(CCurve& c)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    GEOSGeometry* g = LinearToGeos(c, true);
    if (!g)
        return nullptr;
    // Both calls answer 2 when GEOS fails. Comparing with 0 and with 1 in this way treats a
    // failure as a refusal. A contour that crosses itself is closed but not simple, so it is no
    // ring either.
    if (GEOSisEmpty_r(h, g) != 0 || GEOSisRing_r(h, g) != 1) {
        GEOSGeom_destroy_r(h, g);
        return nullptr;
    }
    return g;
}

bool ReadCoords(GEOSContextHandle_t h, const GEOSGeometry* g, Coords& out)
{
    // The sequence belongs to the geometry and must not be destroyed here.
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
    unsigned size = 0;
    unsigned dims = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &size) || !GEOSCoordSeq_getDimensions_r(h, seq, &dims) || dims < 2)
        return false;
    // Further dimensions such as z are ignored. A failure partway leaves the points read so far in
    // out, so out is of use only when the result is true.
    for (unsigned i = 0; i < size; ++i) {
        double x = 0.0, y = 0.0;
        if (!GEOSCoordSeq_getX_r(h, seq, i, &x) || !GEOSCoordSeq_getY_r(h, seq, i, &y))
            return false;
        out.emplace_back(x, y);
    }
    return AllFinite(out);
}

}  // namespace

// Null when GEOS could not be started on this thread, which the conversions test before they do
// anything else.
GEOSContextHandle_HS* ThreadGeosContext()
{
    return Context().handle;
}

// The flag belongs to the calling thread and stays set through later successful calls until
// ClearGeosError. Clear it before the operation to be judged.
bool GeosErrorRaised()
{
    return Context().error;
}

void ClearGeosError()
{
    Context().error = false;
}

void DestroyGeos(GEOSGeom_t* geometry)
{
    if (geometry && ThreadGeosContext())
        GEOSGeom_destroy_r(ThreadGeosContext(), geometry);
}

GeosGeometryClass GetGeosClass(const CCurve& c)
{
    // The class depends on the kind alone, not on the entity's geometry.
    return GetKindCollectionOps(c.GetKind()).Facts().geosClass;
}

// Builds a new geometry that the caller owns, or null when the entity has no GEOS class or its
// shape cannot be converted. GetGeosClass picks one of three ways: a point, a line string or ring,
// or a polygon with the islands as holes.
GEOSGeom_t* CCurve::ToGeos()
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return nullptr;
    switch (GetGeosClass(*this)) {
    case GeosGeometryClass::Point: {
        // A point entity is a circle of radius 0 about its point; other
        // kinds are placed by the middle of their box.
        Coords pt(1);
        if (kind == CurveKind::Point) {
            if (!GetEndPoint(0, pt[0]))
                return nullptr;
        } else {
            const CRect2D box = GetExtents();
            if (box.IsEmpty())
                return nullptr;
            pt[0] = CPoint2D(0.5 * (box.left + box.right), 0.5 * (box.bottom + box.top));
        }
        if (!AllFinite(pt))
            return nullptr;
        GEOSCoordSequence* seq = MakeSequence(h, pt);
        return seq ? GEOSGeom_createPoint_r(h, seq) : nullptr;
    }
    case GeosGeometryClass::Linear: return LinearToGeos(*this, false);
    case GeosGeometryClass::Polygon: {
        // A temporary entity carries the outer contour alone, so that the area test and RingOf see
        // it without the islands.
        CCurve outline(-1);
        if (!GetPath(1))
            return nullptr;
        outline.SetPath(GetPath(1), true, CurveKind::Polyline);
        // The absolute value keeps the direction of the contour from deciding the test.
        if (std::fabs(GetArea(outline)) < kMinPolygonArea)
            return nullptr;
        GEOSGeometry* shell = RingOf(outline);
        if (!shell)
            return nullptr;
        // An island that gives no valid ring is left out, and the polygon is made with the
        // remaining holes.
        std::vector<GEOSGeometry*> holes;
        for (int i = 0; i < GetIslandCount(*this); ++i)
            if (CCurve* island = GetIsland(*this, i))
                if (GEOSGeometry* hole = RingOf(*island))
                    holes.push_back(hole);
        // The polygon takes over the shell and the holes, so they are not destroyed here. The
        // array itself stays with the vector.
        return GEOSGeom_createPolygon_r(h, shell, holes.empty() ? nullptr : holes.data(),
                                        static_cast<unsigned>(holes.size()));
    }
    case GeosGeometryClass::None: break;
    }
    return nullptr;
}

// Replaces this entity's shape by the geometry, which stays with the caller. A polygon becomes a
// region with islands, a point a point entity, and a line or ring a polyline. Each check that can
// refuse the input comes before the entity is changed.
bool CCurve::FromGeos(const GEOSGeom_t* geometry)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!geometry || !h)
        return false;
    const int type = GEOSGeomTypeId_r(h, geometry);
    // Only single geometries make one entity; the entity stays as it was
    // for the others (a multi-point used to be reported as converted).
    if (type < kGeosPoint || type > kGeosPolygon)
        return false;
    if (type == kGeosPolygon) {
        // The rings belong to the polygon and are only read. NewCurveFromGeos calls FromGeos again
        // for each of them, and since a ring is linear this goes one level deep.
        const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, geometry);
        std::unique_ptr<CCurve> outline = shell ? NewCurveFromGeos(shell) : nullptr;
        if (!outline)
            return false;
        std::vector<std::unique_ptr<CCurve>> islands;
        // GEOS gives -1 on failure, and the loop then simply does not run.
        const int holes = GEOSGetNumInteriorRings_r(h, geometry);
        for (int i = 0; i < holes; ++i)
            if (const GEOSGeometry* ring = GEOSGetInteriorRingN_r(h, geometry, i))
                if (std::unique_ptr<CCurve> island = NewCurveFromGeos(ring))
                    islands.push_back(std::move(island));
        // The region is put together in a separate entity, so a failure in MakeRegionFromCurve
        // leaves this one as it was. It takes the style first, because Copy later brings
        // everything over from it.
        CCurve made(id);
        made.CopyStyle(*this);
        if (!made.MakeRegionFromCurve(*outline))
            return false;
        for (auto& island : islands)
            AddIsland(made, *island, false, false, false);
        // The id is saved and put back around Copy, so the entity keeps its identity whatever Copy
        // does to it.
        const int32_t keep = id;
        Copy(made);
        id = keep;
        return true;
    }
    // Coordinates are read and counted before Clear, since nothing could bring the old shape back
    // afterwards.
    Coords pts;
    if (!ReadCoords(h, geometry, pts) || pts.empty())
        return false;
    if (type == kGeosPoint) {
        Clear(false, false);
        SetAsPoint(pts[0].x, pts[0].y, 0, 0, kPointSize, "", 0.0);
        return true;
    }
    if (pts.size() < static_cast<std::size_t>(kMinLinePoints))
        return false;
    Clear(false, false);
    BeginPolyline(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i)
        AddPoint(pts[i].x, pts[i].y);
    // Arcs are fitted once all points are in, and the cache is dropped last, after the final
    // change to the geometry.
    FitArcs(*this, ModelLengthTolerance());
    InvalidateCache();
    return true;
}

std::unique_ptr<CCurve> NewCurveFromGeos(const GEOSGeom_t* geometry)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    // A failed emptiness test answers 2 and is treated like an empty geometry.
    if (!geometry || !h || GEOSisEmpty_r(h, geometry) != 0)
        return nullptr;
    auto c = std::make_unique<CCurve>(-1);
    if (!c->FromGeos(geometry))
        return nullptr;
    return c;
}

bool CCurve::MakeRegionFromCurve(CCurve& source)
{
    // The reported success is not enough: the region must also have a path.
    return MakeRegion(*this, source, false, false, false) != 0 && GetPath(1) != nullptr;
}

// Adds the entity to result as separate lines on the current layer, with curves as the chords
// LinearCoords gives. The work is done on a copy, so this entity keeps its line pattern. A line is
// accepted even if CanExplode refuses it, and goes in as one copy.
bool CCurve::ExplodeToLines(CQVKCurves& result, bool keepPattern)
{
    if (!CanExplode(*this) && kind != CurveKind::Line)
        return false;
    CCurve copy(-1);
    copy.Copy(*this);
    if (!keepPattern)
        copy.linePattern = -3;
    Coords pts;
    if (kind == CurveKind::Line) {
        result.InsertCurveCopy(&copy, nullptr, CQVKCurves::kCurrentLayer);
        return true;
    }
    if (!LinearCoords(copy, pts))
        return false;
    // Each neighbouring pair of points makes one line, so four points give three.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        CCurve line(-1);
        line.CopyStyle(copy);
        line.MakeSegment(pts[i], pts[i + 1], CurveKind::Line);
        result.InsertCurveCopy(&line, nullptr, CQVKCurves::kCurrentLayer);
    }
    return pts.size() >= 2;
}

// Makes this entity the outline at the given distance around source. A negative width shrinks a
// region: a 10 by 10 square with width -2 becomes 6 by 6. quadrantSegments is the number of chords
// per quarter circle, so 8 gives 32 around a point. Source is fully converted before this entity
// changes, so both may be the same.
bool CCurve::Buffer(CCurve& source, double width, int quadrantSegments)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h || !std::isfinite(width) || quadrantSegments < 1)
        return false;
    GeosGeometryPtr g(source.ToGeos());
    if (!g)
        return false;
    GeosGeometryPtr buffered(GEOSBuffer_r(h, g.get(), width, quadrantSegments));
    // An empty buffer (an inward width beyond half the shape) or one that
    // fell apart gives no entity; this one stays as it was.
    if (!buffered || GEOSisEmpty_r(h, buffered.get()) != 0 || GEOSGeomTypeId_r(h, buffered.get()) != kGeosPolygon)
        return false;
    return FromGeos(buffered.get());
}
