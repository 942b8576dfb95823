// ARRAY and POLAR_ARRAY through their dialog ports (answered by the tests):
// exact placement, the checks that refuse an array before any copy is made,
// the picks that close the dialog and reopen it with the picked value, the
// selection, and the preview with its confirmation.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Multiplying by this turns degrees into radians, the unit in which the array jobs hold their
// angles.
constexpr double kDegree = std::numbers::pi / 180.0;

// The dialog ports are shared by all tests, and the handlers put there refer to a test's local
// objects. Resetting them in a destructor also covers an ASSERT that leaves the test early, so a
// later test cannot call into objects that are gone.
struct DialogScope {
    ~DialogScope() { GetCommandDialogs() = CommandDialogs{}; }
};

// Adds an unselected point and returns it by reference, so that a caller can select it in the same
// expression.
CCurve& AddPoint(ModifyFixture& f, double x, double y)
{
    CCurve* c = f.Curves().AddNewCurve(nullptr);
    c->SetAsPoint(x, y, 0, 0, 1.0, "", 0.0);
    return *c;
}

// Reads end 0 of each live curve, which for a point is its position. Sources and copies are listed
// alike, so the counts in the tests include the source.
std::vector<CPoint2D> PointsOf(ModifyFixture& f)
{
    std::vector<CPoint2D> out;
    for (CCurve* c : f.Live()) {
        CPoint2D p;
        c->GetEndPoint(0, p);
        out.push_back(p);
    }
    return out;
}

// Looks for the position anywhere in the list, so the tests do not depend on the order in which
// copies are made.
bool HasPoint(const std::vector<CPoint2D>& points, double x, double y, double tol)
{
    return std::any_of(points.begin(), points.end(), [&](const CPoint2D& p) { return Near(p, x, y, tol); });
}

// The grid dialog answers in turn, each after an optional change of its values.
struct GridAnswers {
    // Called one per opening, in order. More can be appended after Install, because the handler
    // reads this list at the time of the call.
    std::vector<std::function<ArrayDialogAnswer(GridArrayJob&)>> answers;
    // The job as each opening received it, copied before the answer changes it. The effect of a
    // pick made after opening n is therefore found in entry n + 1.
    std::vector<GridArrayJob> seen;

    // The handler keeps a pointer to this object, which must therefore stay in place and alive for
    // as long as commands can open the dialog.
    void Install()
    {
        GetCommandDialogs().gridArray = [this](CadViewCore&, GridArrayJob& job) {
            seen.push_back(job);
            // An opening beyond the prepared answers is cancelled, so the command ends instead of
            // reading past the list. It still counts in seen, where the test's size check reveals
            // it.
            if (seen.size() > answers.size())
                return ArrayDialogAnswer::Cancel;
            // The job was pushed just above, so the current opening's answer is at size minus one.
            return answers[seen.size() - 1](job);
        };
    }
};

// The same scripted dialog for the polar array, with the same rules on order, lifetime and running
// out of answers.
struct PolarAnswers {
    std::vector<std::function<ArrayDialogAnswer(PolarArrayJob&)>> answers;
    std::vector<PolarArrayJob> seen;

    void Install()
    {
        GetCommandDialogs().polarArray = [this](CadViewCore&, PolarArrayJob& job) {
            seen.push_back(job);
            if (seen.size() > answers.size())
                return ArrayDialogAnswer::Cancel;
            return answers[seen.size() - 1](job);
        };
    }
};

