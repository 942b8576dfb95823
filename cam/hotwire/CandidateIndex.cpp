/*
 * Holds the search structures that spare a growing path from rescanning its points at each
 * junction. CandidatePairIndex couples a tree of free points, which only loses entries, with a
 * hashed set of used points, which only gains them, and keeps a queue whose entries are checked
 * against both when they reach the front. PathElementIndex cuts the path's elements into short
 * runs with summary boxes, so a query can skip a run whole and an edit rebuilds few of them.
 * ExitRouteMemo is a flat table of answers that callers store and read back.
 */
#include "cam/hotwire/CandidateIndex.h"

#include "core/geometry/PointDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Leaves hold at most this many entries.
constexpr int32_t kLeafSize = 8;
// FindFirstWithin tries this many entries in order before the tree.
constexpr int32_t kOrderProbe = 32;
// Squared distances decide only what they decide with this much room; the
// rest goes to PointDistance, whose last bit may differ from the root of the
// square.
constexpr double kSquareSlack = 1e-9;

// Squared distance from (x, y) to a box; not above the square of the
// distance to any point in it (the differences round the same way).
double BoxDistance2(double x, double y, double left, double bottom, double right, double top)
{
    // Zero on an axis where the point lies within the box's span. The point (5, 1) against a box
    // from (0, 0) to (2, 2) gives dx = 3 and dy = 0, so 9.
    const double dx = x < left ? left - x : x > right ? x - right : 0.0;
    const double dy = y < bottom ? bottom - y : y > top ? y - top : 0.0;
    return dx * dx + dy * dy;
}

}  // namespace

// Building reorders m_entries, so two numberings exist afterwards: the tree position, which
// indexes m_present and m_leafOf, and the caller's order, which m_slot turns into a position. The
// orders must be exactly 0 to n - 1, because they index m_slot directly.
void CandidateTree::Build(std::vector<Entry> entries)
{
    m_entries = std::move(entries);
    m_nodes.clear();
    const auto n = static_cast<int32_t>(m_entries.size());
    m_present.assign(m_entries.size(), 1);
    m_leafOf.assign(m_entries.size(), -1);
    m_slot.assign(m_entries.size(), -1);
    if (n > 0)
        BuildNode(0, n, -1);
    // Filled last, since the positions are settled only when the whole tree has been split.
    for (int32_t i = 0; i < n; ++i)
        m_slot[static_cast<std::size_t>(m_entries[static_cast<std::size_t>(i)].order)] = i;
}

// Takes its place in m_nodes before its children do, which makes the root node 0. The node is
// filled in a local and stored at the end, because the recursion appends to m_nodes and may move
// its storage. Boxes and order ranges are not narrowed by later removals; they stay valid, if
// loose, bounds.
int32_t CandidateTree::BuildNode(int32_t begin, int32_t end, int32_t parent)
{
    const auto id = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back({});
    Node node;
    node.begin = begin;
    node.end = end;
    node.parent = parent;
    node.present = end - begin;
    node.left = node.right = m_entries[static_cast<std::size_t>(begin)].x;
    node.bottom = node.top = m_entries[static_cast<std::size_t>(begin)].y;
    node.firstOrder = node.lastOrder = m_entries[static_cast<std::size_t>(begin)].order;
    for (int32_t i = begin; i < end; ++i) {
        const Entry& e = m_entries[static_cast<std::size_t>(i)];
        node.firstOrder = std::min(node.firstOrder, e.order);
        node.lastOrder = std::max(node.lastOrder, e.order);
        node.left = std::min(node.left, e.x);
        node.right = std::max(node.right, e.x);
        node.bottom = std::min(node.bottom, e.y);
        node.top = std::max(node.top, e.y);
    }
    if (end - begin <= kLeafSize) {
        for (int32_t i = begin; i < end; ++i)
            m_leafOf[static_cast<std::size_t>(i)] = id;
        m_nodes[static_cast<std::size_t>(id)] = node;
        return id;
    }
    // Split the wider side at the median.
    const bool alongX = node.right - node.left >= node.top - node.bottom;
    // More than kLeafSize entries reach this point, so neither half is empty: 9 entries split into
    // leaves of 4 and 5. The children reorder entries only inside their own half, which keeps
    // begin and end of this node true.
    const int32_t mid = begin + (end - begin) / 2;
    std::nth_element(m_entries.begin() + begin, m_entries.begin() + mid, m_entries.begin() + end,
                     [alongX](const Entry& a, const Entry& b) {
                         // Equal coordinates fall back to the order, so many points on one line
                         // still have a definite split.
                         const double ka = alongX ? a.x : a.y, kb = alongX ? b.x : b.y;
                         return ka < kb || (ka == kb && a.order < b.order);
                     });
    node.low = BuildNode(begin, mid, id);
    node.high = BuildNode(mid, end, id);
    m_nodes[static_cast<std::size_t>(id)] = node;
    return id;
}

