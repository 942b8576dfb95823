/*
 * Checks that SampleSidePair walks two closed contours in step, using a 40 mm and a 20 mm square
 * with a common centre. Each case puts synchro points on fresh copies of both squares, wraps the
 * copies in CCutSide and samples them together. Matching counts must give lists of equal length
 * whose partners differ by a factor of two, while unequal counts must be refused.
 */
#include "cam/parts3d/CCutSide.h"

#include "core/geometry/CPointList.h"
#include "core/model/collection/SynchroPoints.h"
#include "tests/cam/parts3d/PartShapes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CutSide, PairsAreSampledBetweenMatchingSynchroPoints)
{
    CCurve big(1), small(2);
    parts3d_test::MakeSquareFace(big, -20.0, -20.0, 40.0);
    parts3d_test::MakeSquareFace(small, -10.0, -10.0, 20.0);
    struct Case {
        const char* name;
        int synchroBig;
        int synchroSmall;
        bool ok;
    };
    const Case cases[] = {
        {"no synchro points: whole contours", 0, 0, true},
        {"three matching corners", 3, 3, true},
        {"counts differ", 3, 2, false},
    };
    const double cornersBig[3][2] = {{20.0, -20.0}, {20.0, 20.0}, {-20.0, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCurve a(1), b(2);
        a.Copy(big);
        b.Copy(small);
        for (int i = 0; i < c.synchroBig; ++i)
            ASSERT_TRUE(AddSynchroPoint(a, cornersBig[i][0], cornersBig[i][1], 0.1, true));
        // Halving a corner of the big square gives the same corner of the small one: (20, -20)
        // becomes (10, -10).
        for (int i = 0; i < c.synchroSmall; ++i)
            ASSERT_TRUE(AddSynchroPoint(b, cornersBig[i][0] / 2.0, cornersBig[i][1] / 2.0, 0.1, true));
        CCutSide sa(a), sb(b);
        EXPECT_EQ(SampleSidePair(sa, sb, 1.0), c.ok);
        if (!c.ok)
            continue;
        ASSERT_EQ(sa.Points().GetSize(), sb.Points().GetSize());
        EXPECT_GT(sa.Points().GetSize(), 160 / 2);
        // Partners stay on the same side of the square: corner k of the big
        // one meets corner k of the small one.
        for (int k = 0; k < sa.Points().GetSize(); ++k) {
            const CPoint2D& p = *sa.Points().GetAt(k);
            const CPoint2D& q = *sb.Points().GetAt(k);
            EXPECT_LE(std::hypot(p.x - 2.0 * q.x, p.y - 2.0 * q.y), 1e-6) << k;
        }
    }
}
