// The 2D and 3D pictures of an STL part.

#include "cam/parts3d/StlPartPreview.h"

#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/SafePointDrag.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>

namespace {

// Rotation angles are held in radians; this factor turns them into degrees for the captions.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Length of the axis drawn without a rotation.
constexpr double kBareAxisLength = 100.0;
// The axis line runs this share of the drawing's height beyond it, each end.
constexpr double kAxisOverrun = 0.2;
// The caption's height by the sum of the solid's sizes.
constexpr double kCaptionHeightFactor = 0.01;
constexpr int kCaptionAlignment = 2;
// Minimum axis zones are this share of the profile's height tall.
constexpr double kMinAxisZoneHeight = 0.1;
// The axis and the untwisted plane run beyond the solid by these shares of its height.
constexpr double kAxisBeyondSolid = 0.2;
constexpr double kPlaneBeyondSolid = 0.1;
// The plane reaches this far beyond the solid's largest radius.
constexpr double kPlaneRadiusFactor = 1.1;
// The ribbon of a twisted plane ends at kStlPlaneStrips / (kStlPlaneStrips + 1) of the height.
constexpr double kRibbonStep = 1.0 / (kStlPlaneStrips + 1);

// The new line is returned so that the caller can set its pen style or take its id.
CCurve& AddLine(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, int colour)
{
    CCurve& c = *out.AddNewCurve(nullptr);
    c.MakeTwoPointPolyline(a, b);
    c.SetColor(colour);
    return c;
}

void AddPolyline(CQVKCurves& out, const CPointList& points, int colour, int penStyle, int penWidth)
{
    // A profile or cut path that is still empty, or a single point, adds no curve at all.
    if (points.GetSize() < 2)
        return;
    CCurve& c = *out.AddNewCurve(nullptr);
    c.BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
    for (int k = 1; k < points.GetSize(); ++k)
        c.AddPoint(points.GetAt(k)->x, points.GetAt(k)->y);
    c.UpdatePathBox();
    c.SetColor(colour);
    c.CutAttributes().penStyle = penStyle;
    c.CutAttributes().penWidth = penWidth;
}

void AddZone(CQVKCurves& out, const CPoint2D& corner, double w, double h, int fill)
{
    CCurve outline(1);
    if (!outline.MakeRectangle(corner, w, h, 0.0, 0.0))
        return;
    CCurve& region = *out.AddNewCurve(nullptr);
    // The region is made inside the collection, so on failure it has to be taken out again or an
    // empty curve would stay in the drawing.
    if (MakeRegion(region, outline, false, false, false) <= 0) {
        out.RemoveLastCurve();
        return;
    }
    region.SetColor(kStlZoneColour);
    SetFillColor(region, static_cast<int16_t>(fill));
    SetFillTransparency(region, static_cast<uint8_t>(kStlZoneTransparency));
}

CRect2D Bounds(const CPointList& points)
{
    return points.GetBounds();
}

}  // namespace

std::string StlPlaneGroupName(int i)
{
    // The number keeps these names apart from the bare group name, which belongs to the single
    // plane of an untwisted part.
    return std::string(kStlPlaneGroup) + std::to_string(i);
}

std::string StlRotationCaption(CStlPart& part, int i)
{
    if (i < 0 || i >= part.rotations.GetSize())
        return {};
    const CStlRotation& r = part.rotations[i];
    // Only twisted parts show the number of the rotation, counted from one: index 0 reads as 1. An
    // angle of pi / 2 reads as 90.
    if (part.rotations.twisted != 0)
        return FormatText(StlPartText(IDS_STL_PART_TWISTED_CAPTION),
                          {static_cast<long long>(i + 1), r.angle * kDegrees});
    return FormatText(StlPartText(IDS_STL_PART_ROTATION_CAPTION), {r.angle * kDegrees});
}

C3DMeshObject* StlPartMeshObject(CDati3DView& scene)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(kStlPartGroup, false);
    // The first mesh is the part itself because the scene builders add it before the axis; that
    // order must stay.
    return group != nullptr && !group->meshes.empty() ? group->meshes.front().get() : nullptr;
}

