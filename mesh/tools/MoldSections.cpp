/*
 * Cuts a solid with a plane across one axis and turns the cut into 2D outlines, and gives the
 * plane's middle position and a thin box that stands for it. The functions share no state and take
 * their bounds from the solid's extents. In each of them distance is an absolute model coordinate
 * along the plane's normal, so the value from MoldPlaneCentre can go straight into the other two.
 * InPlane is the one place that decides which model axes become x and y of an outline.
 */
#include "mesh/tools/MoldSections.h"

#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlSolid.h"
#include "mesh/PolylineCurves.h"

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityContain.h"

namespace {

// The point in the plane's 2D coordinates (as x, y).
C3DPoint InPlane(const C3DPoint& p, MoldPlane plane)
{
    // XY leaves the switch and uses the last return, so the function returns a point on every
    // path.
    switch (plane) {
    case MoldPlane::XZ: return C3DPoint(p.x, p.z, 0.0);
    case MoldPlane::YZ: return C3DPoint(p.y, p.z, 0.0);
    case MoldPlane::XY: break;
    }
    return C3DPoint(p.x, p.y, 0.0);
}

}  // namespace

bool ComputeMoldSections(CStlSolid& solid, MoldPlane plane, double distance, CQVKCurves& sections)
{
    const C3DBox box = solid.GetExtents();
    C3DPolylineList cut;
    CMeshPlaneSection sectioner;
    bool done = false;
    switch (plane) {
    case MoldPlane::XY: done = sectioner.SectionAtZ(solid, C3DPoint(0.0, 0.0, distance), cut); break;
    case MoldPlane::XZ: done = sectioner.SectionAtY(solid, C3DPoint(0.0, distance, 0.0), cut); break;
    case MoldPlane::YZ: done = sectioner.SectionAtX(solid, C3DPoint(distance, 0.0, 0.0), cut); break;
    }
    // Nothing has been added to sections yet, so a plane that misses the solid leaves the list as
    // it was.
    if (!done || cut.empty())
        return false;
    // The corner goes through the same mapping as the cut points, so that the two can be
    // subtracted. With YZ and a box minimum of (5, -3, 2) the corner is (-3, 2), and a cut point
    // (7, 4, 10) becomes (4, 10) and ends at (7, 8) after the move.
    const C3DPoint corner = InPlane(C3DPoint(box.minX, box.minY, box.minZ), plane);
    for (const auto& polyline : cut) {
        // A single point has no length and makes no curve.
        if (polyline->GetSize() < 2)
            continue;
        C3DPolyline flat;
        for (const auto& p : *polyline)
            flat.AddPointCopy(InPlane(*p, plane));
        PolylineToCurve(flat, *sections.AddNewCurve(nullptr));
    }
    // The move covers the whole list, which is why sections must be empty on entry: older curves
    // would be shifted too.
    sections.MoveAll(-corner.x, -corner.y);
    // The larger outline has to come first, because the loops below only test whether a later
    // curve lies inside an earlier one.
    sections.SortClosedByArea(false);
    // Outlines inside another are the cross-section's holes.
    for (int i = 0; i < sections.GetSize(); ++i)
        for (int j = i + 1; j < sections.GetSize();) {
            // Removing j brings the next curve to the same index, so j advances only when nothing
            // is removed. With an outline, its hole and an island in that hole, both inner curves
            // go while i is 0.
            if (ContainsCurve(*sections.GetAt(i), *sections.GetAt(j)))
                sections.RemoveCurveAt(j);
            else
                ++j;
        }
    return sections.GetSize() > 0;
}

double MoldPlaneCentre(CStlSolid& solid, MoldPlane plane)
{
    const C3DBox box = solid.GetExtents();
    switch (plane) {
    case MoldPlane::XZ: return (box.minY + box.maxY) / 2.0;
    case MoldPlane::YZ: return (box.minX + box.maxX) / 2.0;
    case MoldPlane::XY: break;
    }
    return (box.minZ + box.maxZ) / 2.0;
}

void MakeMoldPlate(CStlSolid& solid, MoldPlane plane, double distance, CStlSolid& plate)
{
    const C3DBox box = solid.GetExtents();
    const double wide = 2.0 * kMoldPlateOverhang;
    const double dx = box.maxX - box.minX + wide;
    const double dy = box.maxY - box.minY + wide;
    const double dz = box.maxZ - box.minZ + wide;
    // Half the thickness is taken off so that the plane runs through the middle of the plate: at
    // distance 12 it reaches from 11.9 to 12.1.
    const double at = distance - kMoldPlateThickness / 2.0;
    // The start lies one overhang before the box and the sizes above hold two, which leaves 10 on
    // both sides. A part from 0 to 50 in X gets a plate from -10 to 60.
    const double x = box.minX - kMoldPlateOverhang;
    const double y = box.minY - kMoldPlateOverhang;
    const double z = box.minZ - kMoldPlateOverhang;
    CTransform3D move;
    switch (plane) {
    case MoldPlane::XY:
        plate.MakeBox(dx, dy, kMoldPlateThickness);
        move.Translate(x, y, at, 0);
        break;
    case MoldPlane::XZ:
        plate.MakeBox(dx, kMoldPlateThickness, dz);
        move.Translate(x, at, z, 0);
        break;
    case MoldPlane::YZ:
        plate.MakeBox(kMoldPlateThickness, dy, dz);
        move.Translate(at, y, z, 0);
        break;
    }
    plate.Transform(move);
}