// Marks the entry gone and lowers the count in its leaf and all ancestors, so searches can skip a
// subtree that has run empty. The entry itself stays in m_entries, and At still answers for it.
void CandidateTree::Remove(int32_t order)
{
    const auto at = static_cast<std::size_t>(m_slot[static_cast<std::size_t>(order)]);
    // Removing twice must not lower the counts twice; RemoveOwner can name entries that RemoveNear
    // has already taken.
    if (!m_present[at])
        return;
    m_present[at] = 0;
    for (int32_t n = m_leafOf[at]; n >= 0; n = m_nodes[static_cast<std::size_t>(n)].parent)
        --m_nodes[static_cast<std::size_t>(n)].present;
}

void CandidateTree::RemoveNear(double x, double y, double distance)
{
    if (m_nodes.empty())
        return;
    std::vector<int32_t> stack = {0};
    std::vector<int32_t> hits;
    // Widened a little so that the squared test never discards a box holding a point that
    // PointDistance would place inside the distance. The exact test in the leaf decides.
    const double reach2 = distance * distance * (1.0 + kSquareSlack);
    while (!stack.empty()) {
        const Node& node = m_nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (node.present == 0 || BoxDistance2(x, y, node.left, node.bottom, node.right, node.top) > reach2)
            continue;
        if (node.low >= 0) {
            stack.push_back(node.low);
            stack.push_back(node.high);
            continue;
        }
        for (int32_t i = node.begin; i < node.end; ++i) {
            const Entry& e = m_entries[static_cast<std::size_t>(i)];
            if (m_present[static_cast<std::size_t>(i)] && PointDistance(e.x, e.y, x, y) < distance)
                hits.push_back(e.order);
        }
    }
    // Done after the walk, so the counts the walk tests do not change under it.
    for (int32_t order : hits)
        Remove(order);
}

std::optional<CandidateTree::Found> CandidateTree::FindNearest(double x, double y) const
{
    std::optional<Found> best;
    double bound2 = std::numeric_limits<double>::infinity();
    if (!m_nodes.empty())
        Search(0, x, y, best, bound2);
    return best;
}