// A negative index asks for the single plane of an untwisted part, any other for the ribbon of
// that rotation. Nothing is made when it is missing.
C3DPolylineObject* StlPlaneObject(CDati3DView& scene, int twistedIndex)
{
    C3DObjectGroup* group =
        scene.groups.FindOrAdd(twistedIndex < 0 ? std::string(kStlPlaneGroup) : StlPlaneGroupName(twistedIndex), false);
    return group != nullptr && group->polylines.GetSize() > 0 ? group->polylines.GetAt(0) : nullptr;
}

// Adds the zones first, then the profiles, the cut path with its safe lines, the axis and the
// caption. When a scene is given it also turns or reveals the 3D plane for rotation i, so both
// pictures show the same rotation. The caption text is returned, or an empty string when i is
// outside the list.
std::string BuildStlPart2DPreview(CStlPart& part, int i, const StlPreviewSwitches& switches, CQVKCurves& out,
                                  CDati3DView* scene, std::array<int32_t, 2>* safePointIds)
{
    out.RemoveAllCurves();
    // The ids are reset before the first return, so the caller is not left with ids of curves that
    // were just removed.
    if (safePointIds != nullptr)
        *safePointIds = {-1, -1};
    // Without a valid rotation only the bare axis is drawn, and the planes in the scene stay as
    // they were.
    if (i < 0 || i >= part.rotations.GetSize()) {
        AddLine(out, CPoint2D(0, 0), CPoint2D(0, kBareAxisLength), kStlAxisColour).CutAttributes().penStyle =
            kStlDottedPen;
        return {};
    }
    CStlRotation& r = part.rotations[i];
    // Bounds with top above bottom.
    const CRect2D raw = Bounds(r.halfProfile);
    // The minimum and maximum make the arithmetic below independent of which of the two fields
    // holds the larger value.
    const double bottom = std::min(raw.top, raw.bottom), top = std::max(raw.top, raw.bottom);
    const double right = raw.right;
    if (switches.cutoutZones) {
        // Cutout zones reach from the axis at x 0 to the profile's right edge; offsets not above
        // the minimum size draw nothing.
        if (part.cutoutOffset[0] > kStlZoneMinSize)
            AddZone(out, CPoint2D(0, bottom), right, part.cutoutOffset[0], kStlCutoutFill);
        // The height is negative so that the zone hangs down from the top: a top of 100 and an
        // offset of 5 cover 95 to 100.
        if (part.cutoutOffset[1] > kStlZoneMinSize)
            AddZone(out, CPoint2D(0, top), right, -part.cutoutOffset[1], kStlCutoutFill);
    }
    if (switches.minAxisZones) {
        // The zone height is a share of top, which equals the profile's height when the bottom is
        // at 0. With a top of 200 both zones are 20 tall and the upper one starts at 180.
        if (part.minAxisDistance[0] > kStlZoneMinSize)
            AddZone(out, CPoint2D(0, bottom), part.minAxisDistance[0], kMinAxisZoneHeight * top, kStlMinAxisFill);
        if (part.minAxisDistance[1] > kStlZoneMinSize)
            AddZone(out, CPoint2D(0, (1.0 - kMinAxisZoneHeight) * top), part.minAxisDistance[1],
                    kMinAxisZoneHeight * top, kStlMinAxisFill);
    }
    AddPolyline(out, r.profileWork, kStlWorkColour, kStlDottedPen, 0);
    AddPolyline(out, r.halfProfile, kStlWorkColour, kStlDottedPen, 0);
    AddPolyline(out, r.cutPath, kStlCutPathColour, 0, kStlCutPathPenWidth);
    // The safe points hang on the two ends of the cut path, so a path of fewer than two points has
    // none.
    if (r.cutPath.GetSize() > 1)
        for (int e = 0; e < 2; ++e) {
            const CPoint2D safe = r.GetSafePoint(e, part);
            // The line's id is handed to the marker below, which ties the marker to the line it
            // ends.
            const int32_t lineId = AddLine(out, r.GetCutPathEnd(e), safe, kStlSafeLineColour).id;
            // Outside editing no markers are made and the returned ids stay at -1.
            if (switches.editSafePoints) {
                const int32_t id = AddSafePointMarker(out, safe, lineId);
                if (safePointIds != nullptr)
                    (*safePointIds)[static_cast<std::size_t>(e)] = id;
            }
        }

    if (scene != nullptr) {
        // A twisted part has one ribbon per rotation, so choosing a rotation means showing its
        // ribbon and hiding the others.
        if (part.rotations.twisted != 0) {
            for (int k = 0; k < part.rotations.GetSize(); ++k)
                if (C3DPolylineObject* plane = StlPlaneObject(*scene, k)) {
                    // The ribbon's points already contain the angle, so its transform has to stay
                    // neutral.
                    plane->transform.SetIdentity();
                    plane->visible = k == i ? 1 : 0;
                }
        } else if (C3DPolylineObject* plane = StlPlaneObject(*scene)) {
            // The single plane is turned instead. The reset keeps turns from adding up: from 30 to
            // 90 degrees must give 90, not 120. The minus sign matches the one used for the ribbon
            // angles in BuildStlPart3DScene.
            plane->transform.SetIdentity();
            plane->transform.RotateZ(-r.angle, 0);
        }
    }

    // The extents are needed before the axis is added, because the axis length is derived from
    // everything drawn so far.
    out.RecalcExtents(false);
    const CRect2D e = out.GetExtents(false);
    const double low = std::min(e.top, e.bottom), high = std::max(e.top, e.bottom);
    // A drawing from 0 to 100 gives an overrun of 20, so the axis runs from -20 to 120.
    const double h = kAxisOverrun * (high - low);
    AddLine(out, CPoint2D(0, high + h), CPoint2D(0, low - h), kStlAxisColour).CutAttributes().penStyle = kStlDottedPen;
    const C3DBox solid = part.solid.GetExtents();
    // The caption scales with the solid, not with the drawing: sizes of 100, 100 and 200 give a
    // text height of 4.
    const double t = kCaptionHeightFactor * (solid.SizeX() + solid.SizeY() + solid.SizeZ());
    TextParams text;
    text.content = StlRotationCaption(part, i);
    // With an overrun of 20 the caption sits 4 to the right of the drawing's middle, and with a
    // text height of 4 it sits 8 below the drawing's lowest point.
    text.insertPoint = CPoint2D((e.left + e.right) / 2.0 + kAxisOverrun * h, low - 2.0 * t);
    text.height = t;
    text.alignment = kCaptionAlignment;
    CCurve& caption = *out.AddNewCurve(nullptr);
    MakeText(caption, text);
    caption.SetColor(kStlAxisColour);
    // The second pass takes the axis and the caption into the extents.
    out.RecalcExtents(false);
    return text.content;
}

