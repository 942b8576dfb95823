#include "core/geometry/path/region/PathChaining.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

// Below this many paths the plain scan of the list is as quick as the index.
constexpr int32_t kEndIndexThreshold = 48;

// The end index's cell, in chain tolerances (at least one).
constexpr double kEndCellReaches = 8.0;

// A coordinate difference beyond the limit: the distance is too (hypot is
// never below the larger coordinate difference).
bool farther_by_coordinate(const PathPoint& a, const PathPoint& b, double limit)
{
    return std::fabs(a.x - b.x) > limit || std::fabs(a.y - b.y) > limit;
}

// path_point_dist(a, b) > limit, skipping the root where one coordinate already tells
// (hypot is never below the larger coordinate difference).
bool farther_than(const PathPoint& a, const PathPoint& b, double limit)
{
    return farther_by_coordinate(a, b, limit) || path_point_dist(a, b) > limit;
}

bool path_ends(const PathObj* path, PathPoint* p0, PathPoint* p1)
{
    return path && path->body && path_start_point(path, p0) && path_end_point(path, p1);
}

bool finite_point(const PathPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The four join candidates of one path against the chain ends, in the order
// 10, 11, 0, 1: the nearest, the first of equally near ones.
struct PathJoinBound {
    double bound[4];  // larger coordinate difference of each candidate
    double least;     // the smallest of them
    int32_t first;    // the first candidate with the smallest
};

// Lower bounds of the four distances (hypot is never below the larger
// coordinate difference, and is 0 only where both differences are).
PathJoinBound join_bounds(const PathPoint& p0, const PathPoint& p1, const PathPoint& s, const PathPoint& e)
{
    const PathPoint* from[4] = {&e, &e, &s, &s};
    const PathPoint* to[4] = {&p0, &p1, &p0, &p1};
    PathJoinBound b{};
    for (int i = 0; i < 4; ++i) {
        b.bound[i] = std::max(std::fabs(from[i]->x - to[i]->x), std::fabs(from[i]->y - to[i]->y));
        if (i == 0 || b.bound[i] < b.least) {
            b.least = b.bound[i];
            b.first = i;
        }
    }
    return b;
}

// The nearest candidate with its bounds known (finite points): the first
// by bound is measured, then only those whose bound lets them win, so that
// an exact match takes no root at all.
void best_of_bounded(const PathPoint& p0, const PathPoint& p1, const PathPoint& s, const PathPoint& e,
                     const PathJoinBound& b, double* best, int32_t* code)
{
    const PathPoint* from[4] = {&e, &e, &s, &s};
    const PathPoint* to[4] = {&p0, &p1, &p0, &p1};
    const int32_t codes[4] = {10, 11, 0, 1};
    int32_t k = b.first;
    double d = b.least == 0.0 ? 0.0 : path_point_dist(*from[k], *to[k]);
    for (int32_t i = 0; i < 4; ++i) {
        if (i == b.first || b.bound[i] > d || (b.bound[i] == d && i > k))
            continue;
        const double di = path_point_dist(*from[i], *to[i]);
        if (di < d || (di == d && i < k)) {
            d = di;
            k = i;
        }
    }
    *best = d;
    *code = codes[k];
}

// The code best_of_bounded gives a path with an end exactly at S or E (all
// four points finite): the bounds that are 0 are those of the equal pairs, so
// the first equal pair in the order 10, 11, 0, 1 is measured first, at 0,
// and no candidate after it can be nearer.
int32_t exact_code(const PathPoint& p0, const PathPoint& p1, const PathPoint& s, const PathPoint& e)
{
    auto equal = [](const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; };
    if (equal(e, p0))
        return 10;
    if (equal(e, p1))
        return 11;
    return equal(s, p0) ? 0 : 1;
}

// The same for any points: a later candidate wins only when strictly
// nearer.
void best_of_path(const PathPoint& p0, const PathPoint& p1, const PathPoint& s, const PathPoint& e, double* best,
                  int32_t* code)
{
    if (finite_point(p0) && finite_point(p1) && finite_point(s) && finite_point(e)) {
        best_of_bounded(p0, p1, s, e, join_bounds(p0, p1, s, e), best, code);
        return;
    }
    const PathPoint* from[4] = {&e, &e, &s, &s};
    const PathPoint* to[4] = {&p0, &p1, &p0, &p1};
    const int32_t codes[4] = {10, 11, 0, 1};
    *best = path_point_dist(e, p0);
    *code = codes[0];
    for (int i = 1; i < 4; ++i) {
        const double dx = std::fabs(from[i]->x - to[i]->x);
        const double dy = std::fabs(from[i]->y - to[i]->y);
        if (!(std::max(dx, dy) < *best))
            continue;
        const double d = path_point_dist(*from[i], *to[i]);
        if (d < *best) {
            *best = d;
            *code = codes[i];
        }
    }
}

// Path ends hashed on a grid whose cell is at least the chain tolerance, so
// every end within the tolerance of a point lies in the 3 x 3 cells around
// it. Answers exactly what the scan of the list answers whenever the best
// distance is within the tolerance (the only case in which the grower uses
// it); list order is kept through each path's position in the list. The
// hash table and its chains live in flat arrays.
class EndIndex {
public:
    EndIndex(PathList* paths, double cell) : cell_(cell)
    {
        const auto n = static_cast<std::size_t>(paths->count);
        entries_.reserve(n);
        // Long lists outgrow the caches: their paths lie where they were
        // made, mostly not in list order, so the records some nodes on are
        // fetched while this one's ends are read.
        const bool long_list = n >= kPrefetchFrom;
        PathNode* ahead = long_list ? path_list_first(paths) : nullptr;
        for (std::size_t k = 0; k < kPrefetchAhead && ahead; ++k)
            ahead = ahead->next;
        for (PathNode* nd = path_list_first(paths); nd; nd = nd->next) {
            if (ahead) {
                if (const auto* record = static_cast<const char*>(ahead->data)) {
                    __builtin_prefetch(record);
                    __builtin_prefetch(record + 64);  // a line's body follows its record
                }
                ahead = ahead->next;
            }
            Entry entry{};
            entry.path = static_cast<PathObj*>(nd->data);
            entry.node = nd;
            entry.valid = path_ends(entry.path, &entry.p0, &entry.p1);
            curved_ = curved_ || (entry.path && entry.path->kind != PATH_LINE && entry.path->kind != PATH_POLYLINE);
            entries_.push_back(entry);
        }
        alive_.assign(entries_.size(), 1);
        exact_mask_ = table_size(n) - 1;
        exact_heads_.assign(exact_mask_ + 1, -1);
        exact_slots_.reserve(n);
        end_group_.assign(2 * entries_.size(), -1);
        int32_t groups = 0;
        // Paths mostly come in the order they meet: an end often lies where
        // the path before it ends or starts, whose groups are known.
        auto group_of = [&](std::size_t i, const PathPoint& p) {
            if (i > 0 && end_group_[2 * (i - 1)] >= 0) {
                const Entry& before = entries_[i - 1];
                if (exactly_at(p, before.p1))
                    return end_group_[2 * (i - 1) + 1];
                if (exactly_at(p, before.p0))
                    return end_group_[2 * (i - 1)];
            }
            return group_of_point(p, &groups);
        };
        // So does the table: the buckets of the ends some entries on are
        // fetched, then their first slots, while this entry's ends are
        // looked up.
        const std::size_t fetch_end = long_list ? entries_.size() : 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // (The fetches stay in this loop: a function that only
            // fetches counts as free of effects and its calls are dropped.)
            std::size_t h[2];
            if (i + kPrefetchAhead < fetch_end) {
                const int32_t count = ends_to_hash(i + kPrefetchAhead, h);
                for (int32_t k = 0; k < count; ++k)
                    __builtin_prefetch(exact_heads_.data() + h[k]);
            }
            if (i + kPrefetchAhead / 2 < fetch_end) {
                const int32_t count = ends_to_hash(i + kPrefetchAhead / 2, h);
                for (int32_t k = 0; k < count; ++k) {
                    if (const int32_t slot = exact_heads_[h[k]]; slot >= 0)
                        __builtin_prefetch(exact_slots_.data() + slot);
                }
            }
            const Entry& e = entries_[i];
            if (e.valid && finite_point(e.p0) && finite_point(e.p1)) {
                end_group_[2 * i] = group_of(i, e.p0);
                end_group_[2 * i + 1] = group_of(i, e.p1);
            }
        }
        // Each group's entries in list order, the groups one after another;
        // an entry with both ends in one group is in it once.
        auto each_membership = [&](auto&& take) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const int32_t g0 = end_group_[2 * i];
                const int32_t g1 = end_group_[2 * i + 1];
                if (g0 >= 0)
                    take(g0, static_cast<int32_t>(i));
                if (g1 >= 0 && g1 != g0)
                    take(g1, static_cast<int32_t>(i));
            }
        };
        group_offsets_.assign(static_cast<std::size_t>(groups) + 1, 0);
        each_membership([&](int32_t g, int32_t) { ++group_offsets_[static_cast<std::size_t>(g) + 1]; });
        for (std::size_t g = 0; g < static_cast<std::size_t>(groups); ++g)
            group_offsets_[g + 1] += group_offsets_[g];
        group_ids_.assign(static_cast<std::size_t>(group_offsets_.back()), -1);
        std::vector<int32_t> filled(group_offsets_.begin(), group_offsets_.end() - 1);
        each_membership([&](int32_t g, int32_t id) {
            group_ids_[static_cast<std::size_t>(filled[static_cast<std::size_t>(g)]++)] = id;
        });
        candidates_.reserve(16);
    }

    // The first entry still alive (the head of the caller's list, whose
    // nodes leave it with their paths); -1 when every entry is taken.
    int32_t first_alive()
    {
        while (first_alive_ < entries_.size() && !alive_[first_alive_])
            ++first_alive_;
        return first_alive_ < entries_.size() ? static_cast<int32_t>(first_alive_) : -1;
    }

    // The entry of a path still alive, -1 when the index does not hold it:
    // the chain grower seeds with the first entry alive, so the search from
    // there ends at once; a seed the caller names is found further on.
    int32_t find(const PathObj* path)
    {
        const int32_t from = first_alive();
        for (std::size_t i = from < 0 ? entries_.size() : static_cast<std::size_t>(from); i < entries_.size(); ++i) {
            if (alive_[i] && entries_[i].path == path)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    void take_at(int32_t id) { alive_[static_cast<std::size_t>(id)] = 0; }

    // The entry of a path still alive, -1 when the index does not hold it;
    // the entries are sorted by address at the first question.
    int32_t entry_of(const PathObj* path)
    {
        if (by_address_.empty()) {
            by_address_.resize(entries_.size());
            for (std::size_t i = 0; i < entries_.size(); ++i)
                by_address_[i] = static_cast<int32_t>(i);
            std::sort(by_address_.begin(), by_address_.end(),
                      [this](int32_t a, int32_t b) { return std::less<const PathObj*>()(path_at(a), path_at(b)); });
        }
        const auto it =
            std::lower_bound(by_address_.begin(), by_address_.end(), path, [this](int32_t a, const PathObj* p) {
                return std::less<const PathObj*>()(path_at(a), p);
            });
        for (auto k = it; k != by_address_.end() && path_at(*k) == path; ++k) {
            if (alive_[static_cast<std::size_t>(*k)])
                return *k;
        }
        return -1;
    }

    // Whether another entry still alive has an end at the point where entry
    // `id` has just been found to meet the chain by `code` (an exact meeting
    // at `distance` 0): for an exact meeting, one whose end lies exactly
    // there (the group of that end of the entry), or, among curved paths,
    // one within `reach` of P (a round end touching a side is split where
    // it touches as nearly as that point is computed on it, a few units of
    // the last place from where the side's pieces meet); else one within
    // `reach` of P in the cells about it. Where none has, no more than two
    // ends meet at P.
    bool others_at_pick(const PathPoint& p, double reach, int32_t id, int32_t code, double distance)
    {
        if (distance == 0.0) {
            const bool at_p1 = code == 11 || code == 1;
            if (others_in_group(end_group_[2 * static_cast<std::size_t>(id) + (at_p1 ? 1 : 0)], id))
                return true;
            return curved_ && others_near(p, reach, id);
        }
        return others_in_cells(p, reach, id);
    }

    // The same where the chain closes at P (no entry found): any entry
    // still alive with an end exactly at P or within `reach` of it.
    bool others_at_close(const PathPoint& p, double reach)
    {
        return finite_point(p) && (others_in_group(find_group(p), -1) || others_in_cells(p, reach, -1));
    }

    PathObj* path_at(int32_t id) const { return entries_[static_cast<std::size_t>(id)].path; }
    PathNode* node_at(int32_t id) const { return entries_[static_cast<std::size_t>(id)].node; }

    // The nearest end among the paths that have an end within `reach` of S
    // or E; -1 when none has.
    int32_t nearest(const PathPoint& s, const PathPoint& e, double reach, PathPoint* p0, PathPoint* p1,
                    double* distance, int32_t* code)
    {
        // An end that meets S or E exactly is at distance 0, which no other
        // can beat: the first such in list order wins, as in the search below.
        if (finite_point(s) && finite_point(e) && std::isfinite(reach) && reach >= 0.0) {
            const int32_t id = first_in_group(group_at(e, &end_), first_in_group(group_at(s, &start_end_), -1));
            if (id >= 0) {
                const Entry& entry = entries_[static_cast<std::size_t>(id)];
                const int32_t c = exact_code(entry.p0, entry.p1, s, e);
                *p0 = entry.p0;
                *p1 = entry.p1;
                *distance = 0.0;
                *code = c;
                expect_attached(id, c);
                return id;
            }
        }
        candidates_.clear();
        gather_start(s, reach);
        gather(e, reach);
        if (candidates_.size() > 1)
            std::sort(candidates_.begin(), candidates_.end());
        const Entry* best = nullptr;
        int32_t best_id = -1;
        double best_d = 0.0;
        int32_t best_code = 0;
        if (!pick_bounded(s, e, reach, &best_id, &best_d, &best_code)) {
            // Points that are not finite: the plain scan's order and tie rule.
            int32_t last = -1;
            for (int32_t id : candidates_) {
                if (id == last)
                    continue;
                last = id;
                const Entry& entry = entries_[static_cast<std::size_t>(id)];
                double d = 0.0;
                int32_t c = 0;
                best_of_path(entry.p0, entry.p1, s, e, &d, &c);
                if (d > reach)
                    continue;
                if (best_id < 0 || d < best_d) {
                    best_id = id;
                    best_d = d;
                    best_code = c;
                }
            }
        }
        if (best_id >= 0)
            best = &entries_[static_cast<std::size_t>(best_id)];
        if (!best)
            return -1;
        expect_attached(best_id, best_code);
        *p0 = best->p0;
        *p1 = best->p1;
        *distance = best_d;
        *code = best_code;
        return best_id;
    }

private:
    struct Entry {
        PathObj* path;
        PathNode* node;
        PathPoint p0;
        PathPoint p1;
        bool valid;
    };

    struct Key {
        int64_t x;
        int64_t y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };

    struct Slot {
        Key key;
        int32_t id;
        int32_t next;
    };

    struct ExactSlot {
        PathPoint p;
        int32_t group;
        int32_t next;
    };

    // The nearest of the sorted candidates within the reach (the smallest
    // distance, then the first in list order), measuring first the one whose
    // bound is least and then only those whose bound lets them win. False
    // when a point is not finite.
    bool pick_bounded(const PathPoint& s, const PathPoint& e, double reach, int32_t* best_id, double* best_d,
                      int32_t* best_code)
    {
        if (!finite_point(s) || !finite_point(e))
            return false;
        bounds_.clear();
        int32_t last = -1;
        std::size_t first = 0;
        for (int32_t id : candidates_) {
            if (id == last)
                continue;
            last = id;
            const Entry& entry = entries_[static_cast<std::size_t>(id)];
            if (!finite_point(entry.p0) || !finite_point(entry.p1))
                return false;
            const PathJoinBound b = join_bounds(entry.p0, entry.p1, s, e);
            if (b.least > reach)
                continue;  // every distance is beyond the reach
            if (bounds_.empty() || b.least < bounds_[first].second.least)
                first = bounds_.size();
            bounds_.emplace_back(id, b);
        }
        *best_id = -1;
        auto consider = [&](std::size_t i) {
            const int32_t id = bounds_[i].first;
            const PathJoinBound& b = bounds_[i].second;
            if (*best_id >= 0 && (b.least > *best_d || (b.least == *best_d && id > *best_id)))
                return;
            const Entry& entry = entries_[static_cast<std::size_t>(id)];
            double d = 0.0;
            int32_t c = 0;
            best_of_bounded(entry.p0, entry.p1, s, e, b, &d, &c);
            if (d > reach)
                return;
            if (*best_id < 0 || d < *best_d || (d == *best_d && id < *best_id)) {
                *best_id = id;
                *best_d = d;
                *best_code = c;
            }
        };
        if (bounds_.empty())
            return true;
        consider(first);
        for (std::size_t i = 0; i < bounds_.size(); ++i) {
            if (i != first)
                consider(i);
        }
        return true;
    }

    // The entries with an end in group g, in list order; none for -1.
    std::span<const int32_t> members(int32_t g) const
    {
        if (g < 0)
            return {};
        const auto at = static_cast<std::size_t>(g);
        return std::span<const int32_t>(group_ids_)
            .subspan(static_cast<std::size_t>(group_offsets_[at]),
                     static_cast<std::size_t>(group_offsets_[at + 1] - group_offsets_[at]));
    }

    bool others_in_group(int32_t g, int32_t id) const
    {
        for (const int32_t other : members(g)) {
            if (other != id && alive_[static_cast<std::size_t>(other)])
                return true;
        }
        return false;
    }

    // Made cells only (a chain that met only exactly so far has none, and
    // its exact meetings are in the groups).
    bool others_in_cells(const PathPoint& p, double reach, int32_t id)
    {
        return cells_built_ && others_near(p, reach, id);
    }

    // The cells read as a search reads them (the living entries in turn
    // until the table is made).
    bool others_near(const PathPoint& p, double reach, int32_t id)
    {
        if (!finite_point(p))
            return false;
        near_.clear();
        gather_all(p, reach, &near_);
        for (int32_t other : near_) {
            const Entry& entry = entries_[static_cast<std::size_t>(other)];
            if (other != id && alive_[static_cast<std::size_t>(other)] && entry.valid &&
                (!farther_than(entry.p0, p, reach) || !farther_than(entry.p1, p, reach)))
                return true;
        }
        return false;
    }

    Key key_of(const PathPoint& p) const { return Key{path_grid_cell(p.x, cell_), path_grid_cell(p.y, cell_)}; }

    static bool exactly_at(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; }

    // Cell keys below this size are exact floors of a coordinate over the
    // cell (a division's rounding moves them by far less than a cell).
    static constexpr double kScreenLimit = 1.0e15;

    // Entries between a bucket's fetch and its use (the first slot's fetch
    // at half the distance).
    static constexpr std::size_t kPrefetchAhead = 16;
    // Paths from which the entries and their tables no longer fit the
    // caches and are fetched ahead (below, the fetches only cost).
    static constexpr std::size_t kPrefetchFrom = std::size_t{1} << 16;

    // The exact buckets entry i's grouping will hash: its end point, and
    // its start where the entry before does not meet it there (0 to 2).
    int32_t ends_to_hash(std::size_t i, std::size_t* h) const
    {
        const Entry& e = entries_[i];
        if (!e.valid)
            return 0;
        int32_t count = 0;
        const Entry* before = i > 0 ? &entries_[i - 1] : nullptr;
        if (!before || !(exactly_at(e.p0, before->p1) || exactly_at(e.p0, before->p0)))
            h[count++] = exact_hash(e.p0);
        h[count++] = exact_hash(e.p1);
        return count;
    }

    // Equal points hash alike (0 and -0 included).
    std::size_t exact_hash(const PathPoint& p) const
    {
        uint64_t x = 0;
        uint64_t y = 0;
        const double px = p.x + 0.0;
        const double py = p.y + 0.0;
        std::memcpy(&x, &px, sizeof x);
        std::memcpy(&y, &py, sizeof y);
        // Coordinates a user types have all their low bits 0: mix the high
        // ones down before the mask takes the low ones.
        auto mix = [](uint64_t k) {
            k ^= k >> 33;
            k *= 0xFF51AFD7ED558CCDull;
            k ^= k >> 33;
            k *= 0xC4CEB9FE1A85EC53ull;
            return k ^ (k >> 33);
        };
        return static_cast<std::size_t>(mix(x ^ mix(y))) & exact_mask_;
    }

    // The group of the ends exactly at P (a finite point), made (numbered
    // from `groups`, which counts them) when new.
    int32_t group_of_point(const PathPoint& p, int32_t* groups)
    {
        const std::size_t h = exact_hash(p);
        const int32_t known = group_in_bucket(h, p);
        if (known >= 0)
            return known;
        const int32_t g = (*groups)++;
        exact_slots_.push_back(ExactSlot{p, g, exact_heads_[h]});
        exact_heads_[h] = static_cast<int32_t>(exact_slots_.size() - 1);
        return g;
    }

    // The group of the ends exactly at P, -1 when none is.
    int32_t find_group(const PathPoint& p) const { return group_in_bucket(exact_hash(p), p); }

    // The group of P among the points of bucket h, -1 when P is not there.
    int32_t group_in_bucket(std::size_t h, const PathPoint& p) const
    {
        for (int32_t i = exact_heads_[h]; i >= 0; i = exact_slots_[static_cast<std::size_t>(i)].next) {
            const ExactSlot& slot = exact_slots_[static_cast<std::size_t>(i)];
            if (exactly_at(slot.p, p))
                return slot.group;
        }
        return -1;
    }

    // A chain end and the group of the ends at its point: the chain grows
    // from one entry's end to the next, so the group is mostly known from
    // the entry just attached.
    struct ChainEnd {
        bool known = false;
        PathPoint p{0.0, 0.0};
        int32_t group = -1;
    };

    int32_t group_at(const PathPoint& p, ChainEnd* end) const
    {
        if (!(end->known && exactly_at(end->p, p))) {
            end->known = true;
            end->p = p;
            end->group = find_group(p);
        }
        return end->group;
    }

    // The chain's end after entry `id` attaches by `code` is that entry's
    // other end.
    void expect_attached(int32_t id, int32_t code)
    {
        const auto i = static_cast<std::size_t>(id);
        const Entry& entry = entries_[i];
        ChainEnd* end = code == 10 || code == 11 ? &end_ : &start_end_;
        const bool far_is_p1 = code == 10 || code == 0;
        const int32_t g = end_group_[2 * i + (far_is_p1 ? 1 : 0)];
        if (g < 0)
            return;
        end->known = true;
        end->p = far_is_p1 ? entry.p1 : entry.p0;
        end->group = g;
    }

    // The first entry alive in group g (list order), if it comes before
    // `best` (or best is -1); else best.
    int32_t first_in_group(int32_t g, int32_t best) const
    {
        for (const int32_t id : members(g)) {
            if (best >= 0 && id >= best)
                return best;
            if (alive_[static_cast<std::size_t>(id)])
                return id;
        }
        return best;
    }

    std::size_t hash(const Key& k) const
    {
        const uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^
                           (static_cast<uint64_t>(k.y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h ^ (h >> 29)) & cell_mask_;
    }

    static std::size_t table_size(std::size_t items)
    {
        std::size_t size = 16;
        while (size < 4 * items)
            size *= 2;
        return size;
    }

    // The cell table is made at the first search that needs one, over the
    // entries alive then: a taken entry never comes back and every search
    // keeps only the living, so it answers as a table over all would. A
    // chain that grows from exact meeting to exact meeting needs none until
    // it closes, when few entries are left.
    void build_cells()
    {
        cells_built_ = true;
        std::size_t living = 0;
        for (std::size_t i = first_alive_; i < entries_.size(); ++i)
            living += alive_[i] && entries_[i].valid ? 1 : 0;
        cell_mask_ = table_size(living) - 1;
        heads_.assign(cell_mask_ + 1, -1);
        slots_.reserve(2 * living);
        // As the exact table: the cells of the ends some entries on are
        // fetched while this entry's are linked in.
        const std::size_t fetch_end = living >= kPrefetchFrom ? entries_.size() : 0;
        for (std::size_t i = first_alive_; i < entries_.size(); ++i) {
            if (const std::size_t ahead = i + kPrefetchAhead; ahead < fetch_end) {
                const Entry& a = entries_[ahead];
                __builtin_prefetch(&heads_[hash(key_of(a.p0))]);
                __builtin_prefetch(&heads_[hash(key_of(a.p1))]);
            }
            const Entry& e = entries_[i];
            if (!alive_[i] || !e.valid)
                continue;
            const Key k0 = key_of(e.p0);
            insert(k0, static_cast<int32_t>(i));
            const Key k1 = key_of(e.p1);
            if (!(k1 == k0))
                insert(k1, static_cast<int32_t>(i));
        }
    }

    void insert(const Key& k, int32_t id)
    {
        const std::size_t h = hash(k);
        slots_.push_back(Slot{k, id, heads_[h]});
        heads_[h] = static_cast<int32_t>(slots_.size() - 1);
    }

    // The ends in the cells that the square of half-width `reach` about P
    // meets (at most 2 x 2 cells, the cell being at least twice the reach),
    // alive or not.
    void gather_all(const PathPoint& p, double reach, std::vector<int32_t>* out)
    {
        if (!cells_built_ && plain_reads_ < kPlainReads * entries_.size()) {
            // Until the entries read this way reach a few times their
            // number, a search reads the living entries in turn: a list
            // whose ends meet exactly but at a few places asks a few
            // searches, each far cheaper than filling the table.
            plain_reads_ += entries_.size() - first_alive_;
            scan_cells(p, reach, out);
            return;
        }
        if (!cells_built_)
            build_cells();
        const Key lo = key_of(PathPoint{p.x - reach, p.y - reach});
        const Key hi = key_of(PathPoint{p.x + reach, p.y + reach});
        for (int64_t x = lo.x; x <= hi.x; ++x) {
            for (int64_t y = lo.y; y <= hi.y; ++y) {
                const Key c{x, y};
                for (int32_t s = heads_[hash(c)]; s >= 0; s = slots_[static_cast<std::size_t>(s)].next) {
                    const Slot& slot = slots_[static_cast<std::size_t>(s)];
                    if (slot.key == c)
                        out->push_back(slot.id);
                }
            }
        }
    }

    // The living entries with an end in the cells the square of half-width
    // `reach` about P meets, once each: those gather_all finds in the table
    // that are still alive. An end more than the reach and two cells away
    // along an axis lies outside those cells (the keys are floors of the
    // coordinate over the cell, far from their limits here), so its cell is
    // worked out only when it is near or not finite.
    void scan_cells(const PathPoint& p, double reach, std::vector<int32_t>* out) const
    {
        const Key lo = key_of(PathPoint{p.x - reach, p.y - reach});
        const Key hi = key_of(PathPoint{p.x + reach, p.y + reach});
        auto small = [](int64_t k) { return std::fabs(static_cast<double>(k)) < kScreenLimit; };
        const bool screen =
            finite_point(p) && std::isfinite(reach) && small(lo.x) && small(lo.y) && small(hi.x) && small(hi.y);
        const double far = reach + 2.0 * cell_;
        auto in_cells = [&](const PathPoint& q) {
            if (screen && (std::fabs(q.x - p.x) > far || std::fabs(q.y - p.y) > far))
                return false;
            const Key k = key_of(q);
            return k.x >= lo.x && k.x <= hi.x && k.y >= lo.y && k.y <= hi.y;
        };
        for (std::size_t i = first_alive_; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (alive_[i] && e.valid && (in_cells(e.p0) || in_cells(e.p1)))
                out->push_back(static_cast<int32_t>(i));
        }
    }

    void gather(const PathPoint& p, double reach)
    {
        const std::size_t from = candidates_.size();
        gather_all(p, reach, &candidates_);
        keep_alive(from);
    }

    // The chain's start stays where it is while the chain grows at its end:
    // the ends about it are looked up once.
    void gather_start(const PathPoint& s, double reach)
    {
        if (!(have_start_ && s.x == start_.x && s.y == start_.y && reach == start_reach_)) {
            start_ids_.clear();
            gather_all(s, reach, &start_ids_);
            have_start_ = true;
            start_ = s;
            start_reach_ = reach;
        }
        const std::size_t from = candidates_.size();
        candidates_.insert(candidates_.end(), start_ids_.begin(), start_ids_.end());
        keep_alive(from);
    }

    void keep_alive(std::size_t from)
    {
        std::size_t keep = from;
        for (std::size_t i = from; i < candidates_.size(); ++i) {
            if (alive_[static_cast<std::size_t>(candidates_[i])])
                candidates_[keep++] = candidates_[i];
        }
        candidates_.resize(keep);
    }

    double cell_;
    std::vector<Entry> entries_;  // in list order
    std::vector<uint8_t> alive_;  // per entry: not taken yet
    std::size_t first_alive_ = 0;
    // Ends hashed by cell (made on demand).
    bool cells_built_ = false;
    // Some path is curved: a curve that touches another path ends where it
    // is split there only as nearly as the touching point is computed on it.
    bool curved_ = false;
    std::size_t plain_reads_ = 0;  // entries read by searches before the table
    // The reads of the searches before the table, in entries: a scan reads
    // an entry in order, the table's filling writes it at random.
    static constexpr std::size_t kPlainReads = 4;
    std::size_t cell_mask_ = 0;
    std::vector<int32_t> heads_;
    std::vector<Slot> slots_;
    // Ends grouped by their exact point: a table from the point to its
    // group, each entry's two groups, and the groups' entries.
    std::size_t exact_mask_ = 0;
    std::vector<int32_t> exact_heads_;
    std::vector<ExactSlot> exact_slots_;
    std::vector<int32_t> end_group_;
    std::vector<int32_t> group_offsets_;
    std::vector<int32_t> group_ids_;
    ChainEnd end_;
    ChainEnd start_end_;
    std::vector<int32_t> candidates_;
    std::vector<std::pair<int32_t, PathJoinBound>> bounds_;
    bool have_start_ = false;
    PathPoint start_{0.0, 0.0};
    double start_reach_ = 0.0;
    std::vector<int32_t> start_ids_;
    std::vector<int32_t> near_;
    std::vector<int32_t> by_address_;  // entries by their paths' addresses (made on demand)
};

PathEdge* attach_known(PathChain* chain, PathObj* path, int32_t end_code, double chain_tolerance, PathPoint* s,
                       PathPoint* e, const PathPoint& p0, const PathPoint& p1, PathList* from, PathNode* node);

// Below this angle (radians) two ends leave a meeting point along one
// tangent, and their bend decides which lies further counter-clockwise.
constexpr double kTangentTie = 1e-9;
// Fraction of a path's parameter span at which its bend is read.
constexpr double kBendFraction = 1e-3;
// A sector narrower than this (radians) is sampled between its two paths
// rather than along its bisector.
constexpr double kNarrowSector = 1e-3;
// Share of the shortest path at a meeting point by which a sample stands
// off the point.
constexpr double kSampleReach = 0.25;

// Where more than two path ends meet at one point (a tooth's tip on a
// bar's far edge, corners that touch), list order would pair them at
// random and a chain could cross itself there. The paths bound a region
// (odd crossings inside): the ends around the point alternate between
// bounding the region's inside and its outside, and the end a chain arrives
// by pairs with its neighbour by angle across the inside sector. Two
// outlines that touch stay apart that way, and no chain crosses another.
class Junctions {
public:
    // What the grower does at a meeting point: join the path by the code, or
    // close the chain (null path).
    struct Choice {
        PathObj* path = nullptr;
        int32_t code = 0;
    };

    // For the chains being built into the two lists. The paths are read at
    // the first meeting point asked about (most lists have none); from then
    // on they must stay as they are (the chains' joints wait).
    Junctions(double tol, const PathList* closed, const PathList* open)
        : tol_(std::max(tol, path_tol_point())), join_(tol), closed_(closed), open_(open)
    {
    }

    bool prepared() const { return prepared_; }

    // The path has joined a chain.
    void take(const PathObj* path)
    {
        if (!prepared_)
            return;
        const int32_t id = id_of(path);
        if (id >= 0)
            taken_[static_cast<std::size_t>(id)] = 1;
    }

    // The join at the chain's end (at_end) or start, which lies at x: none
    // when fewer than two free ends meet there (one free end and the
    // chain's own other end when `closing`), or when the sides cannot be
    // told; the grower then goes on as it would have.
    std::optional<Choice> choose(const PathChain* chain, const PathList* remaining, bool at_end, const PathPoint& x,
                                 bool closing)
    {
        if (!finite_point(x))
            return std::nullopt;
        prepare(remaining, chain);
        const PathEdge* own = at_end ? path_chain_last_edge(chain) : path_chain_first_edge(chain);
        const PathEdge* other = at_end ? path_chain_first_edge(chain) : path_chain_last_edge(chain);
        if (!own || !own->path || (closing && (!other || !other->path)))
            return std::nullopt;
        // The chain's ends in path terms: the end leaves by its edge's
        // start when that edge runs forward.
        const bool own_at_start = at_end ? own->direction != 1 : own->direction == 1;
        const bool other_at_start = at_end ? other->direction == 1 : other->direction != 1;
        std::vector<Ray> rays;
        int32_t free_ends = 0;
        // Free ends that meet the chain's end exactly (within the chain
        // tolerance), the others lying only within the wider tolerance.
        int32_t exact_ends = 0;
        const auto lo =
            std::lower_bound(ends_.begin(), ends_.end(), x.x - tol_, [](const End& a, double v) { return a.p.x < v; });
        for (auto it = lo; it != ends_.end() && it->p.x <= x.x + tol_; ++it) {
            if (farther_than(it->p, x, tol_))
                continue;
            Ray r{};
            r.path = paths_[static_cast<std::size_t>(it->id)];
            r.at_start = it->at_start;
            r.own = r.path == own->path && it->at_start == own_at_start;
            r.closes = closing && r.path == other->path && it->at_start == other_at_start && !r.own;
            r.free = !taken_[static_cast<std::size_t>(it->id)];
            free_ends += r.free ? 1 : 0;
            exact_ends += r.free && !r.own && !farther_than(it->p, x, join_) ? 1 : 0;
            if (!leaving(r.path, r.at_start, x, &r))
                return std::nullopt;
            rays.push_back(r);
        }
        if (free_ends + (closing ? 1 : 0) < 2)
            return std::nullopt;
        // One way on meets the end exactly (the chain's own other end where
        // it closes): the other ends near it are those of pieces shorter
        // than the wider tolerance (a round end touching a side a few
        // millionths past where two round ends cross), which read as leaving
        // one point would pair at random. The grower goes on as it would.
        if (exact_ends + (closing ? 1 : 0) == 1)
            return std::nullopt;
        std::sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) {
            if (std::fabs(a.angle - b.angle) > kTangentTie)
                return a.angle < b.angle;
            return a.bend < b.bend;
        });
        // Two paths leaving along one another (overlapping pieces): no side
        // lies between them.
        for (std::size_t k = 0; k + 1 < rays.size(); ++k) {
            if (std::fabs(rays[k].angle - rays[k + 1].angle) <= kTangentTie &&
                std::fabs(rays[k].bend - rays[k + 1].bend) <= kTangentTie)
                return std::nullopt;
        }
        const auto mine = std::find_if(rays.begin(), rays.end(), [](const Ray& r) { return r.own; });
        if (mine == rays.end() || rays.size() < 3)
            return std::nullopt;
        const std::size_t m = rays.size();
        const auto i = static_cast<std::size_t>(mine - rays.begin());
        const std::size_t ccw = (i + 1) % m;
        const std::size_t cw = (i + m - 1) % m;
        double shortest = 0.0;
        for (std::size_t k = 0; k < m; ++k)
            shortest = k == 0 ? rays[k].length : std::min(shortest, rays[k].length);
        const double reach = kSampleReach * shortest;
        // The inside sector beside the chain's end: counter-clockwise of it,
        // else clockwise.
        std::size_t partner = m;
        const int32_t left = sector_side(rays[i], rays[ccw], x, reach);
        if (left == PATH_INSIDE || left == PATH_OUTSIDE) {
            partner = left == PATH_INSIDE ? ccw : cw;
        } else {
            const int32_t right = sector_side(rays[cw], rays[i], x, reach);
            if (right == PATH_INSIDE || right == PATH_OUTSIDE)
                partner = right == PATH_INSIDE ? cw : ccw;
        }
        if (partner == m)
            return std::nullopt;
        const Ray& p = rays[partner];
        if (!p.closes && !p.free)
            return std::nullopt;
        ++decisions_;
        if (p.closes)
            return Choice{};
        return Choice{p.path, at_end ? (p.at_start ? 10 : 11) : (p.at_start ? 0 : 1)};
    }

    // How many meeting points the rule has decided so far.
    int32_t decisions() const { return decisions_; }

    double tolerance() const { return tol_; }

private:
    struct End {
        PathPoint p;
        int32_t id;
        bool at_start;
    };

    // One end at the meeting point: the direction in which its path leaves
    // the point, and how it bends off that direction (positive to the left).
    struct Ray {
        PathObj* path;
        bool at_start;
        bool own;     // the chain arrives by it
        bool closes;  // the chain's other end
        bool free;    // its path has joined no chain yet
        double angle;
        double bend;
        double length;
        PathPoint near;  // a point of the path just off the meeting point
    };

    static PathParam param_from(const PathObj* path, bool at_start, double fraction)
    {
        const double span = path->end.t - path->start.t;
        PathParam p{at_start ? path->start.t + span * fraction : path->end.t - span * fraction, 0};
        path_param_normalise_span(path, &p);
        return p;
    }

    static bool leaving(const PathObj* path, bool at_start, const PathPoint& x, Ray* r)
    {
        // A run leaves the point along its end segment, the path its
        // exploded pieces would offer there.
        PathSegView end_segment;
        if (path && path->body && path->kind == PATH_POLYLINE) {
            const int32_t n = path_poly_range_segments(path);
            if (n < 1 || !end_segment.assign(path, at_start ? 0 : n - 1))
                return false;
            path = end_segment.path();
        }
        PathPoint at{};
        PathPoint d{};
        if (!(at_start ? path_start_tangent(path, &at, &d) : path_end_tangent(path, &at, &d)))
            return false;
        if (!at_start)
            d = PathPoint{-d.x, -d.y};
        if (!(std::hypot(d.x, d.y) > 0.0))
            return false;
        r->angle = std::atan2(d.y, d.x);
        // The angles run from just past -pi to just past pi: a path leaving
        // along the negative x axis reads as pi whichever side of the axis
        // the rounding of its tangent put it (a round end touching a band's
        // top side, the tangent at its far end turned round), and ties with
        // the others leaving there, as its bend then orders them.
        if (r->angle < kTangentTie - std::numbers::pi)
            r->angle += 2.0 * std::numbers::pi;
        r->length = path_length(path);
        if (!path_point_at_param(path, param_from(path, at_start, kBendFraction), &r->near))
            return false;
        // The turn of the near point off the tangent, over its distance:
        // half the curvature, whatever the scale.
        const double len = std::hypot(d.x, d.y);
        const double off = std::hypot(r->near.x - x.x, r->near.y - x.y);
        r->bend = off > 0.0 ? (d.x * (r->near.y - x.y) - d.y * (r->near.x - x.x)) / (len * off) : 0.0;
        return std::isfinite(r->angle) && std::isfinite(r->bend) && std::isfinite(r->length);
    }

    // Inside or outside of the paths for the sector swept counter-clockwise
    // from `from` to `to` about x; on the boundary or undecided when no
    // clean sample was found.
    int32_t sector_side(const Ray& from, const Ray& to, const PathPoint& x, double reach)
    {
        double sweep = to.angle - from.angle;
        if (!(sweep > 0.0))
            sweep += 2.0 * std::numbers::pi;
        PathPoint q{};
        if (sweep > kNarrowSector) {
            const double a = from.angle + sweep / 2.0;
            q = PathPoint{x.x + reach * std::cos(a), x.y + reach * std::sin(a)};
        } else {
            // Leaving along one tangent: between the two paths, a share of
            // the way along each.
            PathPoint a{};
            PathPoint b{};
            const double fa = from.length > 0.0 ? std::min(0.5, reach / from.length) : 0.5;
            const double fb = to.length > 0.0 ? std::min(0.5, reach / to.length) : 0.5;
            if (!path_point_at_param(from.path, param_from(from.path, from.at_start, fa), &a) ||
                !path_point_at_param(to.path, param_from(to.path, to.at_start, fb), &b))
                return PATH_UNDECIDED;
            q = PathPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
        }
        if (!locator_)
            locator_ = std::make_unique<PathPointLocator>(std::vector<const PathObj*>(paths_.begin(), paths_.end()));
        return locator_->locate(q);
    }

    // Every path: those of the chains built so far and of the chain being
    // built (taken), and those still in the list; their ends by x, and the
    // paths by address.
    void prepare(const PathList* remaining, const PathChain* current)
    {
        if (prepared_)
            return;
        prepared_ = true;
        auto add = [this](PathObj* path, bool taken) {
            PathPoint p0{};
            PathPoint p1{};
            if (!path_ends(path, &p0, &p1) || !finite_point(p0) || !finite_point(p1))
                return;
            const auto id = static_cast<int32_t>(paths_.size());
            paths_.push_back(path);
            taken_.push_back(taken ? 1 : 0);
            ends_.push_back(End{p0, id, true});
            ends_.push_back(End{p1, id, false});
        };
        auto add_chain = [&](const PathChain* chain) {
            for (PathNode* n = path_list_first(chain ? chain->edges : nullptr); n; n = n->next) {
                const auto* edge = static_cast<const PathEdge*>(n->data);
                if (edge)
                    add(edge->path, true);
            }
        };
        for (const PathList* built : {closed_, open_}) {
            for (PathNode* n = path_list_first(built); n; n = n->next)
                add_chain(static_cast<const PathChain*>(n->data));
        }
        add_chain(current);
        for (PathNode* n = path_list_first(remaining); n; n = n->next)
            add(static_cast<PathObj*>(n->data), false);
        std::sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.p.x < b.p.x; });
        by_address_.resize(paths_.size());
        for (std::size_t i = 0; i < paths_.size(); ++i)
            by_address_[i] = static_cast<int32_t>(i);
        std::sort(by_address_.begin(), by_address_.end(), [this](int32_t a, int32_t b) {
            return std::less<const PathObj*>()(paths_[static_cast<std::size_t>(a)],
                                               paths_[static_cast<std::size_t>(b)]);
        });
    }

    int32_t id_of(const PathObj* path) const
    {
        const auto it =
            std::lower_bound(by_address_.begin(), by_address_.end(), path, [this](int32_t a, const PathObj* p) {
                return std::less<const PathObj*>()(paths_[static_cast<std::size_t>(a)], p);
            });
        return it != by_address_.end() && paths_[static_cast<std::size_t>(*it)] == path ? *it : -1;
    }

    double tol_;
    double join_;  // the chain tolerance: ends this near meet exactly
    const PathList* closed_;
    const PathList* open_;
    bool prepared_ = false;
    std::vector<PathObj*> paths_;
    std::vector<End> ends_;  // by x
    std::vector<int32_t> by_address_;
    std::vector<uint8_t> taken_;
    std::unique_ptr<PathPointLocator> locator_;
    int32_t decisions_ = 0;
};

