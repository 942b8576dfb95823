// Turning a hovered grip into smart polar guides through the kind's answer,
// the pieces those answers share, the answers of the kinds without a home of
// their own, and the guide list that holds the guides.

#include "core/model/entities/SmartGuides.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

// The diagonal label ends in the UTF-8 bytes of the degree sign. A value outside the enumeration
// gives an empty string.
std::string GuideLabel(GuideKind kind)
{
    switch (kind) {
    case GuideKind::Circle: return "Circle";
    case GuideKind::Ortho: return "Ortho";
    case GuideKind::Perpendicular: return "Perp.";
    case GuideKind::Tangent: return "Tang.";
    case GuideKind::Diagonal: return "45\xC2\xB0";
    }
    return {};
}

// --- the guide list ------------------------------------------------------------------------------

double g_dSnapGridAngle = 0.0;

// Defined here, where CCurve is a complete type, as destroying the owned entity requires.
CTrackGuide::CTrackGuide() = default;
CTrackGuide::~CTrackGuide() = default;

// Makes the drawable entity from circle, p1, p2 and radius, replacing an earlier one. Those fields
// must be final before the call, since later changes to them do not reach the entity.
void CTrackGuide::Build()
{
    entity = std::make_unique<CCurve>(-1);
    if (circle)
        entity->MakeCircle(p1.x, p1.y, radius);
    else
        entity->MakeSegment(p1, p2, CurveKind::ConstructionLine);
    entity->SetSelected(true, 0);
    entity->SetColor(kGuideColor);
}

CPickedEntityArray::CPickedEntityArray() = default;
CPickedEntityArray::~CPickedEntityArray() = default;

