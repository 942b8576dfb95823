/*
 * Checks a 2D affine transform of two rows and three columns: how its steps combine, what is
 * derived from the matrix, how it is applied and how it is stored. Tests build a transform step by
 * step and compare mapped points with hand-worked coordinates, since these show both the matrix
 * and the order of the steps. Orientation and uniform scale are cached answers, so they are asked
 * for before and after changes. A stored transform takes one byte for identity and 49 otherwise,
 * and reading a cut one must leave the matrix as it was.
 */
#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CPoint2D Mapped(const CTransform2D& t, double x, double y)
{
    CPoint2D p(x, y);
    t.TransformXY(p);
    return p;
}

void ExpectPoint(const CPoint2D& p, double x, double y, const char* name = "")
{
    EXPECT_NEAR(p.x, x, 1e-12) << name;
    EXPECT_NEAR(p.y, y, 1e-12) << name;
}

// Takes the place of a device context: ApplyToDC needs just a SetWorldTransform that accepts this
// argument, and answer lets a test choose whether the call succeeds.
struct DeviceContextRecorder {
    bool SetWorldTransform(const CWorldTransform& xf)
    {
        received = xf;
        return answer;
    }
    CWorldTransform received;
    bool answer = true;
};

}  // namespace

TEST(Transform2D, NewTransformIsIdentity)
{
    const CTransform2D t;
    EXPECT_TRUE(t.IsIdentity());
    EXPECT_TRUE(t.IsTranslation());
    EXPECT_TRUE(t.KeepsOrientation());
    EXPECT_TRUE(t.IsUniformScale());
    EXPECT_EQ(t.Determinant(), 1.0);
    ExpectPoint(Mapped(t, 3, -4), 3, -4);
}

TEST(Transform2D, LaterStepsActAfterEarlierOnes)
{
    CTransform2D t;
    t.Translate(5, 0);
    t.Rotate(kPi / 2);
    // (1, 0) moves to (6, 0) and then turns to (0, 6); with the steps swapped it turns to (0, 1)
    // first and ends at (5, 1).
    ExpectPoint(Mapped(t, 1, 0), 0, 6);

    CTransform2D reversed;
    reversed.Rotate(kPi / 2);
    reversed.Translate(5, 0);
    ExpectPoint(Mapped(reversed, 1, 0), 5, 1);
}

TEST(Transform2D, ElementaryOperations)
{
    // The point (x, y) goes in and (ex, ey) must come out. A shear slides by the tangent of the
    // angle: (0, 1) at pi/4 goes to (-1, 1), its height kept. A tilt turns the axis and keeps its
    // length: (0, 1) at pi/6 goes to (-0.5, 0.866). The first argument of Shear is the y that
    // stays fixed, so (5, 2) doesn't move when it is 2.
    struct Case {
        const char* name;
        void (*build)(CTransform2D&);
        double x, y, ex, ey;
    } cases[] = {
        {"rotate about (1,1) by pi", [](CTransform2D& t) { t.RotateAbout(CPoint2D(1, 1), kPi); }, 2, 1, 0, 1},
        {"rotate about (2,3) keeps the centre", [](CTransform2D& t) { t.RotateAbout(CPoint2D(2, 3), 0.7); }, 2, 3, 2,
         3},
        {"scale about (1,1)", [](CTransform2D& t) { t.ScaleAbout(CPoint2D(1, 1), 2, 3); }, 2, 2, 3, 4},
        {"mirror in the x axis", [](CTransform2D& t) { t.MirrorAbout(CPoint2D(0, 0), CPoint2D(1, 0)); }, 3, 2, 3, -2},
        {"mirror in the diagonal", [](CTransform2D& t) { t.MirrorAbout(CPoint2D(0, 0), CPoint2D(2, 2)); }, 3, 1, 1, 3},
        {"mirror in x = 2", [](CTransform2D& t) { t.MirrorAbout(CPoint2D(2, 0), CPoint2D(2, 5)); }, 3, 7, 1, 7},
        {"shear slides x by y", [](CTransform2D& t) { t.Shear(0, kPi / 4); }, 0, 1, -1, 1},
        {"shear about y0 keeps that line", [](CTransform2D& t) { t.Shear(2, kPi / 4); }, 5, 2, 5, 2},
        {"vertical shear slides y by x", [](CTransform2D& t) { t.ShearVertical(0, kPi / 4); }, 1, 0, 1, 1},
        {"tilt turns the vertical", [](CTransform2D& t) { t.Tilt(0, kPi / 6); }, 0, 1, -0.5, std::sqrt(3) / 2},
        {"vertical tilt turns the horizontal", [](CTransform2D& t) { t.TiltVertical(0, kPi / 6); }, 1, 0,
         std::sqrt(3) / 2, 0.5},
        {"shear about a point along 90 degrees",
         [](CTransform2D& t) { t.ShearAbout(CPoint2D(0, 0), kPi / 2, kPi / 4); }, 1, 0, 1, 1},
        {"tilt about a point along 0 is a tilt", [](CTransform2D& t) { t.TiltAbout(CPoint2D(0, 0), 0, kPi / 6); }, 0, 1,
         -0.5, std::sqrt(3) / 2},
    };
    for (const auto& c : cases) {
        CTransform2D t;
        c.build(t);
        ExpectPoint(Mapped(t, c.x, c.y), c.ex, c.ey, c.name);
    }
}

