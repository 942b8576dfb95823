// Lightening holes: fitting, generation of the hole regions with their bars,
// and applying them to part regions.

#include "core/model/parts/LighteningHoles.h"

#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "platform/base/Reporter.h"
#include "core/model/collection/CQVKCurves.h"

#include <cmath>
#include <numbers>

namespace {

// The fit gives up after this many passes (each pass takes a third off the
// hole's width, so real input ends long before).
constexpr int kMaxFitPasses = 200;
// A rotation below this leaves a rectangle axis-parallel.
constexpr double kRotationTolerance = 1e-7;
// Added to a bar's direction it points to one side of the bar, subtracted to the other.
constexpr double kQuarterTurn = std::numbers::pi / 2.0;

CPoint2D Mid(const CPoint2D& a, const CPoint2D& b)
{
    return CPoint2D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

// The point at distance d from a towards b (a itself when they coincide).
CPoint2D Towards(const CPoint2D& a, const CPoint2D& b, double d)
{
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0.0)
        return a;
    // The distance is not clamped: from (0, 0) towards (3, 4) with d = 10, len is 5 and the result
    // is (6, 8), beyond b.
    return CPoint2D(a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len);
}

// A bar is only a centre line here; CutOutBars gives it its thickness.
void AddBar(CQVKCurves& bars, const CPoint2D& a, const CPoint2D& b)
{
    CCurve* bar = bars.AddNewCurve(nullptr);
    bar->MakeSegment(CPoint2D(a.x, a.y), CPoint2D(b.x, b.y), CurveKind::Line);
}

// Index and area of the largest region of the collection; -1 when none.
int LargestRegion(CQVKCurves& c)
{
    int best = -1;
    // Starting below zero lets a region of zero area still be chosen; on equal areas the first one
    // stays.
    double bestArea = -1.0;
    for (int i = 0; i < c.GetSize(); ++i) {
        CCurve* e = c.GetAt(i);
        if (e->GetKind() != CurveKind::Region)
            continue;
        const double a = std::abs(GetArea(*e));
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    return best;
}

// Appends a copy of the region mirrored about the line through a and b: its
// boundaries are mirrored as polylines and the region made again of them.
void AppendMirroredRegion(CQVKCurves& target, CCurve& region, const CPoint2D& a, const CPoint2D& b)
{
    CCurve outline(-1);
    if (!CopyPathAsPolyline(region, outline))
        return;
    outline.Mirror(a, b);
    CCurve* copy = target.AddNewCurve(nullptr);
    // On failure the curve just added is taken off again, so the target never keeps an empty
    // entry.
    if (!MakeRegion(*copy, outline, false, false, false)) {
        target.RemoveLastCurve();
        return;
    }
    // Islands are mirrored one by one; one that cannot be copied as a polyline is left out and the
    // rest still go in.
    for (int i = 0; i < GetIslandCount(region); ++i) {
        CCurve island(-1);
        if (CCurve* source = GetIsland(region, i); source && CopyPathAsPolyline(*source, island)) {
            island.Mirror(a, b);
            AddIsland(*copy, island, false, false, false);
        }
    }
    OrientRegion(*copy);
}

}  // namespace

CLighteningHole::CLighteningHole() = default;

CLighteningHole::~CLighteningHole() = default;

// Copies the generated curves and regions along with the settings, so the copy is usable without
// another Generate.
void CLighteningHole::CopyFrom(const CLighteningHole& other)
{
    if (this == &other)
        return;
    kind = other.kind;
    centre = other.centre;
    thickness = other.thickness;
    width = other.width;
    height = other.height;
    angle = other.angle;
    type = other.type;
    outline.Copy(other.outline);
    outlineAsFrame = other.outlineAsFrame;
    mirrorX = other.mirrorX;
    mirrorY = other.mirrorY;
    mirrorCentre = other.mirrorCentre;
    symmetry = other.symmetry;
    valid = other.valid;
    curves.CopyFrom(other.curves);
    regions.CopyFrom(other.regions);
    savedArea = other.savedArea;
}

// Fits a four-cornered hole with c0 to c3 running bottom left, bottom right, top right, top left.
// While one side is too short, its two corners are pulled towards the opposite side; then the
// outline is set and Generate run. Returning 0 from the size tests leaves the former outline,
// curves and regions in place, though kind, thickness and type are already changed.
int CLighteningHole::FitFreeHole(CPoint2D c0, CPoint2D c1, CPoint2D c2, CPoint2D c3, double t, int32_t barType)
{
    kind = HoleKind::Free;
    thickness = t;
    type = barType;
    outlineAsFrame = false;
    for (int pass = 0; pass < kMaxFitPasses; ++pass) {
        const double top = c2.x - c3.x, bottom = c1.x - c0.x;
        // Written so that a width that is not a number gives up too.
        if (!(top >= t) || !(bottom >= t))
            return 0;
        // Left and right side heights. One of them must reach t; the other may be as short as t /
        // 2. With t = 10, heights 6 and 50 are accepted, 6 and 9 are refused, and 4 and 50 lead to
        // another pass.
        const double hl = c3.y - c0.y, hr = c2.y - c1.y;
        if (hl < t && hr < t)
            return 0;
        const double lt = kHoleFitShrink * PointDistance(c2, c3), lb = kHoleFitShrink * PointDistance(c1, c0);
        // The left side is too short, so c3 and c0 slide right along the top and bottom edges
        // while the right side stays fixed. The next pass tests the widths and heights again,
        // because both have changed.
        if (hl < t / 2.0) {
            const CPoint2D n3 = Towards(c2, c3, lt), n0 = Towards(c1, c0, lb);
            c3 = n3;
            c0 = n0;
            continue;
        }
        // The same step from the other end: c2 and c1 slide left.
        if (hr < t / 2.0) {
            const CPoint2D n2 = Towards(c3, c2, lt), n1 = Towards(c0, c1, lb);
            c2 = n2;
            c1 = n1;
            continue;
        }
        CSmartShapeData shape;
        for (const CPoint2D& c : {c0, c1, c2, c3})
            shape.corners.AddPoint(c.x, c.y);
        // The symmetry is read from the member, so a caller that wants another one must set it
        // before the fit.
        shape.shapeWord = symmetry;
        shape.cornerDx.fill(t);
        shape.cornerDy.fill(t);
        outline.SetSmartShape(shape);
        // Brings centre, width and height into line with the new outline.
        SyncFromOutline();
        Generate();
        return valid ? 1 : 0;
    }
    return 0;
}

int CLighteningHole::SetRectangle(const CPoint2D& c, double w, double h, double rotation)
{
    return SetOutlineEllipse(HoleKind::Rectangle, c, w, h, rotation);
}

int CLighteningHole::SetEllipse(const CPoint2D& c, double w, double h, double rotation)
{
    return SetOutlineEllipse(HoleKind::Ellipse, c, w, h, rotation);
}

// Stores both kinds as an ellipse outline, so SyncFromOutline can read either back the same way; a
// 60 by 40 rectangle is held with semi-axes 30 and 20. The result is 1 even when no region could
// be made, so success must be read from valid.
int CLighteningHole::SetOutlineEllipse(HoleKind k, const CPoint2D& c, double w, double h, double rotation)
{
    kind = k;
    centre = c;
    width = w;
    height = h;
    angle = rotation;
    outline.MakeEllipse(c.x, c.y, w / 2.0, h / 2.0, rotation);
    outlineAsFrame = k == HoleKind::Rectangle;
    Generate();
    return 1;
}

// Changes the symmetry of a free hole; other kinds return 0.
int CLighteningHole::SetSymmetry(int32_t s)
{
    if (kind != HoleKind::Free)
        return 0;
    // Going from Both to anything, to None, or to the present value only stores the new word and
    // keeps the shape. Any other change, such as None to Both, falls through and rebuilds the hole
    // from its bounding box.
    if (symmetry == HoleSymmetry::Both || symmetry == s || s == HoleSymmetry::None) {
        symmetry = s;
        if (CSmartShapeData* shape = outline.GetSmartShapeData())
            shape->shapeWord = s;
        return 1;
    }
    // The box below is built from centre and size, so these must first be taken from the current
    // outline. The new symmetry is stored before the fit because FitFreeHole writes it into the
    // shape.
    SyncFromOutline();
    symmetry = s;
    const double hw = width / 2.0, hh = height / 2.0;
    return FitFreeHole(CPoint2D(centre.x - hw, centre.y - hh), CPoint2D(centre.x + hw, centre.y - hh),
                       CPoint2D(centre.x + hw, centre.y + hh), CPoint2D(centre.x - hw, centre.y + hh), thickness, type);
}

// Reads the placement back from the outline. When the outline is not of the expected sort, or its
// parameters cannot be had, the members keep their former values.
void CLighteningHole::SyncFromOutline()
{
    if (kind == HoleKind::Free) {
        if (!outline.GetSmartShapeData())
            return;
        centre = outline.GetSmartShapeCenter();
        // Width and height of a free hole are those of its axis-parallel extents; angle is not
        // touched.
        const CRect2D box = outline.GetExtents();
        width = box.Width();
        height = box.Height();
        return;
    }
    const PathObj* p = outline.GetPath(1);
    if (!p || p->kind != PATH_ELLIPSE)
        return;
    PathPoint c{};
    double a = 0.0, b = 0.0, rotation = 0.0;
    if (!path_ellipse_params(path_spline_body_of(p), &c, &a, &b, &rotation))
        return;
    centre = CPoint2D(c.x, c.y);
    // The path gives semi-axes, so they are doubled, the reverse of the halving in
    // SetOutlineEllipse.
    width = 2.0 * a;
    height = 2.0 * b;
    angle = rotation;
}

// Turns the bar type into centre lines across the hole. The outline must hold a smart shape with
// at least four corners, which Generate checks before calling; nothing is tested here.
void CLighteningHole::CollectBars(CQVKCurves& bars)
{
    const CSmartShapeData* shape = outline.GetSmartShapeData();
    const CPointList& p = shape->corners;
    const CPoint2D c0 = *p.GetAt(0), c1 = *p.GetAt(1), c2 = *p.GetAt(2), c3 = *p.GetAt(3);
    // The four flags are independent, so combined types add several bars: Crossed gives two,
    // CrossedFull all four. A type that matches none of them, nor Diamond, gives no bars.
    const bool d45 = type == HoleBars::Diagonal45 || type == HoleBars::CrossedAngled || type == HoleBars::CrossedFull;
    const bool d135 = type == HoleBars::Diagonal135 || type == HoleBars::CrossedAngled || type == HoleBars::CrossedFull;
    const bool h = type == HoleBars::Horizontal || type == HoleBars::Crossed || type == HoleBars::CrossedFull;
    const bool v = type == HoleBars::Vertical || type == HoleBars::Crossed || type == HoleBars::CrossedFull;
    if (d45)
        AddBar(bars, c0, c2);
    if (d135)
        AddBar(bars, c1, c3);
    if (h)
        AddBar(bars, Mid(c3, c0), Mid(c2, c1));
    if (v)
        AddBar(bars, Mid(c1, c0), Mid(c3, c2));
    // Each bar joins the middles of two neighbouring sides: k = 0 runs from the middle of c0-c1 to
    // the middle of c1-c2.
    if (type == HoleBars::Diamond) {
        // The corners taken round the ring (the last edge wraps to the first).
        for (int k = 0; k < 4; ++k)
            AddBar(bars, Mid(*p.GetAt(k + 1), *p.GetAt(k)), Mid(*p.GetAt(k + 2), *p.GetAt(k + 1)));
    }
}

// Widens each centre line to a strip of the hole's thickness, subtracts the strips from the
// regions and rounds the corners of what is left. If nothing is left, the regions stay uncut.
void CLighteningHole::CutOutBars(const CQVKCurves& bars)
{
    const double t = thickness;
    if (t < ModelLengthTolerance())
        return;
    const double w = t / 2.0;
    CQVKCurves strips;
    for (int i = 0; i < bars.GetSize(); ++i) {
        CCurve* bar = bars.GetAt(i);
        CPoint2D s, e;
        if (!bar->GetEndPoint(0, s) || !bar->GetEndPoint(1, e))
            continue;
        const double a = std::atan2(e.y - s.y, e.x - s.x);
        // Both ends are pushed out by half the thickness so that the strip reaches past the
        // outline. For a bar from (0, 0) to (100, 0) with t = 10, s1 is (-5, 0), e1 is (105, 0),
        // and the strip's corners are (-5, 5), (-5, -5), (105, -5) and (105, 5).
        const CPoint2D s1(s.x - w * std::cos(a), s.y - w * std::sin(a));
        const CPoint2D e1(e.x + w * std::cos(a), e.y + w * std::sin(a));
        auto side = [&](const CPoint2D& p, double turn) {
            return CPoint2D(p.x + w * std::cos(a + turn), p.y + w * std::sin(a + turn));
        };
        CCurve strip;
        const CPoint2D first = side(s1, kQuarterTurn);
        strip.BeginPolyline(first.x, first.y);
        // The list ends with the first point again to close the ring.
        for (const CPoint2D& q : {side(s1, -kQuarterTurn), side(e1, -kQuarterTurn), side(e1, kQuarterTurn), first})
            strip.AddPoint(q.x, q.y);
        CCurve* region = strips.AddNewCurve(nullptr);
        if (!MakeRegion(*region, strip, false, false, false))
            strips.RemoveLastCurve();
    }
    CQVKCurves pieces;
    pieces.SubtractRegions(regions, strips);
    // The result is not checked: a piece that cannot be rounded simply keeps its sharp corners.
    for (int i = 0; i < pieces.GetSize(); ++i)
        RoundRegionCorners(*pieces.GetAt(i), t / 2.0);
    if (pieces.GetSize() > 0)
        regions.CopyFrom(pieces);
}

// Rebuilds all derived data from the settings: regions first, then the bars cut out of them, then
// the mirrored copies, and last the boundary curves and the area. It has to run again after a
// setting changes, since nothing here notices the change. A hole without any region ends up with
// valid false.
void CLighteningHole::Generate()
{
    curves.RemoveAllCurves();
    regions.RemoveAllCurves();
    savedArea = 0.0;
    switch (kind) {
    case HoleKind::Free: {
        const CSmartShapeData* shape = outline.GetSmartShapeData();
        if (!shape || shape->corners.GetSize() < 4) {
            valid = false;
            return;
        }
        CQVKCurves bars;
        CollectBars(bars);
        CCurve* region = regions.AddNewCurve(nullptr);
        // A failed region empties the collection, which skips the bars and makes the hole invalid.
        if (!MakeRegion(*region, outline, true, false, false))
            regions.RemoveAllCurves();
        if (bars.GetSize() > 0 && regions.GetSize() > 0)
            CutOutBars(bars);
        break;
    }
    case HoleKind::Rectangle: {
        // The rectangle is built from centre, size and angle, not from the outline, which is only
        // an ellipse holding the same measures.
        const double hw = width / 2.0, hh = height / 2.0;
        CCurve frame;
        frame.BeginPolyline(centre.x - hw, centre.y - hh);
        frame.AddPoint(centre.x + hw, centre.y - hh);
        frame.AddPoint(centre.x + hw, centre.y + hh);
        frame.AddPoint(centre.x - hw, centre.y + hh);
        frame.AddPoint(centre.x - hw, centre.y - hh);
        if (std::abs(angle) > kRotationTolerance)
            frame.Rotate(centre, angle);
        CCurve* region = regions.AddNewCurve(nullptr);
        if (!MakeRegion(*region, frame, true, false, false))
            regions.RemoveAllCurves();
        break;
    }
    case HoleKind::Ellipse: {
        CCurve copy;
        // Explode works on a copy because the outline must remain an ellipse for SyncFromOutline.
        copy.Copy(outline);
        Explode(copy, nullptr, nullptr, 1);
        CCurve* region = regions.AddNewCurve(nullptr);
        if (!MakeRegion(*region, copy, true, false, false))
            regions.RemoveAllCurves();
        break;
    }
    }
    // The line runs through mirrorCentre.x parallel to the y axis; the two y values only give it a
    // direction.
    if (mirrorX) {
        // The count is taken before the loop because the copies go into the same collection and
        // would otherwise be mirrored again without end.
        const int n = regions.GetSize();
        for (int i = 0; i < n; ++i)
            AppendMirroredRegion(regions, *regions.GetAt(i), CPoint2D(mirrorCentre.x, 10.0),
                                 CPoint2D(mirrorCentre.x, -10.0));
    }
    if (mirrorY) {
        // Counted afresh, so the copies of the first mirroring are included: with both flags set,
        // one region becomes two and then four.
        const int n = regions.GetSize();
        for (int i = 0; i < n; ++i)
            AppendMirroredRegion(regions, *regions.GetAt(i), CPoint2D(10.0, mirrorCentre.y),
                                 CPoint2D(-10.0, mirrorCentre.y));
    }
    // One curve is added per region in the same order, so curves and regions share their indexes;
    // ApplyToParts depends on this.
    for (int i = 0; i < regions.GetSize(); ++i) {
        CCurve& r = *regions.GetAt(i);
        SetFillTransparency(r, 0);
        SetFillColor(r, kHoleFillColor);
        CCurve* curve = curves.AddNewCurve(nullptr);
        curve->SetPath(r.GetPath(1), true, CurveKind::Polyline);
        // A rectangle has only straight sides, so there are no arcs to find.
        if (kind != HoleKind::Rectangle)
            FitArcs(*curve, ModelLengthTolerance());
        savedArea += std::abs(GetArea(r));
    }
    valid = regions.GetSize() > 0;
}

// Rounds the corners by offsetting the region inwards by d and the result outwards again by d.
// Only the largest region of each offset is kept, so smaller parts that split off are lost. On
// false the region is unchanged.
bool RoundRegionCorners(CCurve& region, double d)
{
    while (d >= kHoleMinRounding) {
        CQVKCurves shrunk;
        region.OffsetRegion(shrunk, -d);
        const int largest = LargestRegion(shrunk);
        // Nothing survived the inward offset, so d was too large for this region; a smaller one is
        // tried until it drops below kHoleMinRounding.
        if (largest < 0) {
            d *= kHoleRoundingShrink;
            continue;
        }
        CQVKCurves grown;
        shrunk.GetAt(largest)->OffsetRegion(grown, d);
        const int back = LargestRegion(grown);
        if (back < 0)
            return false;
        // The id is put back after the copy so that the region keeps its identity.
        const int32_t id = region.id;
        region.Copy(*grown.GetAt(back));
        region.id = id;
        return true;
    }
    return false;
}

// Gives null for an index out of range. The array keeps ownership, so the pointer lasts only until
// that hole is removed.
CLighteningHole* CLighteningHoleArray::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_holes[static_cast<std::size_t>(i)].get() : nullptr;
}

