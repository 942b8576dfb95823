// Every modify command run to its end through typed input makes exactly one
// undo step with its caption, which takes the whole change back; a change of
// existing entities that fails half-way through its commit leaves the saved
// drawing byte for byte as it was.

#include "CommandTestHost.h"
#include "ModifyTestSupport.h"

#include "cad/commands/StagedEdit.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/geometry/CSegment.h"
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
// x = 5 for the trims and a selected polyline for the explode; the line on
// its own, the line and a construction line, the line and a selected line
// from its end for the connection, and the line crossed by a second line
// at x = 5, both selected, for the break of every selected object.
enum class Start { SelectedLine, CuttingEdge, SelectedPolyline, Line, ConstructionLine, SelectedChain, SelectedCross };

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
        {"Stretch", Start::SelectedLine, {"STRETCH", "0,0", "2,3"}, "Stretching 1 full objects and 0 vertices"},
        {"TrimEraseOption", Start::CuttingEdge, {"TRIM", "R", "9,0", "", ""}, "Deleting object"},
        {"Lengthen", Start::Line, {"LENGTHEN", "DE", "2", "9,0", ""}, "Modifying object length"},
        {"Align", Start::SelectedLine, {"ALIGN", "0,0", "5,5", "1,0", "5,7", "N"}, "Align"},
        {"CopyAlign", Start::SelectedLine, {"COPY_ALIGN", "0,0", "5,5", "1,0", "5,7", "N"}, "Copy and Align"},
        {"Connect", Start::SelectedChain, {"CONNSEL", ""}, "Connection of 2 lines in 1 lines"},
        {"ToSpline", Start::SelectedPolyline, {"TO_SPLINE"}, "Conversion of 1 Polyline(s) to Spline(s)"},
        {"BreakEverySelected", Start::SelectedCross, {"FULLBREAK"}, "Breaking 2 objects in 4 objects"},
        {"DeleteConstructionLines", Start::ConstructionLine, {"DELXLINE"}, "Deleteting 1 construction lines"},
        {"Copy", Start::SelectedLine, {"COPY", "0,0", "2,3"}, "Copy of 1 objects"},
        {"CopyByBasePoint", Start::SelectedLine, {"COPY", "4,1", ""}, "Copy of 1 objects"},
        {"Offset", Start::Line, {"OFFSET", "5,0", "2", "3,4"}, "Offset operation"},
        {"OffsetThrough", Start::Line, {"OFFSET", "5,0", "T", "3,4"}, "Offset operation"},
        {"LengthenDynamic", Start::Line, {"LENGTHEN", "DY", "9,0", "14,0", ""}, "Modifying object length"},
    };
    return cases;
}

// Sets up the drawing start names; the ids of the entities it selects.
std::vector<int32_t> StartFrom(ModifyFixture& f, Start start)
{
    switch (start) {
    case Start::SelectedLine: f.AddLine(0, 0, 10, 0, true); break;
    case Start::CuttingEdge:
        f.AddLine(0, 0, 10, 0);
        f.AddLine(5, -5, 5, 5, true);
        break;
    case Start::SelectedPolyline:
        f.AddPolyline({CPoint2D(0, 0), CPoint2D(10, 0), CPoint2D(10, 10)}).SetSelected(true, 1);
        break;
    case Start::Line: f.AddLine(0, 0, 10, 0); break;
    case Start::ConstructionLine:
        f.AddLine(0, 0, 10, 0);
        f.Curves().AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 3), CPoint2D(1, 4), CurveKind::ConstructionLine);
        break;
    case Start::SelectedChain:
        f.AddLine(0, 0, 10, 0, true);
        f.AddLine(10, 0, 10, 10, true);
        break;
    case Start::SelectedCross:
        f.AddLine(0, 0, 10, 0, true);
        f.AddLine(5, -5, 5, 5, true);
        break;
    }
    std::vector<int32_t> selected;
    for (CCurve* c : f.Live())
        if (c->IsSelected())
            selected.push_back(c->id);
    return selected;
}

// Typed entries run while a test host may force a fault: the engine takes
// what reaches it, the test what does not.
void RunAll(ModifyFixture& f, const std::vector<const char*>& typed)
{
    try {
        for (const char* entry : typed)
            f.Run(entry);
    } catch (const std::runtime_error&) {
    }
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
        const std::vector<int32_t> selected = StartFrom(f, c.start);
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
        for (int32_t id : selected)
            f.Curves().FindCurveById(id)->SetSelected(true, 1);
        EXPECT_EQ(Entities(f), entities);
    }
}

// A fault at the last moment of each command's change, just before its
// transaction closes, takes the whole change back: the saved drawing is
// byte for byte as it was and no undo step is left.
TEST(ModifyCommit, AFaultBeforeTheTransactionClosesLeavesTheDrawingByteIdentical)
{
    for (const ModifyCase& c : ModifyCases()) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        StartFrom(f, c.start);
        f.drawing.PushUndo();
        const std::vector<char> before = f.FileBytes();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = true;
        RunAll(f, c.typed);
        f.host.faultBeforeCommit = false;
        EXPECT_GE(f.host.faults, 1);  // the run reached its commit
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
    }
}