TEST(Transform2D, MirrorReversesOrientation)
{
    CTransform2D t;
    EXPECT_TRUE(t.KeepsOrientation());
    t.MirrorAbout(CPoint2D(0, 0), CPoint2D(1, 0));
    EXPECT_FALSE(t.KeepsOrientation());
    t.MirrorAbout(CPoint2D(0, 0), CPoint2D(0, 1));
    EXPECT_TRUE(t.KeepsOrientation());  // two mirrors make a rotation
}

TEST(Transform2D, MirrorInCoincidingPointsChangesNothing)
{
    CTransform2D t;
    // Two equal points give no direction for a mirror line, so the call must leave the transform
    // as it is.
    t.MirrorAbout(CPoint2D(1, 1), CPoint2D(1, 1));
    ExpectPoint(Mapped(t, 3, 4), 3, 4);
}

TEST(Transform2D, ShearAndTiltAnglesAreClamped)
{
    const double limit = CTransform2D::kMaxShearAngle;
    // About 88.2 degrees, short of pi/2 (1.5708), where the tangent has no value and beyond which
    // it changes sign.
    EXPECT_EQ(limit, 1.5393804002589986);
    struct Case {
        const char* name;
        double (CTransform2D::*op)(double, double);
    } ops[] = {{"Shear", &CTransform2D::Shear},
               {"ShearVertical", &CTransform2D::ShearVertical},
               {"Tilt", &CTransform2D::Tilt},
               {"TiltVertical", &CTransform2D::TiltVertical}};
    for (const auto& op : ops) {
        CTransform2D t;
        // The return value is the angle really used, so a caller can tell that its own was cut.
        EXPECT_EQ((t.*op.op)(0, 1.6), limit) << op.name;
        EXPECT_EQ((t.*op.op)(0, -2.0), -limit) << op.name;
        EXPECT_EQ((t.*op.op)(0, 0.5), 0.5) << op.name;
    }
    CTransform2D a, b;
    a.Shear(0, 1.6);
    b.Shear(0, limit);
    ExpectPoint(Mapped(a, 2, 3), Mapped(b, 2, 3).x, Mapped(b, 2, 3).y);
    CTransform2D c;
    EXPECT_EQ(c.ShearAbout(CPoint2D(1, 2), 0.3, 3.0), limit);
    EXPECT_EQ(c.TiltAbout(CPoint2D(1, 2), 0.3, -3.0), -limit);
}

TEST(Transform2D, ElementAccess)
{
    CTransform2D t;
    // Reading outside the two rows and three columns answers 1.0 instead of failing; (0, 1) is a
    // real element and answers 0.0.
    EXPECT_EQ(t.GetElement(2, 0), 1.0);
    EXPECT_EQ(t.GetElement(0, 3), 1.0);
    EXPECT_EQ(t.GetElement(-1, 0), 1.0);
    EXPECT_EQ(t.GetElement(0, 1), 0.0);
    t.SetElement(0, 2, 7.0);
    EXPECT_EQ(t.GetElement(0, 2), 7.0);
    EXPECT_TRUE(t.IsTranslation());
    EXPECT_FALSE(t.IsIdentity());
    t.SetElement(5, 5, 9.0);  // out of range: nothing
    t.SetElement(1, -1, 9.0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.GetElement(r, c), (r == c) ? 1.0 : (r == 0 && c == 2 ? 7.0 : 0.0));
}

