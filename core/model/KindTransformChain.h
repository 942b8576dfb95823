#pragma once
// Installing the whole-entity transforms and the insertion grip of a kind whose
// record places its content with one affine transform (inserts, references):
// every transform hook becomes that transform and is handed to the kind, other
// kinds go on to the answers installed before.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <functional>

class CCurve;
class CTransform2D;

// apply receives the transform of a mirror, rotation, scale, scaling by x and
// y or general transform; move the translation of a move (after the paths).
void ChainKindTransforms(int16_t kind, std::function<void(CCurve&, const CTransform2D&)> apply,
                         std::function<void(CCurve&, double dx, double dy)> move);
// One first-family grip at the point the kind gives; moving it moves the entity.
void ChainInsertionGrip(int16_t kind, std::function<bool(const CCurve&, CPoint2D&)> point);
