/*
 * Checks how formulas are sampled into the points of a polyline, first on the logic alone and then
 * through the dialogs. A sample starts from formulas, a range and a count; it checks the range,
 * puts each value of the variable into the formula text, evaluates it and collects the points.
 * Only a successful sample writes its values to the settings, and refusals reach the test reporter
 * as messages. The settings file and the reporter's message list are shared state, and several
 * tests count on finding both empty when they start.
 */
#include "ui/dialogs/CDialMathPline.h"
#include "ui/framework/EditControls.h"
#include "ui/dialogs/MathPlineLogic.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The index must lie within the list, as the element is dereferenced unchecked. The reference is
// good only as long as the list keeps that point.
const CPoint2D& PointAt(const CPointList& points, int index)
{
    return *points.GetAt(index);
}

// The count as saved in the settings, -1 when it never was.
int32_t SavedCount(MathPlineKind kind)
{
    return IniFilePath().IniReadInt(DescribeMathPline(kind).section, "NumPoints", -1);
}

// Lets a test prepare the settings of the four graph kinds in one loop.
constexpr MathPlineKind kKinds[] = {MathPlineKind::Cartesian, MathPlineKind::CartesianParametric, MathPlineKind::Polar,
                                    MathPlineKind::PolarParametric};

// The settings file lives in the data folder, which the program creates at start-up.
class MathPline : public testing::Test {
protected:
    // An existing folder is not an error for create_directories, so this can run before each test.
    void SetUp() override { std::filesystem::create_directories(GetDataFolder()); }
};
using MathPlineDialog = MathPline;

}  // namespace

// With nothing saved, the built-in values apply: 0 to 360 in 100 points, with angles in degrees.
TEST_F(MathPline, DefaultsSampleASineOfOneHundredPoints)
{
    MathPlineLogic logic(MathPlineKind::Cartesian);
    logic.LoadRange();
    EXPECT_EQ(logic.formulas[0], "100.0 * SIN(x)");
    EXPECT_EQ(logic.count, 100);
    ASSERT_TRUE(logic.Sample());
    const CPointList& points = logic.Points();
    ASSERT_EQ(points.GetSize(), 100);
    EXPECT_EQ(PointAt(points, 0).x, 0.0);
    EXPECT_NEAR(PointAt(points, 0).y, 0.0, 1e-12);
    // Both ends are sampled, so 100 points leave 99 gaps and the step is 360 / 99 = 3.6364. Point
    // 25 is then at 90.9091, just past the peak, where the sine gives 99.9874.
    EXPECT_NEAR(PointAt(points, 1).x, 3.6364, 1e-4);
    EXPECT_NEAR(PointAt(points, 1).y, 6.3424, 1e-4);
    EXPECT_NEAR(PointAt(points, 25).x, 90.9091, 1e-4);
    EXPECT_NEAR(PointAt(points, 25).y, 99.9874, 1e-4);
    EXPECT_NEAR(PointAt(points, 99).x, 360.0, 1e-9);
    EXPECT_NEAR(PointAt(points, 99).y, 0.0, 1e-9);
    for (const auto& p : points)
        EXPECT_EQ(p->flag, 1);
    EXPECT_TRUE(TestReporter().messages.empty());

    // The fallbacks passed here differ from the expected values, so a key that was never written
    // cannot pass for a saved one.
    const IniFilePath store;
    EXPECT_EQ(store.IniReadString("MathPline", "Comando", ""), "100.0 * SIN(x)");
    EXPECT_EQ(store.IniReadDouble("MathPline", "XMin", -1.0), 0.0);
    EXPECT_EQ(store.IniReadDouble("MathPline", "XMax", -1.0), 360.0);
    EXPECT_EQ(SavedCount(MathPlineKind::Cartesian), 100);
}