TEST(Transform2D, CachedFlagsFollowEveryChange)
{
    CTransform2D t;
    // Asking first fills the cached flags; without these calls the write below would have nothing
    // stale to expose.
    EXPECT_TRUE(t.KeepsOrientation());
    EXPECT_TRUE(t.IsUniformScale());
    t.SetElement(1, 1, -1.0);  // mirror in x by element write
    EXPECT_FALSE(t.KeepsOrientation());
    EXPECT_TRUE(t.IsUniformScale());  // uniform scale with y mirrored
    t.SetElement(1, 1, 2.0);
    EXPECT_TRUE(t.KeepsOrientation());
    EXPECT_FALSE(t.IsUniformScale());
    CTransform2D copy;
    copy.Assign(t);
    EXPECT_FALSE(copy.IsUniformScale());
    t.SetIdentity();
    EXPECT_TRUE(t.IsUniformScale());
}

TEST(Transform2D, UniformScaleTest)
{
    // Uniform here is stricter than keeping proportions: rotations answer false, the half turn
    // included, while a scale of (2, -2) answers true. Translation doesn't count, so the second
    // case passes although its offset ends at (-3.5, -4).
    struct Case {
        const char* name;
        void (*build)(CTransform2D&);
        bool uniform;
    } cases[] = {
        {"identity", [](CTransform2D&) {}, true},
        {"uniform scale and move",
         [](CTransform2D& t) {
             t.ScaleAbout(CPoint2D(3, 4), 2.5, 2.5);
             t.Translate(1, 2);
         },
         true},
        {"uniform scale, y mirrored", [](CTransform2D& t) { t.ScaleAbout(CPoint2D(0, 0), 2, -2); }, true},
        {"rotation", [](CTransform2D& t) { t.Rotate(0.3); }, false},
        {"half turn", [](CTransform2D& t) { t.Rotate(kPi); }, false},
        {"unequal scale", [](CTransform2D& t) { t.ScaleAbout(CPoint2D(0, 0), 2, 3); }, false},
        {"shear", [](CTransform2D& t) { t.Shear(0, 0.2); }, false},
    };
    for (const auto& c : cases) {
        CTransform2D t;
        c.build(t);
        EXPECT_EQ(t.IsUniformScale(), c.uniform) << c.name;
        EXPECT_EQ(t.IsUniformScale(), c.uniform) << c.name << " (cached)";
    }
}

TEST(Transform2D, ApplyingToPointsVectorsAndAngles)
{
    CTransform2D t;
    t.Rotate(kPi / 2);
    t.Translate(10, 0);

    CPoint2D p(1, 0, 0);
    p.tag1 = 7;
    p.tag2 = 8;
    p.value = 3.5;
    // Copied before the first mapping, so both calls start from the same tags, flag and value:
    // TransformPoint resets them while TransformXY touches the coordinates alone.
    CPoint2D q = p;
    t.TransformPoint(p);
    ExpectPoint(p, 10, 1);
    EXPECT_EQ(p.tag1, -1);
    EXPECT_EQ(p.tag2, -1);
    EXPECT_EQ(p.flag, 1);
    EXPECT_EQ(p.value, 0.0);

    t.TransformXY(q);
    ExpectPoint(q, 10, 1);
    EXPECT_EQ(q.tag1, 7);
    EXPECT_EQ(q.flag, 0);
    EXPECT_EQ(q.value, 3.5);

    double vx = 1, vy = 0;
    t.TransformVector(vx, vy);  // no translation
    EXPECT_NEAR(vx, 0, 1e-12);
    EXPECT_NEAR(vy, 1, 1e-12);

    double angle = 0.0;
    t.TransformAngle(angle);
    EXPECT_NEAR(angle, kPi / 2, 1e-12);

    CTransform2D s;
    s.ScaleAbout(CPoint2D(5, 5), 2, 1);
    // Direction (1, 1) of length sqrt(2) becomes (2, 1), which gives angle atan2(1, 2) and length
    // sqrt(5); the centre (5, 5) has no effect on a direction.
    double a = kPi / 4, len = std::sqrt(2.0);
    s.TransformAngleLength(a, len);
    EXPECT_NEAR(a, std::atan2(1.0, 2.0), 1e-12);
    EXPECT_NEAR(len, std::sqrt(5.0), 1e-12);
}

