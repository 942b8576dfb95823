/*
 * Checks a list of owned 2D points together with the free functions and small containers around
 * it: membership, searches, measurements, transforms, sorts, storage in memory files and in a
 * settings store, segment intersection, a visit tracker and scratch buffers. Most tests build a
 * short list from coordinate pairs, run one operation and compare the x or y values in order. A
 * cache attached to the list follows one rule throughout: operations on membership delete it,
 * edits in place keep it. Bytes and settings entries are spelled out by hand, so the stored
 * formats are pinned as well as the round trips.
 */
#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/CMioMemFile.h"
#include "tests/core/geometry/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

CPointList ListOf(std::initializer_list<std::pair<double, double>> xy)
{
    CPointList list;
    for (auto [x, y] : xy)
        list.AddPoint(x, y);
    return list;
}

// Tests compare the whole sequence through one coordinate, which catches a wrong order as well as
// a wrong count.
std::vector<double> Xs(const CPointList& list)
{
    std::vector<double> xs;
    for (const auto& p : list)
        xs.push_back(p->x);
    return xs;
}

std::vector<double> Ys(const CPointList& list)
{
    std::vector<double> ys;
    for (const auto& p : list)
        ys.push_back(p->y);
    return ys;
}

// Tells its owner when it goes.
class WatchedCache : public CPointListCache {
public:
    // Clears the caller's flag on construction, so a true value afterwards can only come from this
    // object's destruction.
    explicit WatchedCache(bool& gone) : m_gone(gone) { m_gone = false; }
    ~WatchedCache() override { m_gone = true; }

private:
    bool& m_gone;
};

// An in-memory settings store with the number texts of the INI store: "%i" and "%.8lf".
class FakeStore {
public:
    // A missing key gives def. Texts are parsed with strtol, which yields 0 when no number is
    // found.
    int32_t IniReadInt(std::string_view section, std::string_view key, int32_t def) const
    {
        const auto it = values.find(Name(section, key));
        return it == values.end() ? def : static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
    }
    // The default also passes through the number text, so it comes back rounded to eight decimals
    // just as a stored value would.
    double IniReadDouble(std::string_view section, std::string_view key, double def) const
    {
        const auto it = values.find(Name(section, key));
        return std::strtod(it == values.end() ? Format(def).c_str() : it->second.c_str(), nullptr);
    }
    // The value is stored even when writable is false; only the return value reports the failure.
    bool IniWriteInt(std::string_view section, std::string_view key, int32_t value)
    {
        values[Name(section, key)] = std::to_string(value);
        return writable;
    }
    bool IniWriteDouble(std::string_view section, std::string_view key, double value)
    {
        values[Name(section, key)] = Format(value);
        return writable;
    }

    // Section and key are joined with a slash, giving names such as "Sec/Profilo_#0_x".
    static std::string Name(std::string_view section, std::string_view key)
    {
        return std::string(section) + "/" + std::string(key);
    }
    // Fixed eight decimals: 1.25 becomes "1.25000000", which the profile test compares literally.
    static std::string Format(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.8lf", v);
        return buf;
    }

    // One flat map, so a test can compare the complete contents and also notice keys that should
    // not be there.
    std::map<std::string, std::string> values;
    bool writable = true;
};

using geometry_test::LengthToleranceScope;

CMioMemFile FileOf(std::vector<uint8_t> bytes)
{
    return CMioMemFile(std::move(bytes), 0);
}

// The argument type decides the width: Put(bytes, 1.0) adds eight bytes, an int32_t four.
template <class T>
void Put(std::vector<uint8_t>& bytes, T v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}

}  // namespace

// ---- membership and the cache ------------------------------------------------------