// A count under two is raised to two, giving just the minimum and the maximum. The corrected count
// is what gets saved, not the one asked for.
TEST_F(MathPline, CountBelowTwoSamplesBothEnds)
{
    for (const int32_t count : {1, 0, -5}) {
        MathPlineLogic logic(MathPlineKind::Cartesian);
        logic.minimum = 10.0;
        logic.maximum = 20.0;
        logic.count = count;
        ASSERT_TRUE(logic.Sample());
        ASSERT_EQ(logic.Points().GetSize(), 2);
        EXPECT_EQ(PointAt(logic.Points(), 0).x, 10.0);
        EXPECT_EQ(PointAt(logic.Points(), 1).x, 20.0);
        EXPECT_EQ(SavedCount(MathPlineKind::Cartesian), 2);
    }
}

// The wording follows the variable of the graph: x, t or a. Both parametric kinds share one
// message.
TEST_F(MathPline, EqualRangeIsRefusedAndNothingIsSaved)
{
    const struct {
        MathPlineKind kind;
        int id;
        const char* text;
    } cases[] = {
        {MathPlineKind::Cartesian, 64554, "x Max and x Min must have different values"},
        {MathPlineKind::CartesianParametric, 64557, "t Max and t Min must have different values"},
        {MathPlineKind::Polar, 64558, "a Max and a Min must have different values"},
        {MathPlineKind::PolarParametric, 64557, "t Max and t Min must have different values"},
    };
    for (const auto& c : cases) {
        // Emptied on each pass, so that the first message is the one from this case.
        TestReporter().messages.clear();
        MathPlineLogic logic(c.kind);
        logic.minimum = 5.0;
        logic.maximum = 5.0;
        EXPECT_FALSE(logic.Sample());
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.id);
        EXPECT_EQ(TestReporter().messages[0].text, c.text);
        // The -1 is the fallback of the read, so it shows that no count was stored for this kind.
        EXPECT_EQ(SavedCount(c.kind), -1);
    }
}

TEST_F(MathPline, RangeRefusalFollowsTheLengthTolerance)
{
    MathPlineLogic logic(MathPlineKind::Cartesian);
    logic.minimum = 0.0;
    logic.maximum = 5e-6;  // below 10 times the tolerance
    EXPECT_FALSE(logic.Sample());
    // Twice 1e-5 is over the limit that refused 5e-6, and the same object can be sampled again
    // after a refusal.
    logic.maximum = 2e-5;
    EXPECT_TRUE(logic.Sample());
    // The polar graph has a fixed limit.
    MathPlineLogic polar(MathPlineKind::Polar);
    polar.minimum = 0.0;
    polar.maximum = 5e-6;
    EXPECT_FALSE(polar.Sample());
}

// The function name is in lower case here, and the evaluator rejects it. The message quotes the
// formula with the variable already replaced by the first value, 0, written with ten decimals.
TEST_F(MathPline, FailingFormulaKeepsTheSettingsAndShowsTheSubstitutedText)
{
    MathPlineLogic logic(MathPlineKind::Cartesian);
    logic.formulas[0] = "sin(x)";
    EXPECT_FALSE(logic.Sample());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text,
              "sin(0.0000000000)\n\nFunction error 3002 : Implicit multiplication not supported");
    // The list is not empty after the failure, so callers must go by the result of Sample and not
    // by the number of points.
    EXPECT_EQ(logic.Points().GetSize(), 1);
    EXPECT_EQ(SavedCount(MathPlineKind::Cartesian), -1);
    EXPECT_EQ(IniFilePath().IniReadString("MathPline", "Comando", "none"), "none");
}