bool remove_path(PathList* paths, PathObj* path, EndIndex* index)
{
    const int32_t id = index ? index->find(path) : -1;
    if (id < 0)
        return path_list_remove_data(paths, path) != 0;
    index->take_at(id);
    path_list_remove_node(paths, index->node_at(id));
    return true;
}

// The chain's first edge: the seed (or the head of the list) with its node,
// which moves into the chain.
bool seed_chain(PathChain* chain, PathList* paths, PathObj* first, double tol, EndIndex* index, PathPoint* s,
                PathPoint* e)
{
    int32_t id = -1;
    PathNode* node = nullptr;
    if (index) {
        id = first ? index->find(first) : index->first_alive();
        if (id >= 0)
            node = index->node_at(id);
    }
    if (!node)
        node = first ? path_list_find(paths, first) : path_list_first(paths);
    PathObj* seed = first ? first : static_cast<PathObj*>(path_node_data(node));
    PathPoint p0{};
    PathPoint p1{};
    if (!seed || !path_ends(seed, &p0, &p1))
        return false;
    if (!attach_known(chain, seed, PATH_END_CODE_ANY, tol, s, e, p0, p1, paths, node))
        return false;
    if (id >= 0)
        index->take_at(id);
    return true;
}

// Attaches the path the junction rule chose in place of the nearest end.
bool attach_chosen(PathChain* chain, PathList* paths, const Junctions::Choice& choice, double tol, EndIndex* index,
                   PathPoint* s, PathPoint* e)
{
    PathObj* path = choice.path;
    const int32_t code = choice.code;
    PathPoint p0{};
    PathPoint p1{};
    if (!path_ends(path, &p0, &p1))
        return false;
    const int32_t id = index ? index->entry_of(path) : -1;
    PathNode* node = id >= 0 ? index->node_at(id) : path_list_find(paths, path);
    if (!node || !attach_known(chain, path, code, tol, s, e, p0, p1, paths, node))
        return false;
    if (id >= 0)
        index->take_at(id);
    return true;
}

