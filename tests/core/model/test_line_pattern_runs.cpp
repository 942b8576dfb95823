/*
 * Checks where CPrimitiveList puts dashes, gaps and joints when a CLinePattern is laid along
 * lines, arcs, circles and chains of pieces. The tests build a pattern, have the list turn
 * geometry into primitives, and compare scaled element lengths, primitive counts or the text from
 * Describe. Single shapes go through one AddStyled call. Chains need PreparePattern, then
 * BeginRun, then one advance per piece, and the position in the pattern carries over from piece to
 * piece.
 */
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/styles/CLinePattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each pair is an element's length and whether the pen is down; the offset stays 0, so dashes lie
// on the line itself. UpdateDerived has to follow the last change to the steps.
CLinePattern MakePattern(std::initializer_list<std::pair<double, bool>> elements, bool fit = false)
{
    CLinePattern p;
    p.solid = 0;
    p.penSteps.RemoveAll();
    for (const auto& [length, down] : elements)
        p.penSteps.AddPoint(length, 0.0, down ? 1 : 0);
    p.adjustLength = fit ? 1 : 0;
    p.UpdateDerived();
    return p;
}

// The primitives as text in absolute coordinates: "L x1 y1 x2 y2", "T x y",
// "A cx cy r start sweep", "C cx cy r".
std::vector<std::string> Describe(const CPrimitiveList& list)
{
    std::vector<std::string> out;
    const double ox = list.Origin().x;
    const double oy = list.Origin().y;
    char b[160];
    // Stored points are relative to the list's origin, so it is added back, but not to radii or
    // angles. Type 1 gives only an end point: it goes on from where the previous primitive
    // stopped.
    for (const CDrawPrimitive& p : list.Items()) {
        switch (p.type) {
        case 0: std::snprintf(b, sizeof b, "L %.3f %.3f %.3f %.3f", ox + p.f1, oy + p.f2, ox + p.f3, oy + p.f4); break;
        case 1: std::snprintf(b, sizeof b, "T %.3f %.3f", ox + p.f3, oy + p.f4); break;
        case 2: std::snprintf(b, sizeof b, "A %.3f %.3f %.3f %.3f %.3f", ox + p.f1, oy + p.f2, p.f5, p.f3, p.f4); break;
        case 3: std::snprintf(b, sizeof b, "C %.3f %.3f %.3f", ox + p.f1, oy + p.f2, p.f5); break;
        default: std::snprintf(b, sizeof b, "? %d", p.type);
        }
        out.emplace_back(b);
    }
    return out;
}

struct PatternRuns : ::testing::Test {
    // The member initialiser runs before the constructor body, so the old value is saved before
    // 1e-6 replaces it. The tolerance is global and would otherwise leak into later tests.
    double saved = LengthTolerance;
    PatternRuns() { LengthTolerance = 1e-6; }
    ~PatternRuns() override { LengthTolerance = saved; }
};

TEST_F(PatternRuns, DashesAlongALine)
{
    struct Case {
        const char* name;
        bool fit;
        std::vector<std::string> expected;
    };
    // Plain: a repeat is 3 long, so the fourth dash starts at 9 and is cut at 10. Fitted: 10 / 3
    // rounds to 3 repeats, the dash becomes 2 * 10 / 9 = 2.222, and the line ends with a whole
    // gap.
    const Case cases[] = {
        {"plain",
         false,
         {"L 0.000 0.000 2.000 0.000", "L 3.000 0.000 5.000 0.000", "L 6.000 0.000 8.000 0.000",
          "L 9.000 0.000 10.000 0.000"}},
        {"fitted", true, {"L 0.000 0.000 2.222 0.000", "L 3.333 0.000 5.556 0.000", "L 6.667 0.000 8.889 0.000"}},
    };
    for (const Case& c : cases) {
        const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}}, c.fit);
        CPrimitiveList list;
        list.AddStyledLine(0.0, 0.0, 10.0, 0.0, &pattern, 1.0, 1);
        EXPECT_EQ(Describe(list), c.expected) << c.name;
    }
}

TEST_F(PatternRuns, FitScalesElementsToAWholeNumberOfRepeats)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}}, true);
    CPrimitiveList list;
    list.PreparePattern(pattern, 10.0, 1.0);
    EXPECT_NEAR(list.ScaledLength(), 10.0 / 3.0, 1e-12);
    EXPECT_NEAR(list.ScaledElements().GetAt(0)->x, 2.222, 1e-3);
    EXPECT_NEAR(list.ScaledElements().GetAt(1)->x, 1.111, 1e-3);

    list.PreparePattern(pattern, 10.0, 2.0);  // n = trunc(10 / 6 + 0.5) = 2
    EXPECT_NEAR(list.ScaledLength(), 5.0, 1e-12);
}

TEST_F(PatternRuns, DashContinuesAroundACorner)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}});
    CPrimitiveList list;
    list.PreparePattern(pattern, -1.0, 1.0);
    // The first piece ends 0.5 into the second dash. The remaining 1.5 turn the corner as a "T",
    // followed by a gap to 2.5 and a dash to 4.5. The last argument is true only for the final
    // piece.
    list.BeginRun(0.0, 0.0, 1);
    list.AdvanceRun(3.5, 0.0, false, false);
    list.AdvanceRun(3.5, 5.0, false, true);
    const std::vector<std::string> expected = {"L 0.000 0.000 2.000 0.000", "L 3.000 0.000 3.500 0.000",
                                               "T 3.500 1.500", "L 3.500 2.500 3.500 4.500"};
    EXPECT_EQ(Describe(list), expected);
}