// 3 rows by 2 columns make 6 points including the source. Rows advance along y by 20 and columns
// along x by 10, and the five copies must form a single undo step.
TEST(Arrays, GridOfAPointIsExactAndOneUndoStep)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 0, 0).SetSelected(true, 1);
    GridAnswers dialog;
    dialog.answers = {[](GridArrayJob& j) {
        j.rows = 3;
        j.columns = 2;
        j.rowOffset = 20;
        j.columnOffset = 10;
        return ArrayDialogAnswer::Ok;
    }};
    dialog.Install();
    // Taken after the source point exists, so that the difference measured later belongs to the
    // array alone.
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    f.Run("ARRAY");
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].selectedCount, 1);
    const std::vector<CPoint2D> points = PointsOf(f);
    ASSERT_EQ(points.size(), 6u);
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 20.0, 40.0})
            EXPECT_TRUE(HasPoint(points, x, y, 1e-12)) << x << ", " << y;
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(f.Caption(), "Rectangular array");
    EXPECT_TRUE(f.PaneHas("Rectangular array inserted"));
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // One undo has to remove all five copies and leave only the source.
    f.Run("U");
    EXPECT_EQ(f.Live().size(), 1u);
}

// The answer changes nothing, so the job seen is the set of defaults. The source at (10, 0) counts
// as one of the 4 items, which leaves three copies at 90, 180 and 270 degrees about the origin.
TEST(Arrays, PolarOfAPointAboutTheOrigin)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 10, 0).SetSelected(true, 1);
    PolarAnswers dialog;
    dialog.answers = {[](PolarArrayJob&) { return ArrayDialogAnswer::Ok; }};
    dialog.Install();
    f.Run("POLAR_ARRAY");
    ASSERT_EQ(dialog.seen.size(), 1u);
    // The dialog's first opening: 4 items over 360 degrees, 90 between them.
    EXPECT_EQ(dialog.seen[0].items, 4);
    EXPECT_DOUBLE_EQ(dialog.seen[0].fillAngle, 2 * std::numbers::pi);
    EXPECT_NEAR(dialog.seen[0].stepAngle, std::numbers::pi / 2, 1e-14);
    EXPECT_TRUE(dialog.seen[0].rotateItems);
    EXPECT_EQ(dialog.seen[0].method, PolarArrayMethod::ItemsAndFill);
    const std::vector<CPoint2D> points = PointsOf(f);
    ASSERT_EQ(points.size(), 4u);
    // Rotated positions carry rounding from sine and cosine, hence a wider tolerance than for the
    // grid.
    EXPECT_TRUE(HasPoint(points, 0, 10, 1e-9));
    EXPECT_TRUE(HasPoint(points, -10, 0, 1e-9));
    EXPECT_TRUE(HasPoint(points, 0, -10, 1e-9));
    EXPECT_EQ(f.Caption(), "Polar Array");
    EXPECT_TRUE(f.PaneHas("Polar Array inserted"));
}