void grow_chain(PathChain* chain, PathList* paths, PathObj* first, double tol, EndIndex* index, Junctions* junctions)
{
    if (!chain)
        return;
    PathPoint s{0.0, 0.0};
    PathPoint e{0.0, 0.0};
    if (!chain->edges || chain->edges->count == 0) {
        if (!seed_chain(chain, paths, first, tol, index, &s, &e))
            return;
        if (junctions)
            junctions->take(path_chain_first_edge(chain)->path);
    } else {
        path_chain_start_point(chain, &s);
        path_chain_end_point(chain, &e);
        if (first && path_chain_attach_path(chain, first, PATH_END_CODE_ANY, tol, &s, &e)) {
            remove_path(paths, first, index);
            if (junctions)
                junctions->take(first);
        }
    }
    // Each path taken brings its list node along into the chain.
    for (;;) {
        if (!farther_than(s, e, tol)) {
            // Closed, unless more paths meet where it closes and the chain
            // goes on by one of them.
            const bool meeting =
                junctions && paths && paths->count > 0 && (!index || index->others_at_close(e, junctions->tolerance()));
            const auto choice =
                meeting ? junctions->choose(chain, paths, true, e, true) : std::optional<Junctions::Choice>{};
            if (!choice || !choice->path || !attach_chosen(chain, paths, *choice, tol, index, &s, &e))
                break;
            junctions->take(choice->path);
            continue;
        }
        if (!paths || paths->count == 0)
            break;
        PathPoint p0{};
        PathPoint p1{};
        double d = 0.0;
        int32_t code = 0;
        PathObj* path = nullptr;
        PathNode* node = nullptr;
        int32_t id = -1;
        if (index) {
            id = index->nearest(s, e, tol, &p0, &p1, &d, &code);
            if (id < 0 || d > tol)
                break;
            path = index->path_at(id);
            node = index->node_at(id);
        } else {
            node = path_list_nearest_end(paths, s, e, &p0, &p1, &d, &code);
            if (!node || d > tol)
                break;
            path = static_cast<PathObj*>(node->data);
        }
        const bool at_end = code == 10 || code == 11;
        if (junctions && (!index || index->others_at_pick(at_end ? e : s, junctions->tolerance(), id, code, d))) {
            const auto choice = junctions->choose(chain, paths, at_end, at_end ? e : s, false);
            if (choice && choice->path && choice->path != path) {
                if (!attach_chosen(chain, paths, *choice, tol, index, &s, &e))
                    break;
                junctions->take(choice->path);
                continue;
            }
        }
        if (!attach_known(chain, path, code, tol, &s, &e, p0, p1, paths, node))
            break;
        if (id >= 0)
            index->take_at(id);
        if (junctions)
            junctions->take(path);
    }
}