// Depth-first search with a shrinking bound. bound2 stays slightly above the square of the best
// distance: after a find at 2 it is 4 * (1 + 1e-9), so another entry at exactly 2 still reaches
// the comparison, where the lower order wins.
void CandidateTree::Search(int32_t id, double x, double y, std::optional<Found>& best, double& bound2) const
{
    const Node& node = m_nodes[static_cast<std::size_t>(id)];
    if (node.present == 0 || BoxDistance2(x, y, node.left, node.bottom, node.right, node.top) > bound2)
        return;
    if (node.low < 0) {
        for (int32_t i = node.begin; i < node.end; ++i) {
            if (!m_present[static_cast<std::size_t>(i)])
                continue;
            const Entry& e = m_entries[static_cast<std::size_t>(i)];
            const double dx = e.x - x, dy = e.y - y;
            if (dx * dx + dy * dy > bound2)
                continue;
            const double d = PointDistance(e.x, e.y, x, y);
            if (!best || d < best->distance || (d == best->distance && e.order < best->entry.order)) {
                best = Found{e, d};
                bound2 = d * d * (1.0 + kSquareSlack);
            }
        }
        return;
    }
    const Node& low = m_nodes[static_cast<std::size_t>(node.low)];
    const Node& high = m_nodes[static_cast<std::size_t>(node.high)];
    const double dLow = BoxDistance2(x, y, low.left, low.bottom, low.right, low.top);
    const double dHigh = BoxDistance2(x, y, high.left, high.bottom, high.right, high.top);
    // The nearer child first, as a find there tightens bound2 and often lets the other child
    // return at its opening test.
    if (dLow <= dHigh) {
        Search(node.low, x, y, best, bound2);
        Search(node.high, x, y, best, bound2);
    } else {
        Search(node.high, x, y, best, bound2);
        Search(node.low, x, y, best, bound2);
    }
}

// Tries the next orders one by one, then leaves the rest to the tree. With after = 4 and 100
// entries it probes orders 5 to 36 and the tree is asked for orders above 36. Pass -1 to start
// from the first entry.
std::optional<CandidateTree::Found> CandidateTree::FindFirstWithin(double x, double y, double distance,
                                                                   int32_t after) const
{
    std::optional<Found> first;
    // Written as a negation so that a distance that is no number is turned away along with zero
    // and negative ones.
    if (m_nodes.empty() || !(distance > 0.0))
        return first;
    // A wide distance is mostly met by one of the next few entries, which the
    // tree, split by place and not by order, finds slowly: those are tried first.
    const auto size = static_cast<int32_t>(m_slot.size());
    const double reach2 = distance * distance * (1.0 + kSquareSlack);
    const int32_t probeEnd = std::min(size, std::max(after, int32_t{-1}) + 1 + kOrderProbe);
    for (int32_t order = std::max(after + 1, int32_t{0}); order < probeEnd; ++order) {
        const auto at = static_cast<std::size_t>(m_slot[static_cast<std::size_t>(order)]);
        const Entry& e = m_entries[at];
        const double dx = e.x - x, dy = e.y - y;
        if (!m_present[at] || dx * dx + dy * dy > reach2)
            continue;
        const double d = PointDistance(e.x, e.y, x, y);
        // The probe runs in rising order, so its first hit is already the lowest one.
        if (d < distance)
            return Found{e, d};
    }
    // When the probe reached the end of the list, the root's lastOrder is not above probeEnd - 1
    // and this returns at once.
    SearchFirst(0, x, y, distance, reach2, probeEnd - 1, first);
    return first;
}

// Prunes by order as well as by place: a subtree is skipped if all its orders are at or below
// `after`, or if none is below the order already found.
void CandidateTree::SearchFirst(int32_t id, double x, double y, double distance, double reach2, int32_t after,
                                std::optional<Found>& first) const
{
    const Node& node = m_nodes[static_cast<std::size_t>(id)];
    if (node.present == 0 || node.lastOrder <= after || (first && node.firstOrder >= first->entry.order) ||
        BoxDistance2(x, y, node.left, node.bottom, node.right, node.top) > reach2)
        return;
    if (node.low < 0) {
        // A leaf is not sorted by order, so the loop goes on after a hit and lets a lower order
        // replace it.
        for (int32_t i = node.begin; i < node.end; ++i) {
            const Entry& e = m_entries[static_cast<std::size_t>(i)];
            if (!m_present[static_cast<std::size_t>(i)] || e.order <= after || (first && e.order >= first->entry.order))
                continue;
            const double dx = e.x - x, dy = e.y - y;
            if (dx * dx + dy * dy > reach2)
                continue;
            const double d = PointDistance(e.x, e.y, x, y);
            if (d < distance)
                first = Found{e, d};
        }
        return;
    }
    // The side holding the lower orders first: what it finds cuts off the other.
    const bool lowFirst = m_nodes[static_cast<std::size_t>(node.low)].firstOrder <=
                          m_nodes[static_cast<std::size_t>(node.high)].firstOrder;
    SearchFirst(lowFirst ? node.low : node.high, x, y, distance, reach2, after, first);
    SearchFirst(lowFirst ? node.high : node.low, x, y, distance, reach2, after, first);
}

