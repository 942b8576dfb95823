/*
 * Checks a sorted vertex table that welds points closer than a tolerance: key comparison,
 * insertion places, shared neighbour lists and records that keep their address. A plain sorted
 * vector with the same search rule serves as the reference, and random streams are fed to both
 * before contents and lookups are compared. Equality within a tolerance is not transitive, so near
 * the limit the result depends on the insertion order and on which entries the search probes. Both
 * tables must therefore receive the points in the same order.
 */
#include "core/geometry/3d/C3DVertexTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

C3DVertexRecord Record(double x, double y, double z)
{
    C3DVertexRecord r;
    r.position = C3DPoint(x, y, z);
    return r;
}

// The table's rule on a plain sorted array: bisection, then insertion.
class PlainSortedTable {
public:
    // Returns the index of a matching entry, or else the place where the key belongs. With x
    // values 0 and 2 and key 1, it probes 0 (greater), then 1 (less), and returns 1. Key 3 is
    // greater at both probes and returns 1 + 1 = 2, the end.
    int32_t Find(const C3DPoint& key, bool& found) const
    {
        found = false;
        int32_t lo = 0;
        int32_t hi = static_cast<int32_t>(m_points.size()) - 1;
        // For an empty array hi is -1, and -1 / 2 truncates to 0. The loop is skipped, and with c
        // still at -1 the result is place 0.
        int32_t mid = hi / 2;
        int32_t last = mid;
        int32_t c = -1;
        while (hi >= lo) {
            c = C3DVertexTable::CompareKeys(key, m_points[mid]);
            last = mid;
            if (c == 0) {
                found = true;
                return mid;
            }
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
            // Rounding down is part of the rule: another midpoint would probe other entries and
            // could find a different match near the tolerance.
            mid = (lo + hi) / 2;
        }
        return c > 0 ? last + 1 : last;
    }
    void Add(const C3DPoint& p)
    {
        bool found = false;
        const int32_t pos = Find(p, found);
        if (!found)
            m_points.insert(m_points.begin() + pos, p);
    }
    std::vector<C3DPoint> m_points;
};

void ExpectSameAsPlainRule(const std::vector<C3DPoint>& stream, const char* name)
{
    C3DVertexTable table;
    PlainSortedTable plain;
    for (const C3DPoint& p : stream) {
        C3DVertexRecord r;
        r.position = p;
        table.AddUnique(r);
        plain.Add(p);
    }
    ASSERT_EQ(table.GetSize(), static_cast<int32_t>(plain.m_points.size())) << name;
    for (int32_t i = 0; i < table.GetSize(); ++i) {
        const C3DPoint& a = table.GetAt(i)->position;
        const C3DPoint& b = plain.m_points[i];
        // Exact comparison is intended: a position that is merely within the tolerance would mean
        // that another point of the stream had been kept.
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << name << " at " << i;
    }
    // Lookups agree too, for the stream and for points around it.
    for (const C3DPoint& p : stream) {
        // The shifts fall on the stored key, just inside the 1e-5 tolerance and just outside it. x
        // and y move in opposite directions.
        for (double shift : {0.0, 0.9e-5, -1.1e-5}) {
            const C3DPoint key(p.x + shift, p.y - shift, p.z);
            bool f1 = false, f2 = false;
            ASSERT_EQ(table.Find(key, f1), plain.Find(key, f2)) << name;
            ASSERT_EQ(f1, f2) << name;
        }
    }
}

}  // namespace

TEST(VertexTable, CompareKeys)
{
    // The first axis that differs by more than the tolerance decides, and smaller differences
    // count as equal. In the first row x differs by only 5e-6, so y decides: 0 is below 3, giving
    // -1. Swapping the arguments must flip the sign.
    struct Case {
        const char* name;
        C3DPoint a, b;
        int32_t result;
    } cases[] = {
        {"x equal within the tolerance, y decides", {0, 0, 0}, {0.000005, 3, 0}, -1},
        {"x decides", {2, 0, 0}, {1, 9, 9}, 1},
        {"z decides", {0, 0, 1}, {0, 0, 0}, 1},
        {"all within the tolerance", {0, 0, 0}, {0.00001, -0.00001, 0.000009}, 0},
        {"just beyond the tolerance", {0, 0, 0}, {0, 0, 0.0000101}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C3DVertexTable::CompareKeys(c.a, c.b), c.result) << c.name;
        EXPECT_EQ(C3DVertexTable::CompareKeys(c.b, c.a), -c.result) << c.name << " (swapped)";
    }
}