// The measure of encloses_nothing, from the box of the edges and the point
// where they start and their signed area about that point.
bool sliver(const PathBox& box, double area, double tol)
{
    const double width = box.xmax - box.xmin;
    const double height = box.ymax - box.ymin;
    return (!(width > 2.0 * tol) && !(height > 2.0 * tol)) || !(std::fabs(area) > tol * (width + height));
}

// Whether the edges of the nodes with places in [from, to) (`between`), or
// those outside it, enclose nothing at the tolerance: they lie within it of
// the point where they start and end, or they close (to within it) round
// less area than a strip as wide as the tolerance along their box (a sliver
// between two boundaries that part by less than it).
bool encloses_nothing(const std::vector<PathNode*>& nodes, std::size_t from, std::size_t to, bool between,
                      const PathPoint& p, double tol)
{
    PathBox box{p.x, p.y, p.x, p.y};
    double area = 0.0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if ((i >= from && i < to) != between)
            continue;
        const auto* edge = static_cast<const PathEdge*>(nodes[i]->data);
        if (!path_edge_usable(edge))
            return false;
        path_box_merge(&box, edge->path->box);
        path_edge_add_area_terms(edge, p, &area);
    }
    return sliver(box, area, tol);
}

// Whether the closed chain encloses nothing at the tolerance (see
// encloses_nothing, over all its edges from its start). With `centre_area`,
// a chain whose joints are made, which nothing changes again, has the signed
// area the nesting reads of it summed in the same walk: about its box's
// centre, as path_chain_signed_area sums it (each segment is read once for
// both sums, and each sum has the bits of its own walk); `right` then
// gathers whether the chain holds an arc (PathRunsRight::arcs_only).
bool chain_encloses_nothing(const PathChain* chain, double tol, std::optional<double>* centre_area = nullptr,
                            PathRunsRight* right = nullptr)
{
    PathPoint start{};
    if (!chain->edges || !path_chain_start_point(chain, &start))
        return false;
    const bool shared = centre_area && (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    PathPoint centre{};
    if (shared)
        path_box_centre(chain->box, &centre);
    PathBox box{start.x, start.y, start.x, start.y};
    double area = 0.0;
    double about_centre = 0.0;
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (!path_edge_usable(edge))
            return false;
        path_box_merge(&box, edge->path->box);
        if (shared)
            path_edge_add_area_terms(edge, start, &area, centre, &about_centre, right);
        else
            path_edge_add_area_terms(edge, start, &area);
    }
    if (shared)
        *centre_area = about_centre;
    else if (right)
        right->unknown();
    return sliver(box, area, tol);
}

