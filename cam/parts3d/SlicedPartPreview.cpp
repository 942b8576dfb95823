/*
 * Turns a sliced part into the text, the 2D curves and the 3D scene groups of its dialog.
 * BuildSlicedPartScene refills the groups and leaves the selected plane at z 0; PlaceSelectedPlane
 * then only sets that plane's transform, so choosing another slice needs no rebuild, but the scene
 * must have been built first. The two share no pointers and meet through the group names.
 * BuildSlice2D does not touch the scene and can be called at any time.
 */
#include "cam/parts3d/SlicedPartPreview.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

namespace {

// Two triangles over the box grown by the margin, at height z.
void AddPlane(C3DPolylineObject& plane, const C3DBox& box, double z)
{
    const double x0 = box.minX - kSlicedPlaneMargin, x1 = box.maxX + kSlicedPlaneMargin;
    const double y0 = box.minY - kSlicedPlaneMargin, y1 = box.maxY + kSlicedPlaneMargin;
    // The points go in threes, one triangle each. Both triangles share the diagonal from (x0, y0)
    // to (x1, y1) and are wound counter-clockwise seen from above.
    plane.points.AddPoint(x0, y0, z);
    plane.points.AddPoint(x1, y0, z);
    plane.points.AddPoint(x1, y1, z);
    plane.points.AddPoint(x0, y0, z);
    plane.points.AddPoint(x1, y1, z);
    plane.points.AddPoint(x0, y1, z);
}

void AddLine(CQVKCurves& out, double x0, double y0, double x1, double y1)
{
    CCurve& c = *out.AddNewCurve(nullptr);
    c.BeginPolyline(x0, y0);
    c.AddPoint(x1, y1);
    c.UpdatePathBox();
}

}  // namespace

std::string SliceListLine(const CSliceStl& slice, const CUnitOfMeasure& unit)
{
    return "dz: " + unit.FormatLength(slice.ThicknessMM) + " - z: " + unit.FormatLength(slice.height);
}

void BuildSlicedPartScene(CPartStlSlice& part, CDati3DView& scene, bool showAll, bool smoothing)
{
    scene.bottomLeftText.clear();
    C3DObjectGroup& stl = *scene.groups.FindOrAdd(kSlicedSolidGroup, true);
    stl.meshes.clear();
    C3DObjectGroup& selected = *scene.groups.FindOrAdd(kSlicedPlaneGroup, true);
    selected.polylines.RemoveAll();
    C3DObjectGroup& all = *scene.groups.FindOrAdd(kSlicedAllPlanesGroup, true);
    all.polylines.RemoveAll();
    // The groups are already emptied at this point, so a part without triangles clears the old
    // picture instead of leaving it on show.
    if (part.solid.triangles.empty()) {
        scene.ComputeExtents();
        scene.Refresh();
        return;
    }
    const C3DBox box = part.solid.GetExtents();
    C3DMeshObject& mesh = *stl.AddMesh();
    mesh.name = kSlicedSolidGroup;
    mesh.color = static_cast<uint32_t>(part.Rgb);
    mesh.smoothNormals = smoothing ? 1 : 0;
    mesh.sharpEdges = 1;
    mesh.SetMesh(part.solid.triangles, true, false);
    // The section contours at each plane, apart from the solid's own edges.
    C3DMeshObject& sections = *stl.AddMesh();
    sections.name = "Sections";
    sections.sharpEdges = 0;
    // The last entry of the list is left out, as in the showAll loop below: five slices give
    // contours for indices 0 to 3.
    for (int i = 0; i + 1 < part.slices.GetSize(); ++i) {
        const CSliceOutlines* o = part.slices[i].FindOutlines();
        if (o == nullptr)
            continue;
        const double z = part.slices[i].height;
        for (int k = 0; k < o->section.GetSize(); ++k) {
            CPointList nodes;
            if (!GetNodePoints(*o->section.GetAt(k), nodes) || nodes.GetSize() < 2)
                continue;
            for (int j = 0; j < nodes.GetSize(); ++j) {
                const CPoint2D& a = *nodes.GetAt(j);
                // The modulo closes the contour: with four nodes the last edge runs from node 3
                // back to node 0.
                const CPoint2D& b = *nodes.GetAt((j + 1) % nodes.GetSize());
                sections.lineStarts.AddPoint(a.x, a.y, z);
                sections.lineEnds.AddPoint(b.x, b.y, z);
            }
        }
    }
    C3DMeshObject& axis = *stl.AddMesh();
    axis.name = "Axis";
    const double h = box.SizeZ();
    // A solid from z 0 to 50 gets an axis from -10 to 60.
    axis.lineStarts.AddPoint(0, 0, box.minZ - kSlicedAxisBeyond * h);
    axis.lineEnds.AddPoint(0, 0, box.maxZ + kSlicedAxisBeyond * h);

    C3DPolylineObject& plane = *selected.polylines.AddNew();
    plane.color = kSlicedPlaneColour;
    plane.alpha = kSlicedPlaneAlpha;
    // The points stay at z 0 and the level comes from the transform alone, so a rebuild loses the
    // selection until PlaceSelectedPlane is called again.
    AddPlane(plane, box, 0.0);
    if (showAll) {
        // With one slice or none the index starts below zero and no plane is added.
        for (int i = part.slices.GetSize() - 2; i >= 0; --i) {
            C3DPolylineObject& p = *all.polylines.AddNew();
            p.color = kSlicedAllPlanesColour;
            p.alpha = kSlicedAllPlanesAlpha;
            AddPlane(p, box, part.slices[i].height);
        }
    }
    scene.ComputeExtents();
    scene.Refresh();
}

void PlaceSelectedPlane(const CPartStlSlice& part, CDati3DView& scene, int s)
{
    if (s < 0 || s >= part.slices.GetSize())
        return;
    // The group is looked up without being made, so a call before the scene is built does nothing.
    C3DObjectGroup* group = scene.groups.FindOrAdd(kSlicedPlaneGroup, false);
    if (group == nullptr)
        return;
    for (int k = 0; k < group->polylines.GetSize(); ++k) {
        C3DPolylineObject& plane = *group->polylines.GetAt(k);
        // The transform is reset first so that moves do not add up: going from level 10 to level
        // 25 must give 25, not 35.
        plane.transform.SetIdentity();
        plane.transform.Translate(0, 0, part.slices[s].height, 0);
    }
}

void BuildSlice2D(CPartStlSlice& part, int s, CQVKCurves& out)
{
    // The old curves go before the checks, so a bad index shows an empty preview rather than the
    // previous slice.
    out.RemoveAllCurves();
    if (s < 0 || s >= part.slices.GetSize() || part.solid.triangles.empty())
        return;
    const C3DBox box = part.solid.GetExtents();
    // Both axis lines use this one margin, taken from the Z and X sizes: 40 high and 60 wide gives
    // 10 on every end.
    const double m = (box.SizeZ() + box.SizeX()) * kSlicedAxisMargin;
    AddLine(out, box.minX - m, 0, box.maxX + m, 0);
    AddLine(out, 0, box.minY - m, 0, box.maxY + m);
    const CSliceOutlines* o = part.slices[s].FindOutlines();
    // A slice without outlines still shows the two axis lines.
    if (o == nullptr)
        return;
    for (int k = 0; k < o->sectionRegions.GetSize(); ++k)
        out.AddNewCurve(nullptr)->Copy(*o->sectionRegions.GetAt(k));
}
