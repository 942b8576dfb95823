/*
 * Drives the list of snap candidates through its life: adding or replacing points, expiring them
 * by time and picking the one nearest to the cursor. Time comes from a clock function given to the
 * list, so the tests move it by assigning a variable. The settings decide the lifetimes and
 * whether a type has one candidate or one for each entity. The modified flag is cleared between
 * steps, so that each check sees only the latest change.
 */
#include "core/geometry/CSnapCandidateList.h"
#include "tests/core/geometry/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using geometry_test::LengthToleranceScope;

// Entities are told apart by address, so these need only be distinct objects.
const int kEntityA = 1;
const int kEntityB = 2;

// The clock lambda captures this and reads now at each call, so assigning now moves time for the
// list at once.
struct SnapFixture : ::testing::Test {
    int64_t now = 1000;
    CSnapCandidateList list{[this] { return now; }};
    LengthToleranceScope tol{1e-6};

    // Ordinary candidates live 5 seconds, centre and extension intersection ones 9; false keeps
    // one candidate per type, whatever the entity.
    void SetUp() override { list.SetSettings({5, 9, false}); }
};

}  // namespace

TEST_F(SnapFixture, NearestWinsForPointTypesNewestForOthers)
{
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(list.AddCandidate(0, 0, 1, 0, SNAP_END, &kEntityA), 0);
    EXPECT_TRUE(list.IsModified());
    list.SetModified(false);
    // Farther from the cursor: nothing changes.
    EXPECT_EQ(list.AddCandidate(0, 0, 2, 0, SNAP_END, &kEntityA), -1);
    EXPECT_EQ(list.GetAt(0)->x, 1.0);
    EXPECT_FALSE(list.IsModified());
    // Nearer: replaces.
    EXPECT_EQ(list.AddCandidate(0, 0, 0.5, 0, SNAP_END, &kEntityB), 0);
    EXPECT_EQ(list.GetAt(0)->x, 0.5);
    EXPECT_EQ(list.GetAt(0)->entity, &kEntityB);
    EXPECT_TRUE(list.IsModified());

    // Centre always takes the newest point, even a farther one.
    EXPECT_EQ(list.AddCandidate(0, 0, 1, 1, SNAP_CENTER, &kEntityA), 1);
    EXPECT_EQ(list.AddCandidate(0, 0, 10, 10, SNAP_CENTER, &kEntityA), 1);
    EXPECT_EQ(list.GetAt(1)->x, 10.0);

    // The same place again keeps the flag clear but renews expiry and payload.
    list.SetModified(false);
    now = 1002;
    SnapPayload payload;
    payload.value1 = 7;
    payload.words[15] = 3;
    // The shift of 1e-7 is below the length tolerance of 1e-6, so this counts as the same place.
    EXPECT_EQ(list.AddCandidate(0, 0, 10 + 1e-7, 10, SNAP_CENTER, &kEntityA, payload), 1);
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(list.GetAt(1)->expiry, 1002 + 9);
    EXPECT_EQ(list.GetAt(1)->payload.words[15], 3);

    // Infinite and undefined points are refused.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(list.AddCandidate(0, 0, inf, 0, SNAP_INTERSECTION, &kEntityA), -1);
    EXPECT_EQ(list.AddCandidate(0, 0, 0, -inf, SNAP_INTERSECTION, &kEntityA), -1);
    EXPECT_EQ(list.AddCandidate(0, 0, std::nan(""), 0, SNAP_INTERSECTION, &kEntityA), -1);
    EXPECT_EQ(list.GetSize(), 2);
}

