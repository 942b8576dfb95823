// The drafting core in each program: the variant each program's start-up sets
// once, and the rules in which TessaroTools treats entities its own way, each
// checked in a table with an Ombrix and a TessaroTools column.

#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/gdi/PrinterService.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/DimAnnotationTestSupport.h"
#include "tests/core/model/EntityShapes.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using entity_test::Circle;
using entity_test::Line;
using entity_test::Polyline;
using entity_test::SegmentCount;
using entity_test::Square;

namespace {

// The order matches PerProgram, Ombrix first. The tests loop over it and open a new
// ProgramVariantScope in each pass, so one pass never runs under the setting of another.
constexpr std::array<ProgramVariant, 2> kBoth{ProgramVariant::Ombrix, ProgramVariant::TessaroTools};

const char* Name(ProgramVariant v)
{
    return v == ProgramVariant::Ombrix ? "Ombrix" : "TessaroTools";
}

// One expected value per program, Ombrix first.
template <class T>
struct PerProgram {
    T ombrix;
    T tessaroTools;
    // Indexed by the program itself, so an expected value written {2, 0} reads as 2 under Ombrix
    // and 0 under TessaroTools.
    const T& operator[](ProgramVariant v) const { return v == ProgramVariant::Ombrix ? ombrix : tessaroTools; }
};

// --- start-up ------------------------------------------------------------------------------------

// Runs a program's start-up in a fresh process (the variant is set once per
// process): the program's own setting is taken, a later one is refused and
// changes nothing. The child's exit code is the first failed step.
int StartUpInChild(ProgramVariant program)
{
    // The child works on a copy of this process's memory. What it sets ends with it, so the next
    // call again starts from a process in which the child's setting was never made.
    const pid_t pid = fork();
    if (pid == 0) {
        // Before a start-up has set anything, the answer must already be Ombrix. The child leaves
        // by _exit, which skips the exit handlers and does not flush output buffers copied from
        // the parent, so no test output is printed twice.
        if (CurrentProgramVariant() != ProgramVariant::Ombrix)
            _exit(1);
        if (!SetProgramVariant(program))
            _exit(2);
        CCurve first(1);
        first.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        const ProgramVariant other =
            program == ProgramVariant::Ombrix ? ProgramVariant::TessaroTools : ProgramVariant::Ombrix;
        // Both settings must be refused, the other program's and even a repeat of the one already
        // taken. If the first is accepted, the second is not tried, and the step has failed either
        // way.
        if (SetProgramVariant(other) || SetProgramVariant(program))
            _exit(3);
        if (CurrentProgramVariant() != program)
            _exit(4);
        // The program's rules hold after the refused setting.
        CPointList ends;
        // Asks a line for its vertices, which succeeds in Ombrix and not in TessaroTools. This
        // shows that the entity code follows the setting, beyond the value CurrentProgramVariant
        // reports.
        if (first.GetVertices(ends) != (program == ProgramVariant::Ombrix))
            _exit(5);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code. It gives -1, which cannot be mistaken for
    // success (0) or for a failed step (1 to 5).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramVariant, EachStartUpSetsItsProgramOnceAndRefusesALaterSetting)
{
    for (ProgramVariant v : kBoth)
        EXPECT_EQ(StartUpInChild(v), 0) << Name(v);
}

TEST(ProgramVariant, ScopeSwitchesForATestAndPutsTheProgramBack)
{
    // The variant is read, not assumed to be Ombrix, so the last check holds whatever was set
    // before this test.
    const ProgramVariant before = CurrentProgramVariant();
    {
        // The inner braces end the scope object's life before the final check, which therefore
        // sees the variant after it has been put back.
        ProgramVariantScope scope(ProgramVariant::TessaroTools);
        EXPECT_TRUE(IsTessaroTools());
        // A program's start-up inside the scope is refused: the scope counts as set.
        EXPECT_FALSE(SetProgramVariant(ProgramVariant::Ombrix));
        EXPECT_TRUE(IsTessaroTools());
    }
    EXPECT_EQ(CurrentProgramVariant(), before);
}

// --- entity record and operations ------------------------------------------------------------------

TEST(ProgramVariantEntities, CopiesOfEveryKindOutliveTheirSource)
{
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CQVKCurves source;
        model_test::FillRecordKinds(source);
        std::vector<std::unique_ptr<CCurve>> copies;
        // The bytes of each source entity are taken while the source still exists. After it is
        // emptied they are the one record of what each copy must write.
        std::vector<std::vector<uint8_t>> expected;
        std::set<int> kinds;
        for (int i = 0; i < source.GetSize(); ++i)
            kinds.insert(source.GetAt(i)->GetKind());
        // Guards the comparison below: a kind the sample collection lacks would otherwise go
        // unchecked without a failure. The list runs from 7 to 28 without 8 and 24.
        for (int kind : {7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28})
            EXPECT_TRUE(kinds.contains(kind)) << Name(v) << " no entity of kind " << kind;
        for (int i = 0; i < source.GetSize(); ++i) {
            auto copy = std::make_unique<CCurve>(-1);
            copy->Copy(*source.GetAt(i));
            // The id is set separately, so that the two byte streams can agree whether or not Copy
            // carries it over.
            copy->id = source.GetAt(i)->id;
            CMioMemFile f;
            source.GetAt(i)->WriteToMemFile(f);
            expected.emplace_back(f.Data(), f.Data() + f.GetLength());
            copies.push_back(std::move(copy));
        }
        source.RemoveAllCurves();
        // Under ASan a record shared with the freed source fails here.
        for (std::size_t i = 0; i < copies.size(); ++i) {
            CMioMemFile f;
            copies[i]->WriteToMemFile(f);
            EXPECT_EQ(std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength()), expected[i])
                << Name(v) << " kind " << copies[i]->GetKind();
        }
    }
}

TEST(ProgramVariantEntities, ClearEmptiesOrKeepsTheSubObjects)
{
    // Two synchro points go in. After Clear, Ombrix must hold none and TessaroTools still both,
    // while the kind becomes Empty in either program.
    const PerProgram<std::size_t> kept{0, 2};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        auto c = std::make_unique<CCurve>(1);
        auto outline = Square(0, 0, 10);
        ASSERT_EQ(MakeRegion(*c, *outline, true, false, false), 1);
        c->SyncPoints().resize(2);
        c->Clear(false, false);
        EXPECT_EQ(c->GetKind(), CurveKind::Empty) << Name(v);
        EXPECT_EQ(c->GetSyncPoints().size(), kept[v]) << Name(v);
        // The entity frees what it keeps (ASan: no leak).
    }
}