// Calls the check functions directly, without a command or a dialog, and covers which field is
// named as the problem and how the job's counts are corrected in place.
TEST(Arrays, TheChecksRefuseBeforeAnyCopy)
{
    struct GridCase {
        const char* name;
        int32_t rows, columns;
        double rowOffset, columnOffset;
        int32_t selected;
        // Empty when the values are accepted, otherwise the field the problem must point to.
        std::optional<ArrayField> refused;
        // The check writes to the job it is given, so the row count is compared afterwards even
        // where the values are accepted.
        int32_t rowsAfter;
    };
    // The limit is on copies beside the source: 1000001 by 1 adds exactly 1000000 and passes,
    // while 500001 by 2 adds 1000001 and is refused. Ten objects in 100 by 100 add 99990. In the
    // last row the product exceeds 32 bits, so the count must not be formed in that width. A zero
    // offset matters only along a direction with more than one row or column.
    const GridCase grids[] = {
        {"one row, zero offset", 1, 3, 0, 5, 1, std::nullopt, 1},
        {"two rows, zero offset", 2, 3, 0, 5, 1, ArrayField::RowOffset, 2},
        {"two columns, zero offset", 1, 2, 5, 1e-9, 1, ArrayField::ColumnOffset, 1},
        {"rows 0 become 1", 0, 2, 0, 5, 1, std::nullopt, 1},
        {"negative rows become 1", -3, 2, 0, 5, 1, std::nullopt, 1},
        {"100 x 100 of 10", 100, 100, 1, 1, 10, std::nullopt, 100},
        {"a million copies", 1000001, 1, 1, 1, 1, std::nullopt, 1000001},
        {"a million and one", 1000002, 1, 1, 1, 1, ArrayField::Rows, 1000002},
        {"a million and one of two", 500001, 2, 1, 1, 1, ArrayField::Rows, 500001},
        {"beyond 32 bits", 100000, 100000, 1, 1, 1000, ArrayField::Rows, 100000},
    };
    for (const GridCase& c : grids) {
        GridArrayJob job;
        job.rows = c.rows;
        job.columns = c.columns;
        job.rowOffset = c.rowOffset;
        job.columnOffset = c.columnOffset;
        job.selectedCount = c.selected;
        // The second argument is the size below which an offset counts as zero: the column offset
        // of 1e-9 is refused against 1e-6.
        const std::optional<ArrayProblem> p = CheckGridArray(job, 1e-6);
        EXPECT_EQ(p.has_value(), c.refused.has_value()) << c.name;
        // Guards the dereference. A row where only one side has a value has already failed at the
        // comparison above.
        if (p && c.refused) {
            EXPECT_EQ(p->field, *c.refused) << c.name;
        }
        EXPECT_EQ(job.rows, c.rowsAfter) << c.name;
    }
    // Checks the wording as well as the field, with two rows at offset 0 as the smallest case that
    // is refused.
    GridArrayJob rows2;
    rows2.rows = 2;
    rows2.rowOffset = 0;
    rows2.selectedCount = 1;
    EXPECT_EQ(CheckGridArray(rows2, 1e-6)->message, "Enter a not null value for 'Row offset'");

    // One row per combination of method and values. The method decides which of items, fill and
    // step are used, so the unused one may hold 0 without being refused.
    struct PolarCase {
        const char* name;
        PolarArrayMethod method;
        int32_t items;
        double fill, step;  // degrees
        int32_t selected;
        std::optional<ArrayField> refused;
        // A negative count is made positive in the job itself: -4 becomes 4 and passes, -1 becomes
        // 1 and is still too few.
        int32_t itemsAfter;
    };
    using M = PolarArrayMethod;
    // With fill and step given, the item count is ignored and the step has to fit into the fill
    // more than once: 90 / 60 is 1.5, one whole step, and is refused, while 360 / 90 is 4. A step
    // of 1e-10 would give 3.6e12 items, and the step is named as the cause. For 1001 items of 1001
    // objects the copies are 1000 * 1001 = 1001000, over the limit.
    const PolarCase polars[] = {
        {"4 over 360", M::ItemsAndFill, 4, 360, 0, 1, std::nullopt, 4},
        {"negative items are taken positive", M::ItemsAndFill, -4, 360, 0, 1, std::nullopt, 4},
        {"one item", M::ItemsAndFill, 1, 360, 0, 1, ArrayField::Items, 1},
        {"no items", M::ItemsAndStep, 0, 0, 30, 1, ArrayField::Items, 0},
        {"minus one item", M::ItemsAndStep, -1, 0, 30, 1, ArrayField::Items, 1},
        {"zero fill", M::ItemsAndFill, 4, 0, 90, 1, ArrayField::FillAngle, 4},
        {"zero step by items", M::ItemsAndStep, 4, 360, 0, 1, ArrayField::StepAngle, 4},
        {"zero step by fill", M::FillAndStep, 4, 360, 0, 1, ArrayField::StepAngle, 4},
        {"fill holds one step", M::FillAndStep, 0, 90, 60, 1, ArrayField::FillAngle, 0},
        {"fill holds four steps", M::FillAndStep, 0, 360, 90, 1, std::nullopt, 0},
        {"a million copies", M::ItemsAndFill, 1000001, 360, 0, 1, std::nullopt, 1000001},
        {"a million and one", M::ItemsAndStep, 1000002, 0, 1, 1, ArrayField::Items, 1000002},
        {"by a tiny step", M::FillAndStep, 0, 360, 1e-10, 1, ArrayField::StepAngle, 0},
        {"many selected", M::ItemsAndFill, 1001, 360, 0, 1001, ArrayField::Items, 1001},
    };
    for (const PolarCase& c : polars) {
        PolarArrayJob job;
        job.method = c.method;
        job.items = c.items;
        // The table is written in degrees while the job holds radians, so both angles are
        // converted here.
        job.fillAngle = c.fill * kDegree;
        job.stepAngle = c.step * kDegree;
        job.selectedCount = c.selected;
        const std::optional<ArrayProblem> p = CheckPolarArray(job);
        EXPECT_EQ(p.has_value(), c.refused.has_value()) << c.name;
        if (p && c.refused) {
            EXPECT_EQ(p->field, *c.refused) << c.name;
        }
        EXPECT_EQ(job.items, c.itemsAfter) << c.name;
    }
}