TEST(PointList, MembershipChangesDeleteTheCacheInPlaceEditsKeepIt)
{
    // The lambdas capture nothing and therefore convert to plain function pointers. The flag says
    // whether the operation must delete the cache.
    struct Case {
        const char* name;
        void (*op)(CPointList&);
        bool deletes;
    } cases[] = {
        {"AddPoint", [](CPointList& l) { l.AddPoint(9, 9); }, true},
        {"AddPointEx", [](CPointList& l) { l.AddPointEx(9, 9, 4); }, true},
        {"AddCopy", [](CPointList& l) { l.AddCopy(CPoint2D(9, 9)); }, true},
        {"InsertCopy", [](CPointList& l) { l.InsertCopy(1, CPoint2D(9, 9)); }, true},
        {"InsertPoint", [](CPointList& l) { l.InsertPoint(0, 9, 9); }, true},
        {"RemoveAt", [](CPointList& l) { l.RemoveAt(0); }, true},
        {"RemoveLast", [](CPointList& l) { l.RemoveLast(); }, true},
        {"RemoveAll", [](CPointList& l) { l.RemoveAll(); }, true},
        {"RemoveClosePoints", [](CPointList& l) { l.RemoveClosePoints(0.1); }, true},
        {"RemoveShortestSegment", [](CPointList& l) { l.RemoveShortestSegment(); }, true},
        {"Offset", [](CPointList& l) { l.Offset(1, 2); }, false},
        {"Rotate", [](CPointList& l) { l.Rotate(1.0, 0, 0); }, false},
        {"RotateCosSin", [](CPointList& l) { l.RotateCosSin(0, 1); }, false},
        {"ScaleAbout", [](CPointList& l) { l.ScaleAbout(CPoint2D(1, 1), 2); }, false},
        {"SortByX", [](CPointList& l) { l.SortByX(false); }, false},
        {"SortByDistance", [](CPointList& l) { l.SortByDistance(CPoint2D(5, 5), true); }, false},
    };
    for (const auto& c : cases) {
        // The neighbours are 1 and about 2.24 apart, so RemoveClosePoints(0.1) removes nothing
        // here and must still delete the cache.
        CPointList list = ListOf({{0, 0}, {1, 0}, {3, 1}});
        bool gone = false;
        list.SetCache(std::make_unique<WatchedCache>(gone));
        c.op(list);
        EXPECT_EQ(gone, c.deletes) << c.name;
        // GetCache must agree with the destructor: a deleted cache may not leave a pointer behind.
        EXPECT_EQ(list.GetCache() == nullptr, c.deletes) << c.name;
    }
    bool gone = false;
    {
        // The inner block ends the list's life while the flag is still in scope to be checked.
        CPointList list;
        list.SetCache(std::make_unique<WatchedCache>(gone));
    }
    EXPECT_TRUE(gone) << "destructor";
}

TEST(PointList, AddOperationsReturnIndexesAndFillDefaults)
{
    CPointList list;
    // The third argument of AddPoint is the flag, while that of AddPointEx is tag1 and its flag
    // becomes 1. Fields that are not given, such as tag2, start at -1.
    EXPECT_EQ(list.AddPoint(1, 2, 0), 0);
    EXPECT_EQ(list.AddPointEx(3, 4, 7), 1);
    // Carries values other than the defaults, so AddCopy is seen to keep each field and not only
    // the coordinates.
    CPoint2D odd(5, 6, 3);
    odd.tag2 = 11;
    odd.value = 2.5;
    EXPECT_EQ(list.AddCopy(odd), 2);
    ASSERT_EQ(list.GetSize(), 3);

    const CPoint2D& a = *list.GetAt(0);
    EXPECT_EQ(a.flag, 0);
    EXPECT_EQ(a.tag1, -1);
    const CPoint2D& b = *list.GetAt(1);
    EXPECT_EQ(b.flag, 1);
    EXPECT_EQ(b.tag1, 7);
    EXPECT_EQ(b.tag2, -1);
    const CPoint2D& c = *list.GetAt(2);
    EXPECT_EQ(c.flag, 3);
    EXPECT_EQ(c.tag2, 11);
    EXPECT_EQ(c.value, 2.5);
    EXPECT_EQ(list.GetLast(), list.GetAt(2));
}

TEST(PointList, InsertOutsideTheListIsRefused)
{
    CPointList list = ListOf({{0, 0}, {1, 1}});
    // Valid positions run from 0 to the size inclusive. In a list of two, 3 is refused, while 2
    // appends at the end.
    EXPECT_FALSE(list.InsertCopy(3, CPoint2D(9, 9)));
    EXPECT_FALSE(list.InsertPoint(-1, 9, 9));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_TRUE(list.InsertPoint(2, 7, 7));
    EXPECT_TRUE(list.InsertPoint(0, 5, 5));
    // The list grows from 0, 1 to 0, 1, 7 and then to 5, 0, 1, 7.
    EXPECT_EQ(Xs(list), (std::vector<double>{5, 0, 1, 7}));
}

TEST(PointList, RemovalsOutsideTheListDoNothing)
{
    CPointList list = ListOf({{0, 0}, {1, 1}});
    list.RemoveAt(2);
    list.RemoveAt(-1);
    EXPECT_EQ(list.GetSize(), 2);
    list.RemoveAt(0);
    EXPECT_EQ(Xs(list), (std::vector<double>{1}));
    list.RemoveLast();
    // The first call took the remaining point, so this one meets an empty list and must do
    // nothing.
    list.RemoveLast();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetLast(), nullptr);
}

TEST(PointList, ElementAccessWrapsAroundTheRing)
{
    CPointList list = ListOf({{0, 0}, {1, 0}, {2, 0}});
    // Indexes are taken modulo the size, negative ones too: -4 in a list of three gives 2, where
    // the plain remainder operator would give -1. An index out of range therefore cannot be
    // detected by a null result; only an empty list returns null.
    EXPECT_EQ(list.GetAt(-1)->x, 2);
    EXPECT_EQ(list.GetAt(3)->x, 0);
    EXPECT_EQ(list.GetAt(-4)->x, 2);
    EXPECT_EQ(CPointList().GetAt(0), nullptr);
}