// The joints of a chain are made exact afterwards whatever their gaps, but
// its closing joint only within the join distance: a chain split at two
// joints within the wider tolerance of a meeting point, whose closing joint
// is left wider than that, starts one edge on instead, which makes the gap
// an inner joint (else the chain stays open there, and the next Boolean
// over it loses the region).
void close_inside(PathChain* chain, double join)
{
    if (!(join >= 0.0) || !chain->edges || chain->edges->count < 2)
        return;
    PathPoint s{};
    PathPoint e{};
    if (!path_edge_start_point(path_chain_first_edge(chain), &s) ||
        !path_edge_end_point(path_chain_last_edge(chain), &e) || !(path_point_dist(s, e) > join))
        return;
    path_list_move_node_to(chain->edges, chain->edges->head, chain->edges, false);
}

// A closed chain that passes a meeting point twice (an outline and a hole
// that touches it, holes that touch each other) is split there into loops
// that pass it once: the loop between the two passes goes into `loops`.
// Pieces that enclose nothing leave it for `dropped` (freed at once when
// null: the junction rule may still read their paths while chains are
// built). With a `join` distance (the chain tolerance; negative for none)
// each part whose closing joint the split leaves wider than it starts one
// edge on (close_inside).
void split_at_repeated_points(PathChain* chain, double tol, std::vector<PathChain*>* loops, double join = -1.0,
                              std::vector<PathChain*>* dropped = nullptr)
{
    // Polyline edges show their inner vertices too (each segment's start, as
    // the exploded edges would); once two joints repeat, they are exploded
    // and the search begins again over edges alone.
    auto segments = [](const PathChain* c) {
        int64_t n = 0;
        for (PathNode* e = c->edges->head; e; e = e->next)
            n += std::max<int32_t>(1, path_edge_segment_count(static_cast<const PathEdge*>(e->data)));
        return n;
    };
    while (chain->closed && chain->edges && segments(chain) > 2) {
        const bool joined = (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
        bool runs = false;
        std::vector<PathNode*> nodes;
        std::vector<PathPoint> joints;
        for (PathNode* n = chain->edges->head; n; n = n->next) {
            const auto* edge = static_cast<const PathEdge*>(n->data);
            if (edge && edge->path && edge->path->kind == PATH_POLYLINE && path_edge_segment_count(edge) > 0) {
                runs = true;
                path_run_for_each_segment(edge, joined, [&](PathSegmentEdge& segment) {
                    PathPoint p{NAN, NAN};
                    path_edge_start_point(segment.edge(), &p);
                    nodes.push_back(n);
                    joints.push_back(p);
                    return true;
                });
                continue;
            }
            PathPoint p{NAN, NAN};
            path_edge_start_point(edge, &p);
            nodes.push_back(n);
            joints.push_back(p);
        }
        std::vector<std::size_t> order(joints.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return joints[a].x < joints[b].x; });
        std::size_t from = 0;
        std::size_t to = 0;
        for (std::size_t a = 0; a < order.size() && to == 0; ++a) {
            for (std::size_t b = a + 1; b < order.size() && joints[order[b]].x <= joints[order[a]].x + tol; ++b) {
                if (!farther_than(joints[order[a]], joints[order[b]], tol)) {
                    from = std::min(order[a], order[b]);
                    to = std::max(order[a], order[b]);
                    break;
                }
            }
        }
        if (to == 0)
            return;
        if (runs) {
            if (!path_chain_explode_runs(chain))
                return;
            continue;
        }
        // Two meeting points closer than the tolerance with only pieces
        // shorter than it between them, one way round the chain (a round
        // end touching a side just past where two circles cross), are one
        // point: those pieces enclose nothing and leave the chain.
        const bool loop_is_nothing = encloses_nothing(nodes, from, to, true, joints[from], tol);
        if (loop_is_nothing || encloses_nothing(nodes, from, to, false, joints[from], tol)) {
            PathChain* nothing = path_chain_new(chain->region, path_list_new());
            if (!nothing || !nothing->edges) {
                path_chain_free(nothing);
                return;
            }
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if ((i >= from && i < to) != loop_is_nothing)
                    continue;
                path_list_move_node_to(chain->edges, nodes[i], nothing->edges, false);
                static_cast<PathEdge*>(nodes[i]->data)->chain = nothing;
            }
            if (dropped)
                dropped->push_back(nothing);
            else
                path_chain_free(nothing);
            close_inside(chain, join);
            path_chain_update_box(chain);
            path_chain_update_closed(chain);
            continue;
        }
        PathChain* loop = path_chain_new(chain->region, path_list_new());
        if (!loop || !loop->edges) {
            path_chain_free(loop);
            return;
        }
        for (std::size_t i = from; i < to; ++i) {
            path_list_move_node_to(chain->edges, nodes[i], loop->edges, false);
            static_cast<PathEdge*>(nodes[i]->data)->chain = loop;
        }
        path_chain_update_box(loop);
        path_chain_update_closed(loop);
        path_chain_update_box(chain);
        path_chain_update_closed(chain);
        loops->push_back(loop);
        split_at_repeated_points(loop, tol, loops, join, dropped);
    }
}

