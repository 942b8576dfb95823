// Rotations of an STL part: even spacing, normalising, twist laws, the
// rotation list in the parameter file and the pick on the twisted plan.

#include "cam/parts3d/CStlRotation.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Checks the list of rotations of an STL part, from single angles to twist laws that vary with
// height. Angles are in radians; a law stores the angle as x and the height as y, scaled so that
// the full height is 1000. Most checks fill an array by hand, run one operation and compare the
// remaining angles. Normalize, the nearest lookups and the pick must treat the angle as cyclic, so
// values just below a full turn lie close to zero. The file and copy tests establish which parts
// of a rotation travel with the list.
constexpr double kPi = std::numbers::pi;

std::vector<double> Angles(const CStlRotationArray& a)
{
    std::vector<double> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].angle);
    return out;
}

// Replaces the rotations but not the list's own switches: tests set twisted or custom before
// calling this and rely on them afterwards.
void SetAngles(CStlRotationArray& a, const std::vector<double>& angles)
{
    a.DeleteAll();
    for (double v : angles)
        a.AddNew()->angle = v;
}

}  // namespace

TEST(StlRotations, SetEvenSpacesTheAnglesEvenly)
{
    CStlRotationArray a;
    a.SetEven(16);
    ASSERT_EQ(a.GetSize(), 16);
    // The spacing is a full turn divided by the count, so 16 rotations end at 15 x 22.5 = 337.5
    // degrees and the full turn does not repeat the first angle.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a[k].angle, k * 22.5 * kPi / 180.0, 1e-12);
    // A count of zero or less empties the list, dropping the rotations already there.
    a.SetEven(0);
    EXPECT_TRUE(a.IsEmpty());
    a.SetEven(-3);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(StlRotations, NormalizeWrapsSortsAndDropsNearDuplicates)
{
    struct Case {
        const char* name;
        std::vector<double> in;
        // When this is set, angles that nearly coincide are both kept: 1.0 and 1.0005 stay side by
        // side instead of becoming one.
        int twisted;
        std::vector<double> out;
    };
    const std::vector<Case> cases = {
        {"wrap, sort, duplicate", {6.3, -0.1, 1.0, 1.0005}, 0, {6.3 - 2 * kPi, 1.0, 2 * kPi - 0.1}},
        {"twisted keeps duplicates", {6.3, -0.1, 1.0, 1.0005}, 1, {6.3 - 2 * kPi, 1.0, 1.0005, 2 * kPi - 0.1}},
        {"last one turn from the first", {0.0, 3.0, 2 * kPi - 0.0005}, 0, {0.0, 3.0}},
        {"one turn only is taken off", {4 * kPi + 1.0}, 0, {2 * kPi + 1.0}},
        {"already clean", {0.5, 1.5, 2.5}, 0, {0.5, 1.5, 2.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlRotationArray a;
        a.twisted = c.twisted;
        SetAngles(a, c.in);
        // Wrapping has to precede sorting: -0.1 becomes 6.1832 and moves from first to last. Only
        // one turn is added or taken off, so 4 pi + 1 stays above a full turn; callers must not
        // count on a result below 2 pi for such input.
        a.Normalize();
        const std::vector<double> got = Angles(a);
        ASSERT_EQ(got.size(), c.out.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-12) << i;
    }
    // The first case's figures as they read.
    CStlRotationArray a;
    SetAngles(a, {6.3, -0.1, 1.0, 1.0005});
    a.Normalize();
    EXPECT_NEAR(a[0].angle, 0.0168, 1e-4);
    EXPECT_NEAR(a[2].angle, 6.1832, 1e-4);
}

TEST(StlRotations, WrapShiftsTheTwistLawWithTheAngle)
{
    CStlRotationArray a;
    CStlRotation* r = a.AddNew();
    r->angle = -0.5;
    // Starts a constant law at -0.5. If Normalize wrapped only the plain angle, the height lookup
    // below would still read -0.5 from the law.
    r->SetTwisted(true);
    a.twisted = 1;
    a.Normalize();
    EXPECT_NEAR(r->angle, 2 * kPi - 0.5, 1e-12);
    EXPECT_NEAR(r->GetAngleAt(50.0, 100.0), 2 * kPi - 0.5, 1e-12);
}

TEST(StlRotations, TwistLawGivesTheAngleAtAHeight)
{
    CStlRotation r;
    r.angle = 0.1;
    r.AddTwistPoint(0.1, 0.0, 200.0);
    // The arguments are angle, height and full height. Halfway up, the law gives 0.1 + 0.5 x (0.5
    // - 0.1) = 0.3. Adding points also switches the rotation to twisted, as checked next.
    r.AddTwistPoint(0.5, 200.0, 200.0);
    EXPECT_EQ(r.twisted, 1);
    EXPECT_NEAR(r.GetAngleAt(100.0, 200.0), 0.3, 1e-12);
    EXPECT_NEAR(r.GetAngleAt(0.0, 200.0), 0.1, 1e-12);
    EXPECT_NEAR(r.GetAngleAt(200.0, 200.0), 0.5, 1e-12);
    // Outside the law's heights the plain angle answers.
    EXPECT_NEAR(r.GetAngleAt(250.0, 200.0), 0.1, 1e-12);
    EXPECT_NEAR(r.GetAngleAt(-10.0, 200.0), 0.1, 1e-12);
    // Not twisted: the plain angle everywhere.
    r.twisted = 0;
    EXPECT_NEAR(r.GetAngleAt(100.0, 200.0), 0.1, 1e-12);
}

TEST(StlRotations, AddTwistPointUnwrapsAgainstTheLastAngle)
{
    CStlRotation r;
    r.AddTwistPoint(3.0, 0.0, 100.0);
    // From 3.0 to -3.0 is a jump of 6, more than half a turn, so a full turn is added and the law
    // continues at 3.2831, only 0.2831 further on. Without this the wire would swing almost all
    // the way round between the two heights.
    r.AddTwistPoint(-3.0, 100.0, 100.0);
    ASSERT_EQ(r.twistLaw.GetSize(), 2);
    EXPECT_NEAR(r.twistLaw.GetAt(1)->x, -3.0 + 2 * kPi, 1e-12);
    EXPECT_NEAR(r.twistLaw.GetAt(1)->x, 3.2831, 1e-4);
    EXPECT_NEAR(r.lastTwistAngle, 3.2831, 1e-4);
    // The law stays sorted by height whatever the order of the points.
    r.AddTwistPoint(3.1, 50.0, 100.0);
    // The point at height 50 of 100 was added last but sits between the others, at 500 on the
    // law's scale.
    EXPECT_DOUBLE_EQ(r.twistLaw.GetAt(1)->y, 500.0);
}

TEST(StlRotations, SetTwistedStartsAConstantLaw)
{
    CStlRotation r;
    r.angle = 1.25;
    r.SetTwisted(true);
    ASSERT_EQ(r.twistLaw.GetSize(), 2);
    EXPECT_DOUBLE_EQ(r.twistLaw.GetAt(0)->y, 0.0);
    EXPECT_DOUBLE_EQ(r.twistLaw.GetAt(1)->y, 1000.0);
    EXPECT_NEAR(r.GetAngleAt(33.0, 100.0), 1.25, 1e-12);
    ASSERT_EQ(r.twistGraph.GetSize(), 2);
    // The graph's points carry the angle times 100, so 1.25 is drawn at 125.
    EXPECT_DOUBLE_EQ(r.twistGraph.GetAt(0)->x, 125.0);
}

TEST(StlRotations, BracketAndNearestLookups)
{
    CStlRotationArray a;
    // An empty list has no nearest entry and no bracket; callers must test for -1 or false before
    // using an index.
    EXPECT_EQ(a.FindNearestAngle(1.0), -1);
    int below = 0, above = 0;
    EXPECT_FALSE(a.FindBracket(1.0, below, above));
    SetAngles(a, {0.0, 1.0, 2.0, 3.0});
    EXPECT_EQ(a.FindNearestAngle(1.4), 1);
    EXPECT_EQ(a.FindNearestAngle(1.5), 1);  // first on ties
    ASSERT_TRUE(a.FindBracket(1.6, below, above));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 2);
    ASSERT_TRUE(a.FindBracket(1.0, below, above));  // on a candidate: t = 0 from below
    EXPECT_EQ(below, 1);
    // Past the last angle the bracket closes round the turn, so the upper index, 0, is smaller
    // than the lower one, 3.
    ASSERT_TRUE(a.FindBracket(5.0, below, above));  // beyond the last: last and first
    EXPECT_EQ(below, 3);
    EXPECT_EQ(above, 0);
    EXPECT_TRUE(a.HasAngleNear(2.0005, 0.001));
    EXPECT_FALSE(a.HasAngleNear(2.002, 0.001));
    for (int i = 0; i < a.GetSize(); ++i)
        a[i].lastTwistAngle = a[i].angle;
    a[0].lastTwistAngle = 0.1;
    // Seen from 0 this angle is 0.05 away across the full turn, nearer than the 0.1 of entry 0. A
    // plain difference would pick entry 0.
    a[3].lastTwistAngle = 2 * kPi - 0.05;
    EXPECT_EQ(a.FindNearestLastTwistIndex(0.0), 3);  // cyclic distance
}

TEST(StlRotations, RotationListRoundTripsThroughTheParameterFile)
{
    const std::filesystem::path ini = TestHome() / "Main.ini";
    CStlRotationArray a;
    a.custom = 1;
    a.twisted = 1;
    SetAngles(a, {0.25, 2.5});
    a[0].AddTwistPoint(0.25, 0.0, 100.0);
    a[0].AddTwistPoint(0.75, 100.0, 100.0);
    a[1].SetTwisted(true);
    ASSERT_TRUE(a.WriteIni(ini));

    const IniFilePath store(ini);
    EXPECT_EQ(store.IniReadInt("RotazioniStl", "Num", 0), 2);
    EXPECT_EQ(store.IniReadInt("RotazioniStl#0", "AngSuZNorm_NumPunti", 0), 2);
    // Each rotation has its own section, numbered from zero, and its angle is written as text with
    // eight decimals.
    EXPECT_EQ(store.IniReadString("RotazioniStl#1", "Angolo", ""), "2.50000000");

    CStlRotationArray b;
    ASSERT_TRUE(b.ReadIni(ini));
    EXPECT_EQ(b.custom, 1);
    EXPECT_EQ(b.twisted, 1);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_NEAR(b[0].GetAngleAt(50.0, 100.0), 0.5, 1e-9);
    EXPECT_NEAR(b[1].GetAngleAt(50.0, 100.0), 2.5, 1e-9);

    // A list that is not custom reads nothing more: the rotations stay.
    store.IniWriteInt("RotazioniStl", "RotazioniCustom", 0);
    CStlRotationArray c;
    SetAngles(c, {1.0, 2.0, 3.0});
    ASSERT_TRUE(c.ReadIni(ini));
    EXPECT_EQ(c.GetSize(), 3);
}

TEST(StlRotations, CopyDefinitionTakesSwitchesAndDefinitionsOnly)
{
    CStlRotationArray a;
    a.custom = 1;
    SetAngles(a, {0.5});
    a[0].sectionContour.AddPoint(1.0, 2.0);
    a[0].cutPath.AddPoint(3.0, 4.0);
    CStlRotationArray b;
    // The two copies complement each other: this one takes the custom switch and the section
    // contour but leaves the cut path, while CopyFrom below takes the cut path and leaves the
    // switch.
    b.CopyDefinitionFrom(a);
    EXPECT_EQ(b.custom, 1);
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b[0].sectionContour.GetSize(), 1);
    EXPECT_TRUE(b[0].cutPath.IsEmpty());
    CStlRotationArray c;
    c.CopyFrom(a);
    EXPECT_EQ(c.custom, 0);
    EXPECT_EQ(c[0].cutPath.GetSize(), 1);
}

TEST(StlRotations, TwistedPickDeletesOnlyTheNearestWithinTheTolerance)
{
    struct Case {
        const char* name;
        TwistedPickAction action;
        double pick;
        std::vector<double> left;
    };
    // "Delete picked rotation" once appended a rotation instead; "Do Nothing" did the same.
    const std::vector<Case> cases = {
        {"delete the nearest", TwistedPickAction::DeletePicked, 1.05, {0.0, 2.0, 3.0}},
        {"nothing near enough", TwistedPickAction::DeletePicked, 1.5, {0.0, 1.0, 2.0, 3.0}},
        {"across the full turn", TwistedPickAction::DeletePicked, 2 * kPi - 0.02, {1.0, 2.0, 3.0}},
        {"do nothing", TwistedPickAction::DoNothing, 1.0, {0.0, 1.0, 2.0, 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlRotationArray a;
        SetAngles(a, {0.0, 1.0, 2.0, 3.0});
        // A pick of 1.05 is 0.05 from an entry and deletes it; 1.5 is 0.5 from its neighbours and
        // deletes nothing. The pick just below a full turn is 0.02 from the entry at 0.
        const bool changed = ApplyTwistedPick(a, c.action, c.pick);
        EXPECT_EQ(changed, c.left.size() != 4);
        // Exact comparison is right here, because the surviving angles must not be touched.
        EXPECT_EQ(Angles(a), c.left);
    }
}

TEST(StlRotations, AngleHelpers)
{
    EXPECT_NEAR(AngleDifference(0.1, 2 * kPi - 0.1), 0.2, 1e-12);
    // The shorter way round counts: 3.0 and -3.0 differ by 6 directly but by about 0.283 across
    // the turn.
    EXPECT_NEAR(AngleDifference(3.0, -3.0), 2 * kPi - 6.0, 1e-12);
    // The results fit a quarter turn less the pick, with a full turn added when that is not
    // positive: pi / 2 gives 0 and so 2 pi, and pi gives -pi / 2 and so 3 pi / 2.
    EXPECT_NEAR(AngleFromPreviewPick(kPi / 2.0), 2 * kPi, 1e-12);  // a full turn is not reduced
    EXPECT_NEAR(AngleFromPreviewPick(0.0), kPi / 2.0, 1e-12);
    EXPECT_NEAR(AngleFromPreviewPick(kPi), 3.0 * kPi / 2.0, 1e-12);
}