TEST_F(SnapFixture, LifetimesAndExpiry)
{
    list.AddCandidate(0, 0, 1, 0, SNAP_END, &kEntityA);
    list.AddCandidate(0, 0, 2, 0, SNAP_EXT_INTERSECTION, &kEntityA);
    list.AddCandidate(0, 0, 3, 0, SNAP_PARALLEL, &kEntityA);
    EXPECT_EQ(list.GetAt(0)->expiry, 1005);
    EXPECT_EQ(list.GetAt(1)->expiry, 1009);
    EXPECT_EQ(list.GetAt(2)->expiry, 1000 + 3600);
    // An updated Parallel candidate lives the ordinary lifetime.
    now = 1001;
    // Only the first add grants the long 3600 seconds; the update sets 1001 + 5 = 1006, so the
    // expiry can move to an earlier time.
    EXPECT_EQ(list.AddCandidate(0, 0, 4, 0, SNAP_PARALLEL, &kEntityA), 2);
    EXPECT_EQ(list.GetAt(2)->expiry, 1006);

    // Removed exactly at its expiry second, not before.
    list.SetModified(false);
    now = 1004;
    list.RemoveExpired();
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_FALSE(list.IsModified());
    now = 1005;
    list.RemoveExpired();
    ASSERT_EQ(list.GetSize(), 2);
    // The end point at index 0 is gone and the others moved down, so indices must not be kept
    // across RemoveExpired.
    EXPECT_EQ(list.GetAt(0)->type, SNAP_EXT_INTERSECTION);
    EXPECT_TRUE(list.IsModified());
}

TEST_F(SnapFixture, FindsByTypeEntityAndDistance)
{
    const int e1 = 1, e2 = 2;
    list.AddCandidate(0, 0, 1, 0, SNAP_END, &e1);
    EXPECT_EQ(list.AddCandidate(0, 0, 0.5, 0, SNAP_END, &e2), 0);  // one per type
    list.RemoveAll();
    list.SetSettings({5, 9, true});
    EXPECT_EQ(list.AddCandidate(0, 0, 1, 0, SNAP_END, &e1), 0);
    EXPECT_EQ(list.AddCandidate(0, 0, 0.5, 0, SNAP_END, &e2), 1);  // one per type and entity
    EXPECT_EQ(list.FindByType(SNAP_END, &e2), 1);
    EXPECT_EQ(list.FindByType(SNAP_MID, &e2), -1);

    // Parallel candidates are never snapped to.
    list.AddCandidate(0, 0, 3, 3, SNAP_PARALLEL, reinterpret_cast<const void*>(uintptr_t{1}));
    CPoint2D p(3, 3);
    // Preset to -1 to show that a failed search still writes the type, as 0.
    int32_t type = -1;
    const void* entity = nullptr;
    // The cursor lies exactly on the parallel candidate, so distance cannot be the reason for the
    // refusal.
    EXPECT_FALSE(list.FindNearest(p, 0.5, type, entity));
    EXPECT_EQ(type, 0);
    p = CPoint2D(0.9, 0.0);
    // Both end points are in reach, at 0.1 and 0.4; the nearer wins and p is overwritten with its
    // position. A caller that still needs the cursor must keep a copy.
    ASSERT_TRUE(list.FindNearest(p, 0.5, type, entity));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(entity, &e1);
    EXPECT_EQ(type, SNAP_END);
    // Strictly closer than the maximum distance.
    p = CPoint2D(1.5, 0.0);
    // The distance from 1.5 to 1.0 is exactly 0.5, equal to the limit, so nothing is found.
    EXPECT_FALSE(list.FindNearest(p, 0.5, type, entity));

    list.RemoveParallel();
    EXPECT_EQ(list.FindByType(SNAP_PARALLEL, reinterpret_cast<const void*>(uintptr_t{1})), -1);
    list.SetModified(false);
    list.RemoveAt(7);
    EXPECT_FALSE(list.IsModified());
    list.RemoveAt(0);
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.GetSize(), 1);
}

TEST(SnapTypeName, NamesOfTheTypes)
{
    EXPECT_EQ(SnapTypeName(32), "Perpendicolar Snap");
    EXPECT_EQ(SnapTypeName(1), "End point Snap");
    EXPECT_EQ(SnapTypeName(0x10000), "Deferred Tangent Snap");
    // 3 combines two bits and matches no single type, so it gets an empty name, as 0 does.
    EXPECT_EQ(SnapTypeName(3), "");
    EXPECT_EQ(SnapTypeName(0), "");
}