// Open chains that the wider tolerance of a meeting point closes into one:
// where two boundaries cross twice within that tolerance (a round end
// touching the corner of a band just past where it crosses the band's
// side), the piece between the two crossings is no fragment of its own and
// its two neighbours end that far apart, where no chain goes on within the
// chain tolerance. Each open chain takes the open chain whose end alone lies
// within `wide` of its end (then of its start), until it closes; a chain that
// closes goes to `closed` (or to `dropped` when it encloses nothing), its
// closing joint an exact one (close_inside). The others stay open as they
// were left, and so does every chain where more than one end lies near.
void close_open_chains(PathList* open, PathList* closed, double wide, double join, PathRuns held,
                       std::vector<PathChain*>* dropped)
{
    std::vector<PathNode*> nodes;
    for (PathNode* n = path_list_first(open); n; n = n->next)
        nodes.push_back(n);
    if (nodes.size() < 2)
        return;
    std::vector<uint8_t> taken(nodes.size(), 0);
    auto ends_of = [](const PathChain* c, PathPoint* s, PathPoint* e) {
        return c && c->edges && c->edges->count > 0 && path_chain_start_point(c, s) && path_chain_end_point(c, e) &&
               finite_point(*s) && finite_point(*e);
    };
    // The ends of each chain as the building left it: only the chain that
    // takes others changes, and a chain taken is read no more.
    std::vector<PathPoint> starts(nodes.size());
    std::vector<PathPoint> ends(nodes.size());
    std::vector<uint8_t> known(nodes.size(), 0);
    for (std::size_t k = 0; k < nodes.size(); ++k)
        known[k] = ends_of(static_cast<PathChain*>(nodes[k]->data), &starts[k], &ends[k]) ? 1 : 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (taken[i])
            continue;
        auto* chain = static_cast<PathChain*>(nodes[i]->data);
        bool joined = false;
        for (;;) {
            PathPoint s{};
            PathPoint e{};
            if (!ends_of(chain, &s, &e) || !farther_than(s, e, wide))
                break;
            // The one end of another open chain near E, else near S.
            std::size_t found = nodes.size();
            bool found_at_end = false;
            bool found_start = false;
            for (const bool at_end : {true, false}) {
                const PathPoint& x = at_end ? e : s;
                int32_t near = 0;
                for (std::size_t k = 0; k < nodes.size(); ++k) {
                    if (k == i || taken[k] || !known[k])
                        continue;
                    for (const bool start : {true, false}) {
                        if (farther_than(start ? starts[k] : ends[k], x, wide))
                            continue;
                        ++near;
                        found = k;
                        found_start = start;
                    }
                }
                if (near == 1) {
                    found_at_end = at_end;
                    break;
                }
                found = nodes.size();
            }
            if (found == nodes.size())
                break;
            auto* other = static_cast<PathChain*>(nodes[found]->data);
            // The other chain runs on from the end it meets this one by.
            if (found_start != found_at_end)
                path_chain_reverse(other);
            while (PathNode* n = found_at_end ? path_list_first(other->edges) : other->edges->tail) {
                path_list_move_node_to(other->edges, n, chain->edges, !found_at_end);
                static_cast<PathEdge*>(n->data)->chain = chain;
            }
            taken[found] = 1;
            joined = true;
        }
        PathPoint s{};
        PathPoint e{};
        if (!joined || !ends_of(chain, &s, &e) || farther_than(s, e, wide))
            continue;
        chain->closed = 1;
        close_inside(chain, join);
        // Chains measured as they were built are measured again over their
        // new joints; the others wait for the measure of every chain.
        if ((chain->flags & PATH_CHAIN_JOINTS_DONE) != 0) {
            chain->flags &= ~PATH_CHAIN_JOINTS_DONE;
            path_chain_measure_joints(chain, join, held);
        }
        path_chain_update_box(chain);
        taken[i] = 1;
        if (chain_encloses_nothing(chain, wide))
            dropped->push_back(chain);
        else if (!path_list_append(closed, chain))
            dropped->push_back(chain);
    }
    // The chains that joined another, or closed, leave the open list; those
    // emptied into another are freed.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (!taken[k])
            continue;
        auto* chain = static_cast<PathChain*>(nodes[k]->data);
        path_list_remove_node(open, nodes[k]);
        if (!chain->edges || chain->edges->count == 0)
            path_chain_free(chain);
    }
}

PathChain* build_one(PathRegion* owner, PathList* paths, PathObj* first, double tol, EndIndex* index,
                     Junctions* junctions, std::vector<PathChain*>* loops, std::vector<PathChain*>* dropped,
                     PathRuns held = PathRuns::Keep)
{
    PathChain* chain = path_chain_new(owner, nullptr);
    if (!chain)
        return nullptr;
    const int32_t decided = junctions ? junctions->decisions() : 0;
    grow_chain(chain, paths, first, tol, index, junctions);
    // Making the joints exact may merge edges and free their paths: once
    // the junction rule has read the paths, which it does until every chain
    // is built, that waits till then (the chains are independent of one
    // another).
    if (!junctions || !junctions->prepared())
        path_chain_measure_joints(chain, tol, held);
    if (junctions && loops && junctions->decisions() > decided)
        split_at_repeated_points(chain, junctions->tolerance(), loops, tol, dropped);
    if (!chain->edges || chain->edges->count == 0) {
        path_chain_free(chain);
        return nullptr;
    }
    return chain;
}

bool needs_split(const PathObj* path)
{
    if (!path)
        return false;
    if (path->kind == PATH_POLYLINE)
        return true;
    const double pt = path_tol_point();
    return path->kind == PATH_ARC && !(std::fabs(path->start.t) > pt) && !(std::fabs(path->end.t - 2.0) > pt);
}

// Turns a closed chain to run counter-clockwise (or clockwise) by the sign
// of its area. Unlike the orientation query this also turns chains whose
// area lies within the point tolerance (small holes of a Boolean result),
// which would otherwise keep whichever direction they happened to have.
void orient_by_area(PathChain* chain, bool ccw)
{
    if (!chain || !chain->closed)
        return;
    const double area = path_chain_signed_area(chain);
    if ((ccw && area < 0.0) || (!ccw && area > 0.0))
        path_chain_reverse(chain);
}

bool point_in_box(const PathBox& box, const PathPoint& p, double margin)
{
    return !(p.x < box.xmin - margin || p.x > box.xmax + margin || p.y < box.ymin - margin || p.y > box.ymax + margin);
}

// Above this many closed chains the nesting finds the chains round a point
// through a box index.
constexpr std::size_t kNestIndexThreshold = 32;

// Edge middles a chain whose start lies on an outer chain offers before it
// is taken for a hole.
constexpr int32_t kBoundaryProbes = 16;

// The side of the outer chain (material sense) on which a chain lies whose
// start is on the outer chain: a piece that touches it only at that vertex
// (a square at a corner of the outline) may lie on either side. The middle
// of the chain's first edge that is off the outer chain tells; a chain
// running along it as far as looked answers on the boundary.
int32_t side_past_start(const PathChain* outer, bool positive, const PathChain* chain)
{
    // A polyline edge offers its segments' middles, as its exploded edges
    // would.
    const bool joined = (chain->flags & PATH_CHAIN_JOINTS_DONE) != 0;
    int32_t probes = 0;
    int32_t side = PATH_ON_BOUNDARY;
    auto probe = [&](const PathEdge* edge) {
        ++probes;
        PathPoint p{};
        if (path_edge_mid_point(edge, &p))
            side = path_material_answer(path_chain_point_inside_geometric(outer, p), positive);
        return side == PATH_ON_BOUNDARY && probes < kBoundaryProbes;
    };
    for (PathNode* n = path_list_first(chain->edges); n && probes < kBoundaryProbes; n = n->next) {
        const auto* edge = static_cast<const PathEdge*>(n->data);
        if (edge && edge->path && edge->path->kind == PATH_POLYLINE) {
            path_run_for_each_segment(edge, joined, [&](PathSegmentEdge& segment) { return probe(segment.edge()); });
        } else {
            probe(edge);
        }
        if (side != PATH_ON_BOUNDARY)
            return side;
    }
    return PATH_ON_BOUNDARY;
}

// How far outside a chain's box a point may lie and still be asked about.
double nest_margin()
{
    return path_tol_point() + 100.0 * path_tol_base();
}

