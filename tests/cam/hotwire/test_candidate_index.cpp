// The kept nearest-candidate search of the inline path against plain scans of
// the same points: candidates on a coarse lattice so that distances tie and
// junctions fall within the used-point distance of other candidates, with
// bubbles cut and junctions added between the steps.

#include "cam/hotwire/CandidateIndex.h"
#include "core/geometry/PointDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kUsed = 0.1;

struct Reference {
    std::vector<CandidateTree::Entry> free;
    std::vector<bool> ownerCut;
    std::vector<CPoint2D> used;
    std::vector<CPoint2D> path;

    bool NearUsed(double x, double y) const
    {
        for (const CPoint2D& u : used)
            if (PointDistance(u.x, u.y, x, y) < kUsed)
                return true;
        return false;
    }
    // The scan of the inline path: every path candidate in order, its nearest
    // free candidate (first strictly nearer), the pair kept when strictly nearer.
    std::optional<CandidatePairIndex::Pair> Scan() const
    {
        std::optional<CandidatePairIndex::Pair> best;
        for (const CPoint2D& p : path) {
            if (NearUsed(p.x, p.y))
                continue;
            for (const CandidateTree::Entry& f : free) {
                if (ownerCut[static_cast<std::size_t>(f.owner)] || NearUsed(f.x, f.y))
                    continue;
                const double d = PointDistance(f.x, f.y, p.x, p.y);
                if (!best || d < best->distance)
                    best = CandidatePairIndex::Pair{p, CPoint2D(f.x, f.y), f.owner, d};
            }
        }
        return best;
    }
};

// Points on a lattice of 0.05 in a small square: many equal distances, many
// within the used-point distance of each other.
CPoint2D LatticePoint(std::mt19937& rng, int side)
{
    std::uniform_int_distribution<int> cell(0, side);
    return CPoint2D(cell(rng) * 0.05, cell(rng) * 0.05);
}

}  // namespace

TEST(CandidateIndex, PairsMatchTheScanStepByStep)
{
    struct Case {
        const char* name;
        int owners;
        int perOwner;
        int side;  // lattice cells across
        unsigned seed;
    };
    const Case cases[] = {
        {"crowded: ties and used points everywhere", 6, 12, 8, 1},
        {"sparse: long distances", 12, 6, 200, 2},
        {"one owner per point", 40, 1, 30, 3},
        {"many owners", 25, 8, 40, 4},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        Reference ref;
        int32_t order = 0;
        for (int o = 0; o < c.owners; ++o)
            for (int k = 0; k < c.perOwner; ++k) {
                const CPoint2D p = LatticePoint(rng, c.side);
                ref.free.push_back({p.x, p.y, order++, o});
            }
        ref.ownerCut.assign(static_cast<std::size_t>(c.owners), false);
        CandidatePairIndex index(ref.free, c.owners, kUsed);
        // The first owner is cut from a home point, as the inline path starts.
        const auto cut = [&](int32_t owner, const CPoint2D& from, const CPoint2D& to) {
            ref.ownerCut[static_cast<std::size_t>(owner)] = true;
            index.RemoveOwner(owner);
            for (const CPoint2D& u : {from, to}) {
                ref.used.push_back(u);
                index.AddUsedPoint(u);
            }
            for (const CandidateTree::Entry& e : ref.free)
                if (e.owner == owner) {
                    ref.path.emplace_back(e.x, e.y);
                    index.AddPathCandidate(CPoint2D(e.x, e.y));
                }
        };
        cut(0, CPoint2D(-1, -1), CPoint2D(ref.free[0].x, ref.free[0].y));
        for (int step = 1;; ++step) {
            const std::optional<CandidatePairIndex::Pair> want = ref.Scan();
            const std::optional<CandidatePairIndex::Pair> got = index.FindNearestPair();
            const std::string at = std::string(c.name) + ", step " + std::to_string(step);
            ASSERT_EQ(got.has_value(), want.has_value()) << at;
            if (!want)
                break;
            EXPECT_EQ(got->from.x, want->from.x) << at;
            EXPECT_EQ(got->from.y, want->from.y) << at;
            EXPECT_EQ(got->to.x, want->to.x) << at;
            EXPECT_EQ(got->to.y, want->to.y) << at;
            EXPECT_EQ(got->owner, want->owner) << at;
            EXPECT_EQ(got->distance, want->distance) << at;
            cut(want->owner, want->from, want->to);
        }
    }
}