TEST(ProgramVariantEntities, VerticesOfALineAndOfAPolyline)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> (*make)();
        // What GetVertices returns. It is kept apart from the number of points, because a refused
        // request must also leave the right list behind.
        PerProgram<bool> listed;
        PerProgram<int> points;
    };
    const Case cases[] = {
        {"line", [] { return Line(1, 2, 5, 2); }, {true, false}, {2, 0}},
        {"polyline of 3 segments",
         [] {
             // Three segments have four node points, and both programs list them. The programs
             // differ on the single line, which TessaroTools refuses.
             return Polyline({{0, 0}, {4, 0}, {4, 3}, {0, 5}});
         },
         {true, true},
         {4, 4}},
        {"circle", [] { return Circle(0, 0, 2); }, {false, false}, {0, 0}},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            auto c = k.make();
            CPointList out;
            // A leftover point shows whether the list is emptied. The circle expects 0 points
            // along with a false answer, so GetVertices must clear the list even when it has
            // nothing to give; with an empty list to start from, that would go unnoticed.
            out.AddPoint(99, 99);
            EXPECT_EQ(c->GetVertices(out), k.listed[v]) << Name(v) << " " << k.name;
            EXPECT_EQ(out.GetSize(), k.points[v]) << Name(v) << " " << k.name;
        }
        // A line's node points are its ends in both.
        auto line = Line(1, 2, 5, 2);
        CPointList nodes;
        // The ends of a line stay available in TessaroTools through this call, although
        // GetVertices refuses them there.
        EXPECT_TRUE(GetNodePoints(*line, nodes)) << Name(v);
        ASSERT_EQ(nodes.GetSize(), 2) << Name(v);
        EXPECT_EQ(nodes.GetAt(0)->x, 1.0) << Name(v);
        EXPECT_EQ(nodes.GetAt(1)->x, 5.0) << Name(v);
    }
}

TEST(ProgramVariantEntities, SetAsPointReplacesAnotherKindsRecordAndKeepsTheSelection)
{
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CCurve text(1);
        TextParams params;
        params.content = "Ab";
        params.insertPoint = CPoint2D(1, 1);
        params.height = 2.0;
        MakeText(text, params);
        ASSERT_EQ(text.GetKind(), CurveKind::Text);
        // Selected while it is still a text, so the check at the end shows that the selection
        // outlives the change of record.
        text.SetSelected(true, 1);
        // The entity already owns a text record here. Afterwards the point record must be present
        // and the text record gone, since the kind and the record held have to agree.
        text.SetAsPoint(3, 4, 0, 0, 5.0, "P", 0.0);
        EXPECT_EQ(text.GetKind(), CurveKind::Point) << Name(v);
        ASSERT_NE(text.GetPointData(), nullptr) << Name(v);
        EXPECT_EQ(text.GetTextData(), nullptr) << Name(v);
        EXPECT_EQ(text.GetPointData()->label, "P") << Name(v);
        EXPECT_EQ(text.GetPointData()->position.x, 3.0) << Name(v);
        EXPECT_TRUE(text.IsSelected()) << Name(v);
        // A missing path: no area, and the orientation query answers true.
        EXPECT_EQ(CCurve::GetPathArea(nullptr, true), 0.0) << Name(v);
        EXPECT_TRUE(CCurve::IsPathClockwise(nullptr)) << Name(v);
    }
}

// --- print sheets ---------------------------------------------------------------------------------------

class FixedPagePrinter final : public IPrinterService {
public:
    PrinterDeviceMode DefaultDeviceMode() override { return {}; }
    // The same page whatever the device mode, so the tile positions do not depend on a printer
    // installed on the machine.
    std::optional<PrinterPage> PageFor(const PrinterDeviceMode&) override { return PrinterPage{200.0, 150.0, false}; }
};

