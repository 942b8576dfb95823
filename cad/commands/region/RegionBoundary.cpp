/*
 * Finds the closed outline around a point or behind the selected entities, and turns such outlines
 * into regions and islands. For a point there are two routes: a flood fill on a small picture
 * narrows the window in which contours are then traced, or closed faces are extracted around a
 * seed point. Both search scratch copies, so the drawing's entities stay unchanged while a search
 * runs. Results then reach the drawing directly under a read scope, or through CommitRegionChange,
 * which stages removals, additions and a region edit together and takes all of them back if one
 * fails.
 */
#include "cad/commands/region/RegionBoundary.h"

#include "cad/commands/CadViewCore.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CViewMapping.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/Cancellation.h"
#include "platform/base/StringTable.h"
#include "platform/image/BitImage.h"
#include "platform/image/BitImageDevice.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The filled area's box is widened by this many pixels, then by this share
// of its size on every side, so that its boundary lies well inside.
constexpr int kFillMarginPixels = 2;
// FloodFillWindow applies the pixel margin first and this one after it: a box 200 wide grows by
// the pixels and then by about 10 on each side.
constexpr double kFillMarginPercent = 5.0;
constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);

// An entity for which no layer is found counts as visible.
bool OnVisibleLayer(const CQVKCurves& curves, const CCurve& c)
{
    const CLayer* layer = curves.GetCurveLayer(&c);
    return !layer || layer->on != 0;
}

// Lines and curves one pixel wide in the picture's dark entry, each as a
// continuous stroke whatever its line pattern.
void DrawCandidates(CQVKCurves& curves, CBitImage& image, const CViewMapping& mapping, const CRect2D& world)
{
    // Draws each live entity that is on a visible layer and touches the world rectangle. Entities
    // with a path are drawn from it directly, the others through their own Draw.
    CBitImageDevice device(image);
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = const_cast<CViewMapping*>(&mapping);
    dc.infiniteLines = false;
    // Fills must stay off: a filled region would darken its whole interior, and a point inside it
    // would seem to lie on a line. Glyphs and texts are no boundaries either.
    dc.fills = false;
    dc.glyphs = false;
    dc.texts = false;
    dc.Begin();
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (!c || c->IsErased() || !OnVisibleLayer(curves, *c) || !c->GetExtents().Overlaps(world))
            continue;
        if (const PathObj* path = c->GetPath())
            CCurve::DrawPath(device, mapping, path);
        else
            c->Draw(dc);
    }
    dc.End();
}

// Copies the entities that take accepts into a scratch list, unselected, so that later joins or
// traces may change them freely.
void CopyLive(CQVKCurves& from, CQVKCurves& to, const std::function<bool(CCurve&)>& take)
{
    for (int i = 0; i < from.GetSize(); ++i) {
        CCurve* c = from.GetAt(i);
        if (!c || c->IsErased() || !take(*c))
            continue;
        CCurve* copy = to.AddNewCurve(nullptr);
        // Kept across Copy so that the target list's own id survives.
        const int32_t id = copy->id;
        copy->Copy(*c);
        copy->id = id;
        copy->SetSelected(false, 0);
    }
}

// The area of the bounding box, not of the shape; it is good enough to rank faces by size, which
// is all it is used for.
double BoxArea(CCurve& c)
{
    const CRect2D r = c.GetExtents();
    return r.Width() * r.Height();
}

// Copies the region into the current layer and returns the new id, or -1 when there is no drawing
// or no entity was added. It opens no commit, so an undo step is up to the caller.
int32_t AppendRegion(CadViewCore& core, CCurve& region)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return -1;
    CCadDrawing::ReadScope gate(*d);
    const int index = curves->InsertCurveCopy(&region, nullptr, CQVKCurves::kCurrentLayer);
    const CCurve* added = curves->GetAt(index);
    return added ? added->id : -1;
}

}  // namespace

