#pragma once
// The nearest-candidate search of the inline cutting path, kept from one step
// to the next. A step joins the pair (path candidate, free candidate) of least
// distance; among equal pairs the first path candidate in its list, then the
// free candidate first in scan order (bubble order, then candidate order).
// Asking every path candidate again at every step grows with the cube of the
// part count, so the index keeps instead, for each path candidate, the free
// candidate it found last, in a queue ordered by (distance, path order). Free
// candidates only ever leave (their bubble is cut, or a junction comes within
// the used-point distance of them), so a path candidate's distance only grows:
// an entry whose free candidate is still there when it reaches the front is
// the true least pair, and an entry whose free candidate has left is asked
// again only then. Distances are PointDistance's, the same bits as the scan's.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

// Points in a k-d tree from which points are taken away, never added: the
// nearest point still there (ties to the lowest order), and the first point
// in order within a distance.
class CandidateTree {
public:
    struct Entry {
        double x = 0.0;
        double y = 0.0;
        int32_t order = 0;  // place in the scanned list: 0, 1, 2 ... in list order
        int32_t owner = 0;  // the caller's word (a bubble index)
    };
    struct Found {
        Entry entry;
        double distance = 0.0;
    };

    // The entries must come in order (entry k has order k).
    void Build(std::vector<Entry> entries);
    int Size() const { return static_cast<int>(m_slot.size()); }
    bool IsPresent(int32_t order) const { return m_present[static_cast<std::size_t>(m_slot[order])] != 0; }
    const Entry& At(int32_t order) const { return m_entries[static_cast<std::size_t>(m_slot[order])]; }
    void Remove(int32_t order);
    // Removes every entry strictly within distance of (x, y).
    void RemoveNear(double x, double y, double distance);
    // The entry left nearest to (x, y); among equally near ones the lowest order.
    std::optional<Found> FindNearest(double x, double y) const;
    // The entry of lowest order above `after` strictly within distance of (x, y).
    std::optional<Found> FindFirstWithin(double x, double y, double distance, int32_t after) const;

private:
    struct Node {
        double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
        int32_t begin = 0, end = 0;   // entries of the subtree
        int32_t low = -1, high = -1;  // children; -1 for a leaf
        int32_t parent = -1;
        int32_t present = 0;                    // entries of the subtree still there
        int32_t firstOrder = 0, lastOrder = 0;  // of the subtree's entries
    };
    int32_t BuildNode(int32_t begin, int32_t end, int32_t parent);
    void Search(int32_t node, double x, double y, std::optional<Found>& best, double& bound2) const;
    void SearchFirst(int32_t node, double x, double y, double distance, double reach2, int32_t after,
                     std::optional<Found>& first) const;

    std::vector<Entry> m_entries;  // in tree order
    std::vector<uint8_t> m_present;
    std::vector<int32_t> m_leafOf;  // by tree position
    std::vector<int32_t> m_slot;    // tree position by order
    std::vector<Node> m_nodes;
};

// Points that are only ever added, asked whether one lies strictly within a
// fixed distance of a point (CPointList::HasPointNear's test).
class NearPointSet {
public:
    explicit NearPointSet(double distance);
    void Add(const CPoint2D& p);
    bool HasPointNear(double x, double y) const;
    int Size() const { return m_count; }
    double Distance() const { return m_distance; }

private:
    static uint64_t Key(int64_t i, int64_t j);
    int64_t Cell(double v) const;

    double m_distance;
    double m_cell;
    int m_count = 0;
    std::unordered_map<uint64_t, std::vector<CPoint2D>> m_cells;
};

class CandidatePairIndex {
public:
    struct Pair {
        CPoint2D from;  // the path candidate
        CPoint2D to;    // the free candidate, unrefined
        int32_t owner = -1;
        double distance = 0.0;
    };

