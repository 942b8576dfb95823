/*
 * Rebuilds the preview from nothing on each call. BuildStlGroup empties the scene and adds the
 * solid, the section lines and the axis; the two Rebuild functions then add the pieces, and Finish
 * runs last. The outlines and tapered parts are only read from the slices, so they must be built
 * beforehand. Group names come from the slice and part indexes, which lets a caller find a piece's
 * group again through the same name functions.
 */
#include "cam/parts3d/SliceCuttingScene.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/StlPartSections.h"
#include "cam/parts3d/TaperedScene.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/model/entities/EntityFaces.h"
#include "mesh/CDati3DView.h"

#include <vector>

namespace {

// The pieces' faces lie in the XY plane of the scene.
constexpr int kPlaneXY = 0;

// Parity is that of the index from 0, so the top slice counts as even.
uint32_t SliceColour(int slice)
{
    return slice % 2 != 0 ? slice_scene::kOddSliceColour : slice_scene::kEvenSliceColour;
}

// The solid, the section lines of every slice but the last, the axis.
bool BuildStlGroup(CDati3DView& scene, CPartStlSlice& part, const SliceSceneOptions& options)
{
    // Emptying the scene first keeps groups of an earlier build with more slices or parts from
    // staying behind.
    scene.groups.RemoveAll();
    C3DObjectGroup& stl = *scene.groups.FindOrAdd(slice_scene::kStlGroup, true);
    stl.visible = options.showStl ? 1 : 0;
    if (part.solid.triangles.empty())
        return false;
    C3DMeshObject& mesh = *stl.AddMesh();
    mesh.name = slice_scene::kStlObject;
    mesh.color = static_cast<uint32_t>(part.Rgb);
    mesh.smoothNormals = options.smoothing ? 1 : 0;
    mesh.smoothRevolution = 0;
    mesh.SetMesh(part.solid.triangles, true, false);
    C3DMeshObject& lines = *stl.AddMesh();
    lines.name = slice_scene::kLinesObject;
    lines.color = slice_scene::kLinesColour;
    for (int i = 0; i + 1 < part.slices.GetSize(); ++i) {
        CSliceStl& s = part.slices[i];
        for (const StlContour& ring : s.regions) {
            const int n = ring.GetSize();
            for (int k = 0; k < n; ++k) {
                const CPoint2D& a = *ring.GetAt(k);
                // The modulo closes the ring: with 4 points the last segment runs from point 3
                // back to point 0.
                const CPoint2D& b = *ring.GetAt((k + 1) % n);
                lines.lineStarts.AddPoint(a.x, a.y, s.height);
                lines.lineEnds.AddPoint(b.x, b.y, s.height);
            }
        }
    }
    const C3DBox box = part.solid.GetExtents();
    C3DObjectGroup& axisGroup = *scene.groups.FindOrAdd(slice_scene::kAxisGroup, true);
    C3DMeshObject& axis = *axisGroup.AddMesh();
    // A solid from Z 0 to 100 gets an axis from -20 to 120, through X and Y zero.
    axis.lineStarts.AddPoint(0, 0, box.minZ - slice_scene::kAxisBeyond * box.SizeZ());
    axis.lineEnds.AddPoint(0, 0, box.maxZ + slice_scene::kAxisBeyond * box.SizeZ());
    return true;
}

void AddPiece(C3DObjectGroup& group, CTaperedPart& piece, const CSliceStl& slice, uint32_t colour)
{
    // Shown as drawn, not mirrored, while it builds.
    piece.m_displayFlag = 1;
    // All three colours are the same, so the slice's colour alone tells its pieces from those of
    // the next slice.
    TaperedSceneColours colours;
    colours.left = colour;
    colours.right = colour;
    colours.borders = colour;
    BuildTaperedPartObjects(piece, group, slice.height, slice.height + slice.ThicknessMM, colours);
    // The flag ends at 0 whatever it held on entry.
    piece.m_displayFlag = 0;
}

// A piece with vertical walls: the outline (islands as holes) filled at the
// slice's two levels, the walls between them, and the outline's edges at both
// levels drawn on the walls.
void AddUntaperedPiece(C3DObjectGroup& group, CCurve& outline, const CSliceStl& slice, uint32_t colour)
{
    // The group may already hold the polylines of the slice's earlier outlines. Starting at the
    // old count keeps their edges from being added a second time.
    const int first = group.polylines.GetSize();
    if (!BuildPrismFaces(outline, group.polylines, slice.height, slice.ThicknessMM, kPlaneXY, colour, colour, true,
                         true))
        return;
    for (int k = first; k < group.polylines.GetSize(); ++k) {
        C3DPolylineObject& object = *group.polylines.GetAt(k);
        if (object.flatShaded != 0)
            continue;  // a face
        // Each wall step is two triangles (bottom, top, next top; bottom,
        // next top, next bottom): its bottom and its top edge.
        const C3DPointArray& p = object.points;
        // Points v and v + 5 are the bottom edge, v + 1 and v + 2 the top edge. With 12 points the
        // loop takes v = 0 and v = 6, and an incomplete last group of six is passed over.
        for (std::size_t v = 0; v + 5 < p.size(); v += 6) {
            object.lineStarts.AddPointCopy(*p[v]);
            object.lineEnds.AddPointCopy(*p[v + 5]);
            object.lineStarts.AddPointCopy(*p[v + 1]);
            object.lineEnds.AddPointCopy(*p[v + 2]);
        }
    }
}

// Called after the last piece, because the extents have to take in every group.
void Finish(CDati3DView& scene)
{
    scene.ComputeExtents();
    scene.Refresh();
}

}  // namespace

