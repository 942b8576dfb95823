// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/TwistRotPreview.h"

#include "cam/parts3d/SafePointDrag.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace twistrot_preview;

namespace {

// Sizes of the marks against the profile's extents (width + height).
constexpr double kConcavityRadiusShare = 0.006666666666666667;
constexpr double kPointRadiusShare = 0.004;
constexpr double kNumberHeightShare = 0.013333333333333334;
// Unlike the other shares, this one is applied to the extents of the whole drawing built so far,
// not to those of the profile alone.
constexpr double kWarningHeightShare = 0.011111111111111112;
// Zones: the minimum axis zones are a tenth of the height high, the internal one 80 %.
constexpr double kEndZoneShare = 0.1;
constexpr double kInternalZoneShare = 0.8;
// Together with the two shares above this splits the height without gaps: for a height of 50 the
// bands are 0 to 5, 5 to 45 and 45 to 50. Change one of the three and the others must follow.
constexpr double kTopZoneStart = 0.9;
// Numbers are written only while the section is no smaller than a tenth of the view.
constexpr double kNumbersRatio = 10.0;
// An absolute length in drawing units, added at both ends of the vertical line at x = 0. The
// horizontal watermark line takes its ends from the drawing's extents instead.
constexpr double kWatermarkLineOverhang = 10.0;
constexpr double kCutPointSeparation = 0.1;
constexpr int kTextAlignBottomCentre = 2;
constexpr int kTextAlignLeft = 5;

CCurve* Added(CQVKCurves& out)
{
    return out.AddNewCurve(nullptr);
}

// A negative colour leaves the curve's present colour alone; style and width are always set.
void Pen(CCurve& c, int colour, int style, int width)
{
    if (colour >= 0)
        c.SetColor(colour);
    c.CutAttributes().penStyle = style;
    c.CutAttributes().penWidth = width;
}

CCurve* AddCopy(CQVKCurves& out, const CCurve& source, int colour, int style, int width)
{
    CCurve* c = Added(out);
    c->Copy(source);
    // Set after the copy, so that whatever id the copy left is replaced. Callers that need an id
    // take it from a line or a marker, not from a copy.
    c->id = -1;
    Pen(*c, colour, style, width);
    return c;
}

// The curve is returned so that the caller can use its id, as the safe-point markers do.
CCurve* AddLine(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, int colour, int style)
{
    CCurve* c = Added(out);
    c->MakeSegment(a, b, CurveKind::Line);
    Pen(*c, colour, style, 0);
    return c;
}

void AddCircle(CQVKCurves& out, const CPoint2D& centre, double r, int colour, int width)
{
    CCurve* c = Added(out);
    c->MakeCircleCenterRadius(centre, r);
    Pen(*c, colour, 0, width);
}

void AddText(CQVKCurves& out, const std::string& text, const CPoint2D& at, double height, int alignment, int colour)
{
    CCurve* c = Added(out);
    TextParams p;
    p.content = text;
    p.insertPoint = at;
    p.height = height;
    p.alignment = alignment;
    MakeText(*c, p);
    c->SetColor(colour);
}

// A filled rectangle as a region; none when it cannot be made.
void AddZone(CQVKCurves& out, const CPoint2D& corner, double width, double height, int fill)
{
    CCurve outline(-1);
    if (!outline.MakeRectangle(corner, width, height, 0, 0))
        return;
    CCurve* zone = Added(out);
    if (!zone->MakeRegionFromCurve(outline)) {
        // The curve just added is the last one, so removing the last index takes back this zone
        // only and no half-made curve stays in the drawing.
        out.RemoveCurveAt(out.GetSize() - 1);
        return;
    }
    zone->SetColor(kZoneLineColour);
    SetHatchStyle(*zone, -1);
    SetFillColor(*zone, static_cast<int16_t>(fill));
    SetFillTransparency(*zone, static_cast<uint8_t>(kZoneTransparency));
}

std::string Number(int n)
{
    return std::to_string(n);
}

// Covers only what has been added up to the call, so the place of a call in the build order
// decides its result. Null entries and curves of kind 0 or less are skipped. The first real box is
// assigned rather than united, which keeps the default box out of the result.
CRect2D ExtentsOf(CQVKCurves& out)
{
    out.RecalcExtents(false);
    CRect2D box;
    bool first = true;
    for (int i = 0; i < out.GetSize(); ++i) {
        CCurve* c = out.GetAt(i);
        if (c == nullptr || c->GetKind() <= 0)
            continue;
        const CRect2D b = c->GetExtents();
        if (first)
            box = b;
        else
            box.Union(box, b);
        first = false;
    }
    return box;
}

// Two measures are mixed here: r is the extents of the revolution curve, while h is the top of its
// working copy. Band heights come from h; the cut-out strips sit at the bottom and top of r. A
// zone whose value does not exceed the threshold is left out.
void AddZones(CTwistRotPart& part, const TwistRotPreviewOptions& o, const CRect2D& r, double h, CQVKCurves& out)
{
    const TwistRotParameters& p = part.params;
    if (o.display.minAxis2D) {
        if (p.minAxisDistInternal > kZoneThreshold)
            AddZone(out, CPoint2D(0, kEndZoneShare * h), p.minAxisDistInternal, kInternalZoneShare * h, kMinAxisFill);
        if (p.minAxisDist[0] > kZoneThreshold)
            AddZone(out, CPoint2D(0, r.bottom), p.minAxisDist[0], kEndZoneShare * h, kMinAxisFill);
        if (p.minAxisDist[1] > kZoneThreshold)
            AddZone(out, CPoint2D(0, kTopZoneStart * h), p.minAxisDist[1], kEndZoneShare * h, kMinAxisFill);
    }
    if (o.display.cutOut2D) {
        // At least 1 wide, so the strips can still be seen when the profile reaches less far: a
        // right edge of 0.3 gives a width of 1.
        const double width = std::max(r.right, 1.0);
        if (p.cutoutOffset[0] > kZoneThreshold)
            AddZone(out, CPoint2D(0, r.bottom), width, p.cutoutOffset[0], kCutOutFill);
        if (p.cutoutOffset[1] > kZoneThreshold)
            AddZone(out, CPoint2D(0, r.top - p.cutoutOffset[1]), width, p.cutoutOffset[1], kCutOutFill);
    }
}

// Callers pass one curve as both arguments, so in height mode 1 it shows twice: solid where it
// lies and dotted, lower by the cut-out. With a cut-out of 2 the dotted copy runs 2 below the
// solid one. In other modes only the solid curve is drawn.
void AddHeightCurve(CQVKCurves& out, const CCurve& curve, const CCurve& working, int heightMode, double cutout,
                    int colour)
{
    if (heightMode == 1 && curve.GetKind() > 0) {
        CCurve* moved = AddCopy(out, curve, colour, kDotted, 0);
        moved->MoveCurve(0, -cutout);
    }
    if (working.GetKind() > 0)
        AddCopy(out, working, colour, 0, 2);
}

void AddWatermarkSection(CTwistRotPart& part, const TwistRotPreviewOptions& o, const CRect2D& r, double z,
                         CQVKCurves& out)
{
    // An invalid level skips the section and the cut marks, yet the rotation curve and the
    // horizontal line at z are still drawn.
    const bool valid = o.level >= 0 && o.level < part.m_sections.GetSize();
    if (valid) {
        twistrot::Points ring;
        for (const auto& v : *part.m_sections[o.level])
            ring.emplace_back(v->x, v->y);
        if (ring.size() >= 2) {
            // The outline has to be closed to become a region. The first point is repeated only
            // when the last one differs from it, which avoids a zero-length closing edge.
            if (std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) > 0)
                ring.push_back(ring.front());
            CCurve outline(-1);
            twistrot::SetPolyline(outline, ring);
            CCurve* section = Added(out);
            if (section->MakeRegionFromCurve(outline)) {
                SetHatchStyle(*section, -1);
                SetFillColor(*section, static_cast<int16_t>(kSectionFill));
                SetFillTransparency(*section, static_cast<uint8_t>(kSectionTransparency));
            } else {
                // No region could be made, so the bare outline is shown in its place and the
                // section does not vanish.
                section->Copy(outline);
                section->id = -1;
            }
            Pen(*section, -1, 0, 2);
        }
    }
    if (part.rotationCurve.GetKind() > 0)
        AddCopy(out, part.rotationCurve, -1, kDotted, 0);
    // Measured after the section and the rotation curve are in, so the line spans these too.
    const CRect2D e = ExtentsOf(out);
    AddLine(out, CPoint2D(e.left, z), CPoint2D(e.right, z), kWatermarkLineColour, kDotted);
    if (!valid)
        return;