// Draws the entities into a two-colour picture, fills from the point and returns the widened world
// box of the filled pixels. No result means that the point is outside the picture or on a line,
// that the area is open, or that the grid is unusable.
std::optional<CRect2D> FloodFillWindow(CQVKCurves& curves, const FloodFillGrid& grid, const CPoint2D& point,
                                       double tolerance)
{
    // The negated comparisons also refuse a world size that is NaN.
    if (grid.width < 1 || grid.height < 1 || !(grid.world.Width() > 0.0) || !(grid.world.Height() > 0.0))
        return std::nullopt;
    int width = grid.width, height = grid.height;
    if (tolerance > geometry_tol::kLength) {
        // A coarser picture closes gaps, since a line one pixel wide then covers about the
        // tolerance. With 1000 by 500 units on as many pixels, a pixel is 1 unit; a tolerance of 4
        // gives c = 4 and a picture of 251 by 126. A tolerance below one pixel changes nothing.
        const double pixel = std::max(grid.world.Width() / grid.width, grid.world.Height() / grid.height);
        const double c = tolerance / pixel;
        if (c > 1.0) {
            width = static_cast<int>(grid.width / c) + 1;
            height = static_cast<int>(grid.height / c) + 1;
        }
    }
    std::optional<CBitImage> image = CBitImage::Create(width, height, kBlack, kWhite, 1);
    if (!image)
        return std::nullopt;
    CViewMapping mapping;
    mapping.FitRect(CDeviceRect{0, 0, width - 1, height - 1}, grid.world, true);
    DrawCandidates(curves, *image, mapping, grid.world);
    const int32_t x = mapping.ToDeviceX(point.x), y = mapping.ToDeviceY(point.y);
    if (!image->Contains(x, y))
        return std::nullopt;
    const uint8_t dark = image->GetDarkIndex();
    // A point that falls on a drawn line has no area of its own to fill.
    if (image->GetIndex(x, y) == dark)
        return std::nullopt;
    // The lines stay in the copy: what the fill darkened beside them is the area.
    const CBitImage lines = *image;
    image->FloodFill(x, y, kBlack, 0);
    const auto filled = [&](int32_t px, int32_t py) {
        return image->GetIndex(px, py) == dark && lines.GetIndex(px, py) != dark;
    };
    // The corner is reached only through an open boundary.
    if (filled(0, 0))
        return std::nullopt;
    // Starts as an inverted box, so the first filled pixel sets all four sides; right stays at -1
    // if there is none.
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px)
            if (filled(px, py)) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    if (right < 0)
        return std::nullopt;
    CRect2D window = mapping.DeviceToWorld(CDeviceRect{left - kFillMarginPixels, top - kFillMarginPixels,
                                                       right + kFillMarginPixels, bottom + kFillMarginPixels});
    // Device and world y may run in opposite directions, so the corners are put in order before
    // the box is widened.
    window.SetFromCorners(window.left, window.top, window.right, window.bottom);
    window.InflatePercent(kFillMarginPercent);
    return window;
}

// Traces one contour around the point among visible entities that touch the window. The window
// only selects candidates: an entity that reaches beyond it is copied whole.
bool FindBoundaryPass(CQVKCurves& curves, const CRect2D& window, const CPoint2D& point, double tolerance,
                      BoundaryPass pass, CCurve& boundary, bool& cancelled)
{
    CQVKCurves scratch;
    CopyLive(curves, scratch, [&](CCurve& c) { return OnVisibleLayer(curves, c) && c.GetExtents().Overlaps(window); });
    bool found = false;
    switch (pass) {
    // This pass takes no tolerance. When FindBoundaryAtPoint repeats it with one, the difference
    // lies in the window found by the coarser fill.
    case BoundaryPass::Exact: found = scratch.TraceContourQuick(point.x, point.y, boundary); break;
    case BoundaryPass::Bridging: found = scratch.TraceContour(point.x, point.y, boundary, tolerance); break;
    case BoundaryPass::Loose: found = scratch.TraceContourExploded(point.x, point.y, boundary, tolerance); break;
    }
    // Reported even when a contour was found, so that the caller can stop instead of trying the
    // next pass.
    cancelled = scratch.cancelled != 0;
    // A search may follow another closed outline than the one around the point.
    return found && !cancelled && ContainsPoint(boundary, point);
}

