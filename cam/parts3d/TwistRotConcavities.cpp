// Profile concavities of a TwistRot part: turning points of a revolution
// profile that leave a pocket no straight cut reaches, and their bridging.

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace twistrot;

namespace {

// Fixing passes at most.
constexpr int kMaxFixPasses = 50;
// Heights nearer than this count as one for the run test.
constexpr double kRunHeightStep = 0.1;
// Reach of the test lines beyond the profile.
constexpr double kLineReach = 10.0;

// Compares by distance with a tolerance of 1e-7, since coordinates that went through calculations
// seldom match exactly.
bool IsNear(const CPointList& list, const CPoint2D& p)
{
    for (const auto& q : list)
        if (std::hypot(q->x - p.x, q->y - p.y) <= 1e-7)
            return true;
    return false;
}

Points ToPoints(const CPointList& list)
{
    Points out;
    for (const auto& p : list)
        out.emplace_back(p->x, p->y);
    return out;
}

// Replaces the whole list and hands over x and y alone, so a tag set on a point earlier is not
// carried back.
void FromPoints(CPointList& list, const Points& points)
{
    list.RemoveAll();
    for (const CPoint2D& p : points)
        list.AddPoint(p.x, p.y);
}

}  // namespace

// The height of the point is tested against the working profile, not the level points. Profile
// crossings at x = 10 and x = 12 lie 2 apart, which is bad for a level step of 0.5, as the limit
// is then 1. Without such a spread the point is bad only when it lies beyond the profile's end in
// the walking direction.
bool CTwistRotPart::IsBadConcavity(int q, const CPoint2D& point, bool upward) const
{
    const Points w = FlatVertices(workingRevolutionCurves[q]);
    if (w.size() < 2)
        return false;
    const auto crossings = CrossingsY(w, point.y);
    if (crossings.size() >= 2) {
        // The spread is taken from the smallest and largest x, so the order of the crossings does
        // not matter.
        double lo = crossings.front().point.x, hi = lo;
        for (const Crossing& c : crossings) {
            lo = std::min(lo, c.point.x);
            hi = std::max(hi, c.point.x);
        }
        if (hi - lo > 2 * m_levelStepLength)
            return true;
    }
    return upward ? point.y > w.back().y : point.y < w.front().y;
}

// Walks neighbouring level points and looks for a step that goes left and against the walking
// direction: down while walking up, or up while walking down. Such steps in a row form one run,
// which yields at most one record, the point where the accepted step begins.
void CTwistRotPart::FindConcavities(int q, bool upward, CPointList& out) const
{
    out.RemoveAll();
    const CPointList& l = m_levels[q];
    const int n = l.GetSize();
    bool inRun = false, recorded = false;
    for (int step = 0; step + 1 < n; ++step) {
        // Upward: (P[i], P[i+1]) from the bottom; downward: (P[k], P[k-1]) from the top.
        const int i = upward ? step : n - 1 - step;
        const int j = upward ? i + 1 : i - 1;
        const CPoint2D& a = *l.GetAt(i);
        const CPoint2D& b = *l.GetAt(j);
        // The 1e-7 margin keeps level steps with rounding noise from counting as a turn.
        const bool candidate = upward ? (b.x < a.x && b.y < a.y - 1e-7) : (b.x < a.x && a.y + 1e-7 < b.y);
        if (!candidate) {
            inRun = recorded = false;
            continue;
        }
        // A run goes on being tested until one of its steps is recorded; after that the rest of
        // the run is passed over.
        if (inRun && recorded)
            continue;
        inRun = true;
        // The nearest point on the far side whose height differs by more than a step.
        bool skip = false;
        for (int k = upward ? i - 1 : i + 1; k >= 0 && k < n; k += upward ? -1 : 1) {
            const double y = l.GetAt(k)->y;
            if (std::fabs(y - a.y) > kRunHeightStep) {
                // Tells a real turning point from the middle of a slope. Walking up with a.y = 10,
                // a previous point at 10.05 is too near to decide; 9.7 before it means the profile
                // rose to a, while 10.3 means it was already falling, and the step is skipped.
                skip = upward ? y > a.y + 1e-7 : y < a.y + 1e-7;
                break;
            }
        }
        if (skip || IsNear(m_unfixableConcavities[q], b) || !IsBadConcavity(q, b, upward))
            continue;
        CPoint2D record(a.x, a.y, static_cast<uint8_t>(upward ? 0 : 1));
        // The index into the level list travels with the record, and the fixing methods start from
        // it. It holds only until the list is next changed.
        record.tag1 = i;
        out.AddCopy(record);
        recorded = true;
    }
}

// Refills the quadrant's list with upward records first, then downward ones, and answers how many
// there are. The search clears its output, so the first result must be appended before the second
// search.
int CTwistRotPart::CollectBadConcavities(int quadrant)
{
    CPointList& bad = m_badConcavities[quadrant];
    bad.RemoveAll();
    CPointList found;
    FindConcavities(quadrant, true, found);
    bad.Append(found, true);
    FindConcavities(quadrant, false, found);
    bad.Append(found, true);
    return bad.GetSize();
}