    // There may be fewer edge lines than sections; higher levels then share the last one. With 5
    // edge lines, level 7 uses index 4.
    C3DPolyline& edges = *part.m_cutEdgeLines[std::min(o.level, part.m_cutEdgeLines.GetSize() - 1)];
    const C3DBox b = edges.GetExtents();
    // Taken from the profile, not from the section, so the marks keep their size while the level
    // moves.
    const double size = r.Width() + r.Height();
    const double radius = size * kPointRadiusShare;
    const double textHeight = size * kNumberHeightShare;
    const double bw = b.maxX - b.minX;
    const double bh = b.maxY - b.minY;
    // A section of 1 or less in either direction gets a single mark at the origin instead of
    // corner marks piled on each other.
    const bool large = bw > 1 && bh > 1;
    // For a profile 100 wide, a section 20 wide gives 5 and may be numbered, one 8 wide gives 12.5
    // and may not. The test of large comes first and so keeps a zero width or height out of the
    // divisions.
    const bool numbers = large && r.Width() / bw < kNumbersRatio && r.Height() / bh < kNumbersRatio;
    if (large) {
        for (int k = 0; k < edges.GetSize(); ++k) {
            const CPoint2D at(edges[k]->x, edges[k]->y);
            AddCircle(out, at, radius, -1, 1);
            if (numbers)
                AddText(out, Number(k + 1), CPoint2D(at.x, at.y + 0.5 * textHeight), textHeight, kTextAlignBottomCentre,
                        kTextColour);
        }
    } else {
        AddCircle(out, CPoint2D(0, 0), radius, -1, 1);
    }
    if (!o.display.cutPoints2D)
        return;
    for (int i = 0; i < part.m_cutTracks.GetSize(); ++i) {
        const C3DPolyline& track = *part.m_cutTracks[i];
        // A track is indexed by level; one that ends below this level has no point to show.
        if (o.level >= track.GetSize())
            continue;
        // Track points are polar: x holds the distance from the axis and z the angle in radians. A
        // distance of 10 at an angle of pi/2 lands at (0, 10).
        const double d = track[o.level]->x;
        const double u = track[o.level]->z;
        const CPoint2D p(d * std::cos(u), d * std::sin(u));
        AddCircle(out, p, radius, kCutPointColour, 1);
        if (numbers)
            AddText(out, Number(i + 1), CPoint2D(p.x, p.y + 0.5 * textHeight), textHeight, kTextAlignBottomCentre,
                    kCutPointColour);
        AddLine(out, p, CPoint2D(0, 0), kCutPointColour, kDotted);
        // Track i belongs to edge point i by index alone, and the counts may differ. The
        // connecting line is drawn only when the two points are visibly apart.
        if (i < edges.GetSize()) {
            const CPoint2D corner(edges[i]->x, edges[i]->y);
            if (std::hypot(corner.x - p.x, corner.y - p.y) > kCutPointSeparation)
                AddLine(out, p, corner, kCutPointColour, kDotted);
        }
    }
}