TEST(PointList, AppendCopiesAndSelfAppendIsRefused)
{
    CPointList a = ListOf({{1, 1}, {2, 2}});
    CPointList b = ListOf({{9, 9}});
    // The result is the number of points taken over, not the new size.
    EXPECT_EQ(b.Append(a, true), 2);
    EXPECT_EQ(Xs(b), (std::vector<double>{9, 1, 2}));
    EXPECT_NE(b.GetAt(1), a.GetAt(0)) << "copies, not shared records";
    // The 9, 1, 2 that b held are gone, so Copy replaces the contents where Append extended them.
    EXPECT_EQ(b.Copy(a, false), 2);
    EXPECT_EQ(Xs(b), (std::vector<double>{1, 2}));

    // Refused whatever the second argument is: 0 points are reported, and the list neither grows
    // nor loses its points.
    EXPECT_EQ(a.Append(a, true), 0);
    EXPECT_EQ(a.Append(a, false), 0);
    EXPECT_EQ(Xs(a), (std::vector<double>{1, 2}));

    CPointList c(a);
    EXPECT_EQ(Xs(c), Xs(a));
    CPointList d = ListOf({{5, 5}});
    // Returns the target list itself, so calls can be chained.
    EXPECT_EQ(&d.CopyFrom(a), &d);
    EXPECT_EQ(Xs(d), Xs(a));
}

// ---- queries --------------------------------------------------------------------------

TEST(PointList, EmptyListsGiveEmptyResults)
{
    CPointList list;
    // A marker: a failed search must leave the output point as it was.
    CPoint2D out(7, 7);
    EXPECT_FALSE(list.FindNearest(CPoint2D(), out));
    EXPECT_FALSE(list.FindNearestBeyond(CPoint2D(), out));
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(list.FindNearestIndex(CPoint2D()), -1);
    EXPECT_EQ(list.FindIndex(CPoint2D(), 1.0), -1);
    EXPECT_FALSE(list.HasPointNear(CPoint2D(), 1.0));
    EXPECT_EQ(list.FindLowestY(), nullptr);
    EXPECT_EQ(list.FindHighestX(), nullptr);
    EXPECT_EQ(list.Length(), 0.0);
    EXPECT_EQ(list.TotalDescent(), 0.0);
    EXPECT_EQ(list.SignedArea(), 0.0);
    // An empty list gives an all-zero rectangle, which looks the same as that of a single point at
    // the origin. Callers who need the difference have to ask IsEmpty.
    const CRect2D r = list.GetBounds();
    EXPECT_TRUE(r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0);
}

TEST(PointList, BoundsTakeInEveryPoint)
{
    const CRect2D r = ListOf({{3, -1}, {-2, 4}, {5, 2}}).GetBounds();
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, -1);
    EXPECT_EQ(r.top, 4);
    const CRect2D one = ListOf({{3, 4}}).GetBounds();
    EXPECT_TRUE(one.left == 3 && one.right == 3 && one.top == 4 && one.bottom == 4);
}

TEST(PointList, NearestIsTheFirstOfEqualDistances)
{
    // Distances from the origin are 2, 2, 1 and 1. Indexes 2 and 3 tie, and the earlier one wins.
    CPointList list = ListOf({{2, 0}, {-2, 0}, {0, 1}, {0, -1}});
    EXPECT_EQ(list.FindNearestIndex(CPoint2D(0, 0)), 2);
    CPoint2D out;
    ASSERT_TRUE(list.FindNearest(CPoint2D(1.9, 0), out));
    EXPECT_EQ(out.x, 2);
}

TEST(PointList, NearestBeyondSkipsPointsWithinTheLengthTolerance)
{
    LengthToleranceScope tol(0.01);
    // 0.005 lies within the tolerance and 2e12 beyond the upper limit; of the two left, 0.2 wins
    // although 0.5 comes first.
    CPointList list = ListOf({{0.005, 0}, {0.5, 0}, {0.2, 0}, {2e12, 0}});
    CPoint2D out;
    ASSERT_TRUE(list.FindNearestBeyond(CPoint2D(0, 0), out));
    EXPECT_EQ(out.x, 0.2);
    // The lower limit is exclusive, so a point exactly 0.01 away does not count.
    CPointList onlyClose = ListOf({{0.01, 0}, {2e12, 0}});
    EXPECT_FALSE(onlyClose.FindNearestBeyond(CPoint2D(0, 0), out)) << "the tolerance itself and 1e12 are out";
}

TEST(PointList, FindIndexWithDistanceZeroMatchesOnlyEqualCoordinates)
{
    CPointList list = ListOf({{1, 1}, {1 + 1e-12, 2}, {1, 2}});
    // Distance 0 asks for exact equality: index 1 differs by 1e-12 in x and is passed over.
    EXPECT_EQ(list.FindIndex(CPoint2D(1, 2), 0.0), 2);
    EXPECT_EQ(list.FindIndex(CPoint2D(1, 2.5), 0.0), -1);
    // The search stops at the first point close enough, not at the closest. Index 1 qualifies
    // before the exact match at 2.
    EXPECT_EQ(list.FindIndex(CPoint2D(1, 2), 1e-6), 1);
    EXPECT_EQ(list.FindIndex(CPoint2D(1, 1.5), 0.5), -1) << "strictly closer";
    EXPECT_TRUE(list.HasPointNear(CPoint2D(1, 1.5), 0.50001));
    EXPECT_FALSE(list.HasPointNear(CPoint2D(1, 1.5), 0.5));
}