TEST(ProgramVariantPrintSheet, MarginsShiftTheFirstPageEachProgramItsWay)
{
    // The paper is 400 by 300 about the origin, so its lower left corner is (-200, -150). Ombrix
    // takes the margins 5 and 3 off this, giving (-205, -153); TessaroTools adds them, giving
    // (-195, -147).
    const PerProgram<CPoint2D> firstCorner{CPoint2D(-205, -153), CPoint2D(-195, -147)};
    FixedPagePrinter printer;
    IPrinterService* previous = GetPrinterService();
    SetPrinterService(&printer);
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CQVKCurves coll;
        CCurve* c = coll.AddNewCurve(nullptr);
        PrintSheetValues values;
        values.paperWidth = 400;
        values.paperHeight = 300;
        values.printCentred = false;
        values.leftMargin = 5;
        values.bottomMargin = 3;
        MakePrintSheet(*c, coll, values);
        CPrintSheetData* d = GetPrintSheetData(*c);
        ASSERT_NE(d, nullptr);
        // The overlap is written straight into the record after the sheet is made, so the tiles
        // must be built again before their extents are read.
        d->overlapX = d->overlapY = 10.0;
        BuildPrintSheetTiles(*c, nullptr);
        ASSERT_GT(d->Tiles().GetSize(), 0) << Name(v);
        const CRect2D first = d->Tiles().GetAt(0)->GetExtents();
        EXPECT_NEAR(first.left, firstCorner[v].x, 1e-9) << Name(v);
        EXPECT_NEAR(first.bottom, firstCorner[v].y, 1e-9) << Name(v);
        // Centred pages do not look at the margins: alike in both.
        d->printCentred = 1;
        BuildPrintSheetTiles(*c, nullptr);
        const CRect2D centred = d->Tiles().GetAt(0)->GetExtents();
        // left + right is twice the middle of a page. When the pages lie evenly about x = 0, the
        // first page's sum is the negative of the last page's, whatever the overlap.
        EXPECT_NEAR(centred.left + centred.right,
                    -(d->Tiles().GetAt(d->Tiles().GetSize() - 1)->GetExtents().left +
                      d->Tiles().GetAt(d->Tiles().GetSize() - 1)->GetExtents().right),
                    1e-6)
            << Name(v);
    }
    SetPrinterService(previous);
}

TEST(ProgramVariantPrintSheet, DraggingAPageGripShiftsTheMarginsEachProgramItsWay)
{
    struct Case {
        const char* name;
        int grip;
        PerProgram<double> leftMargin;
        // One value for both programs: the margins change with opposite signs, but the pages must
        // follow the drag the same way.
        double pagesMoved;
    };
    // Ombrix subtracts the left margin from the page position, so a move of +10 needs a margin of
    // -10; TessaroTools adds it and needs +10. Grip 40 does not exist, so neither margins nor
    // pages may move.
    const Case cases[] = {
        {"grip 4 by (+10, 0)", 4, {-10.0, 10.0}, 10.0},
        {"a grip beyond the list", 40, {0.0, 0.0}, 0.0},
    };
    FixedPagePrinter printer;
    IPrinterService* previous = GetPrinterService();
    SetPrinterService(&printer);
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            CQVKCurves coll;
            CCurve* c = coll.AddNewCurve(nullptr);
            PrintSheetValues values;
            values.paperWidth = 400;
            values.paperHeight = 300;
            MakePrintSheet(*c, coll, values);
            CPrintSheetData* d = GetPrintSheetData(*c);
            // The expected margins rest on this: at scale 1 a drag of 10 in the drawing is also 10
            // on the paper.
            ASSERT_EQ(d->scale, 1.0);
            // Pages placed by the margins (0), which show their grips.
            d->printCentred = 0;
            BuildPrintSheetTiles(*c, nullptr);
            ASSERT_GT(d->Tiles().GetSize(), 0);
            // Taken while both margins are still 0, as the position from which the move after the
            // drag is measured.
            const double pageLeft = d->Tiles().GetAt(0)->GetExtents().left;
            CPointList grips;
            c->GetGripPoints(grips, true);
            ASSERT_EQ(grips.GetSize(), 12);
            // The drag clears the centring the dialog may have set since.
            d->printCentred = 1;
            // Grip 40 lies past the 12 in the list and has no position to read, so that drag
            // starts from the origin instead. It must clear the centring all the same.
            const CPoint2D from = k.grip < grips.GetSize() ? *grips.GetAt(k.grip) : CPoint2D(0, 0);
            c->MoveGripPoint(from.x + 10, from.y, k.grip, GripMoveOutputs{}, nullptr);
            EXPECT_EQ(d->printCentred, 0) << Name(v) << " " << k.name;
            EXPECT_EQ(d->leftMargin, k.leftMargin[v]) << Name(v) << " " << k.name;
            EXPECT_EQ(d->bottomMargin, 0.0) << Name(v) << " " << k.name;
            // The pages, built again from the margins, lie where the drag moved them.
            BuildPrintSheetTiles(*c, nullptr);
            ASSERT_GT(d->Tiles().GetSize(), 0);
            EXPECT_NEAR(d->Tiles().GetAt(0)->GetExtents().left, pageLeft + k.pagesMoved, 1e-9)
                << Name(v) << " " << k.name;
        }
    }
    SetPrinterService(previous);
}

// --- relation queries -------------------------------------------------------------------------------