// Goes from the strictest search to the most tolerant and stops at the first contour that holds
// the point, so a clean drawing is never answered by a loosened search.
bool FindBoundaryAtPoint(CadViewCore& core, const CPoint2D& point, double tolerance, CCurve& boundary)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return false;
    struct Try {
        BoundaryPass pass;
        double tolerance;
    };
    // With a tolerance of 0.5 there are four tries: exact at 0, exact at 0.5, bridging and loose.
    // With none, the second exact try is left out, as it would repeat the first.
    std::vector<Try> tries{{BoundaryPass::Exact, 0.0}};
    if (tolerance > geometry_tol::kLength)
        tries.push_back({BoundaryPass::Exact, tolerance});
    tries.push_back({BoundaryPass::Bridging, tolerance});
    tries.push_back({BoundaryPass::Loose, tolerance});

    // Lives outside the loop because the later passes reuse it. The first try must be an exact
    // one, as only those set it before it is dereferenced.
    std::optional<CRect2D> window;
    for (std::size_t i = 0; i < tries.size(); ++i) {
        // The exact passes fill; the later ones search the same window.
        if (tries[i].pass == BoundaryPass::Exact) {
            int w = 0, h = 0;
            core.Host().GetClientSize(w, h);
            const CRect2D visible = core.Host().GetVisibleWindow();
            window = FloodFillWindow(*curves, FloodFillGrid{visible, w, h}, point, tries[i].tolerance);
            // An area that the fill could not enclose may still be closed by tracing, so the
            // search goes on with everything in view.
            if (!window)
                window = visible;
        }
        bool cancelled = false;
        if (FindBoundaryPass(*curves, *window, point, tries[i].tolerance, tries[i].pass, boundary, cancelled))
            return true;
        // A cancelled search ends the whole series; otherwise the user would have to cancel each
        // pass in turn.
        if (cancelled || EscapeToken().IsCancelled())
            break;
    }
    core.Host().Beep();
    return false;
}

// Extracts the closed faces at the point from the entities drawn in view, or from the selected
// ones among them, and appends them to target.
bool FindBoundaryFaces(CadViewCore& core, const CPoint2D& point, CQVKCurves& target, double tolerance,
                       bool selectedOnly)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return false;
    CQVKCurves scratch;
    CopyLive(*curves, scratch, [&](CCurve& c) { return c.IsDrawnInView() && (!selectedOnly || c.IsSelected()); });
    scratch.ResetIdCounter();
    if (scratch.GetSize() == 0)
        return false;
    CPointList seed;
    seed.AddPoint(point.x, point.y);
    // The target may already hold entries, so success is measured by its growth and not by its
    // size.
    const int before = target.GetSize();
    scratch.ExtractFacesAtSeeds(seed, target, std::max(tolerance, geometry_tol::kLength), true);
    return target.GetSize() > before;
}