TEST(PointList, ExtremesCarryTheirIndexInTag3)
{
    // Index 1 and index 2 share the lowest y of 2, so the result shows which of them is kept.
    CPointList list = ListOf({{3, 5}, {1, 2}, {4, 2}, {0, 9}});
    CPoint2D* low = list.FindLowestY();
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low, list.GetAt(1)) << "first of equal values";
    // The search writes the index into the record it returns, so it changes tag3 in the list. A
    // later search that ends at the same point writes the field again.
    EXPECT_EQ(low->tag3, 1);
    EXPECT_EQ(list.FindHighestY()->tag3, 3);
    EXPECT_EQ(list.FindLowestX()->tag3, 3);
    CPoint2D* high = list.FindHighestX();
    EXPECT_EQ(high, list.GetAt(2));
    EXPECT_EQ(high->tag3, 2);
}

TEST(PointList, SignedAreaIsNegativeCounterClockwise)
{
    // The sign is the reverse of the usual mathematical convention: a counter-clockwise unit
    // square gives -1.
    CPointList ccw = ListOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(ccw.SignedArea(), -1.0);
    CPointList cw = ListOf({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(cw.SignedArea(), 1.0);
    // Moved, rotated and started elsewhere: the same area.
    CPointList moved = ccw;
    moved.Offset(100, -40);
    moved.Rotate(0.7, 3, 2);
    // Compared with a margin because the rotation rounds the coordinates.
    EXPECT_NEAR(moved.SignedArea(), -1.0, 1e-9);
    CPointList shifted = ListOf({{1, 1}, {0, 1}, {0, 0}, {1, 0}});
    EXPECT_DOUBLE_EQ(shifted.SignedArea(), -1.0);
    EXPECT_EQ(ListOf({{4, 4}}).SignedArea(), 0.0);
}

TEST(PointList, LengthAndDescent)
{
    CPointList list = ListOf({{0, 5}, {3, 1}, {3, 4}, {3, 1}});
    // The way back from (3, 1) to (0, 5) would add another 5.
    EXPECT_DOUBLE_EQ(list.Length(), 5 + 3 + 3) << "the ring is not closed";
    // Only the falling steps count: 5 to 3 and 4 to 1 give 2 + 3 = 5. The rise from 3 to 4 is not
    // subtracted, which would leave 4.
    CPointList profile = ListOf({{0, 5}, {1, 3}, {2, 4}, {3, 1}});
    EXPECT_DOUBLE_EQ(profile.TotalDescent(), 5.0);
    EXPECT_EQ(ListOf({{0, 5}}).TotalDescent(), 0.0);
}

TEST(PointList, AddOrCountCountsHitsInTag1)
{
    CPointList list;
    // The first point is stored with tag1 at 1, unlike AddPoint, which leaves -1. The next lies
    // 0.05 away, within 0.1, so it raises the count to 2 and adds no point.
    list.AddOrCount(CPoint2D(1, 1), 0.1);
    list.AddOrCount(CPoint2D(1.05, 1), 0.1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.GetAt(0)->tag1, 2);
    EXPECT_EQ(list.GetHitCount(CPoint2D(1, 1), 0.1), 2);
    EXPECT_EQ(list.GetHitCount(CPoint2D(5, 5), 0.1), 0);
    list.AddOrCount(CPoint2D(5, 5), 0.1);
    EXPECT_EQ(list.GetHitCount(CPoint2D(5, 5), 0.1), 1);
}

// ---- edits ------------------------------------------------------------------------------

TEST(PointList, TransformsInPlace)
{
    CPointList list = ListOf({{2, 1}});
    // Relative to the centre (1, 1) the point is (1, 0); a quarter turn makes that (0, 1), hence
    // (1, 2).
    list.Rotate(std::numbers::pi / 2, 1, 1);
    EXPECT_NEAR(list.GetAt(0)->x, 1, 1e-12);
    EXPECT_NEAR(list.GetAt(0)->y, 2, 1e-12);
    // Cosine and sine are used as given and not normalised, so their length scales the result: x =
    // 1 * 0 - 2 * 2 = -4 and y = 1 * 2 + 2 * 0 = 2.
    list.RotateCosSin(0, 2);  // a quarter turn and twice the size about the origin
    EXPECT_NEAR(list.GetAt(0)->x, -4, 1e-12);
    EXPECT_NEAR(list.GetAt(0)->y, 2, 1e-12);
    // Half the distance from (-2, 0): the offset (-2, 2) shrinks to (-1, 1), which gives (-3, 1).
    list.ScaleAbout(CPoint2D(-2, 0), 0.5);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->x, -3);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->y, 1);
    list.Offset(3, -1);
    EXPECT_EQ(list.GetAt(0)->x, 0);
    EXPECT_EQ(list.GetAt(0)->y, 0);
}