// The chain whose start is `p` lies geometrically inside the record's chain
// (the material test read through the chain's orientation): its start does,
// or, where its start lies on the record's chain (a cell of a grid whose
// corners touch the cells round it, the cell itself left out), the middle
// of its first edge off that chain does. `test` holds the record's point
// test from one call to the next (made at the first that gets past the box
// test): a long chain asked about many starts (the one hole that holes
// overlapping one another leave) is then read through a locator.
bool start_inside(const ChainSortRecord& y, const PathChain* chain, const PathPoint& p,
                  std::unique_ptr<PathChainPointTest>* test)
{
    if (!point_in_box(y.chain->box, p, nest_margin()))
        return false;
    // The record's orientation is the chain's: the material test read back
    // through it is the geometric test, the test of a chain taken as running
    // counter-clockwise.
    if (!*test)
        *test = std::make_unique<PathChainPointTest>(y.chain, 0);
    const int32_t side = (*test)->inside(p);
    if (side != PATH_ON_BOUNDARY)
        return side == PATH_INSIDE;
    return side_past_start(y.chain, true, chain) == PATH_INSIDE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chain building
// ---------------------------------------------------------------------------

PathNode* path_list_nearest_end(const PathList* paths, const PathPoint& s, const PathPoint& e, PathPoint* p0,
                                PathPoint* p1, double* distance, int32_t* end_code)
{
    PathNode* best_node = nullptr;
    double best = 0.0;
    int32_t best_code = 0;
    PathPoint b0{};
    PathPoint b1{};
    for (PathNode* n = path_list_first(paths); n; n = n->next) {
        PathPoint a0{};
        PathPoint a1{};
        if (!path_ends(static_cast<const PathObj*>(n->data), &a0, &a1))
            continue;
        double d = 0.0;
        int32_t code = 0;
        best_of_path(a0, a1, s, e, &d, &code);
        if (!best_node || d < best) {
            best_node = n;
            best = d;
            best_code = code;
            b0 = a0;
            b1 = a1;
        }
    }
    if (best_node) {
        if (p0)
            *p0 = b0;
        if (p1)
            *p1 = b1;
        if (distance)
            *distance = best;
        if (end_code)
            *end_code = best_code;
    }
    return best_node;
}

namespace {

// The attachment with the path's end points already known. With a node,
// the path's node moves from `from` into the chain's edge list.
PathEdge* attach_known(PathChain* chain, PathObj* path, int32_t end_code, double chain_tolerance, PathPoint* s,
                       PathPoint* e, const PathPoint& p0, const PathPoint& p1, PathList* from, PathNode* node)
{
    auto add = [&](int32_t direction, bool at_back) {
        return node ? path_chain_take_node(chain, from, node, direction, at_back)
                    : path_chain_push_path(chain, path, direction, at_back);
    };
    const double eff = std::max(chain_tolerance, path_tol_point());
    PathEdge* edge = nullptr;
    if (!chain->edges || chain->edges->count == 0) {
        edge = add(1, true);
        if (!edge)
            return nullptr;
        *s = p0;
        *e = p1;
    } else {
        int32_t code = end_code;
        if (code == PATH_END_CODE_ANY) {
            if (!(path_point_dist(p0, *e) > eff))
                code = 10;
            else if (!(path_point_dist(p1, *e) > eff))
                code = 11;
            else if (!(path_point_dist(p0, *s) > eff))
                code = 0;
            else if (!(path_point_dist(p1, *s) > eff))
                code = 1;
            else
                return nullptr;
        }
        switch (code) {
        case 10:
            edge = add(1, true);
            if (edge)
                *e = p1;
            break;
        case 11:
            edge = add(-1, true);
            if (edge)
                *e = p0;
            break;
        case 0:
            edge = add(-1, false);
            if (edge)
                *s = p1;
            break;
        case 1:
            edge = add(1, false);
            if (edge)
                *s = p0;
            break;
        default: return nullptr;
        }
        if (!edge)
            return nullptr;
    }
    chain->closed = farther_than(*s, *e, eff) ? 0 : 1;
    return edge;
}

}  // namespace

PathEdge* path_chain_attach_path(PathChain* chain, PathObj* path, int32_t end_code, double chain_tolerance,
                                 PathPoint* s, PathPoint* e)
{
    if (!chain || !path || !s || !e)
        return nullptr;
    PathPoint p0{};
    PathPoint p1{};
    if (!path_ends(path, &p0, &p1))
        return nullptr;
    return attach_known(chain, path, end_code, chain_tolerance, s, e, p0, p1, nullptr, nullptr);
}

void path_chain_grow(PathChain* chain, PathList* paths, PathObj* first, double chain_tolerance)
{
    grow_chain(chain, paths, first, chain_tolerance, nullptr, nullptr);
}

PathChain* path_chain_build_one(PathRegion* owner, PathList* paths, PathObj* first, double chain_tolerance)
{
    return build_one(owner, paths, first, chain_tolerance, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// What the sliver test's walk gathered of each closed chain for the
// rightmost point's walk (whether it holds an arc), beside its area.
using ChainRunsRight = std::unordered_map<const PathChain*, PathRunsRight>;

// Chains built from the paths, closed ones first. With `meeting_rule`,
// where more than two ends meet the chains pair them by side (Junctions)
// and come out passing each such point once.
PathList* build_all(PathRegion* owner, PathList* paths, PathObj* first, bool dissolve_open, double chain_tolerance,
                    bool meeting_rule, PathRuns runs = PathRuns::Explode, PathChainAreas* areas = nullptr,
                    ChainRunsRight* rights = nullptr)
{
    PathList* result = path_list_new();
    if (!result)
        return nullptr;
    if (!paths)
        return result;
    if (first && !path_list_find(paths, first))
        first = nullptr;
    bool kept_runs = false;
    if (first && needs_split(first)) {
        // The seed is replaced by its pieces: seed with the first of them.
        PathNode* node = path_list_find(paths, first);
        PathNode* before = node->prev;
        path_list_split_for_chaining(paths, runs, &kept_runs);
        PathNode* after = before ? before->next : paths->head;
        first = static_cast<PathObj*>(path_node_data(after));
    } else {
        path_list_split_for_chaining(paths, runs, &kept_runs);
    }
    // The joints of chains with no run are made without looking for runs.
    const PathRuns held = kept_runs ? PathRuns::Keep : PathRuns::Explode;
    PathList* open = path_list_new();
    if (!open) {
        path_list_delete(result);
        return nullptr;
    }
    // Cells of several reaches: a search square then mostly meets one cell
    // instead of the 3 x 3 a cell of one reach gives.
    const double cell = std::max(chain_tolerance, path_tol_point()) * kEndCellReaches;
    std::unique_ptr<EndIndex> index;
    if (paths->count > kEndIndexThreshold && std::isfinite(cell) && cell > 0.0)
        index = std::make_unique<EndIndex>(paths, cell);
    // Needed only where three or more ends can meet.
    std::unique_ptr<Junctions> junctions;
    if (meeting_rule && paths->count > 2)
        junctions = std::make_unique<Junctions>(chain_tolerance, result, open);
    std::vector<PathChain*> loops;
    // Pieces the splitting at repeated points found to enclose nothing,
    // freed once the junction rule no longer reads their paths.
    std::vector<PathChain*> dropped;
    bool use_first = first != nullptr;
    while (paths->count > 0) {
        const int32_t before = paths->count;
        loops.clear();
        PathChain* chain = build_one(owner, paths, use_first ? first : nullptr, chain_tolerance, index.get(),
                                     junctions.get(), &loops, &dropped, held);
        use_first = false;
        if (!chain)
            break;
        PathList* target = chain->closed ? result : open;
        std::optional<double> centre_area;
        PathRunsRight right;
        if (junctions && chain->closed &&
            chain_encloses_nothing(chain, junctions->tolerance(), areas ? &centre_area : nullptr,
                                   rights ? &right : nullptr)) {
            // A piece left over where the chain beside it went on across a
            // meeting point (closed only because its ends lie within the
            // tolerance): no region.
            dropped.push_back(chain);
        } else if (!path_list_append(target, chain)) {
            path_chain_dissolve(chain, paths);
            for (PathChain* loop : loops)
                path_chain_dissolve(loop, paths);
            break;
        } else if (centre_area) {
            (*areas)[chain] = *centre_area;
            if (rights)
                (*rights)[chain] = right;
        }
        for (std::size_t k = 0; k < loops.size(); ++k) {
            if (!path_list_append(result, loops[k])) {
                for (std::size_t m = k; m < loops.size(); ++m)
                    path_chain_dissolve(loops[m], paths);
                break;
            }
        }
        if (paths->count >= before)
            break;  // nothing was taken: the rest cannot be chained
    }
    if (junctions)
        close_open_chains(open, result, junctions->tolerance(), chain_tolerance, held, &dropped);
    if (junctions && junctions->prepared()) {
        for (PathList* built : {result, open}) {
            for (PathNode* n = path_list_first(built); n; n = n->next)
                path_chain_measure_joints(static_cast<PathChain*>(n->data), chain_tolerance, held);
        }
        junctions.reset();
    }
    junctions.reset();
    for (PathChain* nothing : dropped)
        path_chain_free(nothing);
    for (PathNode* n = path_list_first(open); n; n = n->next) {
        auto* chain = static_cast<PathChain*>(n->data);
        if (dissolve_open)
            path_chain_dissolve(chain, paths);
        else if (!path_list_append(result, chain))
            path_chain_dissolve(chain, paths);
    }
    path_list_delete(open);
    return result;
}

}  // namespace

PathList* path_chain_build_all(PathRegion* owner, PathList* paths, PathObj* first, bool dissolve_open,
                               double chain_tolerance)
{
    return build_all(owner, paths, first, dissolve_open, chain_tolerance, false);
}

void path_chain_split_at_repeated_points(PathChain* chain, double tolerance, std::vector<PathChain*>* loops)
{
    if (chain && loops)
        split_at_repeated_points(chain, tolerance, loops);
}

namespace {

// A polyline of fewer segments is chained as its segments even where runs are
// kept: the run would save little and its chaining costs more.
constexpr int32_t kShortestKeptRun = 256;

}  // namespace

PathChain* path_chain_from_polyline(PathRegion* owner, const PathObj* polyline, PathRuns runs)
{
    if (!polyline || polyline->kind != PATH_POLYLINE)
        return nullptr;
    if (runs == PathRuns::Keep && path_poly_range_segments(polyline) >= kShortestKeptRun) {
        // A copy chained as a run, with no word, as the segments below have
        // none; where it does not give one chain, the segments.
        PathList* one = path_list_new();
        PathObj* copy = one ? path_clone(polyline) : nullptr;
        if (copy)
            copy->tag = 0;
        if (copy && path_list_append(one, copy)) {
            PathList* chains = build_all(owner, one, nullptr, false, 10.0 * path_tol_point(), false, runs);
            path_list_free(one, path_free);
            if (chains && chains->count == 1) {
                auto* chain = static_cast<PathChain*>(chains->head->data);
                path_list_delete(chains);
                return chain;
            }
            path_list_free(chains, path_chain_free_data);
        } else {
            path_free(copy);
            path_list_delete(one);
        }
    }
    PathList* segments = path_poly_explode(polyline, nullptr);
    if (!segments)
        return nullptr;
    PathChain* chain = path_chain_build_one(owner, segments, nullptr, 10.0 * path_tol_point());
    path_list_free(segments, path_free);
    return chain;
}

void path_chain_dissolve(PathChain* chain, PathList* paths)
{
    if (!chain)
        return;
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next) {
        auto* edge = static_cast<PathEdge*>(n->data);
        if (!edge || !edge->path)
            continue;
        if (paths && path_list_append(paths, edge->path))
            edge->path = nullptr;
    }
    path_chain_free(chain);
}

// ---------------------------------------------------------------------------
// Ordering of closed chains
// ---------------------------------------------------------------------------

namespace {

ChainSortRecord sort_record(PathChain* chain, double area, const PathRunsRight* runs = nullptr);
ChainSortRecord sort_record_fields(PathChain* chain, double area);

// What a record needs of a chain, from one walk of its edges: the signed
// area, as path_chain_signed_area sums it, and, when every edge with a
// path is a line, the rightmost point as path_chain_rightmost_point finds it
// (the first of equal x from the first edge's start, an edge whose box lies
// left of the best so far passed over).
struct ChainMeasure {
    double area = 0.0;
    bool right_known = false;
    double right = 0.0;
    EdgeMark rightmost{nullptr, PathParam{0.0, 0}};
    // What the rightmost point's walk reads of the runs, gathered by the
    // walk of the area (unknown where the area was given).
    PathRunsRight runs;
};

// With `known`, the area is the one given (the chain's area as measured
// before, unchanged since) and only the rightmost point is looked for, with
// what the walk that measured it gathered of the runs where given.
ChainMeasure measure_chain(const PathChain* chain, const double* known = nullptr,
                           const PathRunsRight* known_runs = nullptr)
{
    ChainMeasure m;
    if (known) {
        if (known_runs)
            m.runs = *known_runs;
        else
            m.runs.unknown();
    }
    PathEdge* first = path_chain_first_edge(chain);
    if (!first) {
        // No edges (area 0), or none at the head: left to the plain measures.
        m.area = path_chain_signed_area(chain);
        return m;
    }
    PathPoint centre{};
    path_box_centre(chain->box, &centre);
    PathPoint start{0.0, 0.0};
    path_edge_start_point(first, &start);
    double x = start.x;
    EdgeMark mark{first, PathParam{0.0, 0}};
    path_edge_start_param(first, &mark.param);
    bool lines = true;
    double sum = 0.0;
    for (PathNode* n = chain->edges->head; n; n = n->next) {
        auto* edge = static_cast<PathEdge*>(n->data);
        if (!known)
            path_edge_add_area_terms(edge, centre, &sum, &m.runs);
        else if (!lines)
            break;  // the rest only sums the area
        if (!lines || !edge || !edge->path || !edge->path->body)
            continue;
        const PathObj* path = edge->path;
        if (path->kind != PATH_LINE) {
            lines = false;
            continue;
        }
        if (path->box.xmax < x)
            continue;
        path_line_edge_rightmost_step(edge, &x, &mark);
    }
    m.area = known ? *known : sum;
    m.right_known = lines;
    m.right = x;
    m.rightmost = mark;
    return m;
}

ChainSortRecord sort_record(PathChain* chain, const ChainMeasure& m);

}  // namespace

std::vector<ChainSortRecord> path_chain_closed_records(PathList* chains, const PathChainAreas* areas,
                                                       PathRightmost rightmost)
{
    std::vector<ChainSortRecord> records;
    int32_t closed = 0;
    for (PathNode* n = path_list_first(chains); n && rightmost == PathRightmost::WhereSorted && closed < 2;
         n = n->next) {
        const auto* chain = static_cast<const PathChain*>(n->data);
        closed += chain && chain->closed ? 1 : 0;
    }
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        auto* chain = static_cast<PathChain*>(n->data);
        if (!chain)
            continue;
        if (!chain->closed) {
            path_chain_free(chain);
            continue;
        }
        const auto known = areas ? areas->find(chain) : PathChainAreas::const_iterator{};
        if (areas && known != areas->end()) {
            if (closed == 1) {
                ChainSortRecord r = sort_record_fields(chain, known->second);
                r.right = -std::numeric_limits<double>::infinity();
                records.push_back(r);
            } else {
                records.push_back(sort_record(chain, known->second));
            }
        } else {
            records.push_back(path_chain_sort_record(chain));
        }
    }
    return records;
}

namespace {

// The record's fields other than the rightmost point.
ChainSortRecord sort_record_fields(PathChain* chain, double area)
{
    ChainSortRecord r{};
    r.chain = chain;
    r.rightmost = EdgeMark{nullptr, PathParam{0.0, 0}};
    r.area = area;
    // The orientation test reads the same area.
    r.ccw = chain && chain->closed && chain->edges && chain->edges->count > 0 && area > path_tol_point() ? 1 : 0;
    r.top_level = 1;
    return r;
}

// The record with the chain's signed area already known (and, where given,
// what a walk of the chain as it is gathered of its runs).
ChainSortRecord sort_record(PathChain* chain, double area, const PathRunsRight* runs)
{
    ChainSortRecord r = sort_record_fields(chain, area);
    r.right = path_chain_rightmost_point(chain, &r.rightmost, runs);
    return r;
}

ChainSortRecord sort_record(PathChain* chain, const ChainMeasure& m)
{
    if (!m.right_known)
        return sort_record(chain, m.area, &m.runs);
    ChainSortRecord r = sort_record_fields(chain, m.area);
    r.rightmost = m.rightmost;
    r.right = m.right;
    return r;
}

}  // namespace

ChainSortRecord path_chain_sort_record(PathChain* chain)
{
    return sort_record(chain, measure_chain(chain));
}

