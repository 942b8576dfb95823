// Commands that work through a dialog (answered by the tests): the math
// polylines, the properties of the selection, the current text style.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/styles/CTextStyle.h"

#include <gtest/gtest.h>

namespace {

// Puts the default handlers back when a pass ends, also when a failed ASSERT returns early.
// Otherwise a later test could call a lambda that refers to locals already gone.
struct DialogScope {
    ~DialogScope() { GetCommandDialogs() = CommandDialogs{}; }
};

TEST(DialogCommands, MathPolylinesTakeTheDialogsPointsOrNothing)
{
    struct Case {
        const char* keyword;
        MathPolylineForm form;
        int points;  // the dialog's; 0 cancels
        bool inserted;
    };
    // Two points are the fewest that insert a polyline. One point is a valid answer from the
    // dialog but must add nothing, the same as a cancel.
    const Case cases[] = {
        {"MATH_PLINE_C", MathPolylineForm::Cartesian, 3, true},
        {"MATH_PLINE_CP", MathPolylineForm::CartesianParametric, 2, true},
        {"MATH_PLINE_P", MathPolylineForm::Polar, 1, false},
        {"MATH_PLINE_PP", MathPolylineForm::PolarParametric, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        DialogScope dialogs;
        ModifyFixture f;
        f.AddLine(0, 0, 1, 1, true);
        std::optional<MathPolylineForm> asked;
        GetCommandDialogs().mathPolyline = [&](CadViewCore&, MathPolylineForm form) -> std::optional<CPointList> {
            asked = form;
            // An empty optional stands for a cancel, which is different from a list with too few
            // points.
            if (c.points == 0)
                return std::nullopt;
            CPointList points;
            // The points lie on y = x * x, so three of them are (0, 0), (1, 1) and (2, 4), and the
            // polyline must end at (2, 4).
            for (int i = 0; i < c.points; ++i)
                points.AddPoint(i, i * i);
            return points;
        };
        f.Run(c.keyword);
        // Stays empty if the dialog was never opened, so this checks both that it was asked and
        // with which form.
        EXPECT_EQ(asked, c.form);
        // The earlier selection is dropped in all four cases, also when nothing is inserted.
        EXPECT_FALSE(f.Live()[0]->IsSelected());
        EXPECT_EQ(f.Live().size(), c.inserted ? 2u : 1u);
        if (c.inserted) {
            CCurve& line = *f.Live()[1];
            EXPECT_EQ(line.kind, CurveKind::Polyline);
            EXPECT_TRUE(Near(EndOf(line, 1), c.points - 1, (c.points - 1) * (c.points - 1)));
            EXPECT_EQ(f.Caption(), "Creating new Math Polyline");
            EXPECT_TRUE(f.PaneHas("Created new Math Polyline"));
        }
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

TEST(DialogCommands, PropertiesChangedAreOneUndoStepUnchangedNone)
{
    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed);
        DialogScope dialogs;
        ModifyFixture f;
        CCurve& line = f.AddLine(0, 0, 1, 1, true);
        line.SetColor(1);
        // Counted after the setup, so only what PROPERTY adds is measured.
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        // The return value tells the command whether anything was changed; false must add no undo
        // step.
        GetCommandDialogs().properties = [&](CadViewCore& core) {
            if (!changed)
                return false;
            core.GetCurves()->GetAt(0)->SetColor(5);
            return true;
        };
        f.Run("PROPERTY");
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + (changed ? 1 : 0));
        // Without a step of its own there is no caption to compare and nothing for U to take back.
        if (!changed)
            continue;
        EXPECT_EQ(f.Caption(), "Modifed 1 objects");
        EXPECT_TRUE(f.PaneHas("Modifying 1 objects"));
        f.Run("U");
        EXPECT_EQ(f.Live()[0]->color, 1);
    }
}

TEST(DialogCommands, CurrentTextStyleEditedOnACopy)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        DialogScope dialogs;
        ModifyFixture f;
        f.host.textStyle = "Standard";
        // Kept as a value, because a pointer to the style would show a later edit as well.
        const float height = f.Curves().FindTextStyle("Standard")->height;
        // Both passes edit the style they are given and only the answer differs. After a cancel
        // the drawing's style must still have its name and height, which holds only if the handler
        // got a copy.
        GetCommandDialogs().textStyle = [ok](CadViewCore&, CTextStyle& style) {
            style.name = "Titles";
            style.height = 7.0f;
            return ok;
        };
        f.Run("CSTYLE");
        const CTextStyle* titles = f.Curves().FindTextStyle("Titles");
        if (ok) {
            ASSERT_NE(titles, nullptr);
            EXPECT_EQ(titles->name, "Titles");
            EXPECT_EQ(titles->height, 7.0f);
            // Accepting also makes the edited style the current one.
            EXPECT_EQ(f.host.textStyle, "Titles");
        } else {
            EXPECT_EQ(f.host.textStyle, "Standard");
            EXPECT_EQ(f.Curves().FindTextStyle("Standard")->height, height);
        }
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

}  // namespace
