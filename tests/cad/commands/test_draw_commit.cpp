// Every drawing command run to its end through typed input makes exactly one
// undo step with its caption; an edit that fails half-way through its commit
// leaves the saved drawing byte for byte as it was.

#include "CommandTestHost.h"
#include "ModifyTestSupport.h"

#include "cad/commands/StagedEdit.h"
#include "core/model/drawing/CDrawingCommit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct DrawCase {
    const char* name;
    std::vector<const char*> typed;  // the entries, one per line of the pane
    const char* caption;             // the undo caption the run leaves
    int added;                       // live entities the run adds
};

const std::vector<DrawCase>& DrawCases()
{
    static const std::vector<DrawCase> cases{
        {"LineEnter", {"LINE", "0,0", "10,0", "10,10", ""}, "Inserting new lines", 2},
        {"LineClose", {"LINE", "0,0", "10,0", "10,10", "C"}, "Inserting new lines", 3},
        {"LineEscape", {"LINE", "0,0", "10,0", "ESC"}, "Inserting new lines", 1},
        {"LineUndoOption", {"LINE", "0,0", "10,0", "10,10", "U", ""}, "Inserting new lines", 1},
        {"CircleRadius", {"CIRCLE", "5,5", "3"}, "Inserting a new circle", 1},
        {"CircleRadiusPoint", {"CIRCLE", "5,5", "8,5"}, "Inserting a new circle", 1},
        {"CircleDiameter", {"CIRCLE", "0,0", "D", "10"}, "Inserting a new circle", 1},
        {"CircleTwoPoints", {"CIRCLE", "2P", "5,5", "@10,0"}, "Inserting a new circle", 1},
        {"CircleThreePoints", {"CIRCLE", "3P", "0,0", "10,0", "5,5"}, "Inserting a new circle", 1},
        {"CircleCentreDiameter", {"CIRCLE_CD", "0,0", "6"}, "Inserting a new circle", 1},
        {"ArcThreePoints", {"ARC", "0,0", "5,5", "10,0"}, "Inserting a new arc", 1},
        {"ArcStartCentreEnd", {"ARC_SCE", "10,0", "0,0", "0,10"}, "Inserting a new arc", 1},
        {"ArcStartCentreAngle", {"ARC_SCA", "10,0", "0,0", "90"}, "Inserting a new arc", 1},
        {"ArcStartCentreChord", {"ARC_SCL", "10,0", "0,0", "5"}, "Inserting a new arc", 1},
        {"ArcStartEndRadius", {"ARC_SER", "0,0", "10,0", "8"}, "Inserting a new arc", 1},
        {"ArcStartEndAngle", {"ARC_SEA", "0,0", "10,0", "90"}, "Inserting a new arc", 1},
        {"ArcStartEndDirection", {"ARC_SED", "0,0", "10,0", "45"}, "Inserting a new arc", 1},
        {"ArcCentreStartEnd", {"ARC_CSE", "0,0", "10,0", "0,10"}, "Inserting a new arc", 1},
        {"ArcCentreStartAngle", {"ARC_CSA", "0,0", "10,0", "60"}, "Inserting a new arc", 1},
        {"ArcCentreStartChord", {"ARC_CSL", "0,0", "10,0", "5"}, "Inserting a new arc", 1},
        {"ArcOptionsCentre", {"ARC", "10,0", "C", "0,0", "0,10"}, "Inserting a new arc", 1},
        {"ArcOptionsEndRadius", {"ARC", "0,0", "E", "10,0", "R", "8"}, "Inserting a new arc", 1},
        {"Polyline", {"PLINE", "0,0", "10,0", "10,10", ""}, "Inserting a new polyline", 1},
        {"DoubleLine", {"DLINE", "5", "5", "Y", "B", "A", "0,0", "100,0", ""}, "Inserting a new polyline", 1},
        {"Polygon", {"POLYGON", "5", "0,0", "I", "10"}, "Inserting a new polygon", 1},
        {"PolygonOnEdge", {"POLYGON", "6", "E", "0,0", "10,0"}, "Inserting a new polygon", 1},
        {"EllipseAxisLength", {"ELLIPSE", "0,0", "10,0", "3"}, "Inserting a new ellipse", 1},
        {"EllipseAxisPoint", {"ELLIPSE", "0,0", "10,0", "5,4"}, "Inserting a new ellipse", 1},
        {"EllipseCentre", {"ELLIPSE_C", "0,0", "10,0", "R", "60"}, "Inserting a new ellipse", 1},
        {"EllipticalArc", {"ELLIPSE_A", "0,0", "10,0", "3", "0", "90"}, "Inserting a new elliptical arc", 1},
        {"EllipticalArcIncluded",
         {"ELLIPSE_A", "0,0", "10,0", "3", "30", "I", "120"},
         "Inserting a new elliptical arc",
         1},
        {"Rectangle", {"RECTANG", "5,5", "@10,6"}, "Inserting a new rectangle", 1},
        {"RectangleSizes", {"RECTANG", "0,0", "D", "10", "6"}, "Inserting a new rectangle", 1},
        {"RectangleFilleted", {"RECTANG", "F", "1", "0,0", "10,6"}, "Inserting a new rectangle", 1},
        {"SmartShape", {"SHAPE1", "N", "0,0", "10,6"}, "Inserting a new smart shape", 1},
        {"Spline", {"SPLINE", "0,0", "10,5", "20,0", "C"}, "Inserting a new spline", 1},
        {"SplineDefaultTangents", {"SPLINE", "0,0", "10,5", "20,0", "", "", ""}, "Inserting a new spline", 1},
        {"SplineTangentPoints", {"SPLINE", "0,0", "10,5", "20,0", "", "-5,5", "25,5"}, "Inserting a new spline", 1},
        {"ConstructionLine", {"XLINE", "B", "0,0", "10,0", "0,10", "ESC"}, "Inserting new construction lines", 1},
        {"ConstructionLineHorizontal", {"XLINE", "H", "0,5", "ESC"}, "Inserting new construction lines", 1},
        {"ConstructionLineOffset", {"XLINE", "O", "2", "5,30", "5,35", "ESC"}, "Inserting new construction lines", 1},
        {"RayAtAngle", {"RAY", "0,0", "45", "E"}, "Inserting new ray", 1},
        {"Point", {"POINT", "3,3"}, "Inserting a new point", 1},
        {"MultiplePoint", {"MPOINT", "3,3", "ESC"}, "Inserting a new point", 1},
        {"Divide", {"DIVIDE", "5,30", "4"}, "Inserting 3 points", 3},
        {"Measure", {"MEASURE", "5,30", "3"}, "Inserting 3 points", 3},
        {"Text", {"TEXT", "0,0", "", "one", ""}, "Inserting a new text line", 1},
    };
    return cases;
}

