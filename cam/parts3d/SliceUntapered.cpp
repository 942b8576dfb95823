/*
 * Turns the sections of one slice into its untapered outline in four stages, each reading one
 * curve collection and filling the next: united, offset, marked, untapered. BuildUntaperedOutline
 * runs them in that order and empties united beforehand, because MergeOutlines only appends while
 * the later stages clear their own output. The hole rectangles come from
 * BuildReferenceHoleRegions, which has to run before the last stage subtracts them. Where a stage
 * is switched off it copies its input, so the stage after it can read its own input in the same
 * way.
 */
#include "cam/parts3d/SliceUntapered.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/ShapeCompare.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Copies keep the layer of their source.

bool IsRegion(const CCurve& c)
{
    return c.kind == CurveKind::Region;
}

void AppendCopy(CQVKCurves& target, const CCurve& c)
{
    target.InsertCurveCopy(&c, nullptr, CQVKCurves::kKeepLayer);
}

void CopyAll(CQVKCurves& source, CQVKCurves& target)
{
    for (int i = 0; i < source.GetSize(); ++i)
        AppendCopy(target, *source.GetAt(i));
}

bool MakeRectangleRegion(CCurve& region, double left, double bottom, double width, double height)
{
    CCurve rect(-1);
    rect.BeginPolyline(left, bottom);
    rect.AddVertexReserved(left + width, bottom);
    rect.AddVertexReserved(left + width, bottom + height);
    rect.AddVertexReserved(left, bottom + height);
    // The first corner is repeated as a fifth vertex so that the polyline is closed before it
    // becomes a region.
    rect.AddVertexReserved(left, bottom);
    // Any result other than 1 counts as failure, and the caller then has to remove the curve it
    // had already added for the region.
    return MakeRegion(region, rect, false, false, false) == 1;
}

bool MakeDiscRegion(CCurve& region, const CPoint2D& centre, double radius)
{
    CCurve circle(-1);
    circle.MakeCircle(centre.x, centre.y, radius);
    return MakeRegion(region, circle, false, false, false) == 1;
}

// The outer crossings of the probe a-b with the entity: the first and, when
// there are two or more, the last along the coordinate the key reads.
template <class Key>
void AddOuterCrossings(CCurve& entity, const CPoint2D& a, const CPoint2D& b, Key key, std::vector<CPoint2D>& out)
{
    CCurve probe(-1);
    probe.MakeSegment(a, b, CurveKind::Line);
    CPointList hits;
    GetIntersections(probe, entity, hits, IntersectMode::Plain);
    std::vector<CPoint2D> points;
    for (int i = 0; i < hits.GetSize(); ++i)
        points.push_back(*hits.GetAt(i));
    if (points.empty())
        return;
    // Sorting along the probe puts the two extreme crossings at the ends, whatever order the hits
    // arrive in. A ring of radii 50 and 20 around the origin crosses the X axis at -50, -20, 20
    // and 50; only -50 and 50 are kept, so its inner boundary gets no marker.
    std::stable_sort(points.begin(), points.end(),
                     [&](const CPoint2D& p, const CPoint2D& q) { return key(p) < key(q); });
    out.push_back(points.front());
    // A single hit is both front and back, so it is added once only.
    if (points.size() >= 2)
        out.push_back(points.back());
}

// Same kind and segment count, boxes equal side by side within tol.
// The same contour in the same place within tol: extents that agree side by
// side, and for regions the outline and every island matching vertex by
// vertex. Two identical contours elsewhere in the section are not repeats (two
// legs of a table), and neither are two rings whose boxes agree but whose
// boundaries do not (concentric sections a little apart).
bool IsSameShapeWithin(CCurve& a, CCurve& b, double tol)
{
    // Two curves that trace the same path with different segment counts are told apart here and
    // both stay in the list.
    if (a.GetKind() != b.GetKind() || a.get_num_tratti_curve() != b.get_num_tratti_curve())
        return false;
    const CRect2D ra = a.GetExtents();
    const CRect2D rb = b.GetExtents();
    if (std::fabs(ra.left - rb.left) > tol || std::fabs(ra.top - rb.top) > tol ||
        std::fabs(ra.right - rb.right) > tol || std::fabs(ra.bottom - rb.bottom) > tol)
        return false;
    // The vertex comparison applies to regions only; for other kinds, equal kind, segment count
    // and box already make a repeat.
    return a.GetKind() != CurveKind::Region || IsSameRegionShape(a, b, tol);
}

}  // namespace

void BuildReferenceHoleRegions(const UntaperedSettings& settings, CQVKCurves& holes)
{
    holes.RemoveAllCurves();
    for (const ReferenceHole& hole : settings.holes) {
        if (hole.apply == 0)
            continue;
        // The region is built in place inside the collection. If that fails it is still the last
        // curve, so RemoveLastCurve takes out exactly this one and no half-made hole reaches the
        // subtraction.
        CCurve* region = holes.AddNewCurve(nullptr);
        if (!MakeRectangleRegion(*region, hole.x - hole.width / 2.0, hole.y - hole.height / 2.0, hole.width,
                                 hole.height))
            holes.RemoveLastCurve();
    }
}

