/*
 * Drills one hole by subtracting a single cylinder from two meshes. Apply reads the boxes of both
 * molds, CylinderSpan turns them and the depths into a height range, AddCylinderTo builds the
 * cylinder, and CutFirstSolid subtracts it from mold A and then from mold B. The molds change only
 * in that last step, so a cylinder that cannot be built leaves both as they were.
 */
#include "mesh/tools/CReferenceHole.h"

#include "mesh/CStlFile.h"
#include "mesh/RegularSolids.h"
#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/tools/CStlSettings.h"

#include "core/geometry/GeometryTolerances.h"

#include <cmath>
#include <utility>

namespace {

// Takes the cylinder from the mold's first solid. The cut goes into a list of
// its own; only a cut that gave a solid replaces the mold's.
bool CutFirstSolid(CStlFile& mold, CStlSolid& cylinder)
{
    CStlSolidArray cut;
    CStlMeshOperation engine;
    if (!engine.Difference(*mold.solids[0], cylinder, cut, true) || cut.empty() || !cut[0])
        return false;
    // The name has to be read before the next line, which replaces the old solid.
    cut[0]->name = mold.solids[0]->name;
    mold.solids[0] = std::move(cut[0]);
    return true;
}

}  // namespace

CReferenceHole::Span CReferenceHole::CylinderSpan(const C3DBox& boxA, const C3DBox& boxB, double plane,
                                                  double tolerance) const
{
    double down = depthA;
    double up = depthB;
    // With the plane at 20, mold A's bottom at 0 and depths of 20 and 0, down grows to 30 here and
    // up becomes 10 further on, so the span is -10 to 30.
    if (down > tolerance && std::abs(plane - down - boxA.minZ) < tolerance)
        down += kThroughLength;
    if (up > tolerance && std::abs(plane + up - boxB.maxZ) < tolerance)
        up += kThroughLength;
    if (down < tolerance)
        down += kThroughLength;
    if (up < tolerance)
        up += kThroughLength;
    return {plane - down, plane + up};
}

bool CReferenceHole::AddCylinderTo(CStlSolidArray& list, const C3DBox& boxA, const C3DBox& boxB, double plane,
                                   double tolerance) const
{
    const Span span = CylinderSpan(boxA, boxB, plane, tolerance);
    return AddCylinder(list, x, y, diameter / 2.0, span.bottom, span.top, tolerance);
}

bool CReferenceHole::Apply(CStlFile& moldA, CStlFile& moldB, double plane) const
{
    const double lengthTolerance = ModelLengthTolerance();
    if (depthA < lengthTolerance && depthB < lengthTolerance)
        return true;
    const double tolerance = CStlSettings().tolerance;
    CStlSolidArray hole;
    if (!AddCylinderTo(hole, moldA.solids.GetExtents(), moldB.solids.GetExtents(), plane, tolerance) || hole.empty())
        return false;
    bool drilled = true;
    if (depthA > tolerance && !moldA.solids.empty())
        drilled = CutFirstSolid(moldA, *hole[0]);
    // The cut stands before the && so that mold B is drilled even when the cut in mold A failed.
    if (depthB > tolerance && !moldB.solids.empty())
        drilled = CutFirstSolid(moldB, *hole[0]) && drilled;
    return drilled;
}