// With cells twice the distance wide, a point within the distance lies in the same cell or an
// adjoining one. The distance must be above zero, since Cell divides by the cell size.
NearPointSet::NearPointSet(double distance) : m_distance(distance), m_cell(2.0 * distance) {}

int64_t NearPointSet::Cell(double v) const
{
    // Clamped, so that a far coordinate shares an edge cell rather than overflowing.
    const double c = std::floor(v / m_cell);
    // The limit, and its neighbours one step further out, fit in 32 bits, so Key loses nothing
    // when it narrows them.
    constexpr double kLimit = 1e9;
    return static_cast<int64_t>(std::clamp(c, -kLimit, kLimit));
}

uint64_t NearPointSet::Key(int64_t i, int64_t j)
{
    // Narrowing j to 32 unsigned bits first stops a negative value from spreading ones over the
    // upper half: i = 1, j = -1 gives 0x00000001FFFFFFFF.
    return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

// Equal points are stored and counted again, so Size is the number of calls and not of distinct
// places.
void NearPointSet::Add(const CPoint2D& p)
{
    m_cells[Key(Cell(p.x), Cell(p.y))].push_back(p);
    ++m_count;
}

bool NearPointSet::HasPointNear(double x, double y) const
{
    const int64_t ci = Cell(x), cj = Cell(y);
    for (int64_t i = ci - 1; i <= ci + 1; ++i)
        for (int64_t j = cj - 1; j <= cj + 1; ++j) {
            const auto cell = m_cells.find(Key(i, j));
            if (cell == m_cells.end())
                continue;
            for (const CPoint2D& p : cell->second)
                if (PointDistance(p.x, p.y, x, y) < m_distance)
                    return true;
        }
    return false;
}

namespace {

// Elements a run of the path's index holds when made; a run that grows to
// twice this is cut again.
constexpr std::size_t kRunSize = 32;

bool IsNumber(double v)
{
    // False only for NaN, which differs from itself; infinities pass.
    return v == v;
}

}  // namespace

// Recomputes the summary from the elements, because a removal can shrink a box. The rectangles are
// not reset: box means something only while boxes is above 0, and endsBox only while endPoints is.
void PathElementIndex::Summarise(Run& run)
{
    run.boxes = 0;
    run.odd = false;
    run.endPoints = 0;
    for (const Element& e : run.elements) {
        if (!e.ends)
            continue;
        const CRect2D& b = e.box;
        if (!IsNumber(b.left) || !IsNumber(b.right) || !IsNumber(b.bottom) || !IsNumber(b.top)) {
            // Such an element cannot be bounded, so the flag makes VisitNear give the run a gap of
            // -1 and sort it to the front. Its ends still count below.
            run.odd = true;
        } else if (run.boxes++ == 0) {
            run.box = b;
        } else {
            run.box.left = std::min(run.box.left, b.left);
            run.box.right = std::max(run.box.right, b.right);
            run.box.bottom = std::min(run.box.bottom, b.bottom);
            run.box.top = std::max(run.box.top, b.top);
        }
        for (const CPoint2D& p : {e.start, e.end}) {
            // A NaN taken as the first end would stick in endsBox through min and max, and
            // FirstEndNear would then pass over the whole run.
            if (!IsNumber(p.x) || !IsNumber(p.y))
                continue;
            if (run.endPoints++ == 0) {
                run.endsBox = CRect2D(p.x, p.y, p.x, p.y);
            } else {
                run.endsBox.left = std::min(run.endsBox.left, p.x);
                run.endsBox.right = std::max(run.endsBox.right, p.x);
                run.endsBox.bottom = std::min(run.endsBox.bottom, p.y);
                run.endsBox.top = std::max(run.endsBox.top, p.y);
            }
        }
    }
}

// Restores the places from run `from` on, trusting the run before it. Runs of 32, 10 and 32
// elements renumbered from 1 start at 0, 32 and 42, and m_size becomes 74.
void PathElementIndex::Renumber(std::size_t from)
{
    int first = from == 0 ? 0 : m_runs[from - 1].first + static_cast<int>(m_runs[from - 1].elements.size());
    for (std::size_t r = from; r < m_runs.size(); ++r) {
        m_runs[r].first = first;
        first += static_cast<int>(m_runs[r].elements.size());
    }
    m_size = first;
}

// 70 elements give runs of 32, 32 and 6; an empty list gives no runs at all.
std::vector<PathElementIndex::Run> PathElementIndex::RunsOf(std::vector<Element> elements)
{
    std::vector<Run> runs;
    for (std::size_t i = 0; i < elements.size(); i += kRunSize) {
        Run run;
        const std::size_t end = std::min(elements.size(), i + kRunSize);
        run.elements.assign(std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(elements.begin() + static_cast<std::ptrdiff_t>(end)));
        Summarise(run);
        runs.push_back(std::move(run));
    }
    return runs;
}

void PathElementIndex::Build(std::vector<Element> elements)
{
    m_runs = RunsOf(std::move(elements));
    Renumber(0);
}

// Erases across as many runs as the count covers, inserts everything into the first of them, then
// repairs summaries, run sizes and places in that order. `first` must lie between 0 and Size(),
// where Size() appends; a count of 0 only inserts.
void PathElementIndex::Replace(int first, int count, std::vector<Element> elements)
{
    if (m_runs.empty())
        m_runs.emplace_back();
    // The run that holds place `first` (the last one for the place past the end).
    std::size_t r = 0;
    while (r + 1 < m_runs.size() && first >= m_runs[r].first + static_cast<int>(m_runs[r].elements.size()))
        ++r;
    const std::size_t at = r;
    std::size_t offset = static_cast<std::size_t>(first - m_runs[r].first);
    std::size_t last = r;
    // Only the first run is cut from the offset, later ones from their start. With two runs of 32,
    // first = 30 and count = 5, two elements leave run 0 and three leave run 1, and `last` ends as
    // 1.
    for (int left = count; left > 0 && last < m_runs.size();) {
        std::vector<Element>& in = m_runs[last].elements;
        const std::size_t from = last == at ? offset : 0;
        const std::size_t take = std::min(static_cast<std::size_t>(left), in.size() - from);
        in.erase(in.begin() + static_cast<std::ptrdiff_t>(from), in.begin() + static_cast<std::ptrdiff_t>(from + take));
        left -= static_cast<int>(take);
        if (left > 0)
            ++last;
    }
    std::vector<Element>& target = m_runs[at].elements;
    // The offset still holds, since the erasing in this run began at it.
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), std::make_move_iterator(elements.begin()),
                  std::make_move_iterator(elements.end()));
    // `last` can equal the number of runs when the count reaches past the end of the path.
    for (std::size_t k = at; k <= last && k < m_runs.size(); ++k)
        Summarise(m_runs[k]);
    // Runs left empty are dropped (one is kept for a path with no elements).
    for (std::size_t k = std::min(last, m_runs.size() - 1) + 1; k-- > at;)
        if (m_runs[k].elements.empty() && m_runs.size() > 1)
            m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(k));
    // A run grown past twice its size is cut into runs of the size.
    if (at < m_runs.size() && m_runs[at].elements.size() > 2 * kRunSize) {
        std::vector<Run> cut = RunsOf(std::move(m_runs[at].elements));
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(at));
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(cut.begin()),
                      std::make_move_iterator(cut.end()));
    }
    // Runs before `at` kept their sizes and places. If the dropped run was the last, the new last
    // run is renumbered so that m_size is still updated.
    Renumber(std::min(at, m_runs.size() - 1));
}