// First looks for one selected entity that is closed by itself, then joins copies of the selected
// entities and takes the first closed chain. On success used gains the ids of the entities that
// made the outline, while boundary keeps its own id.
bool JoinToClosedBoundary(CQVKCurves& curves, CCurve& boundary, std::vector<int32_t>& used, double tolerance)
{
    {
        const double saved = LengthTolerance;
        // The tolerance is shared state, raised here so that IsSimpleClosed accepts ends lying up
        // to tolerance apart. Both ways out of this block must put the old value back.
        LengthTolerance = std::max(saved, tolerance);
        for (int i = 0; i < curves.GetSize(); ++i) {
            CCurve* c = curves.GetAt(i);
            if (!c || c->IsErased() || !c->IsSelected() || !IsSimpleClosed(*c))
                continue;
            // Restored before the copy and the snapping, which should run with the normal
            // tolerance.
            LengthTolerance = saved;
            const int32_t id = boundary.id;
            boundary.Copy(*c);
            boundary.id = id;
            SnapClosingVertex(boundary);
            used.push_back(c->id);
            return true;
        }
        LengthTolerance = saved;
    }
    CQVKCurves scratch;
    std::vector<CCurve*> sources;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected())
            continue;
        CCurve* copy = scratch.AddNewCurve(nullptr);
        const int32_t id = copy->id;
        copy->Copy(*c);
        copy->id = id;
        copy->SetSelected(false, 0);
        // The live originals are remembered beside their copies, because joining changes the
        // copies and the ids to report are those of the originals.
        sources.push_back(c);
    }
    scratch.ResetIdCounter();
    if (scratch.GetSize() == 0)
        return false;
    const double joinTolerance = std::max(tolerance, geometry_tol::kLength);
    scratch.JoinCurves(joinTolerance, true);
    for (int i = 0; i < scratch.GetSize(); ++i) {
        CCurve* chain = scratch.GetAt(i);
        if (!chain || chain->IsErased() || !IsSimpleClosed(*chain))
            continue;
        const int32_t id = boundary.id;
        boundary.Copy(*chain);
        boundary.id = id;
        SnapClosingVertex(boundary);
        // The entities whose ends lie on the chain went into it; the others stay.
        for (CCurve* source : sources) {
            CPoint2D s, e;
            // Both ends must lie on the chain. If three lines form a triangle and a fourth lies
            // elsewhere, three ids are reported. An entity without end points is never listed
            // here.
            if (source->GetEndPoint(0, s) && source->GetEndPoint(1, e) &&
                chain->DistanceToPath(s.x, s.y) <= joinTolerance && chain->DistanceToPath(e.x, e.y) <= joinTolerance)
                used.push_back(source->id);
        }
        return true;
    }
    return false;
}

// Tries the selection with the smallest tolerance, then with the given one, and at last extracts
// faces around the middle of the selection. Each step accepts a less exact outline than the one
// before.
bool BuildBoundaryFromSelection(CadViewCore& core, CCurve& boundary, std::vector<int32_t>& used, double tolerance)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return false;
    if (JoinToClosedBoundary(*curves, boundary, used, geometry_tol::kLength))
        return true;
    // Emptied between tries, so that used ends up with the ids of the try that succeeds.
    used.clear();
    if (tolerance > geometry_tol::kLength && JoinToClosedBoundary(*curves, boundary, used, tolerance))
        return true;
    used.clear();
    CRect2D box;
    bool first = true;
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected())
            continue;
        // On this last route every selected entity is listed as used, whether or not it borders
        // the face that is chosen.
        used.push_back(c->id);
        const CRect2D r = c->GetExtents();
        if (first)
            box = r;
        else
            box.Union(box, r);
        first = false;
    }
    if (first)
        return false;
    CRect2D clipped;
    // Faces are built from entities in view, so the seed should lie in view too. A box from 0 to
    // 1000 seen only up to 400 gives a seed at 200 instead of 500. Without any overlap the full
    // box is kept.
    if (clipped.Intersect(box, core.Host().GetVisibleWindow()))
        box = clipped;
    CQVKCurves faces;
    if (!FindBoundaryFaces(core, box.Center(), faces, tolerance, true)) {
        used.clear();
        return false;
    }
    // Several faces may come back for one seed; the one with the largest box is taken as the
    // outline.
    CCurve* largest = nullptr;
    for (int i = 0; i < faces.GetSize(); ++i)
        if (CCurve* f = faces.GetAt(i); f && (!largest || BoxArea(*f) > BoxArea(*largest)))
            largest = f;
    const int32_t id = boundary.id;
    boundary.Copy(*largest);
    boundary.id = id;
    return true;
}

// Adds an unselected copy of a region or closed entity to out; an open entity adds nothing, so the
// caller can tell by the size of out.
void ClosedPieces(CCurve& source, CQVKCurves& out)
{
    if (source.GetKind() != CurveKind::Region && !source.IsClosed())
        return;
    CCurve* c = out.AddNewCurve(nullptr);
    const int32_t id = c->id;
    c->Copy(source);
    c->id = id;
    c->SetSelected(false, 0);
}

