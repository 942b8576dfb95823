// Every modify command run to its end through typed input makes exactly one
// undo step with its caption, which takes the whole change back; a change of
// existing entities that fails half-way through its commit leaves the saved
// drawing byte for byte as it was.

#include "CommandTestHost.h"
#include "ModifyTestSupport.h"

#include "cad/commands/StagedEdit.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The drawing each case starts from: a line from (0, 0) to (10, 0), selected
// when the command works on a selection, with a cutting edge across it at
// x = 5 for the trims and a selected polyline for the explode.
enum class Start { SelectedLine, CuttingEdge, SelectedPolyline };

struct ModifyCase {
    const char* name;
    Start start;
    std::vector<const char*> typed;
    const char* caption;
};

const std::vector<ModifyCase>& ModifyCases()
{
    static const std::vector<ModifyCase> cases{
        {"Move", Start::SelectedLine, {"MOVE", "D", "2,3"}, "Moving 1 objects"},
        {"Rotate", Start::SelectedLine, {"ROTATE", "0,0", "R", "30", "90"}, "Rotating 1 objects"},
        {"Scale", Start::SelectedLine, {"SCALE", "0,0", "R", "10", "25"}, "Scaling 1 objects"},
        {"BreakAtPoint", Start::SelectedLine, {"BREAK_P", "4,0"}, "Breaking object"},
        {"Erase", Start::SelectedLine, {"ERASE"}, "Restored 1 objects"},
        {"Explode", Start::SelectedPolyline, {"EXPLODE"}, "Esploding 1 objects"},
        {"Trim", Start::CuttingEdge, {"TRIM", "9,0", ""}, "Trimming object"},
        {"Mirror", Start::SelectedLine, {"MIRROR", "0,5", "10,5", "N"}, "Mirroring of 1 objects"},
        {"MirrorCopy", Start::SelectedLine, {"MIRROR", "0,5", "10,5", "Y"}, "Copying and mirroring 1 objects"},
        {"RotateCopy", Start::SelectedLine, {"ROTATE", "0,0", "C", "90"}, "Copying and rotating 1 objects"},
        {"ScaleByFactor", Start::SelectedLine, {"SCALE", "0,0", "2"}, "Scaling 1 objects"},
        {"NonUniformScale", Start::SelectedLine, {"NUSCALE", "0,0", "2", "3"}, "Scaling 1 objects"},
        {"BreakAtPointOfPick", Start::SelectedLine, {"BREAK_P", "7,0"}, "Breaking object"},
        {"Shear", Start::SelectedLine, {"SHEAR_Y", "0,0", "30"}, "Shearing 1 objects"},
    };
    return cases;
}

// The entity records of the drawing as its file holds them.
std::vector<uint8_t> Entities(ModifyFixture& f)
{
    CMioMemFile file;
    file.m_nFileForm = 1;
    EXPECT_TRUE(f.Curves().WriteToMemFile(file, false, false));
    return std::vector<uint8_t>(file.Data(), file.Data() + file.GetLength());
}

TEST(ModifyCommit, EachCommandMakesOneUndoStepWithItsCaption)
{
    for (const ModifyCase& c : ModifyCases()) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        switch (c.start) {
        case Start::SelectedLine: f.AddLine(0, 0, 10, 0, true); break;
        case Start::CuttingEdge:
            f.AddLine(0, 0, 10, 0);
            f.AddLine(5, -5, 5, 5, true);
            break;
        case Start::SelectedPolyline:
            f.AddPolyline({CPoint2D(0, 0), CPoint2D(10, 0), CPoint2D(10, 10)}).SetSelected(true, 1);
            break;
        }
        f.drawing.PushUndo();
        const std::vector<char> before = f.FileBytes();
        const std::vector<uint8_t> entities = Entities(f);
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        for (const char* entry : c.typed)
            f.Run(entry);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_NE(f.FileBytes(), before);
        // The one step takes the whole change back (the drawing's extents
        // are worked out again only when asked for).
        f.drawing.Undo();
        f.Curves().SelectAll(false, 0);
        f.Curves().GetAt(c.start == Start::CuttingEdge ? 1 : 0)->SetSelected(true, 1);
        EXPECT_EQ(Entities(f), entities);
    }
}

// Modifications and removals staged before a missing entity are taken back.
TEST(ModifyCommit, AChangeThatFailsHalfWayLeavesTheDrawingByteIdentical)
{
    ModifyFixture f;
    const int32_t moved = f.AddLine(0, 0, 10, 0).id;
    const int32_t erased = f.AddLine(0, 5, 10, 5).id;
    f.drawing.PushUndo();
    const std::vector<char> before = f.FileBytes();
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    for (int32_t missing : {9999, erased}) {
        SCOPED_TRACE(missing);
        StagedEdit edit;
        edit.Modify(*f.Curves().FindCurveById(moved)).MakeSegment(CPoint2D(3, 3), CPoint2D(13, 3), CurveKind::Line);
        edit.Remove(erased);
        edit.Remove(missing);  // not there, or removed twice
        EXPECT_FALSE(f.core->CommitEdit(edit, "Done", "Doing"));
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
        EXPECT_FALSE(f.Curves().FindCurveById(erased)->IsErased());
    }
}

// A modify command's change that stops before its undo step is recorded (an
// exception out of a step) is taken back whole: the transforms keep whole
// records, since turning or moving back does not give every coordinate back
// to the last bit, and erasures and new copies go with them.
TEST(ModifyCommit, AChangeInterruptedBeforeItsStepLeavesTheDrawingByteIdentical)
{
    struct Interrupted {
        const char* name;
        std::function<void(CCurve&)> change;  // of each live entity, through the commit
    };
    const Interrupted cases[] = {
        {"move", [](CCurve& c) { c.MoveCurve(0.1, 0.7); }},
        {"rotate", [](CCurve& c) { c.Rotate(CPoint2D(1, 1), 0.5); }},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0, 0.3), CPoint2D(10, 2.9)); }},
        {"scale", [](CCurve& c) { c.Scale(CPoint2D(0.3, 0.1), 1e-3); }},
    };
    for (const Interrupted& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        const std::vector<int32_t> ids{f.AddLine(0.1, 0, 10, 0.3).id, f.AddLine(0, 5, 10, 5).id};
        const int32_t erased = f.AddLine(0, 9, 3, 9).id;
        f.drawing.PushUndo();
        const std::vector<char> before = f.FileBytes();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        try {
            ModifyCommit commit(f.drawing);
            for (int32_t id : ids)
                c.change(*commit.Commit().Modify(id));
            // A copy and an erasure beside the change, then the fault.
            commit.Commit().Add(*f.Curves().FindCurveById(ids[0]), CDrawingCommit::kKeepLayer);
            EXPECT_TRUE(commit.Commit().Remove(erased));
            throw std::runtime_error("forced failure");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
    }
}

}  // namespace