TEST(CandidateIndex, TreeAnswersAsAScanOfTheEntriesLeft)
{
    std::mt19937 rng(9);
    std::vector<CandidateTree::Entry> entries;
    for (int32_t k = 0; k < 300; ++k) {
        const CPoint2D p = LatticePoint(rng, 60);
        entries.push_back({p.x, p.y, k, 0});
    }
    CandidateTree tree;
    tree.Build(entries);
    std::vector<bool> present(entries.size(), true);
    for (int round = 0; round < 40; ++round) {
        const CPoint2D q = LatticePoint(rng, 60);
        // Nearest, ties to the lowest order.
        std::optional<CandidateTree::Found> want;
        for (const CandidateTree::Entry& e : entries)
            if (present[static_cast<std::size_t>(e.order)]) {
                const double d = PointDistance(e.x, e.y, q.x, q.y);
                if (!want || d < want->distance)
                    want = CandidateTree::Found{e, d};
            }
        const std::optional<CandidateTree::Found> got = tree.FindNearest(q.x, q.y);
        ASSERT_EQ(got.has_value(), want.has_value()) << round;
        if (want) {
            EXPECT_EQ(got->entry.order, want->entry.order) << round;
            EXPECT_EQ(got->distance, want->distance) << round;
        }
        // The first entry after an order within a distance.
        const double within = 0.05 * (round % 7);
        const int32_t after = round * 5;
        std::optional<int32_t> first;
        for (const CandidateTree::Entry& e : entries)
            if (present[static_cast<std::size_t>(e.order)] && e.order > after &&
                PointDistance(e.x, e.y, q.x, q.y) < within) {
                first = e.order;
                break;
            }
        const std::optional<CandidateTree::Found> firstGot = tree.FindFirstWithin(q.x, q.y, within, after);
        ASSERT_EQ(firstGot.has_value(), first.has_value()) << round;
        if (first) {
            EXPECT_EQ(firstGot->entry.order, *first) << round;
        }
        // Take some away: one by order, those near a point.
        tree.Remove(round * 7);
        present[static_cast<std::size_t>(round * 7)] = false;
        tree.RemoveNear(q.x, q.y, kUsed);
        for (const CandidateTree::Entry& e : entries)
            if (PointDistance(e.x, e.y, q.x, q.y) < kUsed)
                present[static_cast<std::size_t>(e.order)] = false;
        for (const CandidateTree::Entry& e : entries)
            EXPECT_EQ(tree.IsPresent(e.order), present[static_cast<std::size_t>(e.order)]) << round;
    }
}

TEST(CandidateIndex, NearPointSetTestsStrictlyWithinTheDistance)
{
    NearPointSet set(kUsed);
    set.Add(CPoint2D(0, 0));
    set.Add(CPoint2D(-1e9, 5));
    struct Case {
        double x, y;
        bool near;
    };
    const Case cases[] = {
        {0.05, 0.05, true},      {0.1, 0, false},   {0, -0.0999, true},     {0.0707, -0.0707, true},
        {0.0708, 0.0708, false}, {-0.19, 0, false}, {-1e9 + 0.05, 5, true}, {1e9, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.HasPointNear(c.x, c.y), c.near) << c.x << ", " << c.y;
    EXPECT_EQ(set.Size(), 2);
}

// Every bubble, candidate and shift has its own answer: filled in a scattered
// order, each is read back as set and the others stay unasked.
TEST(CandidateIndex, ExitRouteMemoKeepsEachAnswerApart)
{
    std::vector<ExitRouteMemo::Part> parts(4);
    const int counts[] = {3, 0, 1, 5};
    for (std::size_t b = 0; b < parts.size(); ++b)
        parts[b].candidates = counts[b];
    parts[2].outerSafeBox = CRect2D{1, 2, 3, 4};
    ExitRouteMemo memo(parts);
    EXPECT_FALSE(memo.PartAt(0).outerSafeBox);
    ASSERT_TRUE(memo.PartAt(2).outerSafeBox);
    EXPECT_EQ(memo.PartAt(2).outerSafeBox->right, 3);
    struct Slot {
        int bubble, candidate, side;
    };
    std::vector<Slot> slots;
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < counts[b]; ++c)
            for (int side = -1; side <= 1; ++side)
                slots.push_back({b, c, side});
    std::mt19937 rng(5);
    std::shuffle(slots.begin(), slots.end(), rng);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const Slot& s = slots[k];
        EXPECT_FALSE(memo.LandingOf(s.bubble, s.candidate, s.side)) << k;
        memo.SetLanding(s.bubble, s.candidate, s.side,
                        {static_cast<int32_t>(k), CPoint2D(s.bubble, 10.0 * s.candidate + s.side)});
        if (s.side == 0) {
            EXPECT_FALSE(memo.BlockedAbove(s.bubble, s.candidate)) << k;
            memo.SetBlockedAbove(s.bubble, s.candidate, (s.bubble + s.candidate) % 2 == 0);
        }
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const Slot& s = slots[k];
        const std::optional<ExitRouteMemo::Landing>& landing = memo.LandingOf(s.bubble, s.candidate, s.side);
        ASSERT_TRUE(landing) << k;
        EXPECT_EQ(landing->bubble, static_cast<int32_t>(k));
        EXPECT_EQ(landing->hit.x, s.bubble);
        EXPECT_EQ(landing->hit.y, 10.0 * s.candidate + s.side);
        EXPECT_EQ(memo.BlockedAbove(s.bubble, s.candidate), (s.bubble + s.candidate) % 2 == 0) << k;
    }
}