// Returns the number of ribbon groups it filled, 0 for an untwisted or empty part. The caller
// keeps that number and passes it as planeGroupsBefore next time; with a smaller value, ribbons of
// rotations that no longer exist would stay in the scene.
int BuildStlPart3DScene(CStlPart& part, CDati3DView& scene, int displayType, bool smoothing,
                        const CTransform3D& previewTransform, bool planeVisible, int planeGroupsBefore)
{
    scene.bottomLeftText.clear();
    C3DObjectGroup& stl = *scene.groups.FindOrAdd(kStlPartGroup, true);
    stl.meshes.clear();
    if (C3DObjectGroup* plane = scene.groups.FindOrAdd(kStlPlaneGroup, false))
        plane->polylines.RemoveAll();
    // The old ribbons are emptied whatever the new part is, so switching from twisted to untwisted
    // leaves none behind.
    for (int k = 0; k < planeGroupsBefore; ++k)
        if (C3DObjectGroup* plane = scene.groups.FindOrAdd(StlPlaneGroupName(k), false))
            plane->polylines.RemoveAll();
    // The check comes after the clearing, so a part without triangles ends with an empty scene.
    if (part.solid.triangles.empty()) {
        scene.ComputeExtents();
        scene.Refresh();
        return 0;
    }
    C3DMeshObject& mesh = *stl.AddMesh();
    mesh.name = kStlPartGroup;
    mesh.color = displayType == 1 ? kStlFinalPartColour : static_cast<uint32_t>(part.colour);
    // Smoothed normals are used for display type 0 only; the cut mesh of type 1 keeps its facets.
    mesh.smoothNormals = smoothing && displayType == 0 ? 1 : 0;
    mesh.smoothRevolution = 0;
    mesh.sharpEdges = 1;
    // The preview transform goes on the mesh alone. The axis and the planes are laid out from the
    // solid's own box and do not follow it.
    mesh.transform = previewTransform;
    // Type 1 shows the cut mesh, but the box and the radius below still come from the part, so the
    // axis and planes keep their size when the display type changes.
    mesh.SetMesh(displayType == 1 ? part.cutMesh.triangles : part.solid.triangles, true, false);

    const C3DBox box = part.solid.GetExtents();
    C3DMeshObject& axis = *stl.AddMesh();
    axis.name = "Axis";
    axis.lineStarts.AddPoint(0, 0, box.minZ - kAxisBeyondSolid * box.SizeZ());
    axis.lineEnds.AddPoint(0, 0, box.maxZ + kAxisBeyondSolid * box.SizeZ());

    const double radius = kPlaneRadiusFactor * part.GetMaxRadius();
    int groups = 0;
    if (part.rotations.twisted != 0) {
        const double L = part.GetHeight();
        // If there were 9 strips on a height of 100, each would be 10 tall and the ribbon would
        // end at 90.
        const double s = L * kRibbonStep;
        for (int k = 0; k < part.rotations.GetSize(); ++k) {
            C3DObjectGroup& group = *scene.groups.FindOrAdd(StlPlaneGroupName(k), true);
            group.polylines.RemoveAll();
            C3DPolylineObject& plane = *group.polylines.AddNew();
            plane.color = kStlPlaneColour;
            plane.alpha = kStlPlaneAlpha;
            // Ribbons start hidden; BuildStlPart2DPreview shows the one of the chosen rotation, so
            // it has to run after this with the same scene.
            plane.visible = 0;
            CStlRotation& r = part.rotations[k];
            for (int j = 0; j < kStlPlaneStrips; ++j) {
                const double z0 = j * s, z1 = (j + 1) * s;
                // The angle is read at both edges of the strip. The upper edge of one strip and
                // the lower edge of the next use the same z, so the ribbon has no gaps.
                const double a0 = -r.GetAngleAt(z0, L), a1 = -r.GetAngleAt(z1, L);
                // Two triangles make each strip, sharing the edge from the axis at z0 to the outer
                // point at z1.
                plane.points.AddPoint(0, 0, z0);
                plane.points.AddPoint(radius * std::cos(a0), radius * std::sin(a0), z0);
                plane.points.AddPoint(radius * std::cos(a1), radius * std::sin(a1), z1);
                plane.points.AddPoint(0, 0, z0);
                plane.points.AddPoint(radius * std::cos(a1), radius * std::sin(a1), z1);
                plane.points.AddPoint(0, 0, z1);
            }
        }
        groups = part.rotations.GetSize();
    } else {
        C3DObjectGroup& group = *scene.groups.FindOrAdd(kStlPlaneGroup, true);
        // The group was emptied at the start, so this is the plane StlPlaneObject finds at index
        // 0.
        C3DPolylineObject& plane = *group.polylines.AddNew();
        plane.color = kStlPlaneColour;
        plane.alpha = kStlPlaneAlpha;
        plane.visible = planeVisible ? 1 : 0;
        const double low = box.minZ - kPlaneBeyondSolid * box.SizeZ();
        const double high = box.maxZ + kPlaneBeyondSolid * box.SizeZ();
        // The plane is a half plane from the Z axis along positive X at y 0, as two triangles. It
        // stands for angle 0 until the 2D preview turns it.
        for (const auto& [x, z] : {std::pair{0.0, low}, std::pair{radius, low}, std::pair{radius, high},
                                   std::pair{0.0, low}, std::pair{radius, high}, std::pair{0.0, high}})
            plane.points.AddPoint(x, 0, z);
    }
    scene.ComputeExtents();
    scene.Refresh();
    return groups;
}

