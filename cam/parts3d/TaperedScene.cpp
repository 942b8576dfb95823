// Tapered parts and their cutting paths as objects of a 3D scene: the two
// faces as outlines at their depths along the wire, the side surface between
// them, and the wire positions of the paths. A drawing point (x, y) at depth z
// is the scene point (x, -y, z) while the part's display flag is 0.

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/TaperedScene.h"

#include "core/model/entities/CRegion.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "mesh/ConeSolid.h"

#include <vector>

namespace {

// The side surface of a contour pair without synchro points has this many
// points per face; with them, the pieces share it by length.
constexpr int kSurfaceDivisions = 1000;
// Outlines keep within this of the face contours.
constexpr double kOutlineTolerance = 0.01;

double SceneY(double y, bool mirrored)
{
    return mirrored ? -y : y;
}

// The contour's vertices as lines at depth z.
void AddOutline(C3DPolylineObject& object, const CCurve& contour, double dx, double dy, double z, bool mirrored)
{
    CPointList points;
    if (!ContourToPointList(contour, points, kOutlineTolerance, true))
        return;
    for (int k = 0; k + 1 < points.GetSize(); ++k) {
        const CPoint2D& a = *points.GetAt(k);
        const CPoint2D& b = *points.GetAt(k + 1);
        object.lineStarts.AddPoint(a.x + dx, SceneY(a.y + dy, mirrored), z);
        object.lineEnds.AddPoint(b.x + dx, SceneY(b.y + dy, mirrored), z);
    }
}

C3DPolylineObject* NewObject(C3DObjectGroup& group, const std::string& name, uint32_t colour)
{
    C3DPolylineObject* object = group.polylines.AddNew();
    object->name = name;
    object->color = colour;
    return object;
}

// Ruled triangles between the pieces of a contour pair, and a straight line
// between the faces at the ends of each piece.
bool AddBorders(C3DPolylineObject& object, CCurve& left, CCurve& right, const CTaperedPart& part, double zl,
                double zr, bool mirrored)
{
    std::vector<std::array<CPointList, 2>> pieces;
    if (!DivideContourPairForSurface(left, right, kSurfaceDivisions, pieces))
        return false;
    const auto at = [&](const CPoint2D& p, double z) {
        return C3DPoint(p.x + part.m_placeX, SceneY(p.y + part.m_placeY, mirrored), z);
    };
    for (const auto& [l, r] : pieces) {
        const int n = std::min(l.GetSize(), r.GetSize());
        for (int k = 0; k + 1 < n; ++k) {
            const C3DPoint l0 = at(*l.GetAt(k), zl), l1 = at(*l.GetAt(k + 1), zl);
            const C3DPoint r0 = at(*r.GetAt(k), zr), r1 = at(*r.GetAt(k + 1), zr);
            for (const C3DPoint& p : {l0, l1, r0, l1, r1, r0})
                object.points.AddPointCopy(p);
        }
        if (n > 0) {
            object.lineStarts.AddPointCopy(at(*l.GetAt(0), zl));
            object.lineEnds.AddPointCopy(at(*r.GetAt(0), zr));
            object.lineStarts.AddPointCopy(at(*l.GetLast(), zl));
            object.lineEnds.AddPointCopy(at(*r.GetLast(), zr));
        }
    }
    return true;
}

}  // namespace

bool BuildTaperedPartObjects(CTaperedPart& part, C3DObjectGroup& group, double leftDepth, double rightDepth,
                             const TaperedSceneColours& colours)
{
    // Both faces moved by the placement; mirrored about the X axis unless the
    // part asks to be shown as drawn.
    const bool mirrored = part.m_displayFlag == 0;
    CCurve& left = part.GetReferenceSide();
    CCurve& right = part.GetOtherSide();
    const std::pair<CCurve*, double> faces[] = {{&left, leftDepth}, {&right, rightDepth}};
    const char* names[] = {tapered_scene::kLeftSide, tapered_scene::kRightSide};
    const uint32_t faceColours[] = {colours.left, colours.right};
    for (int f = 0; f < 2; ++f) {
        C3DPolylineObject& outline = *NewObject(group, names[f], faceColours[f]);
        CCurve& face = *faces[f].first;
        AddOutline(outline, face, part.m_placeX, part.m_placeY, faces[f].second, mirrored);
        for (int k = 0; k < GetIslandCount(face); ++k)
            AddOutline(outline, *GetIsland(face, k), part.m_placeX, part.m_placeY, faces[f].second, mirrored);
    }
    C3DPolylineObject& borders = *NewObject(group, tapered_scene::kBorders, colours.borders);
    if (!AddBorders(borders, left, right, part, leftDepth, rightDepth, mirrored))
        return false;
    if (GetIslandCount(left) != GetIslandCount(right))
        return false;
    for (int k = 0; k < GetIslandCount(left); ++k) {
        C3DPolylineObject& island = *NewObject(group, tapered_scene::kBorders, colours.borders);
        if (!AddBorders(island, *GetIsland(left, k), *GetIsland(right, k), part, leftDepth, rightDepth, mirrored))
            return false;
    }
    return true;
}

bool AddTaperedPartToScene(CDati3DView& scene, CTaperedPart& part, double depth)
{
    C3DObjectGroup& group = *scene.groups.FindOrAdd(tapered_scene::kPartGroup, true);
    return BuildTaperedPartObjects(part, group, 0.0, depth < 0.0 ? part.m_width : depth, TaperedSceneColours{});
}

void CTaperedPath::AddToScene(CDati3DView& scene, double depth) const
{
    C3DObjectGroup& group = *scene.groups.FindOrAdd(tapered_scene::kPathGroup, true);
    C3DPolylineObject& object = *NewObject(group, tapered_scene::kPath, tapered_scene::kPathColour);
    const CPointList& left = m_lists[0];
    const CPointList& right = m_lists[1];
    std::vector<C3DPoint> zigzag;
    for (int k = 0; k < std::min(left.GetSize(), right.GetSize()); ++k) {
        zigzag.emplace_back(right.GetAt(k)->x, -right.GetAt(k)->y, depth);
        zigzag.emplace_back(left.GetAt(k)->x, -left.GetAt(k)->y, 0.0);
    }
    for (std::size_t k = 0; k + 1 < zigzag.size(); ++k) {
        object.lineStarts.AddPointCopy(zigzag[k]);
        object.lineEnds.AddPointCopy(zigzag[k + 1]);
    }
}

bool CParts3D::BuildPreviewScene(CDati3DView& scene, bool withPaths)
{
    bool ok = true;
    for (const auto& part : m_parts)
        ok = AddTaperedPartToScene(scene, *part, m_blockZ) && ok;
    if (withPaths)
        for (int i = 0; i < m_paths.GetSize(); ++i)
            m_paths.GetAt(i)->AddToScene(scene, m_blockZ);
    scene.ComputeExtents();
    return ok;
}