namespace {

// An element from a to b: a segment, its box, or no ends at all.
PathElementIndex::Element Segment(const CPoint2D& a, const CPoint2D& b, bool ends = true)
{
    PathElementIndex::Element e;
    e.ends = ends;
    e.start = a;
    e.end = b;
    e.box = CRect2D(std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y));
    return e;
}

// The distance from q to the segment of an element: what the projection on it gives.
double SegmentDistance(const PathElementIndex::Element& e, const CPoint2D& q)
{
    const double dx = e.end.x - e.start.x, dy = e.end.y - e.start.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((q.x - e.start.x) * dx + (q.y - e.start.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return PointDistance(CPoint2D(e.start.x + t * dx, e.start.y + t * dy), q);
}

struct NearestElement {
    int element = -1;
    double distance = 1e30;
    int visited = 0;
};

// FindPathElementAt's projection step through the index.
NearestElement NearestThroughIndex(const PathElementIndex& index, const std::vector<PathElementIndex::Element>& all,
                                   const CPoint2D& q)
{
    NearestElement n;
    index.VisitNear(q, n.distance, 1e-9, [&](int i) {
        ++n.visited;
        const double d = SegmentDistance(all[static_cast<std::size_t>(i)], q);
        if (d < n.distance || (d == n.distance && i < n.element)) {
            n.distance = d;
            n.element = i;
        }
        return n.distance;
    });
    return n;
}

// The walk through every element: the first with an end near q (its start
// before its end), and the nearest element, ties to the first.
std::optional<PathElementIndex::EndHit> FirstEndByWalk(const std::vector<PathElementIndex::Element>& all,
                                                       const CPoint2D& q, double distance)
{
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].ends)
            continue;
        if (PointDistance(q, all[i].start) < distance)
            return PathElementIndex::EndHit{static_cast<int>(i), false};
        if (PointDistance(q, all[i].end) < distance)
            return PathElementIndex::EndHit{static_cast<int>(i), true};
    }
    return std::nullopt;
}

NearestElement NearestByWalk(const std::vector<PathElementIndex::Element>& all, const CPoint2D& q)
{
    NearestElement n;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].ends)
            continue;
        const double d = SegmentDistance(all[i], q);
        if (d < n.distance) {
            n.distance = d;
            n.element = static_cast<int>(i);
        }
    }
    return n;
}

void ExpectAnswersOfTheWalk(const PathElementIndex& index, const std::vector<PathElementIndex::Element>& all,
                            const std::vector<CPoint2D>& points, double distance, const std::string& name)
{
    ASSERT_EQ(index.Size(), static_cast<int>(all.size())) << name;
    for (const CPoint2D& q : points) {
        const std::string at = name + " at (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")";
        const std::optional<PathElementIndex::EndHit> want = FirstEndByWalk(all, q, distance);
        const std::optional<PathElementIndex::EndHit> got = index.FirstEndNear(q, distance);
        ASSERT_EQ(got.has_value(), want.has_value()) << at;
        if (want) {
            EXPECT_EQ(got->element, want->element) << at;
            EXPECT_EQ(got->atEnd, want->atEnd) << at;
        }
        const NearestElement walk = NearestByWalk(all, q);
        const NearestElement found = NearestThroughIndex(index, all, q);
        EXPECT_EQ(found.element, walk.element) << at;
        EXPECT_EQ(found.distance, walk.distance) << at;
    }
}

}  // namespace

