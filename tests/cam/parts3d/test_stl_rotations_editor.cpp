// The rotations chosen by hand: sections and lists, picks in the section
// view, typed angles, deletions, the OK rule, the efficiency text, and the
// two pictures (section view and the angle graph of twisted rotations).

#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartRotationsEditor.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// A 40 x 40 x 100 box centred on the axis, with n even rotations.
void MakePart(CStlPart& part, int rotations)
{
    part.solid.MakeBox(40, 40, 100);
    part.solid.Reset();
    part.CenterOnAxis();
    part.rotationsNumber = rotations;
    part.rotations.SetEven(rotations);
}

std::vector<double> AnglesDegrees(const CStlPart& part)
{
    std::vector<double> out;
    for (int k = 0; k < part.rotations.GetSize(); ++k)
        out.push_back(std::round(part.rotations[k].angle / kDeg * 100.0) / 100.0);
    return out;
}

int CountColoured(const CQVKCurves& curves, int colour)
{
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        n += curves.GetAt(i)->color == colour ? 1 : 0;
    return n;
}

}  // namespace

TEST(StlRotationsEditor, StartsOnTheMiddleOfTwentyOneSectionsWithACustomList)
{
    CStlPart part;
    MakePart(part, 4);
    CStlRotationsEditor editor(part, false);
    ASSERT_TRUE(editor.Start());
    EXPECT_EQ(editor.Sections().GetSize(), 21);
    EXPECT_EQ(editor.CurrentSection(), 10);
    EXPECT_EQ(part.rotations.custom, 1);
    EXPECT_EQ(part.rotations.twisted, 0);
    const std::vector<std::string> sections = editor.SectionEntries();
    ASSERT_EQ(sections.size(), 21u);
    EXPECT_EQ(sections[10].rfind("#11 - z: 50.00", 0), 0u) << sections[10];
    const std::vector<std::string> rotations = editor.RotationEntries();
    ASSERT_EQ(rotations.size(), 4u);
    EXPECT_EQ(rotations[1], "#2 = 90.00\xC2\xB0");
    EXPECT_EQ(editor.CurrentRotation(), 0);
}