TEST(ProgramVariantRelations, ConstructionLinesMeetBetweenTheirPointsInTessaroTools)
{
    struct Case {
        const char* name;
        int16_t kind;
        double otherX;
        PerProgram<int> hits;
    };
    // The entity runs through (0, 0) and (10, 0), and the other line crosses it at x = 20 or x =
    // 5. TessaroTools must find the construction line's crossing at 5 but not at 20, while a ray
    // must still be met at 20, ahead of its second point.
    const Case cases[] = {
        {"construction line beyond its points", CurveKind::ConstructionLine, 20, {1, 0}},
        {"construction line between its points", CurveKind::ConstructionLine, 5, {1, 1}},
        {"ray beyond its points", CurveKind::Ray, 20, {1, 1}},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            CCurve infinite(1);
            infinite.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), k.kind);
            // A vertical line from y = -5 to y = 5 crosses the x axis once, so the hit can be
            // checked against exactly (otherX, 0).
            auto other = Line(k.otherX, -5, k.otherX, 5);
            CPointList hits;
            GetIntersections(infinite, *other, hits, IntersectMode::Plain);
            ASSERT_EQ(hits.GetSize(), k.hits[v]) << Name(v) << " " << k.name;
            if (k.hits[v] == 1) {
                EXPECT_NEAR(hits.GetAt(0)->x, k.otherX, 1e-9) << Name(v) << " " << k.name;
                EXPECT_NEAR(hits.GetAt(0)->y, 0.0, 1e-9) << Name(v) << " " << k.name;
            }
        }
    }
}

TEST(ProgramVariantRelations, SmartShapesHaveACentreInTessaroToolsOnly)
{
    struct Case {
        std::array<CPoint2D, 4> corners;
        CPoint2D centre;
    };
    // The second shape is uneven so that the rule shows: (3, 2) is the midpoint of the second and
    // fourth corners, (6, 0) and (0, 4). The centre of its box would be (3, 4.5) and the mean of
    // its corners (3, 3.25). In the rectangle all of these fall on (2, 1).
    const Case cases[] = {
        {{CPoint2D(0, 0), CPoint2D(4, 0), CPoint2D(4, 2), CPoint2D(0, 2)}, CPoint2D(2, 1)},
        {{CPoint2D(0, 0), CPoint2D(6, 0), CPoint2D(6, 9), CPoint2D(0, 4)}, CPoint2D(3, 2)},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            CCurve shape(1);
            CSmartShapeData data;
            for (const CPoint2D& p : k.corners)
                data.corners.AddPoint(p.x, p.y);
            shape.SetSmartShape(data);
            const std::optional<CPoint2D> centre = GetCenterPoint(shape, 0);
            ASSERT_EQ(centre.has_value(), v == ProgramVariant::TessaroTools) << Name(v);
            if (centre) {
                EXPECT_EQ(centre->x, k.centre.x);
                EXPECT_EQ(centre->y, k.centre.y);
            }
        }
        // Fewer than four corners: none in either.
        CCurve three(1);
        CSmartShapeData data;
        for (int i = 0; i < 3; ++i)
            data.corners.AddPoint(i, i * i);
        // The points (0, 0), (1, 1) and (2, 4) are distinct and not in line, so a missing centre
        // comes from their number and not from a flat shape.
        three.SetSmartShape(data);
        EXPECT_FALSE(GetCenterPoint(three, 0).has_value()) << Name(v);
    }
}

TEST(ProgramVariantRelations, ContainsCurveInBothPrograms)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> (*make)();
        bool inside;
    };
    // The square reaches from 0 to 10. The circle at (5, 5) spans 3 to 7 and is inside; the one at
    // (9, 5) spans 7 to 11 and must be refused although its centre lies inside.
    const Case cases[] = {
        {"circle inside", [] { return Circle(5, 5, 2); }, true},
        {"circle crossing a side", [] { return Circle(9, 5, 2); }, false},
        {"circle outside", [] { return Circle(30, 5, 2); }, false},
        {"point inside",
         [] {
             auto p = std::make_unique<CCurve>(2);
             p->SetAsPoint(3, 3, 0, 0, 5.0, "", 0.0);
             return p;
         },
         true},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        auto square = Square(0, 0, 10);
        for (const Case& k : cases) {
            auto other = k.make();
            EXPECT_EQ(ContainsCurve(*square, *other), k.inside) << Name(v) << " " << k.name;
        }
    }
}

// --- simplification and arc fitting -----------------------------------------------------------------

// The area of the entity's path as shapely measures its vertices.
double ShapelyArea(CCurve& c)
{
    CPointList v;
    c.GetVertices(v, c.GetPath(1));
    std::ostringstream s;
    // Seventeen significant digits carry a double through text without loss, so Python measures
    // exactly the vertices held here.
    s.precision(17);
    s << "from shapely.geometry import Polygon; print(Polygon([";
    for (const auto& p : v)
        s << "(" << p->x << "," << p->y << "),";
    s << "]).area)";
    const std::string out = model_test::RunSystemPython(s.str());
    // No output from Python becomes NaN, which fails a nearness check instead of passing for an
    // area.
    return out.empty() ? std::nan("") : std::stod(out);
}