std::string TaperedSliceGroupName(SliceItemKey key)
{
    return "iSlice#" + std::to_string(key.slice) + "-iParteSlice#" + std::to_string(key.part);
}

std::string UntaperedSliceGroupName(int slice)
{
    return "Part#" + std::to_string(slice);
}

bool RebuildTaperedSliceScene(CDati3DView& scene, CPartStlSlice& part, const SliceSceneOptions& options,
                              const std::function<bool(SliceItemKey)>& checked)
{
    if (!BuildStlGroup(scene, part, options))
        return false;
    for (int s = 0; s < part.slices.GetSize(); ++s) {
        CSliceStl& slice = part.slices[s];
        CParts3D& parts = slice.Outlines().taperedParts;
        for (int p = 0; p < parts.GetSize(); ++p) {
            C3DObjectGroup& group = *scene.groups.FindOrAdd(TaperedSliceGroupName({s, p}), true);
            // An unchecked piece is built as well and only hidden, so showing it later needs no
            // rebuild of its geometry.
            group.visible = checked({s, p}) ? 1 : 0;
            AddPiece(group, *parts.GetAt(p), slice, SliceColour(s));
        }
    }
    Finish(scene);
    return true;
}

bool RebuildUntaperedSliceScene(CDati3DView& scene, CPartStlSlice& part, const SliceSceneOptions& options,
                                const std::function<bool(int slice)>& checked)
{
    if (!BuildStlGroup(scene, part, options))
        return false;
    for (int s = 0; s < part.slices.GetSize(); ++s) {
        CSliceStl& slice = part.slices[s];
        // Each slice gets its group even when it has no outline, and all outlines of one slice
        // share that group, so they show and hide together.
        C3DObjectGroup& group = *scene.groups.FindOrAdd(UntaperedSliceGroupName(s), true);
        group.visible = checked(s) ? 1 : 0;
        CQVKCurves& outline = slice.Outlines().untaperedOutline;
        for (int i = 0; i < outline.GetSize(); ++i)
            AddUntaperedPiece(group, *outline.GetAt(i), slice, SliceColour(s));
    }
    Finish(scene);
    return true;
}