// Replaces the pocket above C by a horizontal bridge to the far wall, the nearest profile crossing
// on the left at least two level steps away. False means just that the stored index does not fit
// the list; a point marked as unfixable still answers true.
bool CTwistRotPart::FixUpwardConcavity(int q, const CPoint2D& c)
{
    Points p = ToPoints(m_levels[q]);
    const int k = c.tag1;
    if (k < 1 || k >= static_cast<int>(p.size()))
        return false;
    const Points w = FlatVertices(workingRevolutionCurves[q]);
    const double s2 = 2 * m_levelStepLength;
    // Crossings left of C on its horizontal, farthest right first.
    std::vector<CPoint2D> left;
    for (const Crossing& x : CrossingsY(w, c.y))
        if (x.point.x <= c.x && x.point.x >= BoundsOf(w).left - kLineReach)
            left.push_back(x.point);
    // Sorted from right to left, so find_if stops at the crossing nearest to C that is far enough
    // away.
    std::sort(left.begin(), left.end(), [](const CPoint2D& a, const CPoint2D& b) { return a.x > b.x; });
    const auto e = std::find_if(left.begin(), left.end(),
                                [&](const CPoint2D& x) { return std::hypot(x.x - c.x, x.y - c.y) >= s2; });
    if (e == left.end()) {
        if (c.y > w.back().y) {
            // The top is flattened at C's height.
            CPoint2D last = p.back();
            last.y = c.y;
            // C itself stays, and the old last point returns at C's height, so the profile ends in
            // a horizontal line.
            p.erase(p.begin() + k + 1, p.end());
            p.push_back(last);
            FromPoints(m_levels[q], p);
        } else {
            m_unfixableConcavities[q].AddCopy(c);
        }
        return true;
    }
    int removed = 0;
    std::size_t i = static_cast<std::size_t>(k) + 1;
    bool nearE = false;
    CPoint2D lastRemoved = p[k];
    while (i < p.size()) {
        const CPoint2D cur = p[i];
        // More than three points must have gone before the far wall can be recognised, which keeps
        // points close to C from being taken for it. Once set, nearE stays set while the walk
        // looks for C's height.
        if (removed > 3 && std::hypot(cur.x - e->x, cur.y - e->y) < s2)
            nearE = true;
        if (nearE && cur.y >= c.y) {
            // Interpolates where the profile comes back to C's height. From (4, 9) to (5, 11) with
            // c.y = 10, t is 0.5 and the bridge ends at (4.5, 10).
            const double t = cur.y != lastRemoved.y ? (c.y - lastRemoved.y) / (cur.y - lastRemoved.y) : 0.0;
            p.insert(p.begin() + k + 1, CPoint2D(lastRemoved.x + t * (cur.x - lastRemoved.x), c.y));
            break;
        }
        lastRemoved = cur;
        // i is not advanced, because erasing moves the next point into its place.
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    FromPoints(m_levels[q], p);
    return true;
}

// The mirror image of FixUpwardConcavity: it walks from C towards the first point, and the part of
// the list before C is what gets shortened.
bool CTwistRotPart::FixDownwardConcavity(int q, const CPoint2D& c)
{
    Points p = ToPoints(m_levels[q]);
    const int k = c.tag1;
    if (k < 0 || k + 1 >= static_cast<int>(p.size()))
        return false;
    const Points w = FlatVertices(workingRevolutionCurves[q]);
    const double s2 = 2 * m_levelStepLength;
    std::vector<CPoint2D> left;
    for (const Crossing& x : CrossingsY(w, c.y))
        if (x.point.x <= c.x)
            left.push_back(x.point);
    std::sort(left.begin(), left.end(), [](const CPoint2D& a, const CPoint2D& b) { return a.x > b.x; });
    const auto e = std::find_if(left.begin(), left.end(),
                                [&](const CPoint2D& x) { return std::hypot(x.x - c.x, x.y - c.y) >= s2; });
    if (e == left.end()) {
        if (c.y < w.front().y) {
            CPoint2D first = p.front();
            first.y = c.y;
            // Everything before C goes, and the old first point returns at C's height, giving a
            // horizontal start.
            p.erase(p.begin(), p.begin() + k);
            p.insert(p.begin(), first);
            FromPoints(m_levels[q], p);
        } else {
            m_unfixableConcavities[q].AddCopy(c);
        }
        return true;
    }
    int removed = 0;
    int i = k - 1;
    int at = k;  // C's index as points go
    bool nearE = false;
    CPoint2D lastRemoved = p[k];
    while (i >= 0) {
        const CPoint2D cur = p[i];
        if (removed > 3 && std::hypot(cur.x - e->x, cur.y - e->y) < s2)
            nearE = true;
        if (nearE && cur.y <= c.y) {
            const double t = cur.y != lastRemoved.y ? (c.y - lastRemoved.y) / (cur.y - lastRemoved.y) : 0.0;
            // Inserting at C's index puts the new point between cur and C. With C at 9 and five
            // points removed, at is 4 and i is 3, so the new point takes index 4 and C moves to 5.
            p.insert(p.begin() + at, CPoint2D(lastRemoved.x + t * (cur.x - lastRemoved.x), c.y));
            break;
        }
        lastRemoved = cur;
        p.erase(p.begin() + i);
        // Each removal lies before C, so C's index drops along with i.
        --at;
        --i;
        ++removed;
    }
    FromPoints(m_levels[q], p);
    return true;
}

// Trims a profile that bulges past the height of its own ends. If it starts at (5, 0), dips to -3
// and comes back to height 0 at x = 20, the points between go and the start runs straight to (20,
// 0). The first and last level points are kept, and changed is set but never reset here.
void CTwistRotPart::CutEndBulges(int q, bool& changed)
{
    const Points w = FlatVertices(workingRevolutionCurves[q]);
    if (w.size() < 2)
        return;
    const double s = m_levelStepLength;
    const double right = BoundsOf(w).right + kLineReach;
    // The crossing of the end's horizontal, right of the end, nearest to it;
    // the end itself does not count.
    const auto crossingRightOf = [&](const CPoint2D& end) -> std::optional<CPoint2D> {
        std::optional<CPoint2D> best;
        for (const Crossing& c : CrossingsY(w, end.y)) {
            const double d = c.point.x - end.x;
            if (d <= 1e-7 || c.point.x > right)
                continue;
            if (!best || d < best->x - end.x)
                best = c.point;
        }
        return best;
    };
    const auto near = [&](const CPoint2D& a, const CPoint2D& b) { return std::hypot(a.x - b.x, a.y - b.y) <= s; };
    Points p = ToPoints(m_levels[q]);
    // Bottom: what dips below the start is cut off at the start's height.
    const CPoint2D b = w.front();
    const bool dips = std::any_of(p.begin(), p.end(), [&](const CPoint2D& v) { return v.y < b.y - 1e-7; });
    if (const auto found = crossingRightOf(b); dips && found && !near(*found, b) && p.size() > 2) {
        const CPoint2D at = *found;
        // A point near the crossing but still below the start goes too, or the cut would keep a
        // rest of the dip. The size test stops the loop while both ends remain.
        while (p.size() > 2 && (!near(p[1], at) || p[1].y < b.y - 1e-7)) {
            p.erase(p.begin() + 1);
            changed = true;
        }
        p.insert(p.begin() + 1, at);
        changed = true;
    }
    // Top: what rises above the end is cut off at the end's height.
    const CPoint2D e = w.back();
    const bool rises = std::any_of(p.begin(), p.end(), [&](const CPoint2D& v) { return v.y > e.y + 1e-7; });
    if (const auto found = crossingRightOf(e); rises && found && !near(*found, e) && p.size() > 2) {
        const CPoint2D at = *found;
        // The same from the other end: the last point stays, and the one before it is removed
        // until the crossing is reached.
        while (p.size() > 2 && (!near(p[p.size() - 2], at) || p[p.size() - 2].y > e.y + 1e-7)) {
            p.erase(p.end() - 2);
            changed = true;
        }
        p.insert(p.end() - 1, at);
        changed = true;
    }
    if (changed)
        FromPoints(m_levels[q], p);
}

// End bulges are cut before the search for pockets, so the passes work on the trimmed list. With
// fixing switched off, the points stay as they are and the bad concavities are merely collected.
bool CTwistRotPart::FixConcavities(int q, bool& changed)
{
    if (params.fixConcavities) {
        if (params.fixConcavitiesCutEnds)
            CutEndBulges(q, changed);
        m_badConcavities[q].RemoveAll();
        m_unfixableConcavities[q].RemoveAll();
        // A pass fixes at most one upward and one downward concavity, since a fix shifts the
        // indices stored in the other records. The loop ends early once neither direction finds
        // anything.
        for (int pass = 0; pass < kMaxFixPasses; ++pass) {
            CPointList found;
            FindConcavities(q, true, found);
            if (found.GetSize() > 0) {
                FixUpwardConcavity(q, *found.GetAt(0));
            } else {
                FindConcavities(q, false, found);
                if (found.GetSize() == 0)
                    break;
            }
            // Searched again even if the list was filled just above, because an upward fix may
            // have changed the points in between.
            FindConcavities(q, false, found);
            if (found.GetSize() > 0)
                FixDownwardConcavity(q, *found.GetAt(0));
            changed = true;
        }
    }
    // What the passes could not bridge is cleared by taking the outermost
    // point at every level height.
    if (CollectBadConcavities(q) > 0 && params.fixConcavities &&
        ResamplePointList(m_levels[q], m_levels[q].GetSize())) {
        changed = true;
        // Resampling replaced the points, so the records collected before it no longer carry valid
        // indices.
        CollectBadConcavities(q);
        m_concavitiesFixed = 1;
    }
    return true;
}