namespace {

// Angle from a to b in radians, from -pi to pi; coinciding points give 0.
double Direction(const CPoint2D& a, const CPoint2D& b)
{
    return std::atan2(b.y - a.y, b.x - a.x);
}

// Distance of p from the infinite line through a and b.
double LineDistance(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // Coinciding points define no line, so the distance to a stands in and the division below is
    // avoided.
    if (len <= 0.0)
        return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product over the base length: for a (0,0), b (4,0) and p (2,3) it is |4 * 3 - 0 *
    // 2| / 4 = 3.
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

bool SameDirectionOrOpposite(double a, double b)
{
    // A guide line has no sense of direction, so angles are compared modulo pi. Just under pi is
    // also a match, hence the second test: a difference of pi - 1e-12 leaves d near pi, not near
    // 0.
    double d = std::fmod(std::fabs(a - b), std::numbers::pi);
    return d < kGuideTolerance || std::numbers::pi - d < kGuideTolerance;
}

}  // namespace

// Besides searching, this turns an ortho guide by the snap grid angle in place, before comparing
// it. Calling it twice with the same guide would turn it twice. The kind is not compared, so a
// line already held under another kind counts as a duplicate.
bool CPickedEntityArray::Contains(CTrackGuide& g) const
{
    if (!g.circle && g.kind == GuideKind::Ortho && std::fabs(g_dSnapGridAngle) > kGuideTolerance) {
        // The sum of the two offsets is the length of an axis-parallel line. With p1 (0,0), p2
        // (10,0) and a grid angle of pi/2, p2 moves to (0,10).
        const double l = std::fabs(g.p2.x - g.p1.x) + std::fabs(g.p2.y - g.p1.y);
        const double turned = Direction(g.p1, g.p2) + g_dSnapGridAngle;
        g.p2 = CPoint2D(g.p1.x + l * std::cos(turned), g.p1.y + l * std::sin(turned));
    }
    for (const auto& e : m_guides) {
        if (e->circle != g.circle)
            continue;
        if (g.circle) {
            if (std::hypot(e->p1.x - g.p1.x, e->p1.y - g.p1.y) < kGuideTolerance &&
                std::fabs(e->radius - g.radius) < kGuideTolerance)
                return true;
        } else if (LineDistance(g.p1, e->p1, e->p2) < kGuideTolerance &&
                   SameDirectionOrOpposite(Direction(g.p1, g.p2), Direction(e->p1, e->p2))) {
            return true;
        }
    }
    return false;
}

// Takes ownership and returns the new index, or -1 for a duplicate, which is destroyed. Build has
// to follow Contains, because the check may have moved p2.
int CPickedEntityArray::Append(std::unique_ptr<CTrackGuide> g)
{
    if (Contains(*g))
        return -1;
    g->Build();
    m_guides.push_back(std::move(g));
    return GetSize() - 1;
}

int CPickedEntityArray::AddSegmentGuide(const CPoint2D& a, const CPoint2D& b, GuideKind kind)
{
    auto g = std::make_unique<CTrackGuide>();
    g->kind = kind;
    g->p1 = a;
    g->p2 = b;
    return Append(std::move(g));
}

// The second point only fixes the direction, in radians; the guide is built and compared as an
// infinite line, not as a ray ending there.
int CPickedEntityArray::AddRayGuide(const CPoint2D& p, double angle, GuideKind kind)
{
    const double f = path_tol_get_point_factor();
    return AddSegmentGuide(p, CPoint2D(p.x + f * std::cos(angle), p.y + f * std::sin(angle)), kind);
}

int CPickedEntityArray::AddCircleGuide(const CPoint2D& centre, double radius)
{
    auto g = std::make_unique<CTrackGuide>();
    g->circle = 1;
    g->kind = GuideKind::Circle;
    // For a circle p1 is the centre; p2 is set to it as well but takes no part in building or
    // comparing.
    g->p1 = centre;
    g->p2 = centre;
    g->radius = radius;
    return Append(std::move(g));
}

// Bypasses Append on purpose of its effects: no duplicate check, so the result is always a valid
// index, and no grid turn, since an ortho guide taken from a list has had its turn already.
int CPickedEntityArray::AddCopy(const CTrackGuide& guide)
{
    auto g = std::make_unique<CTrackGuide>();
    g->circle = guide.circle;
    g->kind = guide.kind;
    g->p1 = guide.p1;
    g->p2 = guide.p2;
    g->radius = guide.radius;
    g->spare = guide.spare;
    g->entity = std::make_unique<CCurve>(-1);
    if (guide.entity)
        g->entity->Copy(*guide.entity);
    g->Build();
    m_guides.push_back(std::move(g));
    return GetSize() - 1;
}

// --- rules ---------------------------------------------------------------------------------------

namespace {

// The guides of one path segment: a circle through an arc, the line of a
// straight piece, and the ortho and diagonal lines through both its ends.
void SegmentGuides(CCurve& c, PathObj* p, int i, GuideWriter& w)
{
    CSegment s;
    if (!c.GetSegment(s, i, true, p))
        return;
    const CPoint2D start(s.sx, s.sy), end(s.ex, s.ey);
    if (s.arc)
        w.Circle(CPoint2D(s.cx, s.cy), s.radius);
    else
        w.Line(end, start);
    w.Ortho(start);
    w.Ortho(end);
    w.Diag(start);
    w.Diag(end);
}

// The four corners of a framed kind's outline, side g starting at corner g.
std::vector<CPoint2D> FrameCorners(CCurve& c)
{
    std::vector<CPoint2D> out;
    for (const PathVertex& v : PolylineVertexList(c.GetPath(1)))
        out.emplace_back(v.x, v.y);
    // A closed outline repeats its first vertex at the end, so four corners arrive as five
    // vertices. Fewer than four can also come back, which callers check before indexing.
    if (out.size() > 4)
        out.resize(4);
    return out;
}

}  // namespace

double GuideDirection(const CPoint2D& a, const CPoint2D& b)
{
    return Direction(a, b);
}

// Vertex g joins segments g - 1 and g, so grip 2 uses segments 1 and 2. At grip 0 both calls ask
// for segment 0. A segment that cannot be fetched adds nothing.
void AddVertexGuides(CCurve& c, PathObj* p, int g, GuideWriter& w)
{
    SegmentGuides(c, p, std::max(g - 1, 0), w);
    SegmentGuides(c, p, std::max(g, 0), w);
}

// Use s and e only when this returns true; on failure s may already have been written.
bool GuideEnds(CCurve& c, CPoint2D& s, CPoint2D& e)
{
    return c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1));
}