TEST(CandidateIndex, PathElementsAnswerAsAWalkThroughThePath)
{
    // Segments on a coarse lattice: ends shared by several elements, equal
    // distances, elements without ends; the path changed as the inline steps
    // change it (elements replaced by several, inserted before others, runs
    // grown past their size), each time asked at a table of points.
    std::mt19937 rng(4);
    const auto lattice = [&](int side) { return LatticePoint(rng, side); };
    std::vector<PathElementIndex::Element> all;
    for (int i = 0; i < 90; ++i)
        all.push_back(Segment(lattice(40), lattice(40), i % 17 != 5));
    PathElementIndex index;
    index.Build(all);
    std::vector<CPoint2D> points;
    for (int i = 0; i < 30; ++i)
        points.push_back(lattice(44));
    for (int i = 0; i < 10; ++i)
        points.push_back(all[static_cast<std::size_t>(i * 9)].end);
    const double distance = 0.03;
    ExpectAnswersOfTheWalk(index, all, points, distance, "built");

    struct Change {
        const char* name;
        int first;  // -1: the end of the path
        int count;
        int inserted;
    };
    const Change changes[] = {
        {"one element in place of the first", 0, 1, 1},
        {"five in place of one inside a run", 40, 1, 5},
        {"three before an element", 10, 0, 3},
        {"three at the end", -1, 0, 3},
        {"one in place of one on a run's edge", 32, 1, 1},
        {"seventy into one run", 64, 0, 70},
        {"two across runs", 31, 2, 0},
        {"all of them away", 0, -1, 0},
        {"into the empty path", 0, 0, 4},
    };
    double shift = 0.0;
    for (const Change& c : changes) {
        const int first = c.first < 0 ? static_cast<int>(all.size()) : c.first;
        const int count = c.count < 0 ? static_cast<int>(all.size()) : c.count;
        // The new elements lie beside the others, outside every run's box so
        // far, and are asked at their ends and about them.
        shift += 3.0;
        const auto shifted = [&] {
            const CPoint2D p = lattice(40);
            return CPoint2D(p.x + shift, p.y);
        };
        std::vector<PathElementIndex::Element> added;
        for (int k = 0; k < c.inserted; ++k) {
            added.push_back(Segment(shifted(), shifted(), k % 4 != 3));
            points.push_back(added.back().start);
            points.push_back(shifted());
        }
        all.erase(all.begin() + first, all.begin() + first + count);
        all.insert(all.begin() + first, added.begin(), added.end());
        index.Replace(first, count, added);
        ExpectAnswersOfTheWalk(index, all, points, distance, c.name);
    }
}

TEST(CandidateIndex, PathElementSearchProjectsOnAFewRunsOfALongPath)
{
    // A path of 20,000 elements along a long zigzag (the junctions, contours
    // and lead lines of thousands of parts): a point is projected on the
    // elements of the runs about it only, and answered as the walk through
    // the whole path answers it.
    std::vector<PathElementIndex::Element> all;
    CPoint2D at(0, 0);
    for (int i = 0; i < 20000; ++i) {
        const CPoint2D next(at.x + 1.0, (i % 2 == 0) ? 3.0 : 0.0);
        all.push_back(Segment(at, next));
        at = next;
    }
    PathElementIndex index;
    index.Build(all);
    std::vector<CPoint2D> points;
    for (const double x : {0.5, 7.25, 5000.0, 12345.5, 19999.9})
        for (const double y : {-1.0, 1.5, 2.0, 4.0})
            points.push_back(CPoint2D(x, y));
    ExpectAnswersOfTheWalk(index, all, points, 0.03, "zigzag");
    for (const CPoint2D& q : points) {
        const NearestElement found = NearestThroughIndex(index, all, q);
        EXPECT_LE(found.visited, 4 * 32) << q.x << ", " << q.y;
    }
}