// The rubber band of each modify command is the edit its commit makes: the
// entities shown with the cursor at a point are the ones a click there
// leaves in the drawing (changed in place, or new copies).
// Escape, among the entries after the click.
constexpr const char* kEscape = "<Esc>";

struct PreviewCase {
    const char* name;
    std::vector<const char*> typed;  // up to the step the cursor finishes
    CPoint2D at;
    std::vector<const char*> after;  // what the command still asks after the click
    bool copies;
    // The drawing: a selected line and polyline, or the line on its own
    // (unselected) for the commands that pick one object.
    bool lineOnly = false;
};

// The shape of an entity: its kind and the numbers of its segments.
std::vector<double> Shape(CCurve& c)
{
    std::vector<double> out{static_cast<double>(c.GetKind())};
    std::vector<CSegment> segments;
    c.GetSegments(segments, true);
    for (const CSegment& s : segments)
        out.insert(out.end(), {s.sx, s.sy, s.ex, s.ey, s.cx, s.cy, s.radius, s.sweep});
    return out;
}

void ExpectSameShapes(const std::vector<std::vector<double>>& shown, const std::vector<std::vector<double>>& made)
{
    ASSERT_EQ(shown.size(), made.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].size(), made[i].size()) << i;
        for (std::size_t k = 0; k < shown[i].size(); ++k)
            EXPECT_NEAR(shown[i][k], made[i][k], 1e-9) << i << ":" << k;
    }
}

TEST(ModifyCommit, ThePreviewIsTheCommittedEdit)
{
    const PreviewCase cases[] = {
        {"Move", {"MOVE", "1,1"}, CPoint2D(4.25, 6.5), {}, false},
        {"Rotate", {"ROTATE", "1,1"}, CPoint2D(3.5, 7.25), {}, false},
        {"RotateCopy", {"ROTATE", "1,1", "C"}, CPoint2D(-3.5, 2.25), {}, true},
        {"RotateByPoints", {"ROTATE", "1,1", "P", "2,2"}, CPoint2D(-3.5, 8.25), {}, false},
        {"Mirror", {"MIRROR", "0,5"}, CPoint2D(10.5, 7.75), {"N"}, false},
        {"MirrorCopy", {"MIRROR", "0,5"}, CPoint2D(10.5, 7.75), {"Y"}, true},
        {"Scale", {"SCALE", "0,0"}, CPoint2D(5.5, 3.25), {}, false},
        {"ScaleCopy", {"SCALE", "0,0", "C"}, CPoint2D(5.5, 3.25), {}, true},
        {"ScaleByPoints", {"SCALE", "0,0", "R", "4", "P", "1,1"}, CPoint2D(1.5, 11.25), {}, false},
        {"NonUniformScaleX", {"NUSCALE", "0,0"}, CPoint2D(6.5, 2.25), {kEscape}, false},
        {"ShearY", {"SHEAR_Y", "0,0"}, CPoint2D(3.5, 5.25), {}, false},
        {"ShearX", {"SHEAR_X", "0,0"}, CPoint2D(-3.5, 5.25), {}, false},
        {"Stretch", {"STRETCH", "0,0"}, CPoint2D(2.5, 3.25), {}, false},
        {"Copy", {"COPY", "1,1"}, CPoint2D(4.25, 6.5), {}, true},
        {"CopyMultiple", {"COPY", "M", "1,1"}, CPoint2D(-4.25, 6.5), {kEscape}, true},
        {"OffsetToSide", {"OFFSET", "5,0", "2"}, CPoint2D(3.5, 4.25), {}, true, true},
        {"OffsetThrough", {"OFFSET", "5,0", "T"}, CPoint2D(3.5, -4.25), {}, true, true},
        {"LengthenToPoint", {"LENGTHEN", "DY", "9,0"}, CPoint2D(14.5, 0.25), {""}, false, true},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        f.AddLine(0, 0, 10, 0, !c.lineOnly);
        if (!c.lineOnly)
            f.AddPolyline({CPoint2D(0, 2), CPoint2D(6, 2), CPoint2D(6, 8)}).SetSelected(true, 1);
        const std::vector<CCurve*> sources = f.Live();
        std::vector<std::vector<double>> original;
        for (CCurve* source : sources)
            original.push_back(Shape(*source));
        const int before = f.Curves().GetSize();
        for (const char* entry : c.typed)
            f.Run(entry);
        f.host.RefreshView(false);
        f.core->MouseMove(c.at);
        std::vector<std::vector<double>> shown;
        for (int i = 0; i < f.core->movePreview1.GetSize(); ++i)
            shown.push_back(Shape(*f.core->movePreview1.GetAt(i)));
        ASSERT_EQ(shown.size(), sources.size());
        f.core->DispatchClick(c.at);
        for (const char* entry : c.after) {
            if (std::string(entry) == kEscape)
                f.core->CancelCommand(1);
            else
                f.Run(entry);
        }
        std::vector<std::vector<double>> made;
        if (c.copies) {
            for (int i = before; i < f.Curves().GetSize(); ++i)
                made.push_back(Shape(*f.Curves().GetAt(i)));
        } else {
            EXPECT_EQ(f.Curves().GetSize(), before);
            for (CCurve* source : sources)
                made.push_back(Shape(*source));
        }
        ExpectSameShapes(shown, made);
        // The edit compared is a change, not the selection as it was.
        EXPECT_NE(made, original);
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
