// TEXTM: the rows of the multi-line text sheet (answered by the tests)
// placed together as one undo step or one at a time, with the insertion
// kinds the sheet's alignment gives; and TEXT taking the format bar's style.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Drives TEXTM without a real sheet: a test installs a callback that fills in the job, runs the
// command, then supplies the clicks and typed entries the command still asks for and inspects the
// live text entities. The callback lives in the shared object behind GetCommandDialogs(), so it
// would outlast its test; the scope's destructor puts back a default set. The style height has to
// be set before the command runs, because the expected row spacing follows from it. The last test
// leaves the sheet out and runs TEXT with a style named by the host.
struct DialogScope {
    ~DialogScope() { GetCommandDialogs() = CommandDialogs{}; }
};

// Keeps the order of f.Live(), and the tests index the result by placement order. The list is a
// snapshot of pointers, so it is collected again after an undo.
std::vector<CCurve*> Texts(ModifyFixture& f)
{
    std::vector<CCurve*> out;
    for (CCurve* c : f.Live())
        if (c->kind == CurveKind::Text)
            out.push_back(c);
    return out;
}

// Edits the drawing's own style in place. A missing style ends only this helper, since a fatal
// assertion returns from the function it is in.
void SetStyleHeight(ModifyFixture& f, const std::string& name, float height)
{
    CTextStyle* style = f.Curves().FindTextStyle(name);
    ASSERT_NE(style, nullptr);
    style->height = height;
}

// The sheet closes with OK and these rows and switches.
void AnswerSheet(std::vector<std::string> rows, int32_t alignment, bool manual, bool horizontal)
{
    // Captures by copy, because the callback runs after this function has returned and its
    // parameters are gone.
    GetCommandDialogs().multilineText = [=](CadViewCore&, MultilineTextJob& job) {
        job.rows = rows;
        job.alignment = alignment;
        job.manualPlacement = manual;
        job.forceHorizontal = horizontal;
        // The same style whose height the tests set to 2, which gives the 2.6 row spacing they
        // expect.
        job.styleName = "Standard";
        return true;
    };
}

TEST(MultilineText, AllRowsTogetherAreOneUndoStepRowsApart)
{
    DialogScope dialogs;
    ModifyFixture f;
    SetStyleHeight(f, "Standard", 2.0f);
    AnswerSheet({"one", "two", "", "four"}, 2, false, true);
    f.Run("TEXTM");
    EXPECT_EQ(f.core->GetCommandId(), 62);
    EXPECT_EQ(f.core->GetStep(), 237);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify text insertion point: ");
    // The rows follow the cursor, highlighted.
    f.core->MouseMove(CPoint2D(5, 5));
    // Four rows were given, but the empty one makes no entity.
    EXPECT_EQ(f.core->pasteBuffer.GetSize(), 3);
    EXPECT_TRUE(f.core->pasteBuffer.GetAt(0)->IsSelected());
    f.core->MouseMove(CPoint2D(0, 0));
    f.Click(0, 0);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> texts = Texts(f);
    ASSERT_EQ(texts.size(), 3u);
    // 1.3 x 2 apart; the empty row keeps its place.
    const double rows[] = {0.0, -2.6, -7.8};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[i]), 0, rows[i])) << i;
        EXPECT_NEAR(GetTextHeight(*texts[i]), 2.0, 1e-12);
        EXPECT_FALSE(texts[i]->IsSelected());
    }
    EXPECT_EQ(GetTextContent(*texts[2]), "four");
    EXPECT_EQ(f.Caption(), "Inserting a new text line");
    f.Run("U");
    EXPECT_TRUE(Texts(f).empty());
}