// Gives the first hit in path order, not the nearest, and prefers the start when both ends of an
// element qualify.
std::optional<PathElementIndex::EndHit> PathElementIndex::FirstEndNear(const CPoint2D& a, double distance) const
{
    // The runs' boxes of ends are grown by twice the distance: a rounding step
    // never leaves out an end within it.
    const double reach = 2 * distance;
    for (const Run& run : m_runs) {
        if (run.endPoints == 0)
            continue;
        const CRect2D& b = run.endsBox;
        // The negated form also skips the run when a coordinate of `a` is NaN.
        if (!(a.x >= b.left - reach && a.x <= b.right + reach && a.y >= b.bottom - reach && a.y <= b.top + reach))
            continue;
        for (std::size_t k = 0; k < run.elements.size(); ++k) {
            const Element& e = run.elements[k];
            if (!e.ends)
                continue;
            if (PointDistance(a, e.start) < distance)
                return EndHit{run.first + static_cast<int>(k), false};
            if (PointDistance(a, e.end) < distance)
                return EndHit{run.first + static_cast<int>(k), true};
        }
    }
    return std::nullopt;
}

// Groups the orders by owner with a counting sort, so owners must lie in 0 to owners - 1. Entries
// owned by 0, 1, 0 give m_ownerFirst 0, 2, 3 and m_ownerOrders 0, 2, 1.
CandidatePairIndex::CandidatePairIndex(std::vector<CandidateTree::Entry> free, int owners, double usedDistance)
    : m_used(usedDistance)
{
    m_ownerRemoved.assign(static_cast<std::size_t>(owners), 0);
    // The orders of each owner's entries, by owner.
    m_ownerFirst.assign(static_cast<std::size_t>(owners) + 1, 0);
    for (const CandidateTree::Entry& e : free)
        ++m_ownerFirst[static_cast<std::size_t>(e.owner) + 1];
    for (std::size_t o = 1; o < m_ownerFirst.size(); ++o)
        m_ownerFirst[o] += m_ownerFirst[o - 1];
    m_ownerOrders.resize(free.size());
    std::vector<int32_t> next(m_ownerFirst.begin(), m_ownerFirst.end() - 1);
    for (const CandidateTree::Entry& e : free)
        m_ownerOrders[static_cast<std::size_t>(next[static_cast<std::size_t>(e.owner)]++)] = e.order;
    // Last, because it moves the list that the loops above read.
    m_free.Build(std::move(free));
}