// Values the dialog would refuse, handed over all the same (a script, a
// stale dialog): the command refuses them and the drawing stays as it was.
TEST(Arrays, RefusedValuesLeaveTheDrawingAsItWas)
{
    DialogScope scope;
    // Exactly one of the two functions is set in each row, and that choice also selects the
    // command to run.
    struct Case {
        const char* name;
        std::function<void(PolarArrayJob&)> polar;  // null: the grid case
        std::function<void(GridArrayJob&)> grid;
        const char* message;
    };
    const Case cases[] = {
        {"one item", [](PolarArrayJob& j) { j.items = 1; }, nullptr, "Enter at least 2"},
        {"zero step",
         [](PolarArrayJob& j) {
             j.method = PolarArrayMethod::ItemsAndStep;
             j.stepAngle = 0;
         },
         nullptr, "Enter a not null value for 'Angle between items'"},
        {"too many polar", [](PolarArrayJob& j) { j.items = 600000; }, nullptr, "one array adds at most 1000000"},
        {"too many grid", nullptr,
         [](GridArrayJob& j) {
             // 1000 by 501 is 501000 cells. With the two points selected below, that makes 2 *
             // 500999 = 1001998 copies, over the limit; a single point would have stayed under it.
             j.rows = 1000;
             j.columns = 501;
         },
         "one array adds at most 1000000"},
        {"zero row offset", nullptr,
         [](GridArrayJob& j) {
             j.rows = 2;
             j.rowOffset = 0;
         },
         "Enter a not null value for 'Row offset'"},
    };
    for (const Case& c : cases) {
        ModifyFixture f;
        // Two selected points matter for the limit cases: 600000 polar items add 2 * 599999 =
        // 1199998 copies, whereas one point would add only 599999.
        AddPoint(f, 10, 0).SetSelected(true, 1);
        AddPoint(f, 20, 0).SetSelected(true, 1);
        // The serialized drawing is taken after the points are in place. Comparing it byte for
        // byte catches changes that a count of curves would miss.
        const std::vector<char> before = f.FileBytes();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        // Both ports are filled for each row, but only the one belonging to the command below is
        // called. The other would invoke an empty function, which throws.
        GetCommandDialogs().polarArray = [&](CadViewCore&, PolarArrayJob& j) {
            c.polar(j);
            return ArrayDialogAnswer::Ok;
        };
        GetCommandDialogs().gridArray = [&](CadViewCore&, GridArrayJob& j) {
            c.grid(j);
            return ArrayDialogAnswer::Ok;
        };
        f.Run(c.polar ? "POLAR_ARRAY" : "ARRAY");
        EXPECT_TRUE(f.PaneHas(c.message)) << c.name;
        EXPECT_EQ(f.Live().size(), 2u) << c.name;
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps) << c.name;
        EXPECT_EQ(f.FileBytes(), before) << c.name;
        EXPECT_EQ(f.core->GetCommandId(), 0) << c.name;
    }
}