TEST(PointList, RemoveClosePointsMeasuresFromTheLastKeptPoint)
{
    // In the first case 0.5 and 0.9 are dropped as too close to 0. The point 1.2 is only 0.3 from
    // 0.9 but 1.2 from 0, the last one kept, so it stays.
    struct Case {
        const char* name;
        std::vector<double> xs;
        double distance;
        std::vector<double> kept;
    } cases[] = {
        {"run of close points", {0, 0.5, 0.9, 1.2, 3}, 1.0, {0, 1.2, 3}},
        {"exactly the distance stays", {0, 1, 2}, 1.0, {0, 1, 2}},
        {"all close", {0, 0.1, 0.2}, 1.0, {0}},
        {"one point", {4}, 1.0, {4}},
        {"empty", {}, 1.0, {}},
    };
    for (const auto& c : cases) {
        CPointList list;
        for (double x : c.xs)
            list.AddPoint(x, 0);
        list.RemoveClosePoints(c.distance);
        EXPECT_EQ(Xs(list), c.kept) << c.name;
    }
}

TEST(PointList, RemoveShortestSegmentDropsTheSecondPointOfTheFirstShortestPair)
{
    // The segments measure 1, 0.5, 1.5 and 0.5. The first of the two shortest runs from 1 to 1.5,
    // so 1.5 is dropped and the later 3.5 stays.
    CPointList list = ListOf({{0, 0}, {1, 0}, {1.5, 0}, {3, 0}, {3.5, 0}});
    list.RemoveShortestSegment();
    EXPECT_EQ(Xs(list), (std::vector<double>{0, 1, 3, 3.5}));
    // A single point forms no segment, so there is nothing to remove.
    CPointList one = ListOf({{1, 1}});
    one.RemoveShortestSegment();
    EXPECT_EQ(one.GetSize(), 1);
}

TEST(PointList, SortsOrderByEachKey)
{
    CPointList list = ListOf({{1, 0}, {3, 0}, {2, 0}});
    list.SortByX(false);
    EXPECT_EQ(Xs(list), (std::vector<double>{3, 2, 1}));
    list.SortByX(true);
    EXPECT_EQ(Xs(list), (std::vector<double>{1, 2, 3}));

    CPointList single = ListOf({{7, 7}});
    // Kept to show that sorting one point leaves the record itself in place and makes no copy.
    CPoint2D* p = single.GetAt(0);
    single.SortByY(true);
    EXPECT_EQ(single.GetAt(0), p);
    CPointList empty;
    empty.SortByValue(true);
    EXPECT_TRUE(empty.IsEmpty());

    // The distances are 5, 1 and 3, so the order follows neither x nor y.
    CPointList byDistance = ListOf({{5, 0}, {0, 1}, {-3, 0}});
    byDistance.SortByDistance(CPoint2D(0, 0), true);
    EXPECT_EQ(Xs(byDistance), (std::vector<double>{0, -3, 5}));
}

TEST(PointList, SortsAgreeWithAStandardSortAndKeepTheRecords)
{
    // The fixed seed makes each run use the same lists, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-20, 20);  // many equal keys
    for (int n : {2, 3, 7, 16, 33, 100}) {
        for (bool ascending : {true, false}) {
            CPointList list;
            for (int i = 0; i < n; ++i) {
                list.AddPoint(coord(rng), coord(rng));
                list.GetLast()->value = coord(rng) * 0.25;
            }
            // Record addresses, taken before sorting, to prove later that the sorts only move the
            // records.
            std::vector<const CPoint2D*> before;
            for (const auto& p : list)
                before.push_back(p.get());

            list.SortByY(ascending);
            // Taken from the list already sorted, so a lost or doubled value would not show here;
            // the comparison of addresses below covers that.
            std::vector<double> expected = Ys(list);
            std::sort(expected.begin(), expected.end());
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Ys(list), expected) << n << " " << ascending;

            // Works on the list left by SortByY, so this sort does not start from the order of
            // creation.
            list.SortByValue(ascending);
            // Only neighbours are compared, because records with equal values may stand in either
            // order.
            for (int i = 1; i < n; ++i) {
                const double a = list.GetAt(i - 1)->value;
                const double b = list.GetAt(i)->value;
                EXPECT_TRUE(ascending ? a <= b : a >= b) << n << " at " << i;
            }
            std::vector<const CPoint2D*> after;
            for (const auto& p : list)
                after.push_back(p.get());
            // Ordering both lists by address removes the effect of the sorts. They are then equal
            // only if each record is still there exactly once.
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << "the same records, reordered";
        }
    }
}

// ---- memory files -------------------------------------------------------------------------