TEST(ProgramVariantSimplify, RemoveCollinearVertices)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> (*make)();
        PerProgram<bool> changed;
        PerProgram<int> segments;
    };
    // The first rectangle has five segments, and its start vertex (5, 0) lies in the middle of the
    // bottom side. Ombrix removes it and leaves four; TessaroTools reports no change and keeps all
    // five.
    const Case cases[] = {
        {"rectangle starting mid-side",
         [] {
             return Polyline({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}});
         },
         {true, false},
         {4, 5}},
        {"plus a vertex at (10, 5)",
         [] {
             // Six segments, with (10, 5) in the middle of a side as well. Both programs must end
             // with four, so in TessaroTools the start vertex goes here too, though it stays when
             // it is the one vertex in line.
             return Polyline({{5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 0}, {5, 0}});
         },
         {true, true},
         {4, 4}},
        {"doubling back along its line",
         [] {
             // The path runs out to x = 10 and back to x = 5 on the same line. Ombrix drops the
             // turning point (10, 0) and goes from four segments to three; TessaroTools keeps the
             // turn.
             return Polyline({{0, 0}, {10, 0}, {5, 0}, {5, 5}, {0, 5}});
         },
         {true, false},
         {3, 4}},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            auto c = k.make();
            EXPECT_EQ(RemoveCollinearVertices(*c, 1e-6) != 0, k.changed[v]) << Name(v) << " " << k.name;
            EXPECT_EQ(SegmentCount(*c), k.segments[v]) << Name(v) << " " << k.name;
        }
        // Uses the case both programs change. Removing points that lie on a side leaves the 10 by
        // 10 area at 100, whereas losing a real corner would alter it.
        auto rect = cases[1].make();
        RemoveCollinearVertices(*rect, 1e-6);
        EXPECT_NEAR(ShapelyArea(*rect), 100.0, 1e-9) << Name(v);
    }
}

TEST(ProgramVariantSimplify, DuplicateVerticesWithinTheModelTolerance)
{
    struct Case {
        double dx;
        int segmentsAfter;
    };
    // Against the tolerance of 1e-7, a gap of 5e-8 counts as a duplicate and three segments become
    // two; a gap of 2e-7 does not, and all three stay.
    const Case cases[] = {{5e-8, 2}, {2e-7, 3}};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            auto c = Polyline({{0, 0}, {5, 0}, {5 + k.dx, 0}, {5, 5}});
            RemoveDuplicateVertices(*c, 1e-7);
            EXPECT_EQ(SegmentCount(*c), k.segmentsAfter) << Name(v) << " dx " << k.dx;
        }
    }
}

// Samples of a circle as a closed polyline of n chords from angle a0.
std::unique_ptr<CCurve> CircleSamples(double r, int n, double a0 = 0.0)
{
    auto c = std::make_unique<CCurve>(1);
    for (int i = 0; i <= n; ++i) {
        // i % n gives the last sample the angle of the first, so the path closes on exactly the
        // same coordinates. An angle of a0 plus a full turn could miss them by a rounding error.
        const double a = a0 + 2.0 * std::numbers::pi * (i % n) / n;
        if (i == 0)
            c->BeginPolyline(r * std::cos(a), r * std::sin(a));
        else
            c->AddPoint(r * std::cos(a), r * std::sin(a));
    }
    return c;
}

int ArcSegments(CCurve& c)
{
    std::vector<CSegment> segs;
    c.GetSegments(segs, true);
    int arcs = 0;
    for (const CSegment& s : segs)
        arcs += s.arc ? 1 : 0;
    return arcs;
}

// Centre of the least-squares circle through the vertices, by scipy; the
// vertices go through a file (thousands of them pass no command line).
std::optional<CPoint2D> ScipyCircleCentre(CCurve& samples)
{
    CPointList v;
    samples.GetVertices(v, samples.GetPath(1));
    const std::filesystem::path file = TestHome() / "circle_samples.txt";
    {
        // The braces close the file, and so write out its buffer, before the script opens it.
        std::ofstream out(file);
        out.precision(17);
        for (const auto& q : v)
            out << q->x << " " << q->y << "\n";
    }
    // The solver varies the centre alone. The radius is taken as the mean distance to the
    // vertices, and the error of a vertex is its own distance less that mean. The search starts
    // 1.0 away from the mean of the vertices in x and y.
    const std::string script =
        "import numpy as np; from scipy.optimize import least_squares; p = np.loadtxt(\"" + file.string() +
        "\"); f = lambda c: np.hypot(p[:,0]-c[0], p[:,1]-c[1]) - np.hypot(p[:,0]-c[0], p[:,1]-c[1]).mean(); "
        "r = least_squares(f, p.mean(axis=0) + 1.0, xtol=1e-15, ftol=1e-15, gtol=1e-15); "
        "print(repr(r.x[0]), repr(r.x[1]))";
    std::istringstream out(model_test::RunSystemPython(script));
    double x = 0.0, y = 0.0;
    // Empty output, or text that is not two numbers, gives no centre. The test then reports that
    // scipy did not answer, not that the arc is wrong.
    if (!(out >> x >> y))
        return std::nullopt;
    return CPoint2D(x, y);
}

TEST(ProgramVariantSimplify, FitArcs)
{
    const double tol = 0.01;
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> (*make)();
        PerProgram<bool> fitted;
    };
    // The chords of the three circles stay within the tolerance of 0.01: they leave the circle by
    // about 0.0037 at R 12000, 0.0028 at R 9000 and 0.0005 at R 50. What is refused or accepted at
    // the large radii therefore turns on the radius: TessaroTools must still fit at 9000, Ombrix
    // must not.
    const Case cases[] = {
        {"4 segments",
         [] {
             return Polyline({{0, 0}, {1, 0.1}, {2, 0.15}, {3, 0.1}, {4, 0}});
         },
         {false, false}},
        {"R 12000 samples", [] { return CircleSamples(12000, 4000); }, {false, false}},
        {"R 9000 samples", [] { return CircleSamples(9000, 4000, 0.3); }, {false, true}},
        {"R 50 samples", [] { return CircleSamples(50, 720); }, {true, true}},
    };
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        for (const Case& k : cases) {
            auto c = k.make();
            // FitArcs rewrites the entity it is given, so the vertices scipy measures must come
            // from a second, untouched one.
            auto before = k.make();
            const int segments = SegmentCount(*c);
            FitArcs(*c, tol);
            EXPECT_EQ(ArcSegments(*c) > 0, k.fitted[v]) << Name(v) << " " << k.name;
            // Where no arc is expected, the polyline must keep all its segments: a refused fit may
            // not thin them out. There is then no centre to compare.
            if (!k.fitted[v]) {
                EXPECT_EQ(SegmentCount(*c), segments) << Name(v) << " " << k.name;
                continue;
            }
            std::vector<CSegment> segs;
            c->GetSegments(segs, true);
            const std::optional<CPoint2D> centre = ScipyCircleCentre(*before);
            ASSERT_TRUE(centre.has_value()) << "scipy did not answer";
            for (const CSegment& s : segs)
                if (s.arc) {
                    EXPECT_NEAR(s.cx, centre->x, tol) << Name(v) << " " << k.name;
                    EXPECT_NEAR(s.cy, centre->y, tol) << Name(v) << " " << k.name;
                }
        }
    }
}