TEST_F(PatternRuns, ShortPiecesKeepThePhase)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}});
    CPrimitiveList list;
    list.PreparePattern(pattern, -1.0, 1.0);
    list.BeginRun(0.0, 0.0, 1);
    list.AdvanceRun(1.0, 0.0, false, false);
    // Shorter than the tolerance, this piece adds no primitive and must not restart the pattern.
    // The dash goes on to x = 2 and the next one runs from 3 to 4: three primitives. A restart at
    // x = 1 would leave two.
    list.AdvanceRun(1.0, 1e-8, false, false);
    list.AdvanceRun(4.0, 0.0, false, true);
    EXPECT_EQ(Describe(list).size(), 3u);
}

TEST_F(PatternRuns, WhenAPatternIsLaid)
{
    struct Case {
        const char* name;
        CLinePattern pattern;
        int primitives;  // on a line of 1e-4; -1: more than one (dashes)
    };
    // The limit is a repeat of ten times 1e-6: 5e-6 + 5e-6 reaches it, 4.9e-6 + 5e-6 = 9.9e-6 does
    // not. The checks after the loop pick patterns by index, so the order matters.
    const Case cases[] = {
        {"one element draws nothing", MakePattern({{2.0, true}}), 0},
        {"exactly ten tolerances is laid", MakePattern({{5e-6, true}, {5e-6, false}}), -1},
        {"just below is continuous", MakePattern({{4.9e-6, true}, {5e-6, false}}), 1},
    };
    for (const Case& c : cases) {
        CPrimitiveList list;
        list.AddStyledLine(0.0, 0.0, 1e-4, 0.0, &c.pattern, 1.0, 1);
        if (c.primitives < 0) {
            EXPECT_GT(list.GetCount(), 1) << c.name;
        } else {
            EXPECT_EQ(list.GetCount(), c.primitives) << c.name;
        }
    }
    EXPECT_TRUE(CPrimitiveList::PatternApplies(&cases[1].pattern));
    EXPECT_FALSE(CPrimitiveList::PatternApplies(&cases[2].pattern));

    CPrimitiveList continuous;
    continuous.AddStyledLine(0.0, 0.0, 10.0, 0.0, &cases[2].pattern, 1.0, 1);
    EXPECT_EQ(Describe(continuous), std::vector<std::string>{"L 0.000 0.000 10.000 0.000"});
    CPrimitiveList none;
    none.AddStyledLine(0.0, 0.0, 10.0, 0.0, nullptr, 1.0, 1);
    EXPECT_EQ(Describe(none), std::vector<std::string>{"L 0.000 0.000 10.000 0.000"});
}

TEST_F(PatternRuns, CircleStartsAtAngleZero)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}});
    CPrimitiveList list;
    list.AddStyledCircle(0.0, 0.0, 1.0, &pattern, 1.0, 1);
    const auto out = Describe(list);
    ASSERT_EQ(out.size(), 3u);  // dashes from 0, 3 and 6 rad; the last cut at 2 pi
    EXPECT_EQ(out[0], "A 0.000 0.000 1.000 0.000 2.000");
    EXPECT_EQ(out[2], "A 0.000 0.000 1.000 6.000 0.283");
}

TEST_F(PatternRuns, ArcRunsContinuePartialElements)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}});
    CPrimitiveList list;
    list.PreparePattern(pattern, -1.0, 1.0);
    list.BeginRun(1.0, 0.0, 1);
    // The end point passed in must match start plus sweep. The second piece turns back from 2.5 to
    // 1.5 rad, so its dash starts at 2.0 with a negative sweep.
    list.AdvanceRunArc(0.0, 0.0, 1.0, 0.0, 2.5, std::cos(2.5), std::sin(2.5), false, false);
    list.AdvanceRunArc(0.0, 0.0, 1.0, 2.5, -1.0, std::cos(1.5), std::sin(1.5), false, true);
    // The first piece ends 0.5 into the gap; the second finishes the gap and
    // draws the next dash's first 0.5.
    const std::vector<std::string> expected = {"A 0.000 0.000 1.000 0.000 2.000", "A 0.000 0.000 1.000 2.000 -0.500"};
    EXPECT_EQ(Describe(list), expected);
}

TEST_F(PatternRuns, NegativePhaseStartsInsideTheFirstDash)
{
    const CLinePattern pattern = MakePattern({{2.0, true}, {1.0, false}});
    CPrimitiveList list;
    // A phase of -0.5 skips the first 0.5 of the dash, leaving 1.5. The zero-length "L" only sets
    // the start point for the "T" that follows.
    list.AddStyledLinePhased(0.0, 0.0, 10.0, 0.0, &pattern, 1.0, 1, -0.5);
    const auto out = Describe(list);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], "L 0.000 0.000 0.000 0.000");
    EXPECT_EQ(out[1], "T 1.500 0.000");
}

TEST_F(PatternRuns, OffsetPatternsDrawZigzags)
{
    CLinePattern pattern;
    pattern.solid = 0;
    pattern.penSteps.RemoveAll();
    pattern.penSteps.AddPoint(1.0, 0.5, 1);
    pattern.penSteps.AddPoint(1.0, -0.5, 1);
    pattern.UpdateDerived();
    ASSERT_TRUE(pattern.hasOffsets);
    CPrimitiveList list;
    list.AddStyledLine(0.0, 0.0, 4.0, 0.0, &pattern, 1.0, 1);
    // The stroke begins at the first offset point, not at the line's start. The last point lands
    // on the line's end (4, 0) instead of at offset -0.5.
    const std::vector<std::string> expected = {"L 1.000 0.500 2.000 -0.500", "T 3.000 0.500", "T 4.000 0.000"};
    EXPECT_EQ(Describe(list), expected);
}

}  // namespace