// Touches the tree but not the queue: a queued pair that pointed at one of these entries is
// noticed when it comes to the front.
void CandidatePairIndex::RemoveOwner(int32_t owner)
{
    if (m_ownerRemoved[static_cast<std::size_t>(owner)])
        return;
    m_ownerRemoved[static_cast<std::size_t>(owner)] = 1;
    for (int32_t k = m_ownerFirst[static_cast<std::size_t>(owner)];
         k < m_ownerFirst[static_cast<std::size_t>(owner) + 1]; ++k)
        m_free.Remove(m_ownerOrders[static_cast<std::size_t>(k)]);
}

// The set and the tree use the same distance. Path candidates near the point are not searched for
// here; Queue and FindNearestPair test them against m_used when their turn comes.
void CandidatePairIndex::AddUsedPoint(const CPoint2D& p)
{
    m_used.Add(p);
    m_free.RemoveNear(p.x, p.y, m_used.Distance());
}

// The index given here is also the tie-break in the queue, so candidates must be added in list
// order. The stopped flag has to exist before Queue, which may set it.
void CandidatePairIndex::AddPathCandidate(const CPoint2D& p)
{
    const auto path = static_cast<int32_t>(m_path.size());
    m_path.push_back(p);
    m_pathStopped.push_back(0);
    Queue(path);
}