TEST(MultilineText, InsertionKindsByAlignmentAndHorizontalSwitch)
{
    struct Case {
        const char* name;
        int32_t alignment;
        bool horizontal;
        std::vector<const char*> entries;  // after the click at (10,10)
        double angle;                      // degrees, of the rows
        CPoint2D second;                   // insertion point of the second row
    };
    // Rows step 1.3 x 2 = 2.6 at right angles to the text: unturned, the second falls to 10 - 2.6
    // = 7.4; turned by 90 degrees it moves right to 10 + 2.6 = 12.6. For Align the angle comes
    // from the two points, (10,10) to (10,20), and its second point is a placeholder that is not
    // compared.
    const Case cases[] = {
        {"Left turned: the angle asked", 2, false, {"90"}, 90, {12.6, 10}},
        {"Left turned: Enter keeps 0", 2, false, {""}, 0, {10, 7.4}},
        {"Fit horizontal: the length asked", 1, true, {"30"}, 0, {10, 7.4}},
        {"Align: the final point", 0, false, {"10,20"}, 90, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScope dialogs;
        ModifyFixture f;
        SetStyleHeight(f, "Standard", 2.0f);
        AnswerSheet({"first", "second"}, c.alignment, false, c.horizontal);
        f.Run("TEXTM");
        EXPECT_EQ(f.core->GetCurrentPrompt(),
                  c.alignment == 0 ? "Specify initial insertion point of text: " : "Specify text insertion point: ");
        f.core->MouseMove(CPoint2D(10, 10));
        f.Click(10, 10);
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> texts = Texts(f);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[0]), 10, 10));
        EXPECT_NEAR(GetTextAngle(*texts[0]), c.angle * std::numbers::pi / 180, 1e-9);
        if (c.alignment != 0) {
            EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[1]), c.second.x, c.second.y)) << c.name;
        }
    }
}

TEST(MultilineText, ManualPlacementAsksEveryRowItsPoint)
{
    DialogScope dialogs;
    ModifyFixture f;
    SetStyleHeight(f, "Standard", 2.0f);
    AnswerSheet({"a", "b", "c"}, 2, true, true);
    f.Run("TEXTM");
    // The points are 10 apart, not 2.6, so a row placed by the automatic spacing would fail the
    // check below.
    for (double y : {0.0, 10.0, 20.0}) {
        EXPECT_EQ(f.core->GetStep(), 237);
        f.core->MouseMove(CPoint2D(3, y));
        f.Click(3, y);
    }
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> texts = Texts(f);
    ASSERT_EQ(texts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[i]), 3, 10.0 * i));
    // One undo step a row.
    f.Run("U");
    EXPECT_EQ(Texts(f).size(), 2u);
}

TEST(MultilineText, SheetCancelledEmptyOrMissing)
{
    DialogScope dialogs;
    ModifyFixture f;
    // Must run before AnswerSheet: here no callback is installed yet, which is the missing-sheet
    // case.
    f.Run("TEXTM");
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    AnswerSheet({"", ""}, 2, false, true);
    f.Run("TEXTM");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // Returning false stands for a cancelled sheet.
    GetCommandDialogs().multilineText = [](CadViewCore&, MultilineTextJob&) { return false; };
    f.Run("TEXTM");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_TRUE(f.Live().empty());
}

TEST(Text, TakesTheFormatBarsTextStyle)
{
    ModifyFixture f;
    SetStyleHeight(f, "Standard", 0.0f);
    CTextStyle big;
    big.name = "Big";
    big.height = 5.0f;
    f.Curves().GetTextStyleTable()->Add(big);
    f.host.textStyle = "Big";
    // No entry is given for a height; if one were asked, the text itself would be taken as the
    // answer.
    for (const char* e : {"TEXT", "0,0", "", "fixed by the style", ""})
        f.Run(e);
    EXPECT_FALSE(f.PaneHas("Specify text height"));
    const std::vector<CCurve*> texts = Texts(f);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(GetTextHeight(*texts[0]), 5.0, 1e-6);
    EXPECT_EQ(GetTextStyleRef(*texts[0])->name, "Big");
}

}  // namespace