// Shows the whole solid with the section outlines and one horizontal plane. The outlines are
// stored as lines of the part's own mesh, and the plane is left at z 0 for PlaceStlSlicePlane to
// move.
void BuildStlRotationsScene(CStlPart& part, const CSlicesStlArray& sections, CDati3DView& scene)
{
    scene.bottomLeftText.clear();
    C3DObjectGroup& stl = *scene.groups.FindOrAdd(kStlPartGroup, true);
    stl.meshes.clear();
    C3DObjectGroup& slice = *scene.groups.FindOrAdd(kStlSlicePlaneGroup, true);
    slice.polylines.RemoveAll();
    // Both groups are already emptied here, so the previous part disappears even when there is
    // nothing new to show.
    if (part.solid.triangles.empty()) {
        scene.ComputeExtents();
        scene.Refresh();
        return;
    }
    C3DMeshObject& mesh = *stl.AddMesh();
    mesh.name = kStlPartGroup;
    mesh.color = static_cast<uint32_t>(part.colour);
    mesh.smoothNormals = 0;
    mesh.smoothRevolution = 0;
    mesh.sharpEdges = 1;
    mesh.SetMesh(part.solid.triangles, true, false);
    // The outlines of the sections, from the last to the first.
    for (int i = sections.GetSize() - 1; i >= 0; --i) {
        const CSliceStl& s = sections[i];
        for (const StlContour& ring : s.regions) {
            const int n = ring.GetSize();
            // An empty ring skips this loop, so the modulo below never divides by zero.
            for (int k = 0; k < n; ++k) {
                const CPoint2D& a = *ring.GetAt(k);
                // The last point is joined to the first: in a ring of four points the final line
                // runs from point 3 to point 0.
                const CPoint2D& b = *ring.GetAt((k + 1) % n);
                mesh.lineStarts.AddPoint(a.x, a.y, s.height);
                mesh.lineEnds.AddPoint(b.x, b.y, s.height);
            }
        }
    }
    const C3DBox box = part.solid.GetExtents();
    C3DMeshObject& axis = *stl.AddMesh();
    axis.name = "Axis";
    axis.lineStarts.AddPoint(0, 0, box.minZ - kAxisBeyondSolid * box.SizeZ());
    axis.lineEnds.AddPoint(0, 0, box.maxZ + kAxisBeyondSolid * box.SizeZ());
    C3DPolylineObject& plane = *slice.polylines.AddNew();
    plane.color = kStlSlicePlaneColour;
    plane.alpha = kStlPlaneAlpha;
    C3DBox grown = box;
    // The plane reaches 10 beyond the solid on each side; only the X and Y limits of the grown box
    // are used.
    grown.Inflate(10.0);
    for (const auto& [x, y] :
         {std::pair{grown.minX, grown.minY}, std::pair{grown.maxX, grown.minY}, std::pair{grown.maxX, grown.maxY},
          std::pair{grown.minX, grown.minY}, std::pair{grown.maxX, grown.maxY}, std::pair{grown.minX, grown.maxY}})
        plane.points.AddPoint(x, y, 0.0);
    scene.ComputeExtents();
    scene.Refresh();
}