TEST(ProgramVariantSimplify, FitArcsFitsARegionsBoundaryAndIslandApart)
{
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CCurve region(1);
        auto outline = CircleSamples(50, 720);
        ASSERT_EQ(MakeRegion(region, *outline, true, false, false), 1);
        // The island's radius of 20 against the outline's 50 tells the two fits apart: each arc
        // found on the island must have its own radius, within 0.01.
        auto hole = CircleSamples(20, 720);
        ASSERT_EQ(AddIsland(region, *hole, true, false, false), 1);
        FitArcs(region, 0.01);
        EXPECT_GT(ArcSegments(region), 0) << Name(v);
        ASSERT_EQ(GetIslandCount(region), 1);
        CCurve* island = GetIsland(region, 0);
        EXPECT_GT(ArcSegments(*island), 0) << Name(v);
        std::vector<CSegment> segs;
        island->GetSegments(segs, true);
        for (const CSegment& s : segs)
            if (s.arc) {
                EXPECT_NEAR(s.radius, 20.0, 0.01) << Name(v);
            }
    }
}

// --- collection routines ------------------------------------------------------------------------------

// A closed square polyline of the area, named by its area.
CCurve* AddClosed(CQVKCurves& c, double area, int32_t id)
{
    CCurve* e = c.AddNewCurve(nullptr);
    // The side is the root of the wanted area, so an area of 9 gives a 3 by 3 square.
    const double s = std::sqrt(area);
    auto sq = Square(0, 0, s);
    e->Copy(*sq);
    // Set after Copy, so that nothing copied from the square can replace it. The tests below read
    // the resulting order from these ids.
    e->id = id;
    return e;
}

TEST(ProgramVariantCollection, SortClosedByArea)
{
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CQVKCurves coll;
        AddClosed(coll, 4, 4);
        coll.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
        coll.GetAt(1)->id = 100;
        AddClosed(coll, 9, 9);
        AddClosed(coll, 1, 1);
        coll.SortClosedByArea(false);
        std::vector<int32_t> order;
        for (int i = 0; i < coll.GetSize(); ++i)
            order.push_back(coll.GetAt(i)->id);
        // The order going in is 4, 100, 9, 1. The closed squares are sorted from large to small
        // among the places they held, and the open line, id 100, stays in the second place.
        EXPECT_EQ(order, (std::vector<int32_t>{9, 100, 4, 1})) << Name(v);
    }
    // Going in as 11, 12, 4, with 11 and 12 of equal area. Ombrix keeps those two in their order;
    // TessaroTools ends with 4, 12, 11, the result of exchanging the first entity with the
    // largest.
    const PerProgram<std::vector<int32_t>> equalAreas{{4, 11, 12}, {4, 12, 11}};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CQVKCurves coll;
        AddClosed(coll, 1, 11);
        AddClosed(coll, 1, 12);
        AddClosed(coll, 4, 4);
        coll.SortClosedByArea(false);
        std::vector<int32_t> order;
        for (int i = 0; i < coll.GetSize(); ++i)
            order.push_back(coll.GetAt(i)->id);
        EXPECT_EQ(order, equalAreas[v]) << Name(v);
        // TessaroTools stores no area on its entities.
        if (v == ProgramVariant::TessaroTools) {
            for (int i = 0; i < coll.GetSize(); ++i)
                EXPECT_EQ(coll.GetAt(i)->GetCutAttributes().sortKey, CCutAttributes().sortKey);
        }
    }
}

TEST(ProgramVariantCollection, AppendCurvesOfAnEmptyEntity)
{
    // The source holds an empty entity and a line. Ombrix passes over the empty one and reports
    // one copy; TessaroTools copies it as well and reports two. The target starts empty, so its
    // size must equal the count returned.
    const PerProgram<int> copies{1, 2};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CQVKCurves source;
        source.AddNewCurve(nullptr);
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        CQVKCurves target;
        EXPECT_EQ(target.AppendCurves(source, false, nullptr, false), copies[v]) << Name(v);
        EXPECT_EQ(target.GetSize(), copies[v]) << Name(v);
    }
}