// The host keeps a small undo history: each case starts from a fresh view.
TEST(DrawCommit, EachCommandMakesOneUndoStepWithItsCaption)
{
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        f.AddLine(0, 30, 10, 30);
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        const int live = f.Curves().CountLive();
        for (const char* entry : c.typed)
            f.Run(entry);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_EQ(f.Curves().CountLive(), live + c.added);
        // The one step takes the whole run back.
        f.drawing.Undo();
        EXPECT_EQ(f.Curves().CountLive(), live);
    }
}

// The preview of a step is the edit its commit makes: the rubber band shows
// the entity that the click then inserts.
TEST(DrawCommit, ThePreviewIsTheCommittedEntity)
{
    struct PreviewCase {
        const char* name;
        std::vector<const char*> typed;
        CPoint2D cursor;
    };
    const PreviewCase cases[] = {
        {"Circle", {"CIRCLE", "5,5"}, CPoint2D(9, 8)},
        {"ArcThreePoints", {"ARC", "0,0", "5,5"}, CPoint2D(10, 0)},
        {"ArcCentreStartEnd", {"ARC_CSE", "0,0", "10,0"}, CPoint2D(-3, 7)},
        {"LineSegment", {"LINE", "0,0"}, CPoint2D(7, 3)},
        {"PolygonRadius", {"POLYGON", "5", "0,0", "I"}, CPoint2D(4, 6)},
        {"Ellipse", {"ELLIPSE", "0,0", "10,0"}, CPoint2D(5, 3)},
        {"Rectangle", {"RECTANG", "0,0"}, CPoint2D(10, 6)},
        {"SplineEndTangent", {"SPLINE", "0,0", "10,5", "20,0", "", "-5,5"}, CPoint2D(25, 5)},
        {"ConstructionLineThrough", {"XLINE", "0,0"}, CPoint2D(5, 3)},
        {"ConstructionLineBisector", {"XLINE", "B", "0,0", "10,0"}, CPoint2D(0, 10)},
        {"ConstructionLineVertical", {"XLINE", "V"}, CPoint2D(4, 1)},
        {"Ray", {"RAY", "0,0"}, CPoint2D(5, 5)},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        for (const char* entry : c.typed)
            f.Run(entry);
        f.core->MouseMove(c.cursor);
        ASSERT_NE(f.core->CurvaDin1.GetPath(), nullptr);
        std::vector<CPoint2D> preview;
        CPoint2D p;
        for (int end = 0; end < 2; ++end)
            if (f.core->CurvaDin1.GetEndPoint(end, p))
                preview.push_back(p);
        const int before = f.Curves().GetSize();
        f.Click(c.cursor.x, c.cursor.y);
        ASSERT_GT(f.Curves().GetSize(), before);
        CCurve* made = f.Curves().GetAt(f.Curves().GetSize() - 1);
        std::vector<CPoint2D> committed;
        for (int end = 0; end < 2; ++end)
            if (made->GetEndPoint(end, p))
                committed.push_back(p);
        ASSERT_EQ(committed.size(), preview.size());
        for (std::size_t i = 0; i < preview.size(); ++i)
            EXPECT_TRUE(Near(committed[i], preview[i].x, preview[i].y, 1e-9));
        f.Run("ESC");
    }
}