    // The free candidates of every bubble in scan order (entry k has order k)
    // and the count of owners; usedDistance is the used-point distance.
    CandidatePairIndex(std::vector<CandidateTree::Entry> free, int owners, double usedDistance);

    // Takes away every free candidate of the owner (its bubble was cut).
    void RemoveOwner(int32_t owner);
    bool IsOwnerRemoved(int32_t owner) const { return m_ownerRemoved[static_cast<std::size_t>(owner)] != 0; }
    // A junction taken: it takes away the free candidates near it and stops the
    // path candidates near it.
    void AddUsedPoint(const CPoint2D& p);
    // The next path candidate, after those added before it.
    void AddPathCandidate(const CPoint2D& p);
    int Owners() const { return static_cast<int>(m_ownerRemoved.size()); }
    int PathCandidateCount() const { return static_cast<int>(m_path.size()); }
    int UsedPointCount() const { return m_used.Size(); }

    // The least pair as the scan of every path candidate chooses it; none when
    // no path candidate has a free candidate left.
    std::optional<Pair> FindNearestPair();

private:
    struct Queued {
        double distance;
        int32_t path;
        int32_t free;
    };
    struct Later {
        bool operator()(const Queued& a, const Queued& b) const
        {
            return a.distance > b.distance || (a.distance == b.distance && a.path > b.path);
        }
    };
    void Queue(int32_t path);

    CandidateTree m_free;
    NearPointSet m_used;
    std::vector<CPoint2D> m_path;
    std::vector<uint8_t> m_pathStopped;
    std::vector<uint8_t> m_ownerRemoved;
    // The orders of owner o's entries: m_ownerOrders[m_ownerFirst[o] .. m_ownerFirst[o + 1]).
    std::vector<int32_t> m_ownerFirst;
    std::vector<int32_t> m_ownerOrders;
    std::priority_queue<Queued, std::vector<Queued>, Later> m_queue;
};

// The raw path's elements while the inline search joins bubbles to it: each
// element's ends and box by its place in the path, in runs of consecutive
// elements under the union of their boxes, kept in step with the elements
// each step inserts and changes. FindPathElementAt asks it, for every
// junction, for the first element with an end at the junction and for the
// elements near enough to be projected on, without reading every element:
// the answers are those of the walk through the whole path.
class PathElementIndex {
public:
    struct Element {
        bool ends = false;  // both ends exist: an element without them is never answered
        CPoint2D start;
        CPoint2D end;
        CRect2D box;
    };
    struct EndHit {
        int element = -1;
        bool atEnd = false;  // the element's end meets the point, not its start
    };

    void Build(std::vector<Element> elements);
    // Puts `elements` in place of the `count` elements from `first` on.
    void Replace(int first, int count, std::vector<Element> elements);
    int Size() const { return m_size; }

    // The larger gap along an axis between the box and a: not above the
    // distance from a to any point in the box.
    static double Gap(const CRect2D& box, const CPoint2D& a)
    {
        return std::max({box.left - a.x, a.x - box.right, box.bottom - a.y, a.y - box.top, 0.0});
    }

    // The first element, in path order, whose start or else end lies strictly
    // within `distance` (PointDistance) of a.
    std::optional<EndHit> FirstEndNear(const CPoint2D& a, double distance) const;