// Returns false when BuildStlRotationsScene has not yet put a plane in the scene.
bool PlaceStlSlicePlane(CDati3DView& scene, double z)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(kStlSlicePlaneGroup, false);
    if (group == nullptr || group->polylines.GetSize() == 0)
        return false;
    C3DPolylineObject& plane = *group->polylines.GetAt(0);
    // Each placing starts from the identity, so z is a level and not a step from the last
    // position.
    plane.transform.SetIdentity();
    plane.transform.Translate(0.0, 0.0, z, 0);
    return true;
}

// Changes only the part; the 2D preview has to be built again to show the new position. False
// means that nothing was changed.
bool MoveStlSafePoint(CStlPart& part, int i, int e, const CPoint2D& dropped)
{
    // The cut path needs two points for the ends the drop is measured from.
    if (i < 0 || i >= part.rotations.GetSize() || part.rotations[i].cutPath.GetSize() < 2)
        return false;
    // Any value other than 0 means the second end, which keeps the index within the two entries.
    const std::size_t end = e == 0 ? 0 : 1;
    const SafePointPlacement placed =
        SafePointFromDrop(part.rotations[i].GetCutPathEnd(static_cast<int>(end)), dropped);
    // The offset and angle are stored on the part and not on the rotation, so a drop made in one
    // rotation moves the safe point of that end in the others too.
    part.safeOffset[end] = placed.offset;
    part.safeAngle[end] = placed.angle;
    return true;
}
