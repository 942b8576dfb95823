// The length tolerance a thread reads: the program-wide value, or one of the
// thread's own while a ThreadLengthTolerance lives on it.

#include "core/geometry/GeometryTolerances.h"
#include "tests/core/geometry/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using geometry_test::LengthToleranceScope;

TEST(LengthTolerance, AThreadsOwnValueStaysOnItsThread)
{
    LengthToleranceScope keep(0.01);
    double seenElsewhere = 0.0;
    {
        ThreadLengthTolerance own(0.2);
        EXPECT_EQ(ModelLengthTolerance(), 0.2);
        EXPECT_EQ(ThreadLengthToleranceValue(), 0.2);
        // A drawing opened meanwhile changes the program-wide value only.
        LengthTolerance = 0.03;
        EXPECT_EQ(ModelLengthTolerance(), 0.2);
        {
            // Unset, it reads as the floor, as the program-wide value does.
            ThreadLengthTolerance nested(0.0);
            EXPECT_EQ(ThreadLengthToleranceValue(), 0.0);
            EXPECT_EQ(ModelLengthTolerance(), geometry_tol::kMinLength);
        }
        EXPECT_EQ(ModelLengthTolerance(), 0.2);
        std::thread other([&seenElsewhere] { seenElsewhere = ModelLengthTolerance(); });
        other.join();
    }
    EXPECT_EQ(seenElsewhere, 0.03);
    EXPECT_EQ(ModelLengthTolerance(), 0.03);
    EXPECT_EQ(LengthTolerance, 0.03);
}
