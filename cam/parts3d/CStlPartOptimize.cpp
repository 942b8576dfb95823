// The choice of rotations of an STL part: candidates for the optimiser and
// the twisted rotations that follow the long sides of the sections.

#include "cam/parts3d/CStlPart.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Sides shorter than this give no twist point.
constexpr double kMinTwistSide = 10.0;
// A suggested face is at least the mean side or this long.
constexpr double kMinFaceSide = 15.0;
// The face count is asked for this many sides at most.
constexpr int kFaceCountWanted = 100;
// The face count of a part without a reference section.
constexpr int kDefaultFaceCount = 4;
// A vertex this close to the line of its neighbours splits no side.
constexpr double kStraightVertex = 1e-6;

// The angle points from the side's end back to its start, against the direction of travel: a side
// from (0, 0) to (10, 0) gives pi. Vertex k + 1 must exist, which holds for the indices from
// GetSectionSides because each ring there carries its closing vertex.
double SideDirection(const CPointList& vertices, int k)
{
    const CPoint2D& s = *vertices.GetAt(k);
    const CPoint2D& t = *vertices.GetAt(k + 1);
    return std::atan2(s.y - t.y, s.x - t.x);
}

// Rounding rotations are added only when some pair of rotations has at least this weight.
constexpr double kMinRoundingWeight = 2.0;

}  // namespace

// Turns a copy of the outline by a, takes the vertex with the greatest x, and returns the start
// index of whichever of its two edges is nearer to vertical. The outline must be closed, and fewer
// than three distinct vertices give -1. For the square (0,0), (0,10), (10,10), (10,0) and a = 0
// the vertex is 2; the edge before it spans 10 in x and the one after it 0, so the result is 2.
int FindContourEdgeFacing(const CPointList& outline, double a)
{
    CPointList turned;
    const int n = outline.GetSize() - 1;  // the closing vertex left out
    for (int i = 0; i < n; ++i)
        turned.AddCopy(*outline.GetAt(i));
    if (n < 3)
        return -1;
    turned.Rotate(a, 0.0, 0.0);
    int b = 0;
    for (int i = 1; i < n; ++i)
        if (turned.GetAt(i)->x > turned.GetAt(b)->x)
            b = i;
    const int p = (b + n - 1) % n;
    const int q = (b + 1) % n;
    const double xb = turned.GetAt(b)->x;
    return std::abs(xb - turned.GetAt(p)->x) <= std::abs(xb - turned.GetAt(q)->x) ? p : b;
}

double CStlPart::GetCandidateCount() const
{
    // Steps of 8 degrees for 45 candidates, 4 degrees for 90.
    return sectionAccuracy <= 1 ? 45.0 : 90.0;
}

bool CStlPart::PrepareCandidateRotations(CancellationToken* stop)
{
    // A list that is not empty counts as complete. A cancelled run leaves a partial list behind,
    // so the caller has to delete it, as OptimizeRotations does, or the next call would accept it
    // here.
    if (!candidates.IsEmpty())
        return true;
    const int n = static_cast<int>(GetCandidateCount());
    const double step = kTwoPi / n;
    ProgressRequest request;
    request.kind = ProgressKind::Working;
    request.text = StlPartText(IDS_STL_PART_CANDIDATES);
    request.stop = stop;
    const auto progress = OpenProgress(request);
    for (int i = 0; i < n; ++i) {
        if (stop != nullptr && stop->IsCancelled())
            return false;
        CStlRotation* r = candidates.AddNew();
        r->angle = i * step;
        // A candidate whose outline cannot be made keeps no cut path: the
        // interpolation then leans on its neighbours.
        if (r->ComputeSection(*this, candidates, i, true) && r->BuildProfile())
            r->BuildCutPath(*this);
        progress->SetProgress(i + 1, n);
        progress->Pump();
    }
    return !(stop != nullptr && stop->IsCancelled());
}

