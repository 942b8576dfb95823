/*
 * Answers what a dimension asks of a circle, reading centre and radius from the circle's path on
 * each call and storing nothing. Anchors go by number: 4 is the centre and lower numbers go to the
 * quadrant lookup, while an ordinate dimension gets the centre alone, as number 0. LinearDefPoints
 * looks its two end points up among the anchors again, so count, points and numbering have to
 * change together.
 */
#include "core/model/kinds/circle/CircleKindDimension.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"

#include <cmath>
#include <numbers>

int CCircleDimensionOps::AnchorCount(CCurve&, bool ordinate) const
{
    return ordinate ? 1 : 5;
}

std::optional<CPoint2D> CCircleDimensionOps::AnchorPoint(CCurve& target, int index, bool ordinate) const
{
    if (ordinate)
        return index == 0 ? DimCircleCentre(target) : std::nullopt;
    if (index == 4)
        return DimCircleCentre(target);
    return QuadrantDimAnchor(target, index);
}

// A diameter across the dimension's direction: the automatic orientation
// turns to the other axis when the line along it through the pick meets the
// circle and the one across it does not. The points go out, yet the answer is
// false: a circle has no segment (the dimension takes the points anyway).
bool CCircleDimensionOps::LinearDefPoints(CCurve& picked, int, const CPoint2D& pick, double& angle, int16_t orientation,
                                          CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    PathPoint centre{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    if (!path_arc_data(picked.GetPath(1), &centre, &r, &start, &sweep, &dir))
        return false;
    const CPoint2D c = DimPoint(centre.x, centre.y);
    switch (orientation) {
    case LinearOrientation::Automatic: {
        CCurve along, across;
        // The length given to both test lines grows with the radius, so their reach compared with
        // the circle is the same at any size.
        MakeLineCenteredAt(along, pick, angle, 100.0 * r);
        MakeLineCenteredAt(across, pick, angle + kHalfPi, 100.0 * r);
        // With centre (0, 0), r = 5, angle 0 and a pick at (20, 0), the level line meets the
        // circle and the upright one at x = 20 does not, so the angle becomes a quarter turn and
        // the points are (0, -5) and (0, 5). A pick inside the circle meets it both ways and keeps
        // the angle.
        if (!DimIntersections(along, picked).IsEmpty() && DimIntersections(across, picked).IsEmpty()) {
            angle += kHalfPi;
            NormalizeAngleInRange(angle, 0.0, kTwoPi);
        }
        break;
    }
    case LinearOrientation::Horizontal: angle = 0.0; break;
    case LinearOrientation::Vertical:
    case LinearOrientation::Aligned: angle = kHalfPi; break;
    default: break;
    }
    if (std::fabs(angle) >= kDimPointTolerance) {
        point1 = DimPoint(c.x, c.y - r);
        point2 = DimPoint(c.x, c.y + r);
    } else {
        point1 = DimPoint(c.x - r, c.y);
        point2 = DimPoint(c.x + r, c.y);
    }
    // The end points lie on the circle's axes, where its quadrant anchors are; -1 tells the caller
    // that no anchor was found at the point.
    index1 = FindDimAnchorIndex(picked, point1).value_or(-1);
    index2 = FindDimAnchorIndex(picked, point2).value_or(-1);
    return false;
}

bool CCircleDimensionOps::TakesRadialDim(CCurve&, int) const
{
    return true;
}

bool CCircleDimensionOps::RadialCircle(CCurve& target, int, double& radius, CPoint2D& centre) const
{
    PathPoint c{};
    double start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    // The radius goes straight into the path query while the centre is written only on success, so
    // neither is to be read after false.
    if (!path_arc_data(target.GetPath(1), &c, &radius, &start, &sweep, &dir))
        return false;
    centre = DimPoint(c.x, c.y);
    return true;
}
