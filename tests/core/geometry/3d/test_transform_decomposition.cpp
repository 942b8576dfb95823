// Reading a placement back from a transform: the position and the three
// angles, with the readings that cannot be made and the -pi / +pi seam.

#include "core/geometry/3d/CTransform3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Placement {
    double x, y, z, ax, ay, az;
};

Placement Decompose(const CTransform3D& t)
{
    Placement p{};
    t.GetPositionAndAngles(p.x, p.y, p.z, p.ax, p.ay, p.az);
    return p;
}

}  // namespace

TEST(TransformDecomposition, PositionAndAngles)
{
    struct Case {
        const char* what;
        CTransform3D transform;
        Placement expected;
    };
    // Runs the building calls inside an expression, so that a finished transform can stand in the
    // initialiser of the const table.
    const auto make = [](auto build) {
        CTransform3D t;
        build(t);
        return t;
    };
    // A half turn of -pi is the same rotation as +pi, and rounding in the sine can put an
    // arctangent on either side of the seam. The rows require +pi for both, and the 1e-9 tolerance
    // cannot hide a result of -pi, which is 2 pi away.
    const Case cases[] = {
        {"identity", CTransform3D(), {0, 0, 0, 0, 0, 0}},
        {"moved", make([](CTransform3D& t) { t.Translate(10, -20, 30, 0); }), {10, -20, 30, 0, 0, 0}},
        {"90 about Z", make([](CTransform3D& t) { t.RotateZ(kPi / 2, 0); }), {0, 0, 0, 0, 0, kPi / 2}},
        {"-90 about X", make([](CTransform3D& t) { t.RotateX(-kPi / 2, 0); }), {0, 0, 0, -kPi / 2, 0, 0}},
        {"30 about Y", make([](CTransform3D& t) { t.RotateY(kPi / 6, 0); }), {0, 0, 0, 0, kPi / 6, 0}},
        {"180 about X is +pi", make([](CTransform3D& t) { t.RotateX(kPi, 0); }), {0, 0, 0, kPi, 0, 0}},
        {"-180 about Z is +pi", make([](CTransform3D& t) { t.RotateZ(-kPi, 0); }), {0, 0, 0, 0, 0, kPi}},
        {"turned, then moved",
         make([](CTransform3D& t) {
             // With flag 0 the move follows the turn, so the position reads back as plain (1,2,3).
             // Flag 1 would turn the offset by 0.5 as well.
             t.RotateZ(0.5, 0);
             t.Translate(1, 2, 3, 0);
         }),
         {1, 2, 3, 0, 0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Placement p = Decompose(c.transform);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
        EXPECT_NEAR(p.z, c.expected.z, 1e-9);
        EXPECT_NEAR(p.ax, c.expected.ax, 1e-9);
        EXPECT_NEAR(p.ay, c.expected.ay, 1e-9);
        EXPECT_NEAR(p.az, c.expected.az, 1e-9);
    }
}