TEST(VertexTable, WeldsAtTheTolerance)
{
    C3DVertexTable table;
    C3DVertexRecord a = Record(1, 1, 1);
    table.AddUnique(a);
    C3DVertexRecord again = Record(1, 1, 1);
    table.AddUnique(again);
    EXPECT_EQ(table.GetSize(), 1);
    EXPECT_EQ(again.neighbours, nullptr);  // not added: record untouched

    // The tolerance applies to each axis separately, not to the distance: 9e-6 on all three axes
    // still welds, although the points are about 1.56e-5 apart.
    struct Case {
        const char* name;
        C3DPoint p;
        bool welded;
    } cases[] = {
        {"1e-6 away in x", {1.000001, 1, 1}, true},
        {"9e-6 away in every axis", {1.000009, 0.999991, 1.000009}, true},
        {"1e-5 away, on the boundary", {1, 1, 1 + 0.0000099999}, true},
        {"1.1e-5 away in z", {1, 1, 1.000011}, false},
        {"1.1e-5 away in x", {0.999989, 1, 1}, false},
    };
    for (const auto& c : cases) {
        C3DVertexTable t;
        C3DVertexRecord first = Record(1, 1, 1);
        t.AddUnique(first);
        C3DVertexRecord r;
        r.position = c.p;
        t.AddUnique(r);
        EXPECT_EQ(t.GetSize(), c.welded ? 1 : 2) << c.name;
        // The entry added first keeps its position.
        bool found = false;
        // Looked up by key because index 0 is not certain: the point with x = 0.999989 sorts
        // before the first one.
        const int32_t i = t.Find(C3DPoint(1, 1, 1), found);
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(t.GetAt(i)->position.z, 1.0) << c.name;
        EXPECT_EQ(t.GetAt(i)->position.x, 1.0) << c.name;
    }
}

TEST(VertexTable, FindGivesInsertionPlaces)
{
    C3DVertexTable table;
    // Starts as true so that the search has to clear it, even in an empty table.
    bool found = true;
    EXPECT_EQ(table.Find(C3DPoint(1, 0, 0), found), 0);
    EXPECT_FALSE(found);

    C3DVertexRecord a = Record(2, 0, 0);
    C3DVertexRecord b = Record(0, 0, 0);
    table.AddUnique(a);
    table.AddUnique(b);
    ASSERT_EQ(table.GetSize(), 2);
    EXPECT_EQ(table.GetAt(0)->position.x, 0.0);
    EXPECT_EQ(table.GetAt(1)->position.x, 2.0);

    // For a key that is absent, index is the insertion place, which may equal the size, as for x =
    // 3.
    struct Case {
        double x;
        int32_t index;
        bool found;
    } cases[] = {{1, 1, false}, {3, 2, false}, {-1, 0, false}, {0, 0, true}, {2.000001, 1, true}};
    for (const auto& c : cases) {
        bool f = !c.found;
        EXPECT_EQ(table.Find(C3DPoint(c.x, 0, 0), f), c.index) << c.x;
        EXPECT_EQ(f, c.found) << c.x;
    }
    EXPECT_EQ(table.GetAt(-1), nullptr);
    EXPECT_EQ(table.GetAt(2), nullptr);
}

TEST(VertexTable, CallerRecordSharesTheNewNeighbourList)
{
    C3DVertexTable table;
    C3DVertexRecord r = Record(1, 2, 3);
    r.normal = C3DPoint(0, 0, 1);
    // The record is copied into the table, but both copies refer to one new neighbour list. An
    // index pushed through the caller's record is therefore visible in the stored one.
    table.AddUnique(r);
    ASSERT_NE(r.neighbours, nullptr);
    EXPECT_TRUE(r.neighbours->empty());
    const C3DVertexRecord* stored = table.GetAt(0);
    EXPECT_NE(stored, &r);
    EXPECT_EQ(stored->neighbours, r.neighbours);
    EXPECT_EQ(stored->normal.z, 1.0);
    r.neighbours->push_back(7);
    EXPECT_EQ(table.GetAt(0)->neighbours->front(), 7u);

    table.DeleteAll();
    EXPECT_EQ(table.GetSize(), 0);
    C3DVertexRecord again = Record(1, 2, 3);
    table.AddUnique(again);
    EXPECT_EQ(table.GetSize(), 1);
}

