// The cut region of a horizontal section: the cell that the wires of all
// rotations, and a frame around the solid, leave around the section.

#include "cam/parts3d/CStlPart.h"
#include "mesh/CMeshPlaneSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Line pieces whose width and height are both below this are dropped.
constexpr double kSmallPiece = 0.001;
// Ends closer than this (Manhattan) meet.
constexpr double kWalkGap = 0.001;
// The walk's ray leaves the centre this far above +X (radians).
constexpr double kRayAngle = 0.001;
// A turn counts as no left turn within this.
constexpr double kTurnSlack = 0.0001;
// The cut region is traced inside the solid's extents grown by this percentage.
constexpr double kFramePercent = 20.0;

// Cheaper than a true distance and never smaller than it, so two points that pass a gap test here
// are at least that close in a straight line.
double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// pi straight on, pi - a for a left turn by a, pi + a for a right turn by a.
double TurnAngle(const CPoint2D& b, const CPoint2D& l, const CPoint2D& f)
{
    // The cross product gives the side of the turn and the dot product whether it goes forwards.
    // From (0,0) to (1,0) and on to (1,1) is a left turn: atan2(1, 0) = pi/2, result pi/2. On to
    // (1,-1) instead gives 3 pi/2, so the sharpest right turn has the largest value.
    const double ux = l.x - b.x, uy = l.y - b.y, vx = f.x - l.x, vy = f.y - l.y;
    return std::numbers::pi - std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// The lines cut at their mutual crossings.
std::vector<StlLine> SplitAtCrossings(const std::vector<StlLine>& lines)
{
    std::vector<StlLine> pieces;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StlLine& s = lines[i];
        // Cuts are parameters along s, 0 at a and 1 at b. Both ends are in from the start, so an
        // uncrossed line comes out whole.
        std::vector<double> cuts = {0.0, 1.0};
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (i == j)
                continue;
            const StlLine& o = lines[j];
            const double ex = o.b.x - o.a.x, ey = o.b.y - o.a.y;
            // Zero for parallel lines, which have no single crossing; the test below also keeps
            // the two divisions from blowing up.
            const double denom = dx * ey - dy * ex;
            if (std::abs(denom) < 1e-15)
                continue;
            // Example: s from (0,0) to (10,0) and o from (4,-5) to (4,5) give denom 100, t = 0.4
            // and u = 0.5, so s falls into the pieces 0 to 4 and 4 to 10. Only s is cut here; o
            // gets its own cut when i reaches it.
            const double t = ((o.a.x - s.a.x) * ey - (o.a.y - s.a.y) * ex) / denom;
            const double u = ((o.a.x - s.a.x) * dy - (o.a.y - s.a.y) * dx) / denom;
            // t is strict because the ends are cuts already. u has a little slack so that a line
            // that merely ends on s still cuts it.
            if (t > 0.0 && t < 1.0 && u >= -1e-12 && u <= 1.0 + 1e-12)
                cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const CPoint2D p(s.a.x + dx * cuts[k], s.a.y + dy * cuts[k]);
            const CPoint2D q(s.a.x + dx * cuts[k + 1], s.a.y + dy * cuts[k + 1]);
            // Several lines through one point give nearly equal cuts; the tiny pieces between them
            // are dropped here.
            if (std::abs(q.x - p.x) < kSmallPiece && std::abs(q.y - p.y) < kSmallPiece)
                continue;
            pieces.push_back({p, q});
        }
    }
    return pieces;
}

// Adds the chord of length 2R that is perpendicular to direction a at signed distance x from the
// axis. With x = 5, a = 0 and R = 100 it runs from (5,100) to (5,-100).
void AppendWireLine(std::vector<StlLine>& lines, double x, double a, double R)
{
    const double px = x * std::cos(a), py = x * std::sin(a);
    lines.push_back(
        {CPoint2D(px + R * std::cos(a + std::numbers::pi / 2), py + R * std::sin(a + std::numbers::pi / 2)),
         CPoint2D(px + R * std::cos(a - std::numbers::pi / 2), py + R * std::sin(a - std::numbers::pi / 2))});
}