TEST(PointListFile, WriteXYAndLoadRoundTrip)
{
    CPointList list = ListOf({{1.5, -2}, {3, 4.25}});
    // WriteXY does not store the flag. The 0 set here must therefore come back as 1, the value
    // Load gives to new points.
    list.GetAt(0)->flag = 0;
    CMioMemFile f;
    list.WriteXY(f);
    // A four-byte count, then two doubles of eight bytes for each point: 36 bytes.
    ASSERT_EQ(f.GetLength(), 4u + 2 * 16);
    std::vector<uint8_t> expected;
    Put<int32_t>(expected, 2);
    for (double v : {1.5, -2.0, 3.0, 4.25})
        Put(expected, v);
    EXPECT_EQ(std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength()), expected);

    f.SeekToBegin();
    // Holds a point beforehand to show that Load replaces the contents.
    CPointList back = ListOf({{9, 9}});
    ASSERT_TRUE(back.Load(f));
    EXPECT_EQ(Xs(back), (std::vector<double>{1.5, 3}));
    EXPECT_EQ(Ys(back), (std::vector<double>{-2, 4.25}));
    EXPECT_EQ(back.GetAt(0)->flag, 1) << "Load adds with flag 1";
    EXPECT_FALSE(f.Failed());
}

TEST(PointListFile, WriteAndReadKeepTheFlag)
{
    CPointList list;
    list.AddPoint(1, 2, 0);
    // The flag 5 is neither 0 nor the default 1, so it can only have come from the file.
    list.AddPoint(3, 4, 5);
    CMioMemFile f;
    list.Write(f);
    // One more byte per point than WriteXY, for the flag. The two formats carry no mark to tell
    // them apart, so data must be read with the method that matches its writer.
    ASSERT_EQ(f.GetLength(), 4u + 2 * 17);
    f.SeekToBegin();
    CPointList back;
    ASSERT_EQ(back.Read(f), 2);
    EXPECT_EQ(back.GetAt(0)->flag, 0);
    EXPECT_EQ(back.GetAt(1)->flag, 5);
    EXPECT_EQ(Ys(back), (std::vector<double>{2, 4}));
    // Reading ends exactly behind the last flag, so a record that follows would start at the right
    // place.
    EXPECT_EQ(f.GetPosition(), f.GetLength());
}

TEST(PointListFile, BadCountsAreFormatErrorsAndTheListStays)
{
    // The count written need not match the points that follow. The huge one times 16 bytes no
    // longer fits in 32 bits, so a check computed at that width could be passed by wrapping round.
    struct Case {
        const char* name;
        int32_t count;
        int pointsThere;
    } cases[] = {
        {"count beyond the bytes left", 3, 2},
        {"huge count", 0x7FFFFFFF, 1},
        {"negative count", -1, 1},
    };
    for (const auto& c : cases) {
        // Both layouts are tried: without the flag through Load, with it through Read.
        for (bool withFlag : {false, true}) {
            std::vector<uint8_t> bytes;
            Put(bytes, c.count);
            for (int i = 0; i < c.pointsThere; ++i) {
                Put(bytes, 1.0);
                Put(bytes, 2.0);
                if (withFlag)
                    bytes.push_back(1);
            }
            auto f = FileOf(bytes);
            CPointList list = ListOf({{7, 7}});
            if (withFlag)
                EXPECT_EQ(list.Read(f), -1) << c.name;
            else
                EXPECT_FALSE(list.Load(f)) << c.name;
            EXPECT_TRUE(f.Failed()) << c.name;
            // The readable points ahead of the error must not reach the list, which still holds
            // its 7.
            EXPECT_EQ(Xs(list), (std::vector<double>{7})) << c.name;
        }
    }
    // Two bytes where the count needs four.
    auto empty = FileOf({1, 0});
    CPointList list;
    EXPECT_FALSE(list.Load(empty)) << "count cut short";
}

// ---- settings ----------------------------------------------------------------------------------

TEST(PointListProfile, KeysAndValuesOfTheSettingsStore)
{
    FakeStore store;
    CPointList list = ListOf({{1.25, -2.5}, {3, 4}});
    EXPECT_TRUE(list.SaveToProfile(store, "Sec", "Profilo"));
    // One entry for the count and two for each point, numbered from 0. Flags and tags are not
    // stored, so they return as defaults.
    const std::map<std::string, std::string> expected = {
        {"Sec/Profilo_NumPunti", "2"},      {"Sec/Profilo_#0_x", "1.25000000"}, {"Sec/Profilo_#0_y", "-2.50000000"},
        {"Sec/Profilo_#1_x", "3.00000000"}, {"Sec/Profilo_#1_y", "4.00000000"},
    };
    EXPECT_EQ(store.values, expected);

    CPointList back = ListOf({{9, 9}});
    EXPECT_TRUE(back.LoadFromProfile(store, "Sec", "Profilo"));
    EXPECT_EQ(Xs(back), (std::vector<double>{1.25, 3}));
    EXPECT_EQ(Ys(back), (std::vector<double>{-2.5, 4}));
    EXPECT_EQ(back.GetAt(0)->flag, 1);
    EXPECT_EQ(back.GetAt(0)->tag1, -1);
}

