/*
 * Answers what a dimension can take from an entity by passing the question to an operations object
 * chosen by the entity's kind. The registry owns one object per registered kind, and a kind
 * without one is served by a shared default object that answers zero, false or nothing. The free
 * functions after the defaults build answers from end points, paths, segments and grips, and hand
 * their points out through DimPoint.
 */
#include "core/model/annotation/KindDimensionOps.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CCurve.h"

#include <cmath>
#include <map>

namespace {
// The map is built on the first call, so a registration that runs during start-up finds it ready
// whatever the order of static initialisation.
std::map<int16_t, std::unique_ptr<CKindDimensionOps>>& DimensionOpsRegistry()
{
    // Filled when the program starts (KindRegistration.cpp).
    static std::map<int16_t, std::unique_ptr<CKindDimensionOps>> registry;
    return registry;
}
}  // namespace

// Looks up with find, so that a question about an unregistered kind adds no entry. An entry
// holding null counts as missing. The reference points at the registered object itself and lasts
// only as long as that object does.
CKindDimensionOps& GetKindDimensionOps(int16_t kind)
{
    static CKindDimensionOps defaults;
    const auto it = DimensionOpsRegistry().find(kind);
    return it != DimensionOpsRegistry().end() && it->second ? *it->second : defaults;
}

// The index operator creates an empty entry for a kind seen for the first time, which makes
// previous null. Registering null puts the kind back on the defaults.
std::unique_ptr<CKindDimensionOps> RegisterKindDimensionOps(int16_t kind, std::unique_ptr<CKindDimensionOps> ops)
{
    std::unique_ptr<CKindDimensionOps> previous = std::move(DimensionOpsRegistry()[kind]);
    DimensionOpsRegistry()[kind] = std::move(ops);
    return previous;
}

// The anchor table of CDimension.h is the kind's.

int GetDimAnchorCount(CCurve& target, bool ordinate)
{
    return GetKindDimensionOps(target.GetKind()).AnchorCount(target, ordinate);
}

std::optional<CPoint2D> GetDimAnchorPoint(CCurve& target, int index, bool ordinate)
{
    // Stops negative indexes here, so the kinds' AnchorPoint has only the upper end of its table
    // to check.
    if (index < 0)
        return std::nullopt;
    return GetKindDimensionOps(target.GetKind()).AnchorPoint(target, index, ordinate);
}

// A kind without answers gives a dimension nothing to hold on to.

int CKindDimensionOps::AnchorCount(CCurve&, bool) const
{
    return 0;
}

std::optional<CPoint2D> CKindDimensionOps::AnchorPoint(CCurve&, int, bool) const
{
    return std::nullopt;
}

bool CKindDimensionOps::LinearDefPoints(CCurve&, int, const CPoint2D&, double&, int16_t, CPoint2D&, CPoint2D&, int&,
                                        int&) const
{
    return false;
}

bool CKindDimensionOps::TakesRadialDim(CCurve&, int) const
{
    return false;
}

bool CKindDimensionOps::RadialCircle(CCurve&, int, double&, CPoint2D&) const
{
    return false;
}

bool CKindDimensionOps::DimSegment(CCurve&, int, CSegment&) const
{
    return false;
}

bool CKindDimensionOps::TakesArcLengthDim(CCurve&, int) const
{
    return false;
}

bool CKindDimensionOps::TakesAngularDim(CCurve&, int, int*, double*) const
{
    return false;
}

bool CKindDimensionOps::AngularLine(CCurve&, int, CPoint2D&, CPoint2D&) const
{
    return false;
}

int CKindDimensionOps::DimSegmentCount(CCurve&) const
{
    return 0;
}

int CKindDimensionOps::AngularLineCount(CCurve&) const
{
    return 0;
}

bool CKindDimensionOps::OffersAngularLineEnds() const
{
    return false;
}

// --- what the kinds' answers share

std::optional<CPoint2D> DimEndPoint(CCurve& e, int which)
{
    CPoint2D p;
    if (!e.GetEndPoint(which, p))
        return std::nullopt;
    return DimPoint(p.x, p.y);
}