// Crossings are looked for between -R and R only, so R has to reach past the profile. A height
// that the profile does not meet gives an empty list, and then no wire.
std::vector<double> ProbeCrossings(const CPointList& profile, double z, double R)
{
    std::vector<double> xs;
    for (const PathHit& h : IntersectPath(profile, CPoint2D(-R, z), CPoint2D(R, z)))
        xs.push_back(h.point.x);
    return xs;
}

void AppendFrame(std::vector<StlLine>& lines, const C3DBox& extents, double percent)
{
    // Grown on a copy, so the caller's extents stay as they are. The four sides close the region
    // where the wires alone would leave it open.
    C3DBox box = extents;
    box.Inflate(percent);
    const CPoint2D c0(box.minX, box.minY), c1(box.maxX, box.minY), c2(box.maxX, box.maxY), c3(box.minX, box.maxY);
    lines.push_back({c0, c1});
    lines.push_back({c1, c2});
    lines.push_back({c2, c3});
    lines.push_back({c3, c0});
}

}  // namespace

// Finds the first piece to the right of the centre, then walks from piece to piece, turning right
// as sharply as it can, until it is back at its first point. The loop is the cell around the
// centre, run clockwise, with its last vertex within kWalkGap of the first. Returns nothing when
// the ray hits no piece or the walk comes to a dead end.
std::optional<StlContour> TraceRegionAroundPoint(const CPoint2D& centre, const std::vector<StlLine>& lines)
{
    std::vector<StlLine> pieces = SplitAtCrossings(lines);
    if (pieces.empty())
        return std::nullopt;
    double minX = pieces[0].a.x, maxX = minX;
    for (const StlLine& p : pieces)
        for (const CPoint2D* q : {&p.a, &p.b})
            minX = std::min(minX, q->x), maxX = std::max(maxX, q->x);
    // The ray is as long as all pieces are wide, so from a centre among them it spans about the
    // distance to the far side. At least 1 keeps it from shrinking to a point when all pieces are
    // vertical on one X.
    const double w = std::max(maxX - minX, 1.0);
    const CPoint2D rayEnd(centre.x + w * std::cos(kRayAngle), centre.y + w * std::sin(kRayAngle));
    const StlLine ray{centre, rayEnd};

    // The first crossing of the ray, and the first piece it lies on.
    std::optional<CPoint2D> first;
    for (const StlLine& p : pieces) {
        if (std::max(p.a.x, p.b.x) < centre.x)
            continue;
        CPointList piece;
        piece.AddCopy(p.a);
        piece.AddCopy(p.b);
        // The ray runs towards +X, so the hit with the smallest X is the nearest one.
        for (const PathHit& h : IntersectPath(piece, ray.a, ray.b))
            if (!first || h.point.x < first->x)
                first = h.point;
    }
    if (!first)
        return std::nullopt;
    std::size_t start = pieces.size();
    for (std::size_t i = 0; i < pieces.size() && start == pieces.size(); ++i) {
        const StlLine& p = pieces[i];
        const double ex = p.b.x - p.a.x, ey = p.b.y - p.a.y;
        const double len2 = ex * ex + ey * ey;
        // Projects the hit onto the piece, clamped to its ends. A hit on a shared end can match
        // several pieces; the lowest index wins.
        const double t =
            len2 > 0.0 ? std::clamp(((first->x - p.a.x) * ex + (first->y - p.a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        if (Manhattan(CPoint2D(p.a.x + ex * t, p.a.y + ey * t), *first) < kWalkGap)
            start = i;
    }
    if (start == pieces.size())
        return std::nullopt;

    // Down the first line right of the centre: the centre stays on the right.
    std::vector<CPoint2D> chain;
    const StlLine& s = pieces[start];
    if (s.b.y > s.a.y) {
        chain = {s.b, s.a};
    } else {
        chain = {s.a, s.b};
    }
    // The starting piece is used up, so the walk can neither turn back along it nor take it twice.
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(start));

    // Each step takes one piece away: the walk cannot go on longer than that.
    while (true) {
        const CPoint2D b = chain[chain.size() - 2];
        const CPoint2D l = chain.back();
        // More than two points are needed, or a short first piece could count as a closed loop.
        if (chain.size() > 2 && Manhattan(chain.front(), l) < kWalkGap) {
            StlContour region;
            for (const CPoint2D& p : chain)
                region.AddCopy(p);
            return region;
        }
        if (pieces.empty())
            return std::nullopt;
        std::size_t best = pieces.size();
        // Starting just below pi admits straight on and right turns and rejects real left turns,
        // which keeps the region convex. Among turns of pi/2 (left), pi and 3 pi/2 (right), the
        // last is taken.
        double bestTurn = std::numbers::pi - kTurnSlack;
        CPoint2D bestNext;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const StlLine& p = pieces[i];
            CPoint2D f;
            if (Manhattan(p.a, l) < kWalkGap)
                f = p.b;
            else if (Manhattan(p.b, l) < kWalkGap)
                f = p.a;
            else
                continue;
            const double turn = TurnAngle(b, l, f);
            if (turn > bestTurn) {
                bestTurn = turn;
                best = i;
                bestNext = f;
            }
        }
        if (best == pieces.size())
            return std::nullopt;
        chain.push_back(bestNext);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

// Fills lines afresh with the wires of all rotations at the height of s. Normalizing may reorder
// or drop rotations, so an index taken before the call may mean another one afterwards.
bool CStlPart::BuildCutLines(const CSliceStl& s, std::vector<StlLine>& lines, double R, bool frame, double percent,
                             bool interpolated, bool useCutPath)
{
    lines.clear();
    rotations.Normalize();
    for (int i = 0; i < rotations.GetSize(); ++i) {
        CStlRotation& r = rotations[i];
        if (!interpolated) {
            AppendRotationWireLines(s, i, R, useCutPath, lines);
            continue;
        }
        // Between the two candidates around the angle, whose cut paths are made once.
        int below = 0, above = 0;
        if (!candidates.FindBracket(r.angle, below, above))
            continue;
        const double span = candidates[above].angle - candidates[below].angle;
        // Candidates at 1.0 and 1.2 with a rotation at 1.05 give t = 0.25; crossings at 10 and 12
        // then put the wire at 10.5. A lone candidate is both ends of its bracket: the span is 0
        // and its own crossings count.
        const double t = span != 0.0 ? (r.angle - candidates[below].angle) / span : 0.0;
        std::vector<double> xa = ProbeCrossings(candidates[below].cutPath, s.height, R);
        std::vector<double> xb = ProbeCrossings(candidates[above].cutPath, s.height, R);
        // Crossings are paired by position, so both lists need one length. The shorter list stands
        // in for both, and nothing is interpolated: {10, 20} and {12} put one wire at 12.
        if (xa.size() != xb.size()) {
            if (xa.size() > xb.size())
                xa = xb;
            else
                xb = xa;
        }
        for (std::size_t k = 0; k < xa.size(); ++k)
            AppendWireLine(lines, xa[k] + (xb[k] - xa[k]) * t, kTwoPi - r.angle, R);
    }
    if (frame)
        AppendFrame(lines, solid.GetExtents(), percent);
    // True even when a rotation without a bracket or a crossing added no wire.
    return true;
}

void CStlPart::AppendRotationWireLines(const CSliceStl& s, int rotation, double R, bool useCutPath,
                                       std::vector<StlLine>& lines)
{
    if (rotation < 0 || rotation >= rotations.GetSize())
        return;
    CStlRotation& r = rotations[rotation];
    const CPointList& profile = useCutPath ? r.cutPath : r.halfProfile;
    // The part turns and the wire does not, so seen from the part the wire lies at the opposite
    // angle. Reading the angle at this height lets a twisted rotation place its wire differently
    // in each section.
    const double a = kTwoPi - r.GetAngleAt(s.height, GetHeight());
    for (double x : ProbeCrossings(profile, s.height, R))
        AppendWireLine(lines, x, a, R);
}

bool CStlPart::EvaluateSection(CSliceStl& s, bool interpolated, bool useCutPath)
{
    s.cutRegions.clear();
    s.cutRegionArea = 0.0;
    std::vector<StlLine> lines;
    // One set of lines serves all region copies, as the wires depend on the height and not on the
    // copy.
    BuildCutLines(s, lines, GetPreviewRadius(), true, kFramePercent, interpolated, useCutPath);
    bool traced = true;
    for (const StlContour& copy : s.regionCopies) {
        const CRect2D e = copy.GetBounds();
        const CPoint2D centre((e.left + e.right) / 2.0, (e.top + e.bottom) / 2.0);
        std::optional<StlContour> region = TraceRegionAroundPoint(centre, lines);
        if (!region) {
            traced = false;
            continue;
        }
        // Several regions of one height all count.
        s.cutRegionArea += std::abs(ContourSignedArea(*region));
        s.cutRegions.push_back(std::move(*region));
    }
    // One copy that could not be traced fails the whole section. Its area goes back to 0, while
    // the regions that were traced stay in cutRegions.
    if (!traced) {
        s.state = SectionState::Failed;
        s.cutRegionArea = 0.0;
        return false;
    }
    s.state = SectionState::Computed;
    return true;
}

bool CStlPart::EvaluateSections(CSlicesStlArray& sections, bool interpolated)
{
    rotations.Normalize();
    sections.totalCutRegionArea = 0.0;
    sections.failedSections = 0;
    for (int i = 0; i < sections.GetSize(); ++i) {
        CSliceStl& s = sections[i];
        // Such sections count neither in the total nor as failed. A Failed one is not skipped, so
        // it is tried again on each call.
        if (s.state == SectionState::NoRegion || s.state == SectionState::NotComputed)
            continue;
        if (EvaluateSection(s, interpolated, false))
            sections.totalCutRegionArea += s.cutRegionArea;
        else
            ++sections.failedSections;
    }
    return sections.failedSections == 0;
}

bool CStlPart::ComputeSectionTangentCut(CSliceStl& s)
{
    CPointList points;
    CMeshPlaneSection cut(&SectionIndex());
    if (!cut.SectionToPoints(solid, C3DPoint(0.0, 0.0, s.height), points) || points.IsEmpty())
        return false;
    const CRect2D bounds = points.GetBounds();
    const CPoint2D centre((bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0);
    const double R = GetPreviewRadius();
    const double h = GetHeight();
    std::vector<StlLine> lines;
    double previous = 0.0;
    for (int i = 0; i < rotations.GetSize(); ++i) {
        const double L = rotations[i].GetAngleAt(s.height, h);
        // The points are turned in place, so each step adds only the difference to the last angle:
        // 0.5 and then 0.8 turn them by 0.5 and then 0.3. previous has to follow even when no
        // point is found.
        points.RotateCosSin(std::cos(L - previous), std::sin(L - previous));
        previous = L;
        const CPoint2D* q = points.FindHighestX();
        if (q == nullptr)
            continue;
        const double d = q->x;
        // The tangent point's distance is turned back into the unturned part. With L = pi/2 and d
        // = 5 the foot is (0,-5) and beta is 0, so the wire runs level through y = -5.
        const CPoint2D foot(d * std::cos(-L), d * std::sin(-L));
        const double beta = std::numbers::pi / 2.0 - L;
        lines.push_back({CPoint2D(foot.x + R * std::cos(beta), foot.y + R * std::sin(beta)),
                         CPoint2D(foot.x - R * std::cos(beta), foot.y - R * std::sin(beta))});
    }
    AppendFrame(lines, solid.GetExtents(), kFramePercent);
    // Earlier regions go before the trace, so a failed trace leaves none, while a failed section
    // cut further up leaves them alone. State and area of the section are not touched here.
    s.cutRegions.clear();
    std::optional<StlContour> region = TraceRegionAroundPoint(centre, lines);
    if (!region)
        return false;
    s.cutRegions.push_back(std::move(*region));
    return true;
}
