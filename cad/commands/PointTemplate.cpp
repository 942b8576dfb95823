/*
 * Turns an entity into a point of the template's form; the caller supplies place and rotation.
 */
#include "cad/commands/PointTemplate.h"

#include "core/model/entities/CCurve.h"

void PointTemplate::MakePoint(CCurve& entity, const CPoint2D& at, double rotation) const
{
    entity.SetAsPoint(at.x, at.y, pointDisplayMode, pointDisplayWord, pointSize, pointLabel, rotation);
}