void MergeOutlines(CQVKCurves& work, CQVKCurves& united)
{
    // An empty work list leaves united as it was.
    if (work.GetSize() == 0)
        return;
    CQVKCurves distinct;
    for (int i = 0; i < work.GetSize(); ++i) {
        CCurve& c = *work.GetAt(i);
        bool repeated = false;
        // Each contour is compared with the kept ones only, so the first of a group wins. With a
        // tolerance of 0.5, contours shifted by 0, 0.4 and 0.8 give two results: the second
        // repeats the first, the third is measured against the first and stays.
        for (int k = 0; k < distinct.GetSize() && !repeated; ++k)
            repeated = IsSameShapeWithin(*distinct.GetAt(k), c, kSameOutlineTolerance);
        if (!repeated)
            AppendCopy(distinct, c);
    }
    // A lone contour skips the union and keeps its kind, region or not.
    if (distinct.GetSize() == 1) {
        AppendCopy(united, *distinct.GetAt(0));
        return;
    }
    united.UniteRegions(distinct, false, false);
}

void OffsetUntapered(CQVKCurves& united, double offsetMM, CQVKCurves& offset)
{
    offset.RemoveAllCurves();
    // Negative offsets also end up here, so this stage never shrinks an outline.
    if (offsetMM < kUntaperedMinimumOffsetMM) {
        CopyAll(united, offset);
        return;
    }
    for (int i = 0; i < united.GetSize(); ++i) {
        CCurve& c = *united.GetAt(i);
        // Curves that are not regions are left out of the grown outline, although the plain copy
        // above keeps them.
        if (IsRegion(c))
            c.OffsetRegion(offset, offsetMM);
    }
}

void AddMarkers(CQVKCurves& offset, const UntaperedSettings& settings, CQVKCurves& marked)
{
    marked.RemoveAllCurves();
    if (settings.applyMarkers == 0) {
        CopyAll(offset, marked);
        return;
    }
    // A marker size of 0 still gives discs of radius 2.
    const double radius = std::max(settings.markersMM, kUntaperedMinimumSizeMM);
    for (int i = 0; i < offset.GetSize(); ++i) {
        CCurve& entity = *offset.GetAt(i);
        const CRect2D box = entity.GetExtents();
        std::vector<CPoint2D> markers;
        // The probe runs along y 0 with both ends outside the entity's box: for a box from -50 to
        // 50 it goes from 60 to -60. An entity lying wholly to one side of the axis gives no
        // crossing.
        AddOuterCrossings(
            entity, CPoint2D(box.right + kMarkerProbeReach, 0.0), CPoint2D(box.left - kMarkerProbeReach, 0.0),
            [](const CPoint2D& p) { return p.x; }, markers);
        AddOuterCrossings(
            entity, CPoint2D(0.0, box.top + kMarkerProbeReach), CPoint2D(0.0, box.bottom - kMarkerProbeReach),
            [](const CPoint2D& p) { return p.y; }, markers);
        // Entities without crossings, and those a disc cannot be united with because they are not
        // regions, pass through unchanged.
        if (markers.empty() || !IsRegion(entity)) {
            AppendCopy(marked, entity);
            continue;
        }
        CQVKCurves pieces;
        AppendCopy(pieces, entity);
        // The discs are centred on the outline itself, so the union adds only the part of each
        // that lies outside the region.
        for (const CPoint2D& m : markers) {
            CCurve* disc = pieces.AddNewCurve(nullptr);
            if (!MakeDiscRegion(*disc, m, radius))
                pieces.RemoveLastCurve();
        }
        // Each entity is united with its own discs alone, so this call does not join neighbouring
        // entities to one another.
        marked.UniteRegionsUnordered(pieces, false, false);
    }
}

void AddReferenceHoles(CQVKCurves& marked, CQVKCurves& holes, CQVKCurves& untapered)
{
    untapered.RemoveAllCurves();
    if (holes.GetSize() > 0)
        untapered.SubtractRegions(marked, holes);
    else
        CopyAll(marked, untapered);
    for (int i = 0; i < untapered.GetSize(); ++i) {
        CCurve& c = *untapered.GetAt(i);
        SetFillColor(c, kUntaperedFillColor);
        // The copies may include curves without region data, so the pointer is tested before the
        // transparency is set.
        if (CRegionData* data = GetRegionData(c))
            data->fillTransparency = kUntaperedFillTransparency;
    }
}

// The members of out must refer to different collections: the later stages empty their output
// before they read their input, and a shared one would lose the outline.
void BuildUntaperedOutline(CQVKCurves& work, const UntaperedSettings& settings, CQVKCurves& holes,
                           UntaperedOutlines out)
{
    out.united.RemoveAllCurves();
    MergeOutlines(work, out.united);
    OffsetUntapered(out.united, settings.offsetMM, out.offset);
    AddMarkers(out.offset, settings, out.marked);
    AddReferenceHoles(out.marked, holes, out.untapered);
}