// Must run after all other drawing, since text size and position follow from the extents reached
// so far. Extents of 600 by 300 give a text height of 10, with the warning 20 right of the left
// edge and 20 below the bottom.
void AddTexts(CTwistRotPart& part, const TwistRotPreviewOptions& o, int q, CQVKCurves& out)
{
    const CRect2D e = ExtentsOf(out);
    const double t2 = (e.Width() + e.Height()) * kWarningHeightShare;
    const CPoint2D corner(e.left + 2 * t2, e.bottom - 2 * t2);
    const TwistRotParameters& p = part.params;
    const int bad = part.GetBadConcavities(q).GetSize();
    std::string warning;
    if (bad > 0 && o.display.warning2D) {
        warning = FormatText(TwistRotText(twistrot_msg::kBadConcavities), {bad});
        if (p.enableMultiquadrant)
            warning += TwistRotText(twistrot_msg::kMultiquadrantFixes);
    }
    // Appended on a line of its own, so a concavity warning found before is kept.
    if (!o.generated && o.display.warning2D)
        warning = warning.empty() ? kTwistRotNotGeneratedText : warning + "\n" + kTwistRotNotGeneratedText;
    if (!warning.empty())
        AddText(out, warning, corner, t2, kTextAlignBottomCentre, kTextColour);
    // Where the bad-concavity text goes: both may show together.
    if (part.ConcavitiesFixed() && o.display.warning2D)
        AddText(out, TwistRotText(twistrot_msg::kConcavitiesFixed), corner, t2, kTextAlignBottomCentre, kTextColour);
    if (p.enableMultiquadrant) {
        // The label is the quadrant's start angle, for example 180 for quadrant 2, set just above
        // end 1 of the working curve.
        const CPoint2D top = part.GetWorkingEndPoint(q, 1);
        AddText(out, Number(q * 90) + "\u00b0", CPoint2D(top.x - 0.2 * t2, top.y + 0.3 * t2), t2, kTextAlignLeft,
                kCutPointColour);
    }
}

}  // namespace

