/*
 * Checks how rotations, scalings, mirrors and moves combine in one transform and what applying it
 * does to a point. Each test chains building calls on a CTransform3D and maps a point through the
 * result. The last argument of a building call sets the order: 0 applies the new step after those
 * already present, 1 before them.
 */
#include "core/geometry/3d/CTransform3D.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

C3DPoint Mapped3D(const CTransform3D& t, double x, double y, double z)
{
    C3DPoint p(x, y, z);
    t.TransformPoint(p);
    return p;
}

void ExpectPoint3D(const C3DPoint& p, double x, double y, double z, const char* name = "")
{
    EXPECT_NEAR(p.x, x, 1e-12) << name;
    EXPECT_NEAR(p.y, y, 1e-12) << name;
    EXPECT_NEAR(p.z, z, 1e-12) << name;
}

}  // namespace

TEST(Transform3D, BeforeFlagChoosesTheOrder)
{
    CTransform3D after;
    // Turning first takes (1,0,0) to (0,1,0), and the move gives (1,1,0). With the move put before
    // the turn, the point goes to (2,0,0) and then to (0,2,0).
    after.RotateZ(kPi / 2, 0);
    after.Translate(1, 0, 0, 0);
    ExpectPoint3D(Mapped3D(after, 1, 0, 0), 1, 1, 0, "after");

    CTransform3D before;
    before.RotateZ(kPi / 2, 0);
    before.Translate(1, 0, 0, 1);
    ExpectPoint3D(Mapped3D(before, 1, 0, 0), 0, 2, 0, "before");
}

TEST(Transform3D, ElementaryOperations)
{
    // Each row starts from a new transform with a single step, so its order flag makes no
    // difference. A mirror at c maps v to 2c - v: y = 1 at -1 gives -3. Scaling about a centre
    // works on the offset from it: x = 2 gives 1 + 2 * (2 - 1) = 3.
    struct Case {
        const char* name;
        void (*build)(CTransform3D&);
        C3DPoint in, out;
    } cases[] = {
        {"rotate x", [](CTransform3D& t) { t.RotateX(kPi / 2, 0); }, {0, 1, 0}, {0, 0, 1}},
        {"rotate y", [](CTransform3D& t) { t.RotateY(kPi / 2, 0); }, {0, 0, 1}, {1, 0, 0}},
        {"rotate z", [](CTransform3D& t) { t.RotateZ(kPi / 2, 0); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate x about (0,1,1)",
         [](CTransform3D& t) { t.RotateXAbout(kPi, C3DPoint(0, 1, 1), 0); },
         {5, 2, 1},
         {5, 0, 1}},
        {"rotate y about (1,0,0)",
         [](CTransform3D& t) { t.RotateYAbout(kPi, C3DPoint(1, 0, 0), 1); },
         {2, 3, 0},
         {0, 3, 0}},
        {"scale", [](CTransform3D& t) { t.Scale(2, 3, 4, 0); }, {1, 1, 1}, {2, 3, 4}},
        {"scale about (1,1,1)",
         [](CTransform3D& t) { t.ScaleAbout(2, 2, 2, C3DPoint(1, 1, 1), 0); },
         {2, 0, 1},
         {3, -1, 1}},
        {"mirror x = 2", [](CTransform3D& t) { t.MirrorX(2, 0); }, {3, 1, 1}, {1, 1, 1}},
        {"mirror y = -1", [](CTransform3D& t) { t.MirrorY(-1, 0); }, {0, 1, 0}, {0, -3, 0}},
        {"mirror z = 5", [](CTransform3D& t) { t.MirrorZ(5, 0); }, {0, 0, 7}, {0, 0, 3}},
        {"translate", [](CTransform3D& t) { t.Translate(1, 2, 3, 1); }, {1, 1, 1}, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        CTransform3D t;
        c.build(t);
        ExpectPoint3D(Mapped3D(t, c.in.x, c.in.y, c.in.z), c.out.x, c.out.y, c.out.z, c.name);
    }
}

TEST(Transform3D, MultiplyOrder)
{
    CTransform3D move;
    move.Translate(0, 0, 10, 0);
    CTransform3D t;
    t.Scale(2, 2, 2, 0);
    CTransform3D a = t;
    // Flag 0 gives 1 * 2 + 10 = 12, and flag 1 below gives (1 + 10) * 2 = 22.
    a.Multiply(move, 0);  // scale, then move
    ExpectPoint3D(Mapped3D(a, 0, 0, 1), 0, 0, 12);
    CTransform3D b = t;
    b.Multiply(move, 1);  // move, then scale
    ExpectPoint3D(Mapped3D(b, 0, 0, 1), 0, 0, 22);
}

TEST(Transform3D, TransformPointResetsTheOtherMembers)
{
    CTransform3D t;
    t.Translate(1, 0, 0, 0);
    // The extra members start away from their expected values, so the test notices if one is
    // merely left alone.
    C3DPoint p(1, 2, 3, 4);
    p.mark = 1;
    p.state = 5;
    t.TransformPoint(p);
    ExpectPoint3D(p, 2, 2, 3);
    EXPECT_EQ(p.w, 0.0);
    EXPECT_EQ(p.mark, 0);
    EXPECT_EQ(p.state, 1);
}
