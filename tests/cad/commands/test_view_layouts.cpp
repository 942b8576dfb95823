// LAYOUTS, NEW_LAYOUT and LAYOUT typed through the command line, with the
// print settings sheet and the layouts manager answered by the tests.

#include "CommandTestHost.h"
#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/MemFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialog hooks sit in a table shared by the whole program, and the tests' answers capture
// local variables by reference. Resetting the table when the scope ends keeps a later case from
// calling an answer whose locals are gone. The tests declare it before the fixture, so it is
// destroyed after it.
struct DialogScope {
    ~DialogScope() { GetCommandDialogs() = CommandDialogs{}; }
};

// The record as its own Write stores it, so two records can be compared across every stored field
// without listing the fields here.
std::vector<uint8_t> Stored(const CPrintSheetData& d)
{
    CMemFile file;
    d.Write(file);
    return std::vector<uint8_t>(file.Data(), file.Data() + file.GetLength());
}

// Erased curves can still sit in the collection, so they are skipped; of the rest, only those
// carrying print sheet data count, which leaves out ordinary lines.
int CountLayouts(CommandFixture& f)
{
    int n = 0;
    for (int i = 0; i < f.Curves().GetSize(); ++i)
        if (const CCurve* c = f.Curves().GetAt(i); c && !c->IsErased() && GetPrintSheetData(*c))
            ++n;
    return n;
}

// The active sheet is known by its id, which is looked up in the collection on each call, so a
// call after a command gives the layout active at that moment.
CCurve& ActiveLayout(CommandFixture& f)
{
    CCurve* c = f.Curves().FindCurveById(GetActivePrintSheet(f.Curves(), &f.drawing));
    EXPECT_NE(c, nullptr);
    return *c;
}

// The sheet's answer: OK or Cancel, with what the user did on it.
using SheetAnswer = std::function<bool(CPrintSheetData&, bool allowPick, bool& pickArea)>;

// Installs the answer in the shared table, replacing an earlier one. The function is copied into
// the hook, but whatever it captured by reference must outlive the command run.
void AnswerSheet(SheetAnswer answer)
{
    GetCommandDialogs().printSheet = [answer](CadViewCore&, CPrintSheetData& r, bool allowPick, bool& pickArea) {
        return answer(r, allowPick, pickArea);
    };
}

}  // namespace

TEST(LayoutCommands, WithoutTheirDialogsTheySayTheyCannotBeApplied)
{
    for (const char* keyword : {"LAYOUTS", "NEW_LAYOUT", "LAYOUT"}) {
        SCOPED_TRACE(keyword);
        DialogScope scope;
        CommandFixture f;
        f.core->RunCommandString(keyword);
        EXPECT_EQ(f.LastLine(), "Impossible to apply the command");
        // The refusal comes before anything is added: not even a default layout may appear in the
        // empty drawing.
        EXPECT_EQ(f.Curves().GetSize(), 0);
    }
}

TEST(LayoutCommands, LayoutEditsTheCurrentLayoutInOneUndoStepAndCancelKeepsItByteForByte)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DialogScope scope;
        CommandFixture f;
        f.AddLine(0, 0, 100, 50, true);
        CCurve& sheet = ActiveLayout(f);
        const int32_t sheetId = sheet.id;
        // Comes before the bytes and the undo count are taken, so that the baseline holds the
        // setup and the difference is the command's alone.
        f.drawing.ResetUndoStep();
        const std::vector<uint8_t> before = Stored(*GetPrintSheetData(sheet));
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        // Starts as true so that the later check for false also proves that the sheet was shown.
        bool offeredPick = true;
        AnswerSheet([&](CPrintSheetData& r, bool allowPick, bool&) {
            offeredPick = allowPick;
            // On Cancel the answer leaves the record alone, so the byte comparison below tests
            // what the command itself does to it.
            if (ok) {
                r.description = "edited";
                r.scale = 2.0;
            }
            return ok;
        });
        f.core->RunCommandString("LAYOUT");
        EXPECT_FALSE(offeredPick);
        EXPECT_EQ(f.State().commandId, 0);
        EXPECT_EQ(f.Curves().CountSelected(), 0);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + (ok ? 1 : 0));
        if (ok) {
            EXPECT_EQ(GetPrintSheetData(sheet)->description, "edited");
            EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Modifying printing layout");
            EXPECT_TRUE(f.PaneHas("Printing layout modified"));
            EXPECT_EQ(f.Switches().showPrintArea, 1);
            // Undo puts the record back as it was.
            f.drawing.Undo();
            // Found again by the saved id, because the earlier reference need not be the live
            // object after an undo.
            CCurve* restored = f.Curves().FindCurveById(sheetId);
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(Stored(*GetPrintSheetData(*restored)), before);
        } else {
            EXPECT_EQ(Stored(*GetPrintSheetData(sheet)), before);
            EXPECT_FALSE(f.PaneHas("Printing layout modified"));
        }
    }
}

