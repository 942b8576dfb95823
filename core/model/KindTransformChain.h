#pragma once
// What the kinds share whose record places a collection of content with one
// affine transform (inserts, references): the whole-entity transforms (every
// transform hook becomes that transform and is handed to the kind; other kinds
// go on to the answers installed before), the insertion grip, and the outline
// of the placed content that stands for the entity's path.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <functional>

class CCurve;
class CMemFile;
class CQVKCurves;
class CTransform2D;

// apply receives the transform of a mirror, rotation, scale, scaling by x and
// y or general transform; move the translation of a move (after the paths).
void ChainKindTransforms(int16_t kind, std::function<void(CCurve&, const CTransform2D&)> apply,
                         std::function<void(CCurve&, double dx, double dy)> move);
// One first-family grip at the point the kind gives; moving it moves the entity.
void ChainInsertionGrip(int16_t kind, std::function<bool(const CCurve&, CPoint2D&)> point);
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