TEST(PointListProfile, MissingAndDamagedValues)
{
    FakeStore store;
    CPointList list = ListOf({{9, 9}});
    // A missing count reads as 0, which is a valid empty list: loading succeeds and the old point
    // is dropped.
    EXPECT_TRUE(list.LoadFromProfile(store, "Sec", "None"));
    EXPECT_TRUE(list.IsEmpty()) << "no stored count";

    // Two points are announced but only the first x is stored; the other three coordinates read as
    // 0 without an error.
    store.values["Sec/K_NumPunti"] = "2";
    store.values["Sec/K_#0_x"] = "5.5";
    EXPECT_TRUE(list.LoadFromProfile(store, "Sec", "K"));
    EXPECT_EQ(Xs(list), (std::vector<double>{5.5, 0}));
    EXPECT_EQ(Ys(list), (std::vector<double>{0, 0}));

    // 2000000000 still fits an int32_t, so it is refused for its size and not because it cannot be
    // parsed.
    for (const char* count : {"-3", "2000000000"}) {
        store.values["Sec/K_NumPunti"] = count;
        CPointList damaged = ListOf({{9, 9}});
        EXPECT_FALSE(damaged.LoadFromProfile(store, "Sec", "K")) << count;
        // Unlike loading from a memory file, a failed load from the settings leaves the list empty
        // and not as it was.
        EXPECT_TRUE(damaged.IsEmpty()) << count;
    }

    store.writable = false;
    EXPECT_FALSE(ListOf({{1, 1}}).SaveToProfile(store, "Sec", "K"));
}

// ---- segment intersection ---------------------------------------------------------------------

TEST(IntersectSegments, Cases)
{
    // touching decides whether a meeting at the end of a segment counts, bounded whether the point
    // must lie on both segments or only on their lines. In "apart, as lines", y = x meets y = 3 -
    // x at (1.5, 1.5), beyond the first segment's end at (1, 1).
    struct Case {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool touching;
        bool bounded;
        bool hit;
        double x, y;
    } cases[] = {
        {"crossing diagonals", 0, 0, 2, 2, 0, 2, 2, 0, false, true, true, 1, 1},
        {"crossing diagonals, touching", 0, 0, 2, 2, 0, 2, 2, 0, true, true, true, 1, 1},
        {"T at an end, touching", 0, 0, 1, 0, 1, -1, 1, 1, true, true, true, 1, 0},
        {"T at an end, not touching", 0, 0, 1, 0, 1, -1, 1, 1, false, true, false, 0, 0},
        {"vertical and horizontal cross", 1, -1, 1, 1, 0, 0, 2, 0, false, true, true, 1, 0},
        {"two steep lines", 0, 0, 0.000001, 2, -1, 0, 1, 2, false, true, true, 5.00000250000125e-7, 1.00000050000025},
        {"apart when bounded", 0, 0, 1, 1, 3, 0, 4, -1, false, true, false, 0, 0},
        {"apart, as lines", 0, 0, 1, 1, 3, 0, 4, -1, false, false, true, 1.5, 1.5},
        {"parallel", 0, 0, 2, 0, 0, 1, 2, 1, true, false, false, 0, 0},
        {"collinear overlapping", 0, 0, 2, 0, 1, 0, 3, 0, true, true, false, 0, 0},
        {"parallel verticals", 0, 0, 0, 2, 1, 0, 1, 2, true, false, false, 0, 0},
        {"degenerate first", 1, 1, 1.000001, 1.000001, 0, 0, 2, 2, true, false, false, 0, 0},
        {"degenerate second", 0, 0, 2, 2, 1, 1, 1, 1, true, false, false, 0, 0},
        {"shared corner, not touching", 0, 0, 1, 1, 1, 1, 2, 0, false, true, false, 0, 0},
        {"shared corner, touching", 0, 0, 1, 1, 1, 1, 2, 0, true, true, true, 1, 1},
    };
    for (const auto& c : cases) {
        // Filled with coordinates no case expects, so a hit that leaves the point unset fails the
        // comparison.
        CPoint2D out(-99, -99);
        const bool hit = IntersectSegments(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, out, c.touching, c.bounded);
        EXPECT_EQ(hit, c.hit) << c.name;
        // The coordinates are compared only for a hit that was also expected; a wrong answer has
        // already been reported above.
        if (hit && c.hit) {
            EXPECT_NEAR(out.x, c.x, 1e-9) << c.name;
            EXPECT_NEAR(out.y, c.y, 1e-9) << c.name;
        }
        // Swapping the segments, or the ends of each, gives the same answer.
        CPoint2D swapped;
        // Only the answer is compared here, not the point stored in swapped.
        EXPECT_EQ(IntersectSegments(c.x3, c.y3, c.x4, c.y4, c.x1, c.y1, c.x2, c.y2, swapped, c.touching, c.bounded),
                  c.hit)
            << c.name << " swapped";
        EXPECT_EQ(IntersectSegments(c.x2, c.y2, c.x1, c.y1, c.x4, c.y4, c.x3, c.y3, swapped, c.touching, c.bounded),
                  c.hit)
            << c.name << " reversed";
    }
}

