/*
 * Serves kinds placed by one affine transform: whole-entity edits become matrices, a single grip
 * moves the entity, and the content's extents stand in as its path. A stored record is two
 * offsets, a scale and then the transform, in that order for reading and writing. Reading and
 * IsStorablePlacement put the same coordinate test to all nine numbers, so asking the latter
 * before writing tells whether the values will be accepted again.
 */
#include "core/model/collection/KindTransformChain.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/ModelIO.h"

#include <cmath>

#include <utility>

CTransform2D AffineOf(const ShapeTransform& t)
{
    CTransform2D m;
    switch (t.kind) {
    case ShapeTransformKind::Mirror: m.MirrorAbout(t.a, t.b); break;
    case ShapeTransformKind::Rotate: m.RotateAbout(t.centre, t.angle); break;
    case ShapeTransformKind::Scale: m.ScaleAbout(t.centre, t.factor, t.factor); break;
    }
    return m;
}

CTransform2D ScaleTransform(const CPoint2D& centre, double sx, double sy)
{
    CTransform2D t;
    t.ScaleAbout(centre, sx, sy);
    return t;
}

void AppendInsertionGrip(GripFamily family, const std::optional<CPoint2D>& point, CPointList& list)
{
    if (family == GripFamily::First && point)
        list.AddCopy(*point);
}

void MoveInsertionGrip(CCurve& c, const std::optional<CPoint2D>& point, const GripMove& m)
{
    // The entity shifts by the grip's own displacement: from (3, 4) to (5, 9) it moves by (2, 5).
    if (m.family == GripFamily::First && m.index == 0 && point)
        c.MoveCurve(m.to.x - point->x, m.to.y - point->y);
}

void SetContentOutline(CCurve& c, CQVKCurves& content)
{
    c.path.reset();
    c.derivedPath.reset();
    // Recomputed before they are read, since the content may have changed after the extents were
    // last taken.
    content.RecalcExtents(false);
    const CRect2D r = content.GetExtents(false);
    // Made whole: adding vertices one by one would drop the content as a cache.
    const PathPoint corners[5] = {
        {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}, {r.left, r.bottom}};
    c.path.reset(path_poly_from_points(corners, 5));
    if (c.path)
        path_update_box(c.path.get());
}

namespace {
bool Sane(double v)
{
    return geometry_tol::IsStorableCoordinate(v);
}
}  // namespace

bool ReadStoredPlacement(CMemFile& file, StoredPlacement& values, CTransform2D& placement)
{
    // Read into locals, so a failure part way leaves the caller's values and placement unchanged.
    StoredPlacement v;
    v.offsetX = ReadValue<double>(file);
    v.offsetY = ReadValue<double>(file);
    v.scale = ReadValue<double>(file);
    if (file.Failed() || !Sane(v.offsetX) || !Sane(v.offsetY) || !Sane(v.scale))
        return false;
    CTransform2D t;
    if (!t.Read(file))
        return false;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            if (!Sane(t.GetElement(r, k)))
                return false;
    values = v;
    placement = t;
    return true;
}

bool IsStorablePlacement(const StoredPlacement& values, const CTransform2D& placement)
{
    if (!Sane(values.offsetX) || !Sane(values.offsetY) || !Sane(values.scale))
        return false;
    // Two rows of three elements are all that varies in an affine map of the plane.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            if (!Sane(placement.GetElement(r, k)))
                return false;
    return true;
}

void WriteStoredPlacement(CMemFile& file, const StoredPlacement& values, const CTransform2D& placement)
{
    WriteValue(file, values.offsetX);
    WriteValue(file, values.offsetY);
    WriteValue(file, values.scale);
    placement.Write(file);
}