// Each entry of sides holds a length in x and the index of its start vertex in y, sorted longest
// first. The clockwise ring (0,0), (0,20), (10,20), (10,0) gives (20,0), (20,2), (10,1), (10,3),
// and vertices gets five points with the closing one. Callers rely on the order to stop at the
// first short side, and on the closing vertex to read index + 1.
bool CStlPart::GetSectionSides(const CSliceStl& s, CPointList& sides, CPointList& vertices) const
{
    sides.RemoveAll();
    vertices.RemoveAll();
    for (const StlContour& region : s.regions) {
        StlContour outline = region;
        CloseContour(outline);
        // Clockwise seen from above.
        if (ContourSignedArea(outline) > 0.0) {
            StlContour reversed;
            for (auto it = outline.Points().rbegin(); it != outline.Points().rend(); ++it)
                reversed.AddCopy(**it);
            outline = std::move(reversed);
        }
        // Straight-through vertices dropped (the ring's start is kept).
        StlContour corners;
        const int n = outline.GetSize() - 1;
        for (int i = 0; i < n; ++i) {
            // The closed ring repeats its first point at index n, so the neighbour before vertex 0
            // is n - 1.
            const CPoint2D& a = *outline.GetAt(i == 0 ? n - 1 : i - 1);
            const CPoint2D& b = *outline.GetAt(i);
            const CPoint2D& c = *outline.GetAt(i + 1);
            const double len = std::hypot(c.x - a.x, c.y - a.y);
            // Distance of b from the line through a and c: the cross product divided by the length
            // of a-c. For a = (0,0), b = (5,1), c = (10,0) it is 10 / 10 = 1 and b stays. If a and
            // c coincide there is no line, and the zero drops b.
            const double off = len > 0.0 ? std::abs((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / len : 0.0;
            if (off > kStraightVertex)
                corners.AddCopy(b);
        }
        // Fewer than three corners enclose no area, so such a region adds neither sides nor
        // vertices.
        if (corners.GetSize() < 3)
            continue;
        CloseContour(corners);
        // All regions share one vertex list, so side indices are offset by what is already there:
        // after a first ring of four corners and its closing point, the second ring starts at 5.
        const int base = vertices.GetSize();
        for (const auto& p : corners)
            vertices.AddCopy(*p);
        for (int k = 0; k + 1 < corners.GetSize(); ++k) {
            const CPoint2D& a = *corners.GetAt(k);
            const CPoint2D& b = *corners.GetAt(k + 1);
            sides.AddPoint(std::hypot(b.x - a.x, b.y - a.y), base + k);
        }
    }
    std::vector<CPoint2D> sorted;
    for (const auto& p : sides)
        sorted.push_back(*p);
    // Stable, so sides of equal length keep their order along the ring and the same section gives
    // the same choice each time.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CPoint2D& a, const CPoint2D& b) { return a.x > b.x; });
    sides.RemoveAll();
    for (const CPoint2D& p : sorted)
        sides.AddCopy(p);
    return true;
}

// Scores a section by the summed length of its longest wanted sides and returns the index of the
// best, or -1. The first and last sections are never chosen, so at least three are needed. wanted
// is also an output: it comes back lowered when no inner section has that many sides.
int CStlPart::ChooseReferenceSection(const CSlicesStlArray& sections, int& wanted, int pass) const
{
    if (sections.GetSize() < 3)
        return -1;
    int best = -1;
    double bestScore = 0.0;
    int mostSides = 0;
    for (int i = 1; i + 1 < sections.GetSize(); ++i) {
        CPointList sides, vertices;
        GetSectionSides(sections[i], sides, vertices);
        mostSides = std::max(mostSides, sides.GetSize());
        if (wanted < 1 || sides.GetSize() < wanted)
            continue;
        double score = 0.0;
        for (int k = 0; k < wanted; ++k)
            score += sides.GetAt(k)->x;
        // Strictly greater, so among equal scores the lowest index wins.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // Here no section had enough sides to be scored. With wanted = 6 and inner sections of 4, 5
    // and 4 sides, wanted drops to 5 and the second pass scores the one with 5. The pass number
    // keeps this to a single repeat.
    if (mostSides < wanted) {
        wanted = mostSides;
        if (pass == 1)
            return ChooseReferenceSection(sections, wanted, 2);
    }
    return best;
}

// Offers the directions of the section's n longest sides as twist points to the existing
// rotations; it creates none. Each side goes to the rotation that FindNearestLastTwist returns, so
// the result depends on the order in which sections are visited.
void CStlPart::AddTwistPointsFromSection(const CSliceStl& s, int n)
{
    CPointList sides, vertices;
    GetSectionSides(s, sides, vertices);
    if (sides.IsEmpty())
        return;
    const double h = GetHeight();
    for (int k = 0; k < n; ++k) {
        // With fewer sides than n the index wraps: for 4 sides and n = 6, the two longest are
        // offered a second time.
        const CPoint2D& side = *sides.GetAt(k % sides.GetSize());
        if (side.x < kMinTwistSide)
            continue;
        const double u = AngleFromPreviewPick(SideDirection(vertices, static_cast<int>(side.y)));
        if (CStlRotation* r = rotations.FindNearestLastTwist(u))
            r->AddTwistPoint(u, s.height, h);
    }
}

// Makes one main rotation from each of the longest sides of a reference section, then follows
// those sides through the other sections. A negative reference means choose one here, and an index
// past the end fails. mainRotationsNumber is lowered to the sides available and stays lowered for
// later calls.
bool CStlPart::OptimizeTwistedRotations(const CSlicesStlArray& sections, int reference)
{
    for (int i = 0; i < sections.GetSize(); ++i) {
        // Following a side from section to section needs a single outline in each, so any other
        // count ends the run before anything is changed.
        if (sections[i].regions.size() != 1) {
            GetReporter().ShowMessage(IDS_STL_PART_TWISTED_REGIONS, StlPartText(IDS_STL_PART_TWISTED_REGIONS),
                                      MessageType::Error);
            return false;
        }
    }
    const double h = GetHeight();
    if (reference < 0) {
        reference = ChooseReferenceSection(sections, mainRotationsNumber, 1);
    } else if (reference < sections.GetSize()) {
        CPointList sides, vertices;
        GetSectionSides(sections[reference], sides, vertices);
        mainRotationsNumber = std::min(mainRotationsNumber, sides.GetSize());
    } else {
        reference = -1;
    }
    if (reference < 0)
        return false;
    CPointList sides, vertices;
    GetSectionSides(sections[reference], sides, vertices);
    const int m = std::min(mainRotationsNumber, sides.GetSize());
    // The failing returns all lie above, so they leave the previous rotations in place.
    rotations.DeleteAll();
    rotations.custom = 1;
    rotations.twisted = 1;
    for (int k = 0; k < m; ++k) {
        const double u = AngleFromPreviewPick(SideDirection(vertices, static_cast<int>(sides.GetAt(k)->y)));
        CStlRotation* r = rotations.AddNew();
        r->mainRotation = 1;
        r->AddTwistPoint(u, sections[reference].height, h);
        r->referenceAngle = u;
        r->angle = u;
    }
    rotations.Normalize();
    // The walk goes outward from the reference so that each section is matched against its
    // neighbour's angles. With reference 5 of 10 sections it visits 4 down to 0, then 6 up to 9.
    for (int i = reference - 1; i >= 0; --i)
        AddTwistPointsFromSection(sections[i], m);
    // Back to the angles at the reference before the walk turns to the other side; otherwise
    // section reference + 1 would be compared with angles reached at section 0.
    for (int i = 0; i < rotations.GetSize(); ++i)
        rotations[i].lastTwistAngle = rotations[i].referenceAngle;
    for (int i = reference + 1; i < sections.GetSize(); ++i)
        AddTwistPointsFromSection(sections[i], m);
    // The graphs are rebuilt only once the points from both walks are in.
    for (int i = 0; i < rotations.GetSize(); ++i)
        rotations[i].RebuildTwistGraph();
    if (roundingRotationsNumber != 0 && !rotations.IsEmpty())
        AddRoundingRotations(sections);
    return true;
}

// Works in two passes. The first gives each pair of neighbouring rotations a weight from the
// outline edges lying between their faces, summed over the sections. The second inserts rotations
// between the pairs in proportion to that weight, with twist points interpolated at every section
// height.
void CStlPart::AddRoundingRotations(const CSlicesStlArray& sections)
{
    const double h = GetHeight();
    const int count = rotations.GetSize();
    // Pointers to the original rotations, because the inserts below shift the indices. This relies
    // on the list leaving existing rotations at their addresses when it grows.
    std::vector<CStlRotation*> main;
    for (int i = 0; i < count; ++i)
        main.push_back(&rotations[i]);
    for (int s = 0; s < sections.GetSize(); ++s) {
        const CSliceStl& section = sections[s];
        if (section.regions.size() != 1)
            continue;
        CPointList sides, outline;  // outline: clockwise and closed, as the sides are counted
        GetSectionSides(section, sides, outline);
        const int n = outline.GetSize() - 1;
        for (int i = 0; i < count; ++i) {
            CStlRotation& v = *main[static_cast<std::size_t>(i)];
            // The last rotation is paired with the first, which closes the circle.
            CStlRotation& w = *main[static_cast<std::size_t>((i + 1) % count)];
            if (s == 0) {
                v.roundingCount = 0;
                v.roundingWeight = 0.0;
            }
            if (n < 3)
                continue;
            const int e1 = FindContourEdgeFacing(outline, v.GetAngleAt(section.height, h));
            const int e2 = FindContourEdgeFacing(outline, w.GetAngleAt(section.height, h));
            if (e1 < 0 || e2 < 0)
                continue;
            // Counts the edges strictly between the two faces in ring order. With n = 8, e1 = 6
            // and e2 = 1 it is -6, and adding n gives 2: edges 7 and 0. Adjacent faces give 0 and
            // leave nothing to round.
            int between = e2 - e1 - 1;
            if (between < 0)
                between += n;
            if (between <= 0)
                continue;
            const CPoint2D& a0 = *outline.GetAt(e1);
            const CPoint2D& a1 = *outline.GetAt(e1 + 1);
            const CPoint2D& b0 = *outline.GetAt(e2);
            const CPoint2D& b1 = *outline.GetAt(e2 + 1);
            // How far the outline turns from the first face to the second.
            const double turn =
                AngleDifference(std::atan2(b1.y - b0.y, b1.x - b0.x), std::atan2(a1.y - a0.y, a1.x - a0.x));
            v.roundingCount += between;
            // The turn is multiplied by the straight distance from the end of the first face to
            // the start of the second, so a sharp turn over a tiny gap counts for little. A
            // quarter turn across a gap of 4 counts about 6.28 in size.
            v.roundingWeight += turn * std::hypot(b0.x - a1.x, b0.y - a1.y);
        }
    }
    double heaviest = 0.0;
    for (const CStlRotation* v : main)
        heaviest = std::max(heaviest, v->roundingWeight);
    // This also keeps heaviest away from zero for the division below.
    if (heaviest < kMinRoundingWeight)
        return;
    const int last = sections.GetSize() - 1;
    int at = 0;  // v's place in the growing list
    for (int i = 0; i < count; ++i) {
        CStlRotation& v = *main[static_cast<std::size_t>(i)];
        CStlRotation& w = *main[static_cast<std::size_t>((i + 1) % count)];
        // Rounded share of the heaviest pair. With roundingRotationsNumber = 3, weight 5 against
        // 10 gives 1.5 + 0.5, so 2; the heaviest pair gets exactly 3.
        const int k = std::min(static_cast<int>(roundingRotationsNumber * v.roundingWeight / heaviest + 0.5),
                               roundingRotationsNumber);
        for (int j = 1; j <= k; ++j) {
            CStlRotation* r = rotations.InsertNewAt(at + j);
            double angle = v.angle;
            for (int s = 0; s <= last; ++s) {
                const double z = sections[s].height;
                const double a1 = v.GetAngleAt(z, h);
                double d = w.GetAngleAt(z, h) - a1;
                // The difference is taken in the direction of growing angle. From 300 to 30
                // degrees it is -270, which becomes 90, so the new rotations fall in the gap
                // across zero and not the long way round.
                while (d < 0.0)
                    d += kTwoPi;
                // k rotations split the gap into k + 1 equal parts: 90 degrees with k = 2 puts
                // them 30 and 60 degrees after v.
                const double fraction = j * d / (k + 1);
                r->AddTwistPoint(a1 + fraction, z, h);
                // The rotation's own angle uses the fraction found at the last section, added to
                // v's own angle.
                if (s == last)
                    angle = v.angle + fraction;
            }
            r->twisted = v.twisted;
            r->angle = angle;
            r->RebuildTwistGraph();
        }
        // Steps over v and its k new rotations. From at = 0 with k = 2 the new ones sit at 1 and
        // 2, and the next original is at 3.
        at += k + 1;
    }
    rotations.Normalize();
}

int CStlPart::CountTwistedFaces(const CSlicesStlArray& sections) const
{
    // Asking for more sides than a section usually has makes ChooseReferenceSection lower the
    // number to the highest side count found, so the section richest in sides is the one measured.
    int wanted = kFaceCountWanted;
    const int reference = ChooseReferenceSection(sections, wanted, 1);
    if (reference < 0)
        return kDefaultFaceCount;
    const CSliceStl& s = sections[reference];
    CPointList sides, vertices;
    GetSectionSides(s, sides, vertices);
    if (sides.IsEmpty())
        return kDefaultFaceCount;
    const auto perimeter = [](const StlContour& c) {
        double p = 0.0;
        for (int i = 0; i + 1 < c.GetSize(); ++i)
            p += std::hypot(c.GetAt(i + 1)->x - c.GetAt(i)->x, c.GetAt(i + 1)->y - c.GetAt(i)->y);
        return p;
    };
    // A merged region with next to no perimeter cannot give a mean side, so the first region
    // stands in for it.
    double p = perimeter(s.mergedRegion);
    if (p < 1.0 && !s.regions.empty())
        p = perimeter(s.regions.front());
    const double threshold = p / sides.GetSize();
    int count = 0;
    for (const auto& side : sides) {
        // Sides come longest first, so the first one that fails both limits ends the count. A 40
        // by 10 rectangle has perimeter 100 and mean side 25: both 40s count, 10 is below 25 and
        // 15, and the result is 2.
        if (side->x < threshold && side->x < kMinFaceSide)
            break;
        ++count;
    }
    return count;
}

// --- the rotation choice on one section ----------------------------------------------------------

namespace {

// The chord steps of the tangent wire search (outward, then back inward).
constexpr double kWireOutwardStep = 1.0;
// The finer step sets how near the final wire comes to the outline; the coarse outward step only
// has to get past it.
constexpr double kWireInwardStep = 0.1;
// The outward search gives up this many chord lengths away.
constexpr double kWireSearchReach = 10.0;
// A corner closer than this to the section adds no rotation.
constexpr double kGapThreshold = 1.0;
// In radians, about 0.06 degrees.
constexpr double kSameRotation = 0.001;

// The chord is centred on m, at right angles to theta, and reaches c to each side, so it is 2c
// long. At theta = 0 its ends are m + (0, c) and m - (0, c). The ends are returned through e1 and
// e2 whether or not the outline is hit.
std::vector<PathHit> ChordHits(const CPointList& outline, const CPoint2D& m, double theta, double c, CPoint2D& e1,
                               CPoint2D& e2)
{
    const double px = -std::sin(theta), py = std::cos(theta);
    e1 = CPoint2D(m.x + c * px, m.y + c * py);
    e2 = CPoint2D(m.x - c * px, m.y - c * py);
    return IntersectPath(outline, e1, e2);
}

}  // namespace

bool CStlRotation::FindTangentWire(const CPointList& outline, double c, CPoint2D& middle, CPoint2D& end1,
                                   CPoint2D& end2, bool opposite) const
{
    const CRect2D box = outline.GetBounds();
    const CPoint2D o((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
    const double theta = kTwoPi - angle + (opposite ? std::numbers::pi : 0.0);
    const CPoint2D dir(std::cos(theta), std::sin(theta));
    const std::vector<PathHit> hits = IntersectPath(outline, o, CPoint2D(o.x + c * dir.x, o.y + c * dir.y));
    if (hits.empty())
        return false;
    double t = 1e300;
    for (const PathHit& h : hits)
        t = std::min(t, std::hypot(h.point.x - o.x, h.point.y - o.y));
    // One step back, because the loop adds a step before its first test; the search thus begins at
    // the nearest crossing itself.
    t -= kWireOutwardStep;
    CPoint2D e1, e2;
    const auto at = [&](double d) { return CPoint2D(o.x + d * dir.x, o.y + d * dir.y); };
    // Outward until the chord crosses the outline at most once.
    while (true) {
        t += kWireOutwardStep;
        const CPoint2D m = at(t);
        const std::size_t crossings = ChordHits(outline, m, theta, c, e1, e2).size();
        // Stored before the exit test, so the outputs hold a position even if the first inward
        // step already touches.
        middle = m, end1 = e1, end2 = e2;
        if (crossings <= 1 || t > kWireSearchReach * c)
            break;
    }
    // Back inward while the chord stays clear.
    for (double d = t - kWireInwardStep; d > -kWireSearchReach * c; d -= kWireInwardStep) {
        const CPoint2D m = at(d);
        if (!ChordHits(outline, m, theta, c, e1, e2).empty())
            break;
        middle = m, end1 = e1, end2 = e2;
    }
    const double a = kTwoPi - angle;
    CPointList ray;
    ray.AddPoint(0.0, 0.0);
    ray.AddPoint(o.x + c * std::cos(a), o.y + c * std::sin(a));
    // Accepted only if the line from the origin to the far end of the direction crosses the wire
    // exactly once.
    return IntersectPath(ray, end1, end2).size() == 1;
}

// Places one tangent wire per rotation at half length R and collects the corners where
// neighbouring wires meet. Neighbours follow the order left by Normalize, which can also reduce
// the number of rotations; OptimizeRotationsOnSection watches for that.
bool CStlPart::BuildWirePolygon(CSliceStl& s, CPointList& corners, double R)
{
    corners.RemoveAll();
    // A closed triangle already has four points, so anything shorter is no outline. corners is
    // then left empty.
    if (s.mergedRegion.GetSize() < 4)
        return false;
    rotations.Normalize();
    std::vector<CPoint2D> e1, e2;
    for (int i = 0; i < rotations.GetSize(); ++i) {
        CPoint2D m, a, b;
        if (!rotations[i].FindTangentWire(s.mergedRegion, R, m, a, b, false))
            break;
        e1.push_back(a);
        e2.push_back(b);
    }
    const std::size_t k = e1.size();
    for (std::size_t c = 0; c < k; ++c) {
        // The last wire meets the first. Without any wires the loop does not run, so k is never a
        // zero divisor.
        const std::size_t next = (c + 1) % k;
        CPointList line;
        line.AddCopy(e1[c]);
        line.AddCopy(e2[c]);
        const std::vector<PathHit> hits = IntersectPath(line, e1[next], e2[next]);
        if (hits.size() == 1) {
            corners.AddCopy(hits.front().point);
        } else {
            // Wires that do not cross exactly once have no single corner, so both facing ends are
            // kept and the gap stays open to the corner search.
            corners.AddCopy(e2[c]);
            corners.AddCopy(e1[next]);
        }
    }
    return true;
}

// Starts from a few rotations, then repeatedly builds the wire polygon, finds the corner that
// stands farthest off the section and adds a rotation along the outline there. With geometric set,
// the start is the section's longest sides, otherwise an even spread. The rotations present before
// are discarded.
bool CStlPart::OptimizeRotationsOnSection(CSliceStl& s, int n, bool geometric)
{
    rotations.DeleteAll();
    n = std::max(n, 3);
    const double R = GetPreviewRadius();
    const int base = n < 8 ? 4 : 8;
    if (geometric) {
        double c = 0.0;
        for (int i = 0; i + 1 < s.mergedRegion.GetSize(); ++i)
            c += std::hypot(s.mergedRegion.GetAt(i + 1)->x - s.mergedRegion.GetAt(i)->x,
                            s.mergedRegion.GetAt(i + 1)->y - s.mergedRegion.GetAt(i)->y);
        if (c < 1.0)
            c = R;
        // A quarter of the mean length per rotation: perimeter 120 and n = 6 give 20 * 0.25 = 5,
        // and shorter sides start no rotation.
        const double minSide = c / n * 0.25;
        CPointList sides, vertices;
        GetSectionSides(s, sides, vertices);
        for (const auto& side : sides) {
            // Only half of n is spent on sides, which leaves the rest for the corner search.
            // Stopping at the first short side is enough because they come longest first.
            if (rotations.GetSize() >= n / 2 || side->x < minSide)
                break;
            rotations.AddNew()->angle = AngleFromPreviewPick(SideDirection(vertices, static_cast<int>(side->y)));
        }
        if (rotations.IsEmpty())
            rotations.SetEven(base);
    } else {
        rotations.SetEven(base);
    }
    // Each round adds a rotation or ends: at most n rounds.
    for (int round = 0; round <= n; ++round) {
        const int k = rotations.GetSize();
        CPointList corners;
        // On failure corners is empty, so nothing is added and the rounds end.
        BuildWirePolygon(s, corners, R);
        // Only the Normalize inside BuildWirePolygon can have lowered the count. Going on could
        // add and lose the same rotation in turn.
        if (rotations.GetSize() < k)
            break;
        std::vector<CPoint2D> open;
        for (const auto& p : corners)
            open.push_back(*p);
        bool added = false;
        // Each pass takes the corner with the widest gap. If its rotation already exists, that
        // corner is struck off and the next widest is tried, so the loop runs at most once per
        // corner.
        while (!open.empty()) {
            double bestGap = -1.0, bestDirection = 0.0;
            std::size_t best = open.size();
            for (std::size_t i = 0; i < open.size(); ++i) {
                const CPoint2D& p = open[i];
                // The gap is measured along the line from the origin to the corner, from the
                // crossing nearest the corner: a corner at (12, 12) with its crossing at (10, 10)
                // has a gap of about 2.83. A corner whose line misses the section is passed over.
                std::vector<PathHit> hits = IntersectPath(s.mergedRegion, CPoint2D(0.0, 0.0), p);
                if (hits.empty())
                    continue;
                const auto nearest =
                    std::min_element(hits.begin(), hits.end(), [&](const PathHit& a, const PathHit& b) {
                        return std::hypot(a.point.x - p.x, a.point.y - p.y) <
                               std::hypot(b.point.x - p.x, b.point.y - p.y);
                    });
                // The whole part of param is the segment index. A hit on the very end of a
                // five-point outline would give 4, which is limited to 3 so that seg + 1 still
                // exists.
                const int seg = std::min(static_cast<int>(nearest->param), s.mergedRegion.GetSize() - 2);
                const CPoint2D& q0 = *s.mergedRegion.GetAt(seg);
                const CPoint2D& q1 = *s.mergedRegion.GetAt(seg + 1);
                const double gap = std::hypot(p.x - nearest->point.x, p.y - nearest->point.y);
                if (gap > bestGap) {
                    bestGap = gap;
                    best = i;
                    // The outline's direction there, clockwise as the sides run.
                    bestDirection = ContourSignedArea(s.mergedRegion) > 0.0 ? std::atan2(q0.y - q1.y, q0.x - q1.x)
                                                                            : std::atan2(q1.y - q0.y, q1.x - q0.x);
                }
            }
            if (best == open.size() || bestGap < kGapThreshold)
                break;
            // bestDirection runs with the clockwise outline, while SideDirection points against
            // it. The half turn makes both kinds of rotation follow one convention.
            const double alpha = AngleFromPreviewPick(bestDirection + std::numbers::pi);
            if (rotations.HasAngleNear(alpha, kSameRotation)) {
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
                continue;
            }
            rotations.AddNew()->angle = alpha;
            added = true;
            break;
        }
        if (!added || rotations.GetSize() >= n)
            break;
    }
    rotations.Normalize();
    return true;
}

// Tries the rotation choice of each section on all sections and keeps the one with the smallest
// total cut area. Cancelling during the trials ends them, and the best choice so far is still
// applied; cancelling while the candidates are prepared returns false.
bool CStlPart::OptimizeRotations(CSlicesStlArray& sections, int n, bool geometric, CancellationToken* stop)
{
    if (!PrepareCandidateRotations(stop)) {
        // Drops the partial list, which the next call would otherwise take for a finished one.
        candidates.DeleteAll();
        return false;
    }
    double best = 1e30;
    int bestIndex = -1;
    for (int i = 0; i < sections.GetSize(); ++i) {
        if (stop != nullptr && stop->IsCancelled())
            break;
        if (sections[i].state == SectionState::NoRegion || !OptimizeRotationsOnSection(sections[i], n, geometric))
            continue;
        // A choice under which a section cannot be traced judges nothing.
        if (!EvaluateSections(sections, true))
            continue;
        if (sections.totalCutRegionArea < best) {
            best = sections.totalCutRegionArea;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return false;
    // The rotations now hold the choice of the last section tried, so the winner's is computed
    // again.
    return OptimizeRotationsOnSection(sections[bestIndex], n, geometric);
}