TEST(ProgramVariantCollection, RingRegionCentroidAndTheFailingSearch)
{
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        // A ring: the centre of its box lies in the island; the left crossings enclose the ring.
        CCurve ring(1);
        auto outer = CircleSamples(10, 64);
        auto inner = CircleSamples(5, 64);
        ASSERT_EQ(MakeRegion(ring, *outer, true, false, false), 1);
        ASSERT_EQ(AddIsland(ring, *inner, true, false, false), 1);
        // The reporter keeps its messages from earlier work, so it is emptied first and the check
        // below sees those of this request alone.
        TestReporter().messages.clear();
        // The box centre is (0, 0), inside the hole. The line y = 0 meets the ring at x = -10, -5,
        // 5 and 10, and the midpoint of the first two is -7.5, in the ring's left side.
        const CPoint2D c = GetRegionCentroid(ring);
        EXPECT_EQ(IsPointInRegion(ring, c), 1) << Name(v);
        EXPECT_NEAR(c.x, -7.5, 0.1) << Name(v);
        EXPECT_TRUE(TestReporter().messages.empty()) << Name(v);
    }
    // A C whose box centre lies in its mouth, with a spike from its top whose
    // tip touches the line through that centre: the first two crossings are
    // the tip and the C's back, and their midpoint lies outside.
    const PerProgram<std::size_t> messages{0, 1};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CCurve region(1);
        // The box centre is (5, 5), in the mouth. The line y = 5 meets the spike's tip at x = 1
        // and the back at x = 4, and their midpoint (2.5, 5) is in the open space under the top
        // bar.
        auto outline = Polyline(
            {{4, 0}, {10, 0}, {10, 3}, {4.5, 3}, {4.5, 7}, {10, 7}, {10, 10}, {0, 10}, {1, 5}, {2, 8}, {4, 8}, {4, 0}});
        ASSERT_EQ(MakeRegion(region, *outline, true, false, false), 1);
        // Asks twice because a failed search must not be remembered as a result: the centroid
        // stays invalid, and TessaroTools reports the failure again on the second request.
        for (int ask = 1; ask <= 2; ++ask) {
            TestReporter().messages.clear();
            GetRegionCentroid(region);
            EXPECT_FALSE(GetRegionData(region)->IsCentroidValid()) << Name(v);
            ASSERT_EQ(TestReporter().messages.size(), messages[v]) << Name(v) << " request " << ask;
            if (messages[v] == 1) {
                EXPECT_EQ(TestReporter().messages[0].text, "Problema in trova centroide....");
            }
        }
    }
}

// --- texts and tolerance frames -----------------------------------------------------------------------

class ProgramVariantText : public dim_test::FixtureFontTest {};

TEST_F(ProgramVariantText, ToleranceFrameFace)
{
    const PerProgram<std::string> face{"OmbrixTSB", "TessaroToolsTSB"};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CToleranceFrameData grid;
        // One symbol in the first row makes exactly one generated text, which is asserted below
        // before that text's font face is read.
        grid.rowSymbol[0] = 'j';
        CCurve c;
        MakeTolerance(c, CPoint2D(0.0, 0.0), 0.0, grid, dim_test::PlainStyle());
        const CToleranceData* d = GetToleranceData(c);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->GeneratedTexts->GetSize(), 1);
        EXPECT_EQ(GetTextStyleRef(*d->GeneratedTexts->GetAt(0))->fontFace, face[v]) << Name(v);
    }
}

TEST_F(ProgramVariantText, SetTextStyleUpdatesOrKeepsTheBox)
{
    const PerProgram<bool> boxKept{false, true};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        CCurve text(1);
        TextParams params;
        params.content = "Abc";
        params.insertPoint = CPoint2D(1, 1);
        params.height = 2.0;
        MakeText(text, params);
        ASSERT_NE(text.GetPath(1), nullptr);
        // Copied by value, since the change of style may rebuild the path. For the same reason the
        // path is fetched and checked again afterwards.
        const PathBox before = text.GetPath(1)->box;
        CTextStyle taller = text.GetTextData()->style;
        taller.height = 8.0f;
        SetTextStyle(text, taller);
        // The new height must reach the style record in both programs; the difference is in the
        // box alone.
        EXPECT_EQ(text.GetTextData()->style.height, 8.0f) << Name(v);
        ASSERT_NE(text.GetPath(1), nullptr);
        const PathBox after = text.GetPath(1)->box;
        // The box counts as kept when both its right and top edges are unchanged. Ombrix must move
        // at least one of them as the height goes from 2 to 8.
        EXPECT_EQ(after.ymax == before.ymax && after.xmax == before.xmax, boxKept[v]) << Name(v);
    }
}

// --- drawing --------------------------------------------------------------------------------------------

struct RegionDrawing {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CLayerTable layers;
    CLinePatternTable patterns;
    CDrawContext dc;

    RegionDrawing()
    {
        // One drawing unit is ten device units. The negative y scale turns the drawing's upward
        // axis into the device's downward one.
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;
        // The context points at members of this same object, so a RegionDrawing must stay where it
        // was built: a copy's context would still point into the original.
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.linePatterns = &patterns;
    }
    std::vector<std::string> Draw(CCurve& e)
    {
        dc.Begin();
        dc.layers = &layers;
        // Drops what an earlier Draw recorded, so the list returned belongs to this drawing alone
        // even when one RegionDrawing is used twice.
        device.Clear();
        e.Draw(dc);
        dc.End();
        return device.Calls();
    }
};

std::unique_ptr<CCurve> SquareRegion()
{
    auto r = std::make_unique<CCurve>(2);
    auto outline = Square(0, 0, 10);
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT, which
    // leaves by a plain return.
    EXPECT_EQ(MakeRegion(*r, *outline, true, false, false), 1);
    r->color = 1;
    r->layer = 0;
    return r;
}