// Goes through the six grid picks in turn. Each closes the dialog, waits at a step for typed input
// or clicks, and reopens the dialog with the new value in the job.
TEST(Arrays, GridPicksReturnToTheDialogWithTheValue)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 0, 0).SetSelected(true, 1);
    GridAnswers dialog;
    // Makes a handler that returns the given answer and leaves the job alone, so a changed value
    // in a later opening can only come from the pick.
    const auto answer = [](ArrayDialogAnswer a) { return [a](GridArrayJob&) { return a; }; };
    dialog.answers = {
        answer(ArrayDialogAnswer::PickRowOffset),   answer(ArrayDialogAnswer::PickColumnOffset),
        answer(ArrayDialogAnswer::PickUnitCell),    answer(ArrayDialogAnswer::PickRowAngle),
        answer(ArrayDialogAnswer::PickColumnAngle), answer(ArrayDialogAnswer::PickSameAngle),
        answer(ArrayDialogAnswer::Cancel),
    };
    dialog.Install();
    f.Run("ARRAY");
    // The row offset typed as an expression.
    EXPECT_EQ(f.core->GetStep(), 305);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify row spacing <10.000>: ");
    EXPECT_EQ(f.core->GetCommandId(), 75);
    // Typed values are evaluated before use: 2*12.5 arrives as 25.
    f.Run("2*12.5");
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_DOUBLE_EQ(dialog.seen[1].rowOffset, 25);
    // The column offset by two clicks.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify column offset <10.000>: ");
    // The offset is the distance between the two clicks: from (1, 1) to (4, 5) that is the root of
    // 9 + 16, which is 5, and not the difference of 3 in x.
    f.Click(1, 1);
    f.Click(4, 5);
    ASSERT_EQ(dialog.seen.size(), 3u);
    EXPECT_NEAR(dialog.seen[2].columnOffset, 5, 1e-9);
    // The unit cell: two vertices give both offsets.
    EXPECT_EQ(f.core->GetStep(), 308);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify unit cell: ");
    // Here the differences count separately: from (2, 3) to (9, 7) the 7 in x becomes the column
    // offset and the 4 in y the row offset.
    f.Click(2, 3);
    EXPECT_EQ(f.core->GetStep(), 309);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify second vertex: ");
    f.Click(9, 7);
    ASSERT_EQ(dialog.seen.size(), 4u);
    EXPECT_NEAR(dialog.seen[3].columnOffset, 7, 1e-9);
    EXPECT_NEAR(dialog.seen[3].rowOffset, 4, 1e-9);
    // The row angle typed in degrees.
    EXPECT_EQ(f.core->GetStep(), 306);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify angle <0.00\xC2\xB0>: ");
    f.Run("30");
    ASSERT_EQ(dialog.seen.size(), 5u);
    EXPECT_NEAR(dialog.seen[4].rowAngle, 30 * kDegree, 1e-12);
    // The column angle by two clicks along 45 degrees.
    f.Click(0, 0);
    f.Click(5, 5);
    ASSERT_EQ(dialog.seen.size(), 6u);
    EXPECT_NEAR(dialog.seen[5].columnAngle, 45 * kDegree, 1e-9);
    // One angle for both: the prompt shows the column angle, the reopened dialog both.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify angle <45.00\xC2\xB0>: ");
    // The single value is written to both angles. The sameAngle flag is not touched by the pick
    // and is still false in the reopened dialog.
    f.Run("60");
    ASSERT_EQ(dialog.seen.size(), 7u);
    EXPECT_NEAR(dialog.seen[6].rowAngle, 60 * kDegree, 1e-12);
    EXPECT_NEAR(dialog.seen[6].columnAngle, 60 * kDegree, 1e-12);
    EXPECT_FALSE(dialog.seen[6].sameAngle);
    // The seventh answer is Cancel, which ends the command with only the source point in the
    // drawing.
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.Live().size(), 1u);
}