    // Calls visit(element) for every element with ends whose Gap to a is not
    // above the bound plus room (or is no number): first the element of
    // least Gap, then the others, runs of least Gap first and the elements
    // of a run in path order. visit returns the bound from then on (the
    // nearest projection found so far), which may only shrink.
    template <class Visit>
    void VisitNear(const CPoint2D& a, double bound, double room, Visit visit) const
    {
        std::vector<std::pair<double, int>>& order = m_order;
        order.clear();
        for (int r = 0; r < static_cast<int>(m_runs.size()); ++r) {
            const Run& run = m_runs[static_cast<std::size_t>(r)];
            if (run.boxes == 0 && !run.odd)
                continue;
            const double gap = run.odd ? -1.0 : Gap(run.box, a);
            order.emplace_back(gap == gap ? gap : -1.0, r);
        }
        std::sort(order.begin(), order.end());
        // The element of least Gap first: its projection bounds the others.
        int nearest = -1;
        double least = 0.0;
        for (const auto& [gap, r] : order) {
            if (nearest >= 0 && gap > least)
                break;
            const Run& run = m_runs[static_cast<std::size_t>(r)];
            for (std::size_t k = 0; k < run.elements.size(); ++k) {
                const Element& e = run.elements[k];
                const double g = e.ends ? Gap(e.box, a) : -1.0;
                if (g >= 0.0 && (nearest < 0 || g < least)) {
                    nearest = run.first + static_cast<int>(k);
                    least = g;
                }
            }
        }
        if (nearest >= 0)
            bound = visit(nearest);
        for (const auto& [gap, r] : order) {
            if (gap > bound + room)
                return;
            const Run& run = m_runs[static_cast<std::size_t>(r)];
            for (std::size_t k = 0; k < run.elements.size(); ++k) {
                const Element& e = run.elements[k];
                const int place = run.first + static_cast<int>(k);
                if (e.ends && place != nearest && !(Gap(e.box, a) > bound + room))
                    bound = visit(place);
            }
        }
    }

private:
    struct Run {
        int first = 0;  // place of its first element in the path
        std::vector<Element> elements;
        CRect2D box;       // of the elements with ends whose box is a number
        int boxes = 0;     // such elements
        bool odd = false;  // an element with ends whose box is no number
        CRect2D endsBox;   // of their ends that are numbers
        int endPoints = 0;
    };
    static void Summarise(Run& run);
    static std::vector<Run> RunsOf(std::vector<Element> elements);
    void Renumber(std::size_t from);

    std::vector<Run> m_runs;
    int m_size = 0;
    mutable std::vector<std::pair<double, int>> m_order;
};

// The answers the exit-route walks of modes 1 and 2 ask for again and again.
// Each walk, and each of the many random trials from an entry, steps from a
// safe candidate of a bubble up its outline and then drops from a candidate to
// the first other part below (or to the level); whether the way up from a
// candidate meets its own part, and where the drop from a candidate (moved one
// unit to the left, not moved or moved one unit to the right) lands, depend
// only on the bubble, the candidate and that shift while the routes are
// searched: the safe regions, their candidates and the levels stay. So each is
// found once.
// Beside them the boxes of the parts' outer safe regions and contours, taken
// once, for the searches' skips.
class ExitRouteMemo {
public:
    // Where a drop lands: on the outer safe region of a bubble, or the level
    // when bubble is -1 (hit is then unused).
    struct Landing {
        int32_t bubble = -1;
        CPoint2D hit;
    };
    struct Part {
        int32_t candidates = 0;
        std::optional<CRect2D> outerSafeBox;  // none: no outer safe region
        std::optional<CRect2D> contourBox;    // none: no contour
    };
    explicit ExitRouteMemo(std::vector<Part> parts);

    const Part& PartAt(int bubble) const { return m_parts[static_cast<std::size_t>(bubble)]; }
    std::optional<bool> BlockedAbove(int bubble, int candidate) const;
    void SetBlockedAbove(int bubble, int candidate, bool blocked);
    // side: the drop's shift along x, -1, 0 or 1.
    const std::optional<Landing>& LandingOf(int bubble, int candidate, int side) const;
    void SetLanding(int bubble, int candidate, int side, const Landing& landing);

private:
    std::size_t Slot(int bubble, int candidate) const;

    std::vector<Part> m_parts;
    std::vector<int32_t> m_first;                    // of each bubble's candidates in the flat tables
    std::vector<std::optional<bool>> m_blocked;      // none: not asked yet
    std::vector<std::optional<Landing>> m_landings;  // three sides a candidate
};