// Called for a new path candidate or just after its entry was popped, so a candidate has at most
// one entry in the queue. Stopping is final, as used points are not taken away again.
void CandidatePairIndex::Queue(int32_t path)
{
    const CPoint2D& p = m_path[static_cast<std::size_t>(path)];
    if (m_used.HasPointNear(p.x, p.y)) {
        m_pathStopped[static_cast<std::size_t>(path)] = 1;
        return;
    }
    // With no free candidate left now there will be none later either.
    if (const std::optional<CandidateTree::Found> f = m_free.FindNearest(p.x, p.y))
        m_queue.push({f->distance, path, f->entry.order});
}

// Repairs the front of the queue until it holds a valid pair. Say path 0 waits at 3 and path 1 at
// 5: if path 0's free candidate is gone and its next lies at 7, it is queued again and path 1 is
// returned at 5. Calling twice with no change between gives the same pair.
std::optional<CandidatePairIndex::Pair> CandidatePairIndex::FindNearestPair()
{
    while (!m_queue.empty()) {
        // A copy, since pop destroys the element while its path is still needed.
        const Queued top = m_queue.top();
        const CPoint2D& p = m_path[static_cast<std::size_t>(top.path)];
        // Tested again here because a used point may have been added after the entry was queued.
        if (m_pathStopped[static_cast<std::size_t>(top.path)] || m_used.HasPointNear(p.x, p.y)) {
            m_pathStopped[static_cast<std::size_t>(top.path)] = 1;
            m_queue.pop();
            continue;
        }
        if (!m_free.IsPresent(top.free)) {
            m_queue.pop();
            Queue(top.path);
            continue;
        }
        // Left in the queue: the cut that follows takes its free candidate away.
        const CandidateTree::Entry& e = m_free.At(top.free);
        return Pair{p, CPoint2D(e.x, e.y), e.owner, top.distance};
    }
    return std::nullopt;
}

// Lays the candidates of all bubbles end to end. Parts with 3, 2 and 4 candidates give m_first 0,
// 3, 5, 9, hence 9 blocked answers and 27 landings, all unset. The loop reads m_parts, as `parts`
// has been moved from.
ExitRouteMemo::ExitRouteMemo(std::vector<Part> parts) : m_parts(std::move(parts))
{
    m_first.reserve(m_parts.size() + 1);
    int32_t total = 0;
    for (const Part& part : m_parts) {
        m_first.push_back(total);
        total += part.candidates;
    }
    m_first.push_back(total);
    m_blocked.assign(static_cast<std::size_t>(total), std::nullopt);
    m_landings.assign(3 * static_cast<std::size_t>(total), std::nullopt);
}

std::size_t ExitRouteMemo::Slot(int bubble, int candidate) const
{
    // No range check: a candidate index past its bubble's count would land in the next bubble's
    // slots. In the layout 0, 3, 5, 9, bubble 1 and candidate 1 give slot 4.
    return static_cast<std::size_t>(m_first[static_cast<std::size_t>(bubble)] + candidate);
}

// An empty result means not asked yet and differs from a stored false, so test for a value before
// reading it.
std::optional<bool> ExitRouteMemo::BlockedAbove(int bubble, int candidate) const
{
    return m_blocked[Slot(bubble, candidate)];
}

void ExitRouteMemo::SetBlockedAbove(int bubble, int candidate, bool blocked)
{
    m_blocked[Slot(bubble, candidate)] = blocked;
}

// The table is not resized after construction, so the reference stays valid as long as the memo,
// though SetLanding on the same slot changes what it shows.
const std::optional<ExitRouteMemo::Landing>& ExitRouteMemo::LandingOf(int bubble, int candidate, int side) const
{
    // Side -1, 0 or 1 maps to the three neighbouring places: slot 4 uses 12, 13 and 14.
    return m_landings[3 * Slot(bubble, candidate) + static_cast<std::size_t>(side + 1)];
}

// A landing whose bubble is -1 is a stored answer too, distinct from an empty slot.
void ExitRouteMemo::SetLanding(int bubble, int candidate, int side, const Landing& landing)
{
    m_landings[3 * Slot(bubble, candidate) + static_cast<std::size_t>(side + 1)] = landing;
}