// Text data counts only when the entity is of kind Text, while attribute data is accepted for
// whatever kind carries it.
std::optional<CPoint2D> GuideInsertionPoint(CCurve& c)
{
    if (const CTextData* d = c.GetTextData(); d && c.GetKind() == CurveKind::Text)
        return d->insertPoint;
    if (const CAttributeData* d = c.GetAttributeData())
        return d->insertPoint;
    return std::nullopt;
}

// The guides pass through the foot of the projection, not through at itself, and the pair follows
// the path's tangent there. Without a foot nothing is added.
void AddPathFootGuides(CCurve& owner, PathObj* p, const CPoint2D& at, GuideWriter& w)
{
    if (auto foot = ProjectPointWithTangent(owner, at.x, at.y, p)) {
        const CPoint2D on(foot->x, foot->y);
        w.Pair(on, foot->angle);
        w.Ortho(on);
        w.Diag(on);
    }
}

void AddStraightSpecialPointGuides(CCurve& c, const CPoint2D& at, GuideWriter& w)
{
    CPoint2D s, e;
    if (!GuideEnds(c, s, e))
        return;
    // The direction comes from the entity's two ends, while the guides pass through at. Running
    // from e to s rather than s to e gives the same line.
    w.Pair(at, Direction(e, s));
    w.Ortho(at);
    w.Diag(at);
}

void AddFrameGripGuides(CCurve& c, int g, GuideWriter& w)
{
    const std::vector<CPoint2D> corner = FrameCorners(c);
    // A negative g would give a negative remainder below and, after the cast, an index far out of
    // range.
    if (corner.size() < 4 || g < 0)
        return;
    const CPoint2D& K = corner[static_cast<std::size_t>(g % 4)];
    // Corners g + 1 and g + 3 are the two neighbours modulo 4, giving the sides that meet at K.
    // For g = 0 they are corners 1 and 3, for g = 5 corners 2 and 0 around corner 1.
    w.Line(corner[static_cast<std::size_t>((g + 1) % 4)], K);
    w.Line(corner[static_cast<std::size_t>((g + 3) % 4)], K);
    w.Ortho(K);
    w.Diag(K);
}

// Points 0 to 3 add radials from the centre through the middle of side n and through P, point 4
// only the one through P, and point 5 neither. The centre's ortho and diagonal guides come in each
// case. n must not be negative; AddSpecialPointGuides checks that.
void AddFrameSpecialPointGuides(CCurve& c, int n, const CPoint2D& P, GuideWriter& w)
{
    const std::vector<CPoint2D> corner = FrameCorners(c);
    if (corner.size() < 4 || n > 5)
        return;
    // The mean of the corners: (0,0), (4,0), (4,2), (0,2) give (2,1), and side 1 then has its
    // middle at (4,1).
    CPoint2D R(0.0, 0.0);
    for (const CPoint2D& q : corner) {
        R.x += q.x / 4.0;
        R.y += q.y / 4.0;
    }
    if (n < 4) {
        const CPoint2D& a = corner[static_cast<std::size_t>(n)];
        const CPoint2D& b = corner[static_cast<std::size_t>((n + 1) % 4)];
        w.Radial(R, CPoint2D((a.x + b.x) / 2.0, (a.y + b.y) / 2.0));
    }
    if (n < 5)
        w.Radial(R, P);
    w.Ortho(R);
    w.Diag(R);
}

// The entity's kind chooses the guides, and the writer carries the list and the two switches to
// it. A null list means nothing to do; g is passed on unchecked.
void AddGripGuides(CCurve& c, int g, CPickedEntityArray* guides, int ortho, const SmartPolarSettings& settings)
{
    if (!guides)
        return;
    GuideWriter w{*guides, ortho != 0, settings.diagonals};
    GetKindOps(c.GetKind()).GripGuides(c, g, w);
}

void AddSpecialPointGuides(CCurve& c, int n, CPickedEntityArray* guides, int ortho, const SmartPolarSettings& settings)
{
    // The range test has to come before GetAt, whose result is dereferenced below.
    if (!guides || n < 0 || n >= c.GetGripPoints().GetSize())
        return;
    GuideWriter w{*guides, ortho != 0, settings.diagonals};
    const CPoint2D P = *c.GetGripPoints().GetAt(n);
    GetKindOps(c.GetKind()).SpecialPointGuides(c, n, P, w);
}