// Covers the polar picks, a typed word that cannot be read as a number, and what remains of the
// job after the command is left.
TEST(Arrays, PolarPicksAndATypedValueThatIsNoNumber)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 10, 0).SetSelected(true, 1);
    PolarAnswers dialog;
    // As in the grid test, the handlers change nothing, so the values seen later come from the
    // picks.
    const auto answer = [](ArrayDialogAnswer a) { return [a](PolarArrayJob&) { return a; }; };
    dialog.answers = {
        answer(ArrayDialogAnswer::PickCentre),    answer(ArrayDialogAnswer::PickBasePoint),
        answer(ArrayDialogAnswer::PickFillAngle), answer(ArrayDialogAnswer::PickStepAngle),
        answer(ArrayDialogAnswer::Cancel),
    };
    dialog.Install();
    f.Run("POLAR_ARRAY");
    EXPECT_EQ(f.core->GetStep(), 307);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify central point: ");
    // One click is enough for a point, in contrast to the offsets and angles, which take two
    // clicks or a typed value.
    f.Click(3, 4);
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_TRUE(Near(dialog.seen[1].centre, 3, 4));
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify base point for selected objects: ");
    f.Click(10, 0);
    ASSERT_EQ(dialog.seen.size(), 3u);
    EXPECT_TRUE(Near(dialog.seen[2].basePoint, 10, 0));
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify angle <360.00\xC2\xB0>: ");
    // Not a number: the pick asks again and the dialog stays closed.
    f.Run("abc");
    EXPECT_EQ(dialog.seen.size(), 3u);
    EXPECT_EQ(f.core->GetStep(), 306);
    f.Run("180");
    ASSERT_EQ(dialog.seen.size(), 4u);
    EXPECT_NEAR(dialog.seen[3].fillAngle, std::numbers::pi, 1e-12);
    // The default is still the 90 degrees of the first opening: changing the fill to 180 does not
    // recompute the step.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify angle <90.00\xC2\xB0>: ");
    f.Run("45");
    ASSERT_EQ(dialog.seen.size(), 5u);
    EXPECT_NEAR(dialog.seen[4].stepAngle, std::numbers::pi / 4, 1e-12);
    // Escape at a pick ends the command; the values stay for the next opening.
    dialog.answers.push_back(answer(ArrayDialogAnswer::PickCentre));
    // The five earlier answers are used up, so this sixth opening takes the one just appended and
    // stops at the pick of the centre.
    f.Run("POLAR_ARRAY");
    // Character 27 is Escape.
    f.core->OnChar(27, true);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // The fill of 180 degrees was picked in the previous run, which ended with Cancel. Neither
    // that nor the Escape here discards the kept job.
    EXPECT_NEAR(f.core->KeptRecord<PolarArrayJob>().fillAngle, std::numbers::pi, 1e-12);
}

// Starts with nothing selected. The dialog closes to let objects be chosen, and the Enter that
// ends the choice must open it again with the new count.
TEST(Arrays, SelectObjectsThenTheDialogAgain)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 10, 10);
    GridAnswers dialog;
    dialog.answers = {[](GridArrayJob&) { return ArrayDialogAnswer::SelectObjects; },
                      [](GridArrayJob& j) {
                          j.rows = 1;
                          j.columns = 3;
                          j.columnOffset = 5;
                          return ArrayDialogAnswer::Ok;
                      }};
    dialog.Install();
    f.Run("ARRAY");
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(dialog.seen[0].selectedCount, 0);
    // The command is parked during the selection, with the step to continue at held in resumeStep.
    EXPECT_EQ(f.core->State().resumeStep, 246);
    EXPECT_NE(f.core->GetCurrentPrompt().find("Array"), std::string::npos);
    // Selecting the curve directly stands for a pick on screen; the empty input after it is the
    // Enter that resumes the command.
    f.Curves().GetAt(0)->SetSelected(true, 1);
    f.Run("");
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_EQ(dialog.seen[1].selectedCount, 1);
    const std::vector<CPoint2D> points = PointsOf(f);
    ASSERT_EQ(points.size(), 3u);
    // The last of three columns lies two offsets of 5 to the right of the source at (10, 10), with
    // y unchanged.
    EXPECT_TRUE(HasPoint(points, 20, 10, 1e-12));
}