std::optional<CPoint2D> DimCircleCentre(CCurve& e)
{
    PathObj* p = e.GetPath(1);
    if (!p)
        return std::nullopt;
    PathPoint c{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    // A path that gives no arc data falls back to the entity's first segment, which must itself be
    // an arc to have a centre.
    if (!path_arc_data(p, &c, &r, &start, &sweep, &dir)) {
        CSegment s;
        if (!e.GetSegment(s, 0, true) || !s.arc)
            return std::nullopt;
        return DimPoint(s.cx, s.cy);
    }
    return DimPoint(c.x, c.y);
}

std::optional<CPoint2D> DimEllipseCentre(CCurve& e)
{
    PathObj* p = e.GetPath(1);
    if (!p)
        return std::nullopt;
    PathPoint c{};
    double a = 0.0, b = 0.0, rot = 0.0;
    if (!path_curve_query(p, &c, &a, &b, &rot))
        return std::nullopt;
    return DimPoint(c.x, c.y);
}

// Four segments give five points, numbered 0 to 4; a boundary without a path gives none.
int DimBoundaryPointCount(CCurve& boundary)
{
    const int n = boundary.get_num_tratti_curve();
    return boundary.GetPath(1) ? n + 1 : 0;
}

// Point 0 is the start, and a later point is the end of the segment before it: local 3 reads the
// end of segment 2.
std::optional<CPoint2D> DimBoundaryPoint(CCurve& boundary, int local)
{
    if (local == 0)
        return DimEndPoint(boundary, 0);
    CSegment s;
    if (!boundary.GetSegment(s, local - 1, false))
        return std::nullopt;
    return DimPoint(s.ex, s.ey);
}

std::optional<CPoint2D> QuadrantDimAnchor(CCurve& e, int index)
{
    if (index > 3)
        return std::nullopt;
    CPointList grips;
    if (!e.GetGripPoints(grips, true) || index >= grips.GetSize())
        return std::nullopt;
    const CPoint2D* g = grips.GetAt(index);
    return DimPoint(g->x, g->y);
}

// Both ends are read before an output is written, so a failure leaves the caller's values as they
// were.
bool EndPointsLinearDefPoints(CCurve& e, CPoint2D& point1, CPoint2D& point2, int& index1, int& index2)
{
    CPoint2D a, b;
    if (!e.GetEndPoint(0, a) || !e.GetEndPoint(1, b))
        return false;
    point1 = DimPoint(a.x, a.y);
    point2 = DimPoint(b.x, b.y);
    index1 = 0;
    index2 = 1;
    return true;
}

// local picks the segment within this boundary, while segment only numbers the anchors: local 2
// with segment 6 gives anchors 6 and 7.
bool SegmentLinearDefPoints(CCurve& boundary, int local, int segment, CPoint2D& point1, CPoint2D& point2, int& index1,
                            int& index2)
{
    CSegment s;
    if (!boundary.GetSegment(s, local, false))
        return false;
    point1 = DimPoint(s.sx, s.sy);
    point2 = DimPoint(s.ex, s.ey);
    index1 = segment;
    index2 = segment + 1;
    return true;
}

namespace {
// Either output may be null when the caller only asks whether the side can be taken.
bool GiveAngularSide(bool arc, double dir, int* isArc, double* direction)
{
    if (isArc)
        *isArc = arc ? 1 : 0;
    if (direction)
        *direction = dir;
    return true;
}
}  // namespace

bool StraightTakesAngularDim(CCurve& e, int* isArc, double* direction)
{
    CPoint2D a, b;
    if (!e.GetEndPoint(0, a) || !e.GetEndPoint(1, b))
        return false;
    // The angle is in radians and runs from start to end: (0,0) to (0,5) gives pi/2, and the
    // reversed line gives -pi/2.
    return GiveAngularSide(false, std::atan2(b.y - a.y, b.x - a.x), isArc, direction);
}

bool StraightAngularLine(CCurve& e, CPoint2D& start, CPoint2D& end)
{
    CPoint2D a, b;
    if (!e.GetEndPoint(0, a) || !e.GetEndPoint(1, b))
        return false;
    start = DimPoint(a.x, a.y);
    end = DimPoint(b.x, b.y);
    return true;
}

// Takes the kind's object so that i is read in that kind's own segment numbering.
bool SegmentTakesAngularDim(const CKindDimensionOps& ops, CCurve& e, int i, int* isArc, double* direction)
{
    CSegment s;
    if (!ops.DimSegment(e, i, s))
        return false;
    return GiveAngularSide(s.arc != 0, std::atan2(s.ey - s.sy, s.ex - s.sx), isArc, direction);
}

bool SegmentAngularLine(const CKindDimensionOps& ops, CCurve& e, int i, CPoint2D& start, CPoint2D& end)
{
    CSegment s;
    if (!ops.DimSegment(e, i, s))
        return false;
    start = DimPoint(s.sx, s.sy);
    end = DimPoint(s.ex, s.ey);
    return true;
}

bool ArcSegmentCircle(const CSegment& s, double& radius, CPoint2D& centre)
{
    if (s.arc == 0)
        return false;
    radius = s.radius;
    centre = DimPoint(s.cx, s.cy);
    return true;
}