TEST(LayoutCommands, NewLayoutInsertsOrPlacesTheAreaAsTheSheetSays)
{
    struct Case {
        const char* name;
        bool ok;
        bool pick;
        // Sent as the sheet's automatic flag; when set, it overrides a request to pick the area.
        bool fullDrawing;
        bool customFormat;
        int layoutsAfter;  // with the default one
        int step;          // the step left running, 0 none
    };
    // A pick takes effect only when the sheet is accepted and the full drawing is not chosen. The
    // layout is then not inserted yet: the count stays at 1 and a step is left running, 409 while
    // the paper has a format name and 410 once the name is cleared.
    const Case cases[] = {
        {"cancelled", false, false, false, false, 1, 0},
        {"no pick", true, false, false, false, 2, 0},
        {"pick, but the full drawing", true, true, true, false, 2, 0},
        {"pick on a standard paper", true, true, false, false, 1, 409},
        {"pick on a custom size", true, true, false, true, 1, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScope scope;
        CommandFixture f;
        f.AddLine(0, 0, 400, 300);
        f.Curves().RecalcExtents(false);
        // Called for its effect, not its result: the default layout is in place before the undo
        // step is reset, and the expected counts include it.
        ActiveLayout(f);
        f.drawing.ResetUndoStep();
        // A 100 x 100 window, smaller than the 195 x 257 print area, so that placing the area
        // forces the view to grow.
        f.host.zooms.push_back(CRect2D(0, 100, 100, 0));
        std::string paper;
        double width = 0, height = 0;
        AnswerSheet([&](CPrintSheetData& r, bool allowPick, bool& pickArea) {
            EXPECT_TRUE(allowPick);
            // Copied before the answer changes the record, so the checks after the command see
            // what the sheet was offered.
            paper = r.paperFormat;
            width = r.paperWidth;
            height = r.paperHeight;
            r.automatic = c.fullDrawing ? 1 : 0;
            if (c.customFormat)
                r.paperFormat.clear();
            pickArea = c.pick;
            return c.ok;
        });
        f.core->RunCommandString("NEW_LAYOUT");
        EXPECT_EQ(paper, "A4");
        EXPECT_DOUBLE_EQ(width, 195.0);
        EXPECT_DOUBLE_EQ(height, 257.0);
        EXPECT_EQ(CountLayouts(f), c.layoutsAfter);
        EXPECT_EQ(f.State().step, c.step);
        if (c.layoutsAfter == 2) {
            // The inserted layout has to be the active one as well, otherwise this would return
            // the default layout.
            CCurve& made = ActiveLayout(f);
            EXPECT_EQ(GetPrintSheetData(made)->name, "Layout");
            EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting new printing layout");
            EXPECT_TRUE(f.PaneHas("New printing layout inserted"));
            EXPECT_EQ(f.Switches().showPrintArea, 1);
        }
        if (c.step == 409) {
            // The view grew until the 195 x 257 area fits, then the click places it.
            ASSERT_GE(f.host.zooms.size(), 2u);
            EXPECT_GE(f.host.zooms.back().Width(), 195.0);
            EXPECT_GE(f.host.zooms.back().Height(), 257.0);
            // A typed point serves as the click. It becomes the centre of the area, not a corner,
            // and only now does the count go from 1 to 2.
            f.core->RunCommandString("50,60");
            EXPECT_EQ(CountLayouts(f), 2);
            const CPrintSheetData* d = GetPrintSheetData(ActiveLayout(f));
            EXPECT_DOUBLE_EQ(d->centre.x, 50.0);
            EXPECT_DOUBLE_EQ(d->centre.y, 60.0);
        }
    }
}

TEST(LayoutCommands, TheManagerEndsOrGoesOnToANewLayout)
{
    for (const bool askNew : {false, true}) {
        SCOPED_TRACE(askNew ? "new layout" : "exit");
        DialogScope scope;
        CommandFixture f;
        f.AddLine(0, 0, 10, 10, true);
        int sheets = 0;
        GetCommandDialogs().layoutsManager = [&](CadViewCore&) {
            // The selection is gone before the manager opens.
            EXPECT_EQ(f.Curves().CountSelected(), 0);
            // True asks to go on to a new layout, which opens the print settings sheet; false ends
            // the command with no sheet shown.
            return askNew;
        };
        AnswerSheet([&](CPrintSheetData&, bool, bool&) {
            ++sheets;
            return false;
        });
        f.core->RunCommandString("LAYOUTS");
        EXPECT_EQ(sheets, askNew ? 1 : 0);
        EXPECT_EQ(f.State().commandId, 0);
        // Leaving the manager turns the print area on; going on to a new layout and cancelling its
        // sheet leaves it off.
        EXPECT_EQ(f.Switches().showPrintArea, askNew ? 0 : 1);
    }
}