// Two runs share one list of confirmations: the first run uses Modify and then Cancel, the second
// uses Ok.
TEST(Arrays, PreviewShowsCopiesAndAsksForConfirmation)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 0, 0).SetSelected(true, 1);
    GridAnswers dialog;
    const auto preview = [](GridArrayJob& j) {
        j.rows = 2;
        j.columns = 2;
        j.rowOffset = 10;
        j.columnOffset = 10;
        return ArrayDialogAnswer::Preview;
    };
    // Three openings are expected: two in the first run, because Modify reopens the dialog, and
    // one in the second.
    dialog.answers = {preview, preview, preview};
    dialog.Install();
    std::vector<ArrayPreviewAnswer> confirmations{ArrayPreviewAnswer::Modify, ArrayPreviewAnswer::Cancel,
                                                  ArrayPreviewAnswer::Ok};
    std::vector<std::size_t> shown;
    std::vector<std::string> captions;
    GetCommandDialogs().arrayPreview = [&](CadViewCore& core, const std::string& caption) {
        // Counted inside the callback, while the preview exists; once the command is done the list
        // must be empty again.
        shown.push_back(static_cast<std::size_t>(core.movePreview1.GetSize()));
        captions.push_back(caption);
        // The caption was pushed just before, so its count minus one is the index of this
        // confirmation.
        return confirmations[captions.size() - 1];
    };
    const std::size_t zooms = f.host.zooms.size();
    // Modify: the dialog again; Cancel: nothing is made.
    f.Run("ARRAY");
    // Modify leads to a second opening, while Cancel at the preview ends the command without a
    // third.
    ASSERT_EQ(dialog.seen.size(), 2u);
    // The preview is the edit OK commits: the three copies beside the source.
    EXPECT_EQ(shown, (std::vector<std::size_t>{3, 3}));
    EXPECT_EQ(captions[0], "Rectangular array");
    EXPECT_GT(f.host.zooms.size(), zooms);
    const CRect2D& zoomed = f.host.zooms.back();
    EXPECT_NEAR(zoomed.right - zoomed.left, 14, 1e-9);  // 10 grown by 20 % on each side
    EXPECT_EQ(f.Live().size(), 1u);
    EXPECT_EQ(f.core->movePreview1.GetSize(), 0);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // OK: the array is made.
    f.Run("ARRAY");
    // 2 rows by 2 columns give four points including the source, the same three copies that the
    // preview had shown.
    EXPECT_EQ(f.Live().size(), 4u);
    EXPECT_EQ(f.Caption(), "Rectangular array");
    EXPECT_EQ(f.core->movePreview1.GetSize(), 0);
}

// No handler is installed, so both commands have to refuse and end without changing the drawing.
// The point is selected beforehand, which rules out a missing selection as the reason.
TEST(Arrays, WithoutDialogsTheCommandsSaySo)
{
    DialogScope scope;
    ModifyFixture f;
    AddPoint(f, 0, 0).SetSelected(true, 1);
    for (const char* keyword : {"ARRAY", "POLAR_ARRAY"}) {
        f.Run(keyword);
        EXPECT_TRUE(f.PaneHas("Impossible to apply the command")) << keyword;
        EXPECT_EQ(f.Live().size(), 1u);
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

}  // namespace