// The pen the outline is drawn with: the last one selected before the first
// move outside a clip path (the fill's).
std::string OutlinePen(const std::vector<std::string>& calls)
{
    // Pens are remembered wherever they are selected, but moves count only outside a path. For
    // SetPen A, BeginPath, MoveTo, EndPath, SetPen B, MoveTo the answer is B. With no move outside
    // a path the answer is empty.
    std::string pen;
    bool inPath = false;
    for (const std::string& c : calls) {
        if (c == "BeginPath")
            inPath = true;
        else if (c == "EndPath")
            inPath = false;
        else if (c.rfind("SetPen", 0) == 0)
            pen = c;
        else if (!inPath && c.rfind("MoveTo", 0) == 0)
            return pen;
    }
    return {};
}

bool AnyCallStartsWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    // rfind from position 0 can match at the start of the text alone, so a prefix found further
    // inside a call does not count.
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST(ProgramVariantDrawing, RegionOutlinePenArrowsAndPoints)
{
    const PerProgram<bool> fivePen{true, false};
    const PerProgram<bool> arrowsComputed{true, false};
    const PerProgram<bool> pointsShown{true, false};
    for (ProgramVariant v : kBoth) {
        ProgramVariantScope scope(v);
        {
            RegionDrawing d;
            auto r = SquareRegion();
            r->CutAttributes().penWidth = 5;
            // The space after the 5 belongs to the check: without it a pen of width 50 would match
            // too.
            EXPECT_EQ(OutlinePen(d.Draw(*r)).rfind("SetPen solid 5 ", 0) == 0, fivePen[v]) << Name(v);
        }
        {
            RegionDrawing d;
            auto r = SquareRegion();
            d.dc.regionDirections = true;
            d.Draw(*r);
            // The region starts without markers, so any found now were computed by the drawing
            // itself. Ombrix must store them on the entity when directions are asked for;
            // TessaroTools must leave the list empty.
            EXPECT_EQ(!r->GetMarkerPoints().IsEmpty(), arrowsComputed[v]) << Name(v);
            // Arrows already held are shown in both.
            r->MarkerPoints().AddPoint(5, 0);
            // Counted after one marker is added by hand, so the list is not empty in either
            // program. Drawing again must neither add to it nor drop from it.
            const std::size_t held = r->GetMarkerPoints().GetSize();
            d.Draw(*r);
            EXPECT_EQ(static_cast<std::size_t>(r->GetMarkerPoints().GetSize()), held) << Name(v);
        }
        {
            RegionDrawing plain;
            RegionDrawing options;
            // One region is drawn by both set-ups, the second with the synchro options on. Any
            // difference between the two lists of calls then comes from those options.
            auto r = SquareRegion();
            CSynchroPoint sp;
            sp.point = CPoint2D(5, 0);
            r->SyncPoints().push_back(sp);
            options.dc.synchroPoints = true;
            options.dc.synchroLabels = true;
            const std::vector<std::string> without = plain.Draw(*r);
            const std::vector<std::string> with = options.Draw(*r);
            EXPECT_EQ(with != without, pointsShown[v]) << Name(v);
            // The label is the one text expected here, so a TextOut call shows that it was drawn
            // as well as the point.
            EXPECT_EQ(AnyCallStartsWith(with, "TextOut"), pointsShown[v]) << Name(v);
        }
    }
}

// --- files ---------------------------------------------------------------------------------------------

std::vector<uint8_t> EntityStream(CQVKCurves& c)
{
    CMioMemFile f;
    // Set before writing, so that the streams of the writer and of the reader are in the same form
    // and can be compared byte by byte.
    f.m_nFileForm = 1;
    EXPECT_TRUE(c.WriteToMemFile(f, false, false));
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

TEST(ProgramVariantFiles, EveryKindSavedByOneProgramReadsBackInTheOther)
{
    SetTempFolder(TestHome() / "Temp");
    for (ProgramVariant writer : kBoth) {
        const ProgramVariant reader =
            writer == ProgramVariant::Ombrix ? ProgramVariant::TessaroTools : ProgramVariant::Ombrix;
        const std::filesystem::path file = TestHome() / (std::string(Name(writer)) + ".vk1");
        std::vector<uint8_t> written;
        int count = 0;
        {
            // This block ends the writer's drawing and its scope before the reader's begin. The
            // reader then has nothing but the saved file to work from, and the bytes and the count
            // are kept outside for the comparison.
            ProgramVariantScope scope(writer);
            CCadDrawing d;
            // Writer and reader are given the same fixed time, so the comparison does not depend
            // on when the test runs.
            d.clock = [] { return 1700000000; };
            d.Attach("", nullptr);
            model_test::FillRecordKinds(*d.curves);
            ASSERT_TRUE(d.SaveFile(file.string(), false)) << Name(writer);
            // Taken after the save and under the writer's rules. The reader's stream is made under
            // its own rules, so equal bytes mean that the file lost nothing the stream holds and
            // that both programs write these entities alike.
            written = EntityStream(*d.curves);
            count = d.curves->GetSize();
        }
        ProgramVariantScope scope(reader);
        CCadDrawing r;
        r.clock = [] { return 1700000000; };
        ASSERT_EQ(r.ReadFile(file.string(), false), 1) << Name(writer);
        EXPECT_EQ(r.curves->GetSize(), count) << Name(writer) << " to " << Name(reader);
        EXPECT_EQ(EntityStream(*r.curves), written) << Name(writer) << " to " << Name(reader);
    }
}

}  // namespace