TEST(StlRotationsEditor, PicksAddChangeDeleteOrDoNothing)
{
    // Directions of the double-click about the preview's centre.
    const double up = kPi / 2, upRight = kPi / 4, down = -kPi / 2;
    const struct {
        const char* name;
        RotationPickAction action;
        int current;
        double direction;
        bool changed;
        std::vector<double> angles;
        int currentAfter;
    } cases[] = {
        {"add straight up", RotationPickAction::Add, 0, up, true, {0, 90, 180, 270}, 3},
        {"add up and right", RotationPickAction::Add, 0, upRight, true, {0, 90, 180, 315}, 3},
        {"change the current", RotationPickAction::Change, 1, up, true, {0, 180, 270}, 2},
        {"change without a current", RotationPickAction::Change, -1, up, false, {0, 90, 180}, -1},
        {"delete within a tenth of a radian", RotationPickAction::DeletePicked, 2, down + 0.05, true, {0, 180}, 1},
        {"delete too far", RotationPickAction::DeletePicked, 2, -kPi / 4, false, {0, 90, 180}, 2},
        {"nothing", RotationPickAction::Nothing, 0, up, false, {0, 90, 180}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStlPart part;
        MakePart(part, 3);
        // 0, 90 and 180 degrees.
        part.rotations[1].angle = kPi / 2;
        part.rotations[2].angle = kPi;
        CStlRotationsEditor editor(part, false);
        ASSERT_TRUE(editor.Start());
        editor.SetCurrentRotation(c.current);
        EXPECT_EQ(editor.Pick(c.action, c.direction), c.changed);
        EXPECT_EQ(AnglesDegrees(part), c.angles);
        EXPECT_EQ(editor.CurrentRotation(), c.currentAfter);
    }
}

TEST(StlRotationsEditor, TypedAnglesDeletionsAndTheOkRule)
{
    CStlPart part;
    MakePart(part, 6);
    CStlRotationsEditor editor(part, false);
    ASSERT_TRUE(editor.Start());
    // 370 degrees is 10 degrees.
    editor.SetCurrentRotation(5);
    ASSERT_TRUE(editor.SetCurrentAngle(370.0));
    EXPECT_EQ(AnglesDegrees(part), (std::vector<double>{0, 10, 60, 120, 180, 240}));
    EXPECT_EQ(editor.CurrentRotation(), 1);
    EXPECT_EQ(editor.RotationEntries()[1], "#2 = 10.00\xC2\xB0");
    // Every rotation got its cut path back.
    for (int k = 0; k < part.rotations.GetSize(); ++k)
        EXPECT_GT(part.rotations[k].cutPath.GetSize(), 1) << k;
    // Deleting entry 5 selects entry 4; deleting the first selects the first.
    editor.SetCurrentRotation(5);
    ASSERT_TRUE(editor.DeleteCurrent());
    EXPECT_EQ(editor.CurrentRotation(), 4);
    editor.SetCurrentRotation(0);
    ASSERT_TRUE(editor.DeleteCurrent());
    EXPECT_EQ(editor.CurrentRotation(), 0);
    EXPECT_EQ(part.rotations.GetSize(), 4);
    EXPECT_TRUE(editor.Accept());
    editor.DeleteAll();
    EXPECT_EQ(editor.CurrentRotation(), -1);
    EXPECT_FALSE(editor.DeleteCurrent());
    EXPECT_FALSE(editor.SetCurrentAngle(10.0));
    EXPECT_FALSE(editor.Accept());
    for (double a : {0.0, 120.0, 240.0})
        part.rotations.AddNew()->angle = a * kDeg;
    EXPECT_TRUE(editor.Accept());
}

TEST(StlRotationsEditor, EfficiencyOfTheSectionAndOfAll)
{
    CStlPart part;
    MakePart(part, 4);
    CStlRotationsEditor editor(part, false);
    ASSERT_TRUE(editor.Start());
    ASSERT_TRUE(editor.Recompute());
    // Four wires tangent to a square leave the square itself (the outline
    // traced from the picture lies a hair inside).
    double actual = 0.0, total = 0.0;
    ASSERT_EQ(std::sscanf(editor.EfficiencyText().c_str(), "Cut Efficiency: actual section = %lf%% - Total = %lf%%",
                          &actual, &total),
              2)
        << editor.EfficiencyText();
    EXPECT_NEAR(actual, 100.0, 0.5);
    EXPECT_NEAR(total, 100.0, 0.5);
    // Without rotations only the frame around the solid cuts.
    editor.DeleteAll();
    EXPECT_EQ(editor.EfficiencyText().rfind("Cut Efficiency: actual section = ", 0), 0u);
    EXPECT_NE(editor.EfficiencyText().find("Total"), std::string::npos);
    EXPECT_EQ(editor.EfficiencyText().find("100.00%"), std::string::npos);
}

TEST(StlRotationsEditor, SectionViewDrawsEveryRotationAndTheCurrentCut)
{
    CStlPart part;
    MakePart(part, 4);
    CStlRotationsEditor editor(part, false);
    ASSERT_TRUE(editor.Start());
    ASSERT_TRUE(editor.Recompute());
    editor.SetCurrentRotation(1);
    CQVKCurves view;
    editor.BuildSectionView(view, {false, true});
    // Four rotation lines, the current one again with the wide pen.
    int wide = 0;
    for (int i = 0; i < view.GetSize(); ++i)
        wide += view.GetAt(i)->CutAttributes().penWidth == kStlCurrentRotationPenWidth ? 1 : 0;
    EXPECT_EQ(CountColoured(view, kStlRotationLineColour), 5);
    EXPECT_EQ(wide, 1);
    // The current rotation's wire on the section and the green cut region.
    EXPECT_GE(CountColoured(view, kStlRotationOutlineColour), 1);
    EXPECT_GE(CountColoured(view, kStlCutRegionColour), 1);
    CQVKCurves plain;
    editor.BuildSectionView(plain, {true, false});
    EXPECT_EQ(CountColoured(plain, kStlCutRegionColour), 0);
    EXPECT_GE(CountColoured(plain, kStlOtherSectionsFill), 21);
}

TEST(StlRotationsEditor, TwistedListsReadAnglesAtTheSectionAndGraphThem)
{
    CStlPart part;
    MakePart(part, 3);
    part.rotations[0].AddTwistPoint(0.1, 0, 100);
    part.rotations[0].AddTwistPoint(0.5, 100, 100);
    part.rotations[0].mainRotation = 1;
    CStlRotationsEditor editor(part, true);
    ASSERT_TRUE(editor.Start());
    EXPECT_EQ(part.rotations.twisted, 1);
    EXPECT_GE(part.mainRotationsNumber, 0);
    const std::vector<std::string> entries = editor.RotationEntries();
    ASSERT_EQ(entries.size(), 3u);
    // Halfway up the law, 0.3 rad.
    EXPECT_EQ(entries[0], "#1 = 17.19\xC2\xB0 M");
    CQVKCurves graph;
    editor.BuildAngleGraph(graph);
    std::vector<std::string> labels;
    for (int i = 0; i < graph.GetSize(); ++i)
        if (graph.GetAt(i)->GetKind() == CurveKind::Text)
            labels.push_back(GetTextContent(*graph.GetAt(i)));
    // 0 to 360 degrees labelled every quarter turn, 21 heights.
    for (const char* l : {"0\xC2\xB0", "90\xC2\xB0", "180\xC2\xB0", "270\xC2\xB0", "360\xC2\xB0"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), l), labels.end()) << l;
    EXPECT_EQ(labels.size(), 5u + 21u);
    // A pick deletes the rotation whose stored angle (0 here) lies within a
    // tenth of a radian; doing nothing does nothing.
    EXPECT_FALSE(editor.Pick(RotationPickAction::Nothing, -0.05));
    EXPECT_EQ(part.rotations.GetSize(), 3);
    EXPECT_TRUE(editor.Pick(RotationPickAction::DeletePicked, -0.05));
    EXPECT_EQ(part.rotations.GetSize(), 2);
}