// The order of the steps matters: the watermark line and the texts read the extents of what is
// already in the drawing, so zones, curves and marks go in before them. Only the active quadrant's
// profile is drawn.
TwistRotPreviewResult BuildTwistRotPreview(CTwistRotPart& part, const TwistRotPreviewOptions& o, CQVKCurves& out)
{
    TwistRotPreviewResult result;
    out.RemoveAllCurves();
    const TwistRotParameters& p = part.params;
    // Keeps a stored quadrant outside 0 to 3 from indexing past the per-quadrant curves.
    const int q = std::clamp(p.activeQuadrant, 0, 3);
    CCurve& revolution = part.revolutionCurves[q];
    CCurve& working = part.workingRevolutionCurves[q];
    const CRect2D r = revolution.GetKind() > 0 ? revolution.GetExtents() : CRect2D();
    const CRect2D w = working.GetKind() > 0 ? working.GetExtents() : CRect2D();
    const double h = w.top;

    AddZones(part, o, r, h, out);
    // The axis.
    AddLine(out, CPoint2D(0, r.bottom - kWatermarkLineOverhang), CPoint2D(0, r.top + kWatermarkLineOverhang),
            kWorkingColour, kDotted);
    if (revolution.GetKind() > 0)
        AddCopy(out, revolution, -1, kDotted, 0);
    if (working.GetKind() > 0)
        AddCopy(out, working, kWorkingColour, 0, 3);

    if (o.display.concavities2D) {
        const double radius = (r.Width() + r.Height()) * kConcavityRadiusShare;
        for (const auto& c : part.GetBadConcavities(q))
            AddCircle(out, CPoint2D(c->x, c->y), radius, kConcavityColour, 2);
    }

    // Safe points are tied to the ends of the working curve, so without that curve neither lines
    // nor markers appear and both ids stay -1.
    if (working.GetKind() > 0) {
        for (int e = 0; e < 2; ++e) {
            const CPoint2D c = part.GetWorkingEndPoint(q, e);
            const CPoint2D s = part.GetSafePoint(q, e);
            CCurve* line = AddLine(out, c, s, kSafeLineColour, 0);
            if (!o.editSafePoints)
                continue;
            // The marker is given the id of its line, which links the two; the marker's own id
            // goes back to the dialog for dragging.
            result.safePointIds[e] = AddSafePointMarker(out, s, line->id);
        }
    }

    if (o.display.twist2D)
        AddHeightCurve(out, part.twistCurve, part.twistCurve, p.twistHeightMode, p.cutoutOffset[0], kTwistColour);
    for (int j = 0; j < 2; ++j)
        if (o.display.axis2D[j])
            AddHeightCurve(out, part.axisCurves[j], part.axisCurves[j], p.axisHeightMode[j], p.cutoutOffset[0],
                           kAxisColours[j]);

    // Stricter than the level test in the section drawing: the height is read from the section's
    // first point, so an empty section leaves it at 0.
    const bool valid = o.level >= 0 && o.level < part.m_sections.GetSize() && part.m_sections[o.level]->GetSize() > 0;
    if (valid)
        result.watermarkHeight = (*part.m_sections[o.level])[0]->z;
    if (o.display.watermark2D)
        AddWatermarkSection(part, o, r, result.watermarkHeight, out);
    AddTexts(part, o, q, out);
    // Repeated at the end because the texts were added after the last measurement.
    out.RecalcExtents(false);
    return result;
}