TEST(IntersectSegments, CallersPointsStayAsTheyWere)
{
    // The end (1, 0) lies on the second segment. With touching off such an end is pulled back,
    // which has to happen on a copy and not in the caller's record.
    CSegmentPoints a{CPoint2D(0, 0), CPoint2D(1, 0)};
    CSegmentPoints b{CPoint2D(1, -1), CPoint2D(1, 1)};
    CPoint2D out;
    EXPECT_FALSE(IntersectSegmentRecords(a, b, out, false, true));
    EXPECT_EQ(a.end.x, 1.0);
    EXPECT_EQ(b.start.y, -1.0);
}

TEST(IntersectSegments, ShortSegmentWhoseEndsBothMatchEnds)
{
    // Both ends of the first segment lie within the tolerance of the crossing:
    // pulled back, they leave no segment, so nothing crosses.
    CPoint2D out;
    // The ends at 0 and 1.5e-5 each lie 0.75e-5 from the crossing. The same input hits once
    // touching is allowed.
    EXPECT_FALSE(IntersectSegments(0, 0, 1.5e-5, 0, 0.75e-5, -1, 0.75e-5, 1, out, false, true));
    EXPECT_TRUE(IntersectSegments(0, 0, 1.5e-5, 0, 0.75e-5, -1, 0.75e-5, 1, out, true, true));
}

TEST(MovePointToward, MovesAlongTheDirectionFromTheReference)
{
    CPoint2D p(3, 4);
    // The point lies 5 from the origin in direction (0.6, 0.8). A positive distance moves it
    // further from the reference, here to (6, 8); a negative one brings it back.
    MovePointToward(0, 0, p, 5);
    EXPECT_DOUBLE_EQ(p.x, 6);
    EXPECT_DOUBLE_EQ(p.y, 8);
    MovePointToward(0, 0, p, -5);
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 4);
    // A point on the reference has no direction to move in, so it stays where it is.
    CPoint2D same(1, 1);
    MovePointToward(1, 1, same, 2);
    EXPECT_EQ(same.x, 1);
    EXPECT_EQ(same.y, 1);
}

// ---- visit tracker and scratch buffers ---------------------------------------------------------

TEST(VisitTracker, SlotsFlagsAndCursor)
{
    CVisitTracker tracker;
    // One slot adds an entry to the points and to the flags of both sides, which keeps the four
    // lists equally long.
    tracker.AddSlot();
    tracker.AddSlot();
    tracker.m_secondPoints.GetAt(1)->x = 5;
    tracker.m_cursor = 1;
    // Starts at 9 to show that GetFirst writes the output in any case, 0 for a slot not yet
    // marked.
    uint32_t flag = 9;
    CPoint2D* p = tracker.GetFirst(flag);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(flag, 0u);
    // This is the point's own flag, separate from the visited mark returned through the argument.
    EXPECT_EQ(p->flag, 1);
    tracker.MarkFirst();
    tracker.GetFirst(flag);
    EXPECT_EQ(flag, 1u);
    tracker.GetSecond(flag);
    EXPECT_EQ(flag, 0u) << "the sides are separate";
    tracker.MarkSecond();
    EXPECT_EQ(tracker.GetSecond(flag)->x, 5);
    EXPECT_EQ(flag, 1u);

    // With two slots the cursor may be 0 or 1. Outside that range the getters return null, and
    // marking must do nothing.
    tracker.m_cursor = 2;
    EXPECT_EQ(tracker.GetFirst(flag), nullptr);
    EXPECT_EQ(flag, 0u);
    tracker.MarkFirst();
    tracker.m_cursor = -1;
    EXPECT_EQ(tracker.GetSecond(flag), nullptr);

    tracker.Clear();
    EXPECT_TRUE(tracker.m_firstFlags.empty() && tracker.m_secondFlags.empty());
    EXPECT_TRUE(tracker.m_firstPoints.IsEmpty() && tracker.m_secondPoints.IsEmpty());
}

TEST(ScratchBufferSet, BuffersGrowAndAreReleasedTogether)
{
    CScratchBufferSet set;
    double* d = set.Reserve<double>(0, 4);
    ASSERT_NE(d, nullptr);
    d[3] = 2.5;
    EXPECT_EQ(set.Reserve<double>(0, 2)[3], 2.5) << "a smaller request keeps the buffer";
    // Growing may move the buffer, so the test uses the pointer returned by the new call and no
    // longer d.
    EXPECT_EQ(set.Reserve<double>(0, 100)[3], 2.5) << "growth keeps the contents";
    // Slot 11 is the last one; 12 and -1 give null.
    EXPECT_NE(set.Reserve<int32_t>(11, 3), nullptr);
    EXPECT_EQ(set.Reserve<int32_t>(12, 3), nullptr);
    EXPECT_EQ(set.Reserve<int32_t>(-1, 3), nullptr);
    // After this the pointers handed out by Reserve may no longer be used.
    set.ReleaseAll();
    for (int i = 0; i < CScratchBufferSet::kBufferCount; ++i)
        EXPECT_EQ(set.ByteSize(i), 0u);
}