TEST(VertexTable, EntriesStaySortedAndRecordsStayPut)
{
    C3DVertexTable table;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(0, 40);
    std::vector<const C3DVertexRecord*> firstSeen;
    for (int i = 0; i < 5000; ++i) {
        // Grid steps of 1 and 0.5 are far above the tolerance, so the order is strict here and
        // each entry must compare as -1 with its successor. Repeated corners are welded.
        C3DVertexRecord r = Record(grid(rng), grid(rng), grid(rng) * 0.5);
        table.AddUnique(r);
    }
    for (int32_t i = 0; i + 1 < table.GetSize(); ++i)
        ASSERT_EQ(C3DVertexTable::CompareKeys(table.GetAt(i)->position, table.GetAt(i + 1)->position), -1) << i;
    // Keeps a raw pointer across 2000 further insertions. Their x values start at 100, beyond the
    // grid's 40, and the lookup by position must still lead to the same record.
    const C3DVertexRecord* p = table.GetAt(table.GetSize() / 2);
    const C3DPoint where = p->position;
    for (int i = 0; i < 2000; ++i) {
        C3DVertexRecord r = Record(100 + i, 0, 0);
        table.AddUnique(r);
    }
    bool found = false;
    EXPECT_EQ(table.GetAt(table.Find(where, found)), p);  // records never move
    EXPECT_TRUE(found);
}

TEST(VertexTable, SameResultsAsAPlainSortedArray)
{
    // The fixed seed makes a failure repeatable. One generator runs through all the blocks, so
    // adding or moving draws changes the later streams too.
    std::mt19937 rng(12345);
    // Shared corners, repeated bit for bit.
    {
        // Multiples of 0.25 are exact in binary, so repeated corners are identical to the last
        // bit.
        std::uniform_int_distribution<int> grid(0, 60);
        std::vector<C3DPoint> stream;
        for (int i = 0; i < 8000; ++i)
            stream.emplace_back(grid(rng) * 0.25, grid(rng) * 0.25, grid(rng) * 0.25);
        ExpectSameAsPlainRule(stream, "grid corners");
    }
    // Corners scattered around the tolerance, where the order stops being
    // transitive and the bisection path decides what is found.
    {
        std::uniform_int_distribution<int> grid(0, 12);
        // Jitter of up to 1.6e-5 either way can close the 3e-5 grid step in x. At 0, 0.8e-5 and
        // 1.6e-5, both neighbouring pairs count as equal but the two ends do not.
        std::uniform_real_distribution<double> jitter(-1.6e-5, 1.6e-5);
        std::vector<C3DPoint> stream;
        for (int i = 0; i < 8000; ++i)
            stream.emplace_back(grid(rng) * 3e-5 + jitter(rng), grid(rng) * 0.5 + jitter(rng),
                                grid(rng) * 2e-5 + jitter(rng));
        ExpectSameAsPlainRule(stream, "jittered near the tolerance");
    }
    // Enough distinct points to split many blocks.
    {
        std::uniform_real_distribution<double> coord(-100, 100);
        std::vector<C3DPoint> stream;
        for (int i = 0; i < 10000; ++i) {
            const C3DPoint p(coord(rng), coord(rng), coord(rng));
            stream.push_back(p);
            // Every third point is followed by a copy moved 5e-6 in x and z, within the tolerance,
            // so welding is tested among widely scattered points as well.
            if (i % 3 == 0)
                stream.emplace_back(p.x + 5e-6, p.y, p.z - 5e-6);
        }
        ExpectSameAsPlainRule(stream, "scattered with near duplicates");
    }
    // Ascending and descending streams stress one end of the order.
    {
        std::vector<C3DPoint> up, down;
        for (int i = 0; i < 3000; ++i) {
            // Steps of 0.7e-5 make each point equal to the one before it but not to the one before
            // that. What is kept depends on which earlier points were stored.
            up.emplace_back(i * 1e-5 * 0.7, 0, 0);
            // x falls by 0.01 each time and settles the order alone, so the slow drift in y has no
            // say and each point goes in at the front.
            down.emplace_back(-i * 0.01, i * 1e-6, 0);
        }
        ExpectSameAsPlainRule(up, "ascending in sub-tolerance steps");
        ExpectSameAsPlainRule(down, "descending");
    }
}