// ANS(1) refers to the previous answer. A new logic has none, so the very first evaluation fails.
TEST_F(MathPline, AnswersCarryFromSampleToSample)
{
    MathPlineLogic fresh(MathPlineKind::Cartesian);
    fresh.formulas[0] = "ANS(1)";
    EXPECT_FALSE(fresh.Sample());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 6001);

    // Within one sample the second formula's ANS(1) is the first formula's value.
    MathPlineLogic parametric(MathPlineKind::CartesianParametric);
    // The first formula gives x and the second y, evaluated in that order for each value of t. For
    // t = 3, x is 4 and y is 4 * 2 = 8.
    parametric.formulas = {"t + 1", "ANS(1) * 2"};
    parametric.minimum = 0.0;
    parametric.maximum = 10.0;
    // Eleven points from 0 to 10 give a step of exactly 1, which allows exact comparison.
    parametric.count = 11;
    ASSERT_TRUE(parametric.Sample());
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(PointAt(parametric.Points(), i).x, i + 1.0);
        EXPECT_EQ(PointAt(parametric.Points(), i).y, 2.0 * (i + 1.0));
    }
}

// Only a range without length is refused, not a reversed one. The step is (0 - 10) / 2 = -5, so x
// runs 10, 5, 0.
TEST_F(MathPline, MaximumBelowMinimumSamplesBackwards)
{
    MathPlineLogic logic(MathPlineKind::Cartesian);
    logic.formulas[0] = "2*x";
    logic.minimum = 10.0;
    logic.maximum = 0.0;
    logic.count = 3;
    ASSERT_TRUE(logic.Sample());
    EXPECT_EQ(PointAt(logic.Points(), 0).x, 10.0);
    EXPECT_EQ(PointAt(logic.Points(), 1).x, 5.0);
    EXPECT_EQ(PointAt(logic.Points(), 2).y, 0.0);
}

// The formula gives a radius and the variable is the angle in degrees, and the pair is turned into
// x and y.
TEST_F(MathPline, PolarMembersTurnDegreesIntoPoints)
{
    MathPlineLogic polar(MathPlineKind::Polar);
    polar.LoadRange();
    EXPECT_EQ(polar.formulas[0], "50.0 * SIN(4*a) + 100");
    polar.count = 5;  // 0, 90, 180, 270, 360 degrees: SIN(4a) is 0 at each
    ASSERT_TRUE(polar.Sample());
    // With the radius at 100 throughout, each quarter turn puts the point on an axis, and the
    // coordinate checked is the one that is not zero there: x, y, -x, -y.
    EXPECT_NEAR(PointAt(polar.Points(), 0).x, 100.0, 1e-9);
    EXPECT_NEAR(PointAt(polar.Points(), 1).y, 100.0, 1e-9);
    EXPECT_NEAR(PointAt(polar.Points(), 2).x, -100.0, 1e-9);
    EXPECT_NEAR(PointAt(polar.Points(), 3).y, -100.0, 1e-9);

    // In this kind the first formula is the radius and the second the angle, both driven by t.
    MathPlineLogic spiral(MathPlineKind::PolarParametric);
    spiral.LoadRange();
    EXPECT_EQ(spiral.formulas[0], "t * 100");
    EXPECT_EQ(spiral.formulas[1], "2*t");
    spiral.minimum = 0.0;
    spiral.maximum = 45.0;
    spiral.count = 2;
    ASSERT_TRUE(spiral.Sample());
    // t = 45: r = 4500 at 90 degrees.
    EXPECT_NEAR(PointAt(spiral.Points(), 1).x, 0.0, 1e-9);
    EXPECT_NEAR(PointAt(spiral.Points(), 1).y, 4500.0, 1e-9);
}