// A staged edit that names an entity that is gone fails after its first
// changes were made: they are taken back and the file saves as before.
TEST(DrawCommit, AnEditThatFailsHalfWayLeavesTheDrawingByteIdentical)
{
    ModifyFixture f;
    const int32_t kept = f.AddLine(0, 0, 10, 0).id;
    const int32_t changed = f.AddLine(0, 5, 10, 5).id;
    f.drawing.PushUndo();
    const std::vector<char> before = f.FileBytes();
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();

    StagedEdit edit;
    edit.Add().MakeCircleCenterRadius(CPoint2D(5, 5), 2);
    edit.Add().MakeSegment(CPoint2D(0, 0), CPoint2D(3, 4), CurveKind::Line);
    edit.Modify(*f.Curves().FindCurveById(changed)).MakeSegment(CPoint2D(1, 1), CPoint2D(2, 2), CurveKind::Line);
    edit.Remove(kept);
    edit.Remove(9999);  // not in the drawing
    EXPECT_FALSE(f.core->CommitEdit(edit, "Done", "Doing"));
    EXPECT_TRUE(f.PaneHas("Impossible to generate the object"));
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);

    // The same edit without the missing entity goes through as one step.
    StagedEdit good;
    good.Add().MakeCircleCenterRadius(CPoint2D(5, 5), 2);
    good.Modify(*f.Curves().FindCurveById(changed)).MakeSegment(CPoint2D(1, 1), CPoint2D(2, 2), CurveKind::Line);
    good.Remove(kept);
    EXPECT_TRUE(f.core->CommitEdit(good, "Done", "Doing"));
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(f.Caption(), "Doing");
    EXPECT_TRUE(f.Curves().FindCurveById(kept)->IsErased());
    f.drawing.Undo();
    EXPECT_EQ(f.FileBytes(), before);
}

// A fault at the last moment of each command's change, just before its
// transaction closes, takes the whole run back: the saved drawing is byte
// for byte as it was and no undo step is left.
TEST(DrawCommit, AFaultBeforeTheTransactionClosesLeavesTheDrawingByteIdentical)
{
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        f.AddLine(0, 30, 10, 30);
        f.drawing.PushUndo();
        const std::vector<char> before = f.FileBytes();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = true;
        try {
            for (const char* entry : c.typed)
                f.Run(entry);
        } catch (const std::runtime_error&) {
        }
        f.host.faultBeforeCommit = false;
        EXPECT_GE(f.host.faults, 1);  // the run reached its commit
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
    }
}

// An exception thrown by a command's step while its commit is open leaves
// nothing behind either: LINE's segments of the run go with it.
TEST(DrawCommit, AFaultDuringLineTakesItsSegmentsBack)
{
    ModifyFixture f;
    f.AddLine(0, 30, 10, 30);
    f.drawing.PushUndo();
    const std::vector<char> before = f.FileBytes();
    f.Run("LINE");
    f.Run("0,0");
    f.Run("10,0");
    f.Run("10,10");
    EXPECT_EQ(f.Curves().CountLive(), 3);
    f.core->RecoverFromException("test", "forced failure");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.FileBytes(), before);
}

}  // namespace