bool path_chain_sort_before(const ChainSortRecord& a, const ChainSortRecord& b)
{
    const double pt = path_tol_point();
    if (a.right > b.right + pt)
        return true;
    if (a.right < b.right - pt)
        return false;
    if (!(std::fabs(std::fabs(a.area) - std::fabs(b.area)) > pt))
        return a.ccw != 0;
    return a.area > b.area;
}

void path_chain_sort_records(std::vector<ChainSortRecord>* records)
{
    if (!records || records->size() < 2)
        return;
    // A record goes before another only where the order says so one way and
    // not the other: records the order cannot tell apart keep their order.
    std::stable_sort(records->begin(), records->end(), [](const ChainSortRecord& a, const ChainSortRecord& b) {
        return path_chain_sort_before(a, b) && !path_chain_sort_before(b, a);
    });
}

// ---------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------

PathList* path_list_chain(PathList* paths, PathObj* first, double chain_tolerance, PathList* out, PathRuns runs)
{
    // The areas of the closed chains the sliver test of the building
    // measured for the nesting as well.
    PathChainAreas areas;
    ChainRunsRight rights;
    PathList* chains = build_all(nullptr, paths, first, false, chain_tolerance, true, runs, &areas, &rights);
    if (!chains)
        return nullptr;
    if (!out) {
        out = path_list_new();
        if (!out) {
            path_list_free(chains, path_chain_free_data);
            return nullptr;
        }
    }
    // Closed chains turned counter-clockwise, with their records (the area
    // of a chain left as it was is the one just measured); open ones freed.
    std::vector<ChainSortRecord> records;
    for (PathNode* n = path_list_first(chains); n; n = n->next) {
        auto* chain = static_cast<PathChain*>(n->data);
        if (!chain)
            continue;
        if (!chain->closed) {
            path_chain_free(chain);
            continue;
        }
        const auto known = areas.find(chain);
        const auto right = rights.find(chain);
        const ChainMeasure m = known != areas.end() ? measure_chain(chain, &known->second,
                                                                    right != rights.end() ? &right->second : nullptr)
                                                    : measure_chain(chain);
        if (m.area < 0.0) {
            path_chain_reverse(chain);
            records.push_back(path_chain_sort_record(chain));
        } else {
            records.push_back(sort_record(chain, m));
        }
    }
    path_list_delete(chains);
    path_chain_sort_records(&records);
    // Each record keeps its place in the sorted list as its number: the
    // index of the chains round a point is made once over all of them, and
    // a record taken (as an outer chain or a hole) is marked gone.
    const std::size_t total = records.size();
    // The numbers of the records remaining, in order, from `head` on: each
    // round takes the first as its outer chain and keeps the rest in place.
    std::vector<std::size_t> number(total);
    for (std::size_t i = 0; i < total; ++i)
        number[i] = i;
    std::size_t head = 0;
    std::vector<uint8_t> gone(total, 0);
    // Whether a record's start lies inside another remaining chain, known
    // from an earlier round: a chain stays as it is while its record
    // remains, so no chain holds a start that none held before, and the
    // chain found round it holds it until its record is taken.
    constexpr int32_t kUnknown = -2;
    constexpr int32_t kHeldByNone = -1;
    std::vector<int32_t> held_by(total, kUnknown);
    // Each record's point test, once asked: the chain stays as it is while
    // the record remains.
    std::vector<std::unique_ptr<PathChainPointTest>> point_tests(total);
    PathBoxIndex nest_index;
    std::vector<int32_t> nest_candidates;
    // Many chains (the holes a union of combs leaves): the chains whose
    // boxes hold the point come from the index, the others would fail
    // start_inside's box test anyway.
    const bool indexed = total > kNestIndexThreshold;
    if (indexed) {
        std::vector<PathBox> boxes;
        boxes.reserve(total);
        for (const ChainSortRecord& r : records)
            boxes.push_back(r.chain->box);
        nest_index.build(std::move(boxes), nest_margin());
    }
    // The first remaining chain other than record `a` that holds the point
    // (the start of a's chain), or kHeldByNone.
    auto holder = [&](std::size_t a, const PathPoint& p) -> int32_t {
        if (indexed) {
            nest_index.query(PathBox{p.x, p.y, p.x, p.y}, &nest_candidates);
            for (const int32_t k : nest_candidates) {
                const auto j = static_cast<std::size_t>(k);
                if (j != a && !gone[j] && start_inside(records[j], records[a].chain, p, &point_tests[j]))
                    return k;
            }
            return kHeldByNone;
        }
        for (std::size_t k = head; k < number.size(); ++k) {
            const std::size_t j = number[k];
            if (j != a && start_inside(records[j], records[a].chain, p, &point_tests[j]))
                return static_cast<int32_t>(j);
        }
        return kHeldByNone;
    };
    // The largest right side of the records from each on, in the sorted
    // order (not a number: past every box): a round reads the remaining
    // records only while one of them can reach its outer chain's box.
    std::vector<double> reach_from(total + 1, -std::numeric_limits<double>::infinity());
    for (std::size_t k = total; k-- > 0;) {
        const double right = records[k].right;
        reach_from[k] =
            std::max(std::isnan(right) ? std::numeric_limits<double>::infinity() : right, reach_from[k + 1]);
    }
    std::vector<uint8_t> candidate;
    std::vector<uint8_t> top_level(total, 1);
    const double margin = nest_margin();
    while (head < number.size()) {
        const ChainSortRecord outer = records[number[head]];
        gone[number[head]] = 1;
        ++head;
        // The records remaining after the outer one, record(i) being record
        // number[head + i]; those from `rest` on lie wholly left of the
        // outer chain's box, as do their followers: none is a candidate.
        const std::size_t left = number.size() - head;
        std::size_t rest = 0;
        while (rest < left && !(outer.chain->box.xmin > reach_from[number[head + rest]]))
            ++rest;
        auto record = [&](std::size_t i) -> const ChainSortRecord& { return records[number[head + i]]; };
        const bool outer_turned = !outer.ccw && outer.area < 0.0;
        if (outer_turned)
            path_chain_reverse(outer.chain);  // as orienting by its area would
        PathList* list = path_list_new();
        if (!list || !path_list_append(list, outer.chain)) {
            path_list_delete(list);
            path_chain_free(outer.chain);
            continue;
        }
        // Top-level flags, against every chain still remaining, for the
        // records the box test lets through (the others are never looked at).
        candidate.assign(rest, 0);
        for (std::size_t i = 0; i < rest; ++i) {
            if (outer.chain->box.xmin > record(i).right)
                continue;
            candidate[i] = 1;
            const std::size_t a = number[head + i];
            int32_t& by = held_by[a];
            if (by == kUnknown || (by >= 0 && gone[static_cast<std::size_t>(by)])) {
                PathPoint p{};
                by = path_chain_start_point(record(i).chain, &p) ? holder(a, p) : kHeldByNone;
            }
            top_level[a] = by == kHeldByNone ? 1 : 0;
        }
        // The material test against the outer chain, of every candidate's
        // start at once: one pass over the outer chain's paths answers each
        // point as the plain test of that point alone does. Nothing below
        // moves the outer chain, and a candidate's chain is turned only at
        // its own turn, after its start was read. The outer chain's
        // orientation is the one its record's area gives (the area of the
        // chain as it is), unless it was just turned. A start above, below
        // or right of the outer chain's box, beyond the margin, meets none
        // of its paths and lies outside it: it is not asked.
        std::optional<int32_t> orientation_of_outer;
        auto orientation = [&]() {
            if (!orientation_of_outer)
                orientation_of_outer =
                    outer_turned ? path_chain_orientation(outer.chain) : path_area_orientation(outer.area);
            return *orientation_of_outer;
        };
        const PathBox& ob = outer.chain->box;
        auto beside = [&](const PathPoint& p) {
            return (p.y < ob.ymin - margin || p.y > ob.ymax + margin || p.x > ob.xmax + margin) && orientation() == 0;
        };
        std::vector<PathPoint> starts;
        std::vector<std::size_t> start_of(rest, rest);
        for (std::size_t i = 0; i < rest; ++i) {
            PathPoint p{};
            if (candidate[i] && top_level[number[head + i]] && path_chain_start_point(record(i).chain, &p) &&
                !beside(p)) {
                start_of[i] = starts.size();
                starts.push_back(p);
            }
        }
        std::vector<int32_t> sides;
        if (!starts.empty()) {
            const bool positive = orientation() == 0;
            sides = path_chain_points_inside_geometric(outer.chain, starts);
            for (int32_t& side : sides)
                side = path_material_answer(side, positive);
            for (std::size_t i = 0; i < rest; ++i) {
                if (start_of[i] < starts.size() && sides[start_of[i]] == PATH_ON_BOUNDARY)
                    sides[start_of[i]] = side_past_start(outer.chain, positive, record(i).chain);
            }
        }
        std::size_t kept = head;
        for (std::size_t i = 0; i < rest; ++i) {
            const std::size_t a = number[head + i];
            const ChainSortRecord& r = records[a];
            bool hole = false;
            if (start_of[i] < starts.size()) {
                const int32_t side = sides[start_of[i]];
                hole = side == PATH_INSIDE || side == PATH_ON_BOUNDARY;
            }
            if (hole) {
                gone[a] = 1;
                // Turned clockwise by its area, which its record holds: the
                // chain is as it was when the record measured it.
                if (r.area > 0.0)
                    path_chain_reverse(r.chain);
                if (!path_list_append(list, r.chain))
                    path_chain_free(r.chain);
            } else {
                number[kept++] = a;
            }
        }
        // The records past those read close up over the holes taken.
        if (kept != head + rest) {
            std::move(number.begin() + static_cast<std::ptrdiff_t>(head + rest), number.end(),
                      number.begin() + static_cast<std::ptrdiff_t>(kept));
            number.resize(kept + (left - rest));
        }
        PathRegion* region = path_region_new(list);
        if (!region) {
            path_list_free(list, path_chain_free_data);
            continue;
        }
        if (!path_list_append(out, region))
            path_region_free(region);
    }
    return out;
}

PathRegion* path_region_from_paths(PathList* paths, PathObj* first, double chain_tolerance, PathRuns runs)
{
    PathList* chains = build_all(nullptr, paths, first, false, chain_tolerance, false, runs);
    if (!chains)
        return nullptr;
    if (chains->count == 0) {
        path_list_delete(chains);
        return nullptr;
    }
    PathNode* outer_node = chains->head;
    double best = 0.0;
    bool have = false;
    for (PathNode* n = chains->head; n; n = n->next) {
        const double x = path_chain_rightmost_point(static_cast<PathChain*>(n->data), nullptr);
        if (!have || x > best) {
            have = true;
            best = x;
            outer_node = n;
        }
    }
    auto* outer = static_cast<PathChain*>(outer_node->data);
    for (PathNode* n = chains->head; n; n = n->next)
        orient_by_area(static_cast<PathChain*>(n->data), n == outer_node);
    path_list_move_to_front(chains, outer_node);
    PathNode* n = chains->head->next;
    while (n) {
        PathNode* next = n->next;
        auto* chain = static_cast<PathChain*>(n->data);
        PathPoint p{};
        const bool inside =
            path_chain_probe_point(chain, &p, nullptr) && path_chain_point_inside(outer, p) == PATH_INSIDE;
        if (!inside) {
            path_list_remove_node(chains, n);
            path_chain_dissolve(chain, paths);
        }
        n = next;
    }
    PathRegion* region = path_region_new(chains);
    if (!region) {
        // Give everything back rather than lose the caller's paths.
        for (PathNode* m = chains->head; m; m = m->next)
            path_chain_dissolve(static_cast<PathChain*>(m->data), paths);
        path_list_delete(chains);
        return nullptr;
    }
    return region;
}