// The variable counts only when it stands alone. A letter or underscore next to it, or a digit
// after it, makes it part of a longer name, as in "max", "_x" and "x2". A digit before it does
// not, so "2x" becomes "2V". Case matters as well: "T" and the X of "EXP" stay.
TEST_F(MathPline, OnlyTheVariableItselfIsReplaced)
{
    const struct {
        const char* formula;
        char variable;
        const char* expected;
    } cases[] = {
        {"100.0 * SIN(x)", 'x', "100.0 * SIN(V)"},
        {"EXP(x)+max+x2+_x+xx", 'x', "EXP(V)+max+x2+_x+xx"},
        {"2x*x", 'x', "2V*V"},
        {"a*SIN(4*a)+area", 'a', "V*SIN(4*V)+area"},
        {"t", 't', "V"},
        {"T+t", 't', "T+V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteVariable(c.formula, c.variable, "V"), c.expected) << c.formula;
}

// The fixture alias gives the dialog tests a suite name of their own with the same set-up.
TEST_F(MathPlineDialog, ShowsTheSavedValuesAndSamplesOnOk)
{
    for (const MathPlineKind kind : kKinds) {
        const MathPlineDescription& d = DescribeMathPline(kind);
        // Only the count and the minimum are written, so the formula and the maximum shown below
        // are still the defaults.
        IniFilePath().IniWriteInt(d.section, "NumPoints", 7);
        IniFilePath().IniWriteDouble(d.section, d.minimumKey, -10.0);
    }
    CDialMathPline dialog;
    EXPECT_EQ(dialog.FormulaEdit(0)->text(), "100.0 * SIN(x)");
    // A graph with a single formula has no second edit, and asking for it gives null.
    EXPECT_EQ(dialog.FormulaEdit(1), nullptr);
    EXPECT_EQ(dialog.MinimumEdit()->text(), "-10.0000");
    EXPECT_EQ(dialog.MaximumEdit()->text(), "360.0000");
    EXPECT_EQ(dialog.CountEdit()->text(), "7");
    dialog.CountEdit()->setText("1");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Points().GetSize(), 2);
    // OK also writes the corrected count back into the field, so it agrees with the points and the
    // settings.
    EXPECT_EQ(dialog.CountEdit()->text(), "2");
    EXPECT_EQ(SavedCount(MathPlineKind::Cartesian), 2);

    CDialMathPlinePP refused;
    // The minimum was loaded as -10 from the settings written above, so this maximum leaves a
    // range without length and OK must not accept the dialog.
    refused.MaximumEdit()->setText("-10");
    refused.OnOK();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 64557);
}

// A click on a function button has to know which formula is meant, so the dialog remembers the
// formula edit that had the focus last.
TEST_F(MathPlineDialog, FunctionButtonsInsertIntoTheLastFocusedFormula)
{
    CDialMathPlineCP dialog;
    EXPECT_EQ(dialog.FormulaEdit(0)->text(), "100.0 * SIN(t)");
    EXPECT_EQ(dialog.FormulaEdit(1)->text(), "50.0 * COS(3*t)");
    dialog.show();
    // Qt hands out focus events only in an active window, and the remembered index depends on
    // them.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QPushButton* logn = nullptr;
    // The button is picked by its control number rather than by its label, which is checked
    // separately.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->property("controlId").toInt() == 1813)
            logn = b;
    }
    ASSERT_NE(logn, nullptr);
    EXPECT_EQ(logn->text(), "LOGN (t,n)");

    dialog.FormulaEdit(1)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.FocusIndex(), 1);
    dialog.FormulaEdit(1)->setText("1+");
    // Moves the cursor to the end without selecting, so the function's text is added after "1+"
    // and replaces nothing.
    dialog.FormulaEdit(1)->end(false);
    QTest::mouseClick(logn, Qt::LeftButton);
    EXPECT_EQ(dialog.FormulaEdit(1)->text(), "1+LOGN(t,2)");
    EXPECT_EQ(dialog.FormulaEdit(0)->text(), "100.0 * SIN(t)");

    dialog.FormulaEdit(0)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.FocusIndex(), 0);
    // With the whole text selected, the insertion replaces it, as typing would.
    dialog.FormulaEdit(0)->selectAll();
    QTest::mouseClick(logn, Qt::LeftButton);
    EXPECT_EQ(dialog.FormulaEdit(0)->text(), "LOGN(t,2)");
}
