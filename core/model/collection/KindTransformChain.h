#pragma once
// What the kinds share whose record places a collection of content with one
// affine transform (inserts, references): the whole-entity transforms as that
// transform, the insertion grip, and the outline of the placed content that
// stands for the entity's path.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/KindOps.h"

#include <cstdint>
#include <optional>

class CCurve;
class CMemFile;
class CPointList;
class CQVKCurves;

// The affine transform of a shape transform, and of a scale by x and y.
CTransform2D AffineOf(const ShapeTransform& t);
CTransform2D ScaleTransform(const CPoint2D& centre, double sx, double sy);
// One first-family grip at the point the kind gives (none without one), and
// no second family; moving it moves the entity.
void AppendInsertionGrip(GripFamily family, const std::optional<CPoint2D>& point, CPointList& list);
void MoveInsertionGrip(CCurve& c, const std::optional<CPoint2D>& point, const GripMove& m);
// The main path becomes the closed outline (counter-clockwise from the lower
// left corner) of the content's extents; no other cache of the entity is touched.
void SetContentOutline(CCurve& c, CQVKCurves& content);
// The base offset (x, y), the scale and the placement of a stored record;
// false for a record cut short or holding values no drawing has.
struct StoredPlacement {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
};
bool ReadStoredPlacement(CMemFile& file, StoredPlacement& values, CTransform2D& placement);
void WriteStoredPlacement(CMemFile& file, const StoredPlacement& values, const CTransform2D& placement);
// Whether ReadStoredPlacement takes what WriteStoredPlacement stores of these.
bool IsStorablePlacement(const StoredPlacement& values, const CTransform2D& placement);