// Applies a RegionChange as a whole: the removals, then the additions, then the edit of one
// region, each staged on the same commit. If one of them fails, everything is reverted and false
// is returned.
bool CommitRegionChange(CadViewCore& core, const RegionChange& change, const std::string& message,
                        const std::string& caption)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    if (!curves || !d)
        return false;
    curves->SetAllGeometryChanged(false);
    CDrawingCommit commit(*d);
    // Once this is false the && keeps the remaining calls from being made, though the loops still
    // run to their end.
    bool staged = true;
    for (int32_t id : change.removed)
        staged = staged && commit.Remove(id);
    for (const CCurve* c : change.added)
        staged = staged && commit.Add(*c, CDrawingCommit::kCurrentLayer).has_value();
    if (staged && change.changeRegion) {
        CCurve* region = commit.Modify(change.regionId);
        // The entity may have gone or be of another kind by now, so it is checked before the edit
        // touches it.
        staged = region && region->GetKind() == CurveKind::Region;
        if (staged) {
            CCadDrawing::ReadScope gate(*d);
            change.changeRegion(*region);
        }
    }
    if (!staged) {
        commit.Revert();
        core.Print("Impossible to generate the object");
        return false;
    }
    // Printed only when every part has been staged, so a failed change reports nothing but the
    // failure.
    for (const std::string& m : change.messages)
        core.Print(m);
    core.PushCommit(commit, message, caption);
    return true;
}

// Adds the islands to one region and, in the same undo step, removes their source entities and
// adds any new regions. The number in the message is the caller's converted, not the count of
// islands.
bool CommitIslands(CadViewCore& core, int32_t regionId, std::vector<int32_t> removed,
                   const std::vector<CCurve*>& islands, int converted, CQVKCurves* newRegions)
{
    RegionChange change;
    change.removed = std::move(removed);
    change.regionId = regionId;
    // Capturing by reference holds because the call happens inside CommitRegionChange below. It
    // comes after the removals have been staged, so the islands must still be readable then.
    change.changeRegion = [&islands](CCurve& region) {
        for (CCurve* island : islands)
            AddIsland(region, *island, false, false, false);
    };
    const MessageArg n{static_cast<long long>(converted)};
    change.messages.push_back(FormatText("%i objects converted to island", {n}));
    if (newRegions)
        for (int i = 0; i < newRegions->GetSize(); ++i) {
            ApplyRegionFill(core, *newRegions->GetAt(i));
            // Only the pointer is stored, so newRegions has to outlive the commit.
            change.added.push_back(newRegions->GetAt(i));
        }
    if (!CommitRegionChange(core, change, "Added a new Island to Region", "Adding new Island to Region"))
        return false;
    if (!change.added.empty()) {
        const MessageArg m{static_cast<long long>(change.added.size())};
        core.Print(FormatText("%i Region(s) created", {m}));
        core.Host().ShowSelectionFormat();
    }
    return true;
}

// Swaps one entity for the regions made from it, in one undo step, and ends the command whether or
// not the change succeeded.
void ReplaceWithRegions(CadViewCore& core, CCurve& source, CQVKCurves& regions)
{
    RegionChange change;
    change.removed.push_back(source.id);
    for (int i = 0; i < regions.GetSize(); ++i) {
        ApplyRegionFill(core, *regions.GetAt(i));
        change.added.push_back(regions.GetAt(i));
    }
    const MessageArg n{static_cast<long long>(regions.GetSize())};
    if (CommitRegionChange(core, change, FormatText("%i Region(s) created", {n}),
                           FormatText("Creating %i Region(s)", {n})))
        core.Host().ShowSelectionFormat();
    core.ResetCommand(0, 1, 0, 1);
}

// Gives a region the fill, transparency and hatch currently set in the host. It is called before a
// region is added, so the copy in the drawing already has them.
void ApplyRegionFill(CadViewCore& core, CCurve& region)
{
    const RegionFill fill = core.Host().GetRegionFill();
    SetFillColor(region, fill.fillColor);
    SetFillTransparency(region, fill.transparency);
    SetHatchStyle(region, fill.hatchStyle);
    SetHatchAngle(region, fill.hatchAngle);
    SetHatchScale(region, fill.hatchScale);
}