CLighteningHole* CLighteningHoleArray::AddNew()
{
    // Each hole has its own allocation, so pointers to earlier holes survive the growth of the
    // vector.
    m_holes.push_back(std::make_unique<CLighteningHole>());
    return m_holes.back().get();
}

void CLighteningHoleArray::RemoveAt(int i)
{
    // An index out of range is ignored; later holes move down by one.
    if (i >= 0 && i < GetSize())
        m_holes.erase(m_holes.begin() + i);
}

void CLighteningHoleArray::CopyFrom(const CLighteningHoleArray& other)
{
    // Without this test a self-copy would clear the holes before reading them.
    if (this == &other)
        return;
    m_holes.clear();
    for (const auto& hole : other.m_holes)
        AddNew()->CopyFrom(*hole);
}

// Offers each boundary of the valid holes to the parts as an island, then subtracts the ones no
// part accepted, and finally colours the part regions and fits arcs to them. With no holes in the
// array it returns at once, so the parts are not even recoloured.
void CLighteningHoleArray::ApplyToParts(CQVKCurves& parts, int16_t fillColor, bool showProgress)
{
    if (m_holes.empty())
        return;
    std::optional<ProgressScope> progress;
    if (showProgress) {
        progress.emplace("Adding lightening holes ....");
        progress->Set(0, 3);
    }
    CQVKCurves leftovers;
    for (const auto& hole : m_holes) {
        if (!hole->valid)
            continue;
        for (int j = 0; j < hole->curves.GetSize(); ++j) {
            CCurve* region = hole->regions.GetAt(j);
            bool taken = false;
            if (parts.GetSize() > 0) {
                // The search ends at the first part that accepts the island, so a hole goes into
                // one part at most.
                for (int k = 0; k < parts.GetSize() && !taken; ++k) {
                    CCurve* part = parts.GetAt(k);
                    if (part->GetKind() != CurveKind::Region || part->IsErased())
                        continue;
                    CCurve island;
                    // Every attempt gets a fresh copy, which keeps the hole's own curve out of
                    // reach of the call.
                    island.Copy(*hole->curves.GetAt(j));
                    taken = AddIslandIfFits(*part, island, false, false) != 0;
                }
            }
            // The region is collected here, not the curve, because SubtractRegions below works on
            // regions.
            if (!taken && region)
                leftovers.InsertCurveCopy(region, nullptr, CQVKCurves::kCurrentLayer);
        }
    }
    if (progress)
        progress->Set(1, 3);
    // Holes no part took as an island are cut out instead. Without any the
    // parts stay as they are rather than being rebuilt.
    if (parts.GetSize() > 0 && leftovers.GetSize() > 0) {
        // The subtraction reads from a copy, so parts can be emptied and refilled with the result.
        CQVKCurves former;
        former.CopyFrom(parts);
        CQVKCurves cut;
        cut.SubtractRegions(former, leftovers);
        parts.RemoveAllCurves();
        for (int i = 0; i < cut.GetSize(); ++i)
            parts.InsertCurveCopy(cut.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
    if (progress)
        progress->Set(2, 3);
    // This covers all regions among the parts, including those that received no hole; other kinds
    // are left as they are.
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCurve& part = *parts.GetAt(i);
        if (part.GetKind() != CurveKind::Region)
            continue;
        SetFillColor(part, fillColor);
        FitArcs(part, ModelLengthTolerance());
    }
    if (progress)
        progress->Set(3, 3);
}