TEST(Transform2D, DeviceContextAndPathMatrix)
{
    CTransform2D t;
    t.Rotate(kPi / 2);
    t.Translate(3, 4);
    // The first row goes to a, b and tx and the second to c, d and ty, without a sign change.
    const PathMatrix m = t.ToPathMatrix();
    EXPECT_EQ(m.a, t.GetElement(0, 0));
    EXPECT_EQ(m.b, t.GetElement(0, 1));
    EXPECT_EQ(m.tx, 3.0);
    EXPECT_EQ(m.c, t.GetElement(1, 0));
    EXPECT_EQ(m.d, t.GetElement(1, 1));
    EXPECT_EQ(m.ty, 4.0);

    DeviceContextRecorder dc;
    EXPECT_TRUE(t.ApplyToDC(dc));
    // The world transform holds floats and takes the off-diagonal elements with their sign
    // reversed: the quarter turn's m10 = 1 arrives as -1 and m01 = -1 as 1.
    EXPECT_FLOAT_EQ(dc.received.eM11, static_cast<float>(t.GetElement(0, 0)));
    EXPECT_FLOAT_EQ(dc.received.eM12, -1.0f);  // -m10
    EXPECT_FLOAT_EQ(dc.received.eM21, 1.0f);   // -m01
    EXPECT_FLOAT_EQ(dc.received.eDx, 3.0f);
    EXPECT_FLOAT_EQ(dc.received.eDy, 4.0f);
    dc.answer = false;
    EXPECT_FALSE(t.ApplyToDC(dc));
}

TEST(Transform2D, ApplyToPathMapsThePathRecord)
{
    CTransform2D t;
    t.Translate(5, 0);
    t.Rotate(kPi / 2);
    PathObjPtr line(path_line_new(PathPoint{1, 0}, PathPoint{2, 0}));
    ASSERT_NE(line, nullptr);
    // The path is changed in place and the same pointer comes back, so line still owns it.
    EXPECT_EQ(t.ApplyToPath(line.get()), line.get());
    PathPoint start{};
    ASSERT_TRUE(path_start_point(line.get(), &start));
    EXPECT_NEAR(start.x, 0.0, 1e-12);
    EXPECT_NEAR(start.y, 6.0, 1e-12);
    EXPECT_EQ(t.ApplyToPath(nullptr), nullptr);
}

TEST(Transform2D, IdentityIsWrittenAsOneByte)
{
    CMioMemFile file;
    CTransform2D identity;
    identity.Translate(1e-9, 0);  // within the identity tolerance
    ASSERT_TRUE(identity.Write(file));
    // The near-identity offset isn't stored, so reading gives exactly 0.0 for it rather than 1e-9.
    EXPECT_EQ(file.GetLength(), 1u);
    EXPECT_EQ(file.Data()[0], 1);

    file.SeekToBegin();
    CTransform2D read;
    read.Translate(5, 5);
    ASSERT_TRUE(read.Read(file));
    EXPECT_TRUE(read.IsIdentity());
    EXPECT_EQ(read.GetElement(0, 2), 0.0);
    EXPECT_TRUE(read.IsUniformScale());
}

TEST(Transform2D, GeneralTransformRoundTrips)
{
    CTransform2D t;
    t.Rotate(0.3);
    t.ScaleAbout(CPoint2D(1, 2), 2, -3);
    t.Translate(4, 5);
    CMioMemFile file;
    t.Write(file);
    // A zero byte and six 8-byte elements, starting with (0, 0): 1 + 6 * 8 = 49.
    ASSERT_EQ(file.GetLength(), 49u);
    EXPECT_EQ(file.Data()[0], 0);
    double first = 0;
    std::memcpy(&first, file.Data() + 1, 8);
    EXPECT_EQ(first, t.GetElement(0, 0));

    file.SeekToBegin();
    CTransform2D read;
    ASSERT_TRUE(read.Read(file));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(read.GetElement(r, c), t.GetElement(r, c));
    EXPECT_FALSE(read.KeepsOrientation());
    EXPECT_FALSE(file.Failed());
}

TEST(Transform2D, TruncatedBlockIsAFormatError)
{
    CTransform2D t;
    t.Translate(4, 5);
    CMioMemFile full;
    t.Write(full);
    // No flag byte; the flag alone; two elements and 3 bytes of the third (1 + 16 + 3 = 20); one
    // byte short of 49.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{48}}) {
        std::vector<uint8_t> bytes(full.Data(), full.Data() + cut);
        CMioMemFile file(bytes, 0);
        CTransform2D read;
        // A matrix unlike both identity and the stored one shows whether a failed read changes any
        // element.
        read.Rotate(1.0);
        const CTransform2D before = read;
        EXPECT_FALSE(read.Read(file)) << cut;
        EXPECT_TRUE(file.Failed()) << cut;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(read.GetElement(r, c), before.GetElement(r, c)) << cut;
    }
}