// Traces the outline around the point, makes a region of it and appends that region with the
// current fill. Any step that fails returns false before the drawing is changed.
bool RegionFromPoint(CadViewCore& core, const CPoint2D& point)
{
    CCurve boundary(-1);
    if (!FindBoundaryAtPoint(core, point, core.Defaults().regionTolerance, boundary) || !ContainsPoint(boundary, point))
        return false;
    // Arcs are fitted on the traced outline before MakeRegion uses it, so the region is built from
    // the fitted shape.
    FitArcs(boundary, ModelLengthTolerance());
    CCurve region(-1);
    if (!MakeRegion(region, boundary, true, false, false))
        return false;
    ApplyRegionFill(core, region);
    return AppendRegion(core, region) >= 0;
}

// Traces the outline around the point and cuts it as an island into the existing region, which is
// edited in place with no commit opened here.
bool IslandFromPoint(CadViewCore& core, int32_t regionId, const CPoint2D& point)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve boundary(-1);
    if (!curves || !d || !FindBoundaryAtPoint(core, point, core.Defaults().regionTolerance, boundary))
        return false;
    FitArcs(boundary, ModelLengthTolerance());
    // Looked up by id only after the search, and refused if it was erased or is not a region.
    CCurve* region = curves->FindCurveById(regionId);
    if (!region || region->IsErased() || region->GetKind() != CurveKind::Region)
        return false;
    CCadDrawing::ReadScope gate(*d);
    return AddIsland(*region, boundary, true, false, false) != 0;
}

// Makes the region from extracted faces instead of a traced contour: the face with the largest box
// becomes the outline and, if islandDetection is set, the remaining faces become its islands.
bool RegionFromPointTopo(CadViewCore& core, const CPoint2D& point, bool islandDetection)
{
    const double tolerance = core.Defaults().regionTolerance;
    CQVKCurves found;
    if (!FindBoundaryFaces(core, point, found, tolerance, false))
        return false;
    CCurve* outer = nullptr;
    for (int i = 0; i < found.GetSize(); ++i)
        if (CCurve* f = found.GetAt(i); f && (!outer || BoxArea(*f) > BoxArea(*outer)))
            outer = f;
    // The largest face need not be the one around the point, so this is checked before a region is
    // made.
    if (!outer || !ContainsPoint(*outer, point))
        return false;
    CCurve region(-1);
    if (!MakeRegion(region, *outer, true, false, false))
        return false;
    if (islandDetection)
        for (int i = 0; i < found.GetSize(); ++i)
            if (CCurve* f = found.GetAt(i); f && f != outer)
                AddIsland(region, *f, true, false, false);
    ApplyRegionFill(core, region);
    return AppendRegion(core, region) >= 0;
}

// The counterpart of IslandFromPoint that uses extracted faces; the largest one becomes the
// island.
bool IslandFromPointTopo(CadViewCore& core, int32_t regionId, const CPoint2D& point)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves found;
    if (!curves || !d || !FindBoundaryFaces(core, point, found, core.Defaults().regionTolerance, false))
        return false;
    CCurve* largest = nullptr;
    for (int i = 0; i < found.GetSize(); ++i) {
        CCurve* f = found.GetAt(i);
        // One face that does not hold the point refuses the whole pick, rather than being skipped.
        if (!f || !ContainsPoint(*f, point))
            return false;
        if (!largest || BoxArea(*f) > BoxArea(*largest))
            largest = f;
    }
    CCurve* region = curves->FindCurveById(regionId);
    if (!largest || !region || region->IsErased() || region->GetKind() != CurveKind::Region)
        return false;
    CCadDrawing::ReadScope gate(*d);
    return AddIsland(*region, *largest, true, false, false) != 0;
}

// Returns the region hit by the point, or null when nothing or another kind of entity was hit. An
// entity of another kind is deselected again, so a wrong pick leaves no selection behind.
CCurve* PickRegionAt(CadViewCore& core, const CPoint2D& point)
{
    int32_t id = 0;
    CQVKCurves* curves = core.GetCurves();
    CCurve* e = core.SelezionaEx(point, false, 0, &id) == 1 && curves ? curves->FindCurveById(id) : nullptr;
    if (e && e->GetKind() != CurveKind::Region) {
        e->SetSelected(false, 0);
        return nullptr;
    }
    return e;
}