// The warning text is updated before the mesh is looked at, so it is current even when the
// function returns false.
bool BuildTwistRotScene(CTwistRotPart& part, const TwistRotDisplay& display, CDati3DView& scene)
{
    using namespace twistrot_scene;
    scene.bottomLeftText.clear();
    if (part.m_sectionConcavityWarning == 1)
        scene.bottomLeftText = TwistRotText(twistrot_msg::kSectionConcavities);
    scene.showBottomLeftText = display.warning3D;
    C3DObjectGroup& stl = *scene.groups.FindOrAdd(kStlGroup, true);
    if (part.m_mesh.solids.empty())
        return false;
    // Cleared only once a new mesh is known to exist; the early return above keeps the old one on
    // show.
    stl.meshes.clear();
    C3DBox box;
    for (const auto& solid : part.m_mesh.solids) {
        box = solid->GetExtents();
        C3DMeshObject& mesh = *stl.AddMesh();
        mesh.name = kStlGroup;
        mesh.color = static_cast<uint32_t>(part.params.rgb);
        mesh.sharpEdges = 0;
        mesh.smoothNormals = 0;
        mesh.smoothRevolution = display.smoothing3D;
        // The cut lines belong to the whole part, so each solid's object receives the full set.
        mesh.lineStarts.CopyFrom(part.m_wireStarts);
        mesh.lineEnds.CopyFrom(part.m_wireEnds);
        mesh.SetMesh(solid->triangles, true, true);
    }
    C3DObjectGroup& wm = *scene.groups.FindOrAdd(kWatermarkGroup, true);
    wm.polylines.RemoveAll();
    C3DPolylineObject& plane = *wm.polylines.AddNew();
    plane.name = kWatermarkGroup;
    plane.color = kWatermarkColour;
    plane.alpha = kWatermarkAlpha;
    plane.visible = display.watermark3D;
    // A starting height of half the box's top, 40 for a top of 80, until the plane is placed at
    // the watermark level.
    plane.transform.Translate(0, 0, 0.5 * box.maxZ, 0);
    const double x0 = box.minX - kWatermarkMargin;
    const double y0 = box.minY - kWatermarkMargin;
    const double x1 = box.maxX + kWatermarkMargin;
    const double y1 = box.maxY + kWatermarkMargin;
    // Two triangles with the same turning direction, sharing the diagonal from (x0, y0) to (x1,
    // y1). The points lie at z = 0, so the transform alone decides the height.
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
        plane.points.AddPoint(x, y, 0);
    scene.ComputeExtents();
    scene.Refresh();
    return true;
}

bool PlaceWatermarkPlane(CDati3DView& scene, double z, bool visible)
{
    // Passing false looks the group up without creating it, so a call before the scene is built
    // changes nothing.
    C3DObjectGroup* wm = scene.groups.FindOrAdd(twistrot_scene::kWatermarkGroup, false);
    if (wm == nullptr || wm->polylines.GetSize() == 0)
        return false;
    C3DPolylineObject& plane = *wm->polylines.GetAt(0);
    // Starting from identity makes z an absolute height: a plane built at 40 and placed at 25 ends
    // at 25, whatever moves came before.
    plane.transform.SetIdentity();
    plane.transform.Translate(0, 0, z, 0);
    plane.visible = visible ? 1 : 0;
    plane.FillTriangleVertices(twistrot_scene::kWatermarkShownAlpha);
    return true;
}
