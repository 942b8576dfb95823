// The cutting project's page previews as curves and the parts page's changes
// to the selected parts: what each view holds for a known project, the grid
// copies, the carriages' spans, and the transforms with their synchro points.

#include "ProjectShapes.h"

#include "cam/parts3d/Parts3DViews.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/SynchroPoints.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace parts3d_test;

namespace {

// Regions with this fill colour.
int CountFilled(const CQVKCurves& curves, int16_t fill)
{
    // Only regions are asked for their fill, so a line whose own colour has the same number does
    // not count. CountColoured compares that other colour, for one kind of curve.
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)->GetKind() == CurveKind::Region && GetFillColor(*curves.GetAt(i)) == fill)
            ++n;
    return n;
}

int CountColoured(const CQVKCurves& curves, int16_t colour, int16_t kind)
{
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)->GetKind() == kind && curves.GetAt(i)->color == colour)
            ++n;
    return n;
}

CRect2D ExtentsOf(const CQVKCurves& curves, int16_t fill, int nth = 0)
{
    // nth counts matches from 0 and is lowered only when kind and fill both fit, since && stops at
    // the first condition that fails. With nth = 1 the first match finds 1 and lowers it, and the
    // second finds 0 and is returned. If the matches run out, the test is marked as failed and
    // goes on with a default rectangle.
    for (int i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)->GetKind() == CurveKind::Region && GetFillColor(*curves.GetAt(i)) == fill && nth-- == 0)
            return curves.GetAt(i)->GetExtents();
    ADD_FAILURE() << "no region of fill " << fill;
    return {};
}

void ExpectRect(const CRect2D& r, double l, double b, double rt, double t)
{
    EXPECT_NEAR(r.left, l, 1e-9);
    EXPECT_NEAR(r.bottom, b, 1e-9);
    EXPECT_NEAR(r.right, rt, 1e-9);
    EXPECT_NEAR(r.top, t, 1e-9);
}

// The two-part project with its path, machine paths and carriage paths.
void MakeMachineProject(CParts3D& project)
{
    // Each step builds on the one before: placed parts, cutting path, gaps between block and
    // towers, machine paths and last the carriage paths. A failing ASSERT leaves only this helper,
    // so the calling test would go on with a half-built project.
    MakeTwoPartProject(project);
    project.m_blockZ = 100;
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    project.m_carriageDistance = 300;
    // The carriage distance has to be known by now: 300 less the block width of 100 leaves 200,
    // which is 100 on each side.
    project.FitBlockBetweenTowers();
    ASSERT_TRUE(project.BuildMachinePaths());
    ASSERT_TRUE(project.ProjectToCarriages());
}

}  // namespace

TEST(Parts3DViews, PlacedPartsShowTheBlockOnlyWhenBothSidesPassOne)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.PlaceParts(false);
    struct Case {
        ShownSides view;
        int reference, other;
    };
    // Each part adds one region per side shown, so two parts give 2 of a colour, while the block
    // is drawn once in each view.
    for (const Case& c :
         {Case{ShownSides::Reference, 2, 0}, Case{ShownSides::Other, 0, 2}, Case{ShownSides::Both, 2, 2}}) {
        CQVKCurves curves;
        DrawPlacedParts(project, c.view, curves);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kBlockFill), 1);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kReferenceFill), c.reference);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kOtherFill), c.other);
    }
    // The second part lies at its placement.
    CQVKCurves curves;
    DrawPlacedParts(project, ShownSides::Reference, curves);
    ExpectRect(ExtentsOf(curves, parts3d_view::kReferenceFill, 1), 120, 10, 220, 60);
    // The limit is strict: a height of exactly 1 already hides the block, although its length is
    // still far above that.
    project.m_blockY = 1.0;
    CQVKCurves flat;
    DrawPlacedParts(project, ShownSides::Both, flat);
    EXPECT_EQ(CountFilled(flat, parts3d_view::kBlockFill), 0);
}

TEST(Parts3DViews, PathLinesAndTheConnectionsOfPathsEnteredFromOutside)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_pathType = static_cast<int32_t>(PartsPathType::PerPart);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    ASSERT_EQ(project.GetPaths().GetSize(), 2);
    // In rows: a lead-in before the first path and one connection.
    for (auto [placement, connections] : {std::pair{0, 2}, {2, 2}, {3, 1}, {5, 1}}) {
        // The paths are not built again, because DrawPathLines looks at the placement type when it
        // draws. Rows, types 0 and 2, get a line into the first path and one between the paths;
        // columns, types 3 and 5, get only the one between.
        project.m_placementType = placement;
        CQVKCurves curves;
        DrawPathLines(project, 0, curves);
        EXPECT_EQ(CountColoured(curves, parts3d_view::kPathColour, CurveKind::Polyline), 2) << placement;
        EXPECT_EQ(CountColoured(curves, parts3d_view::kRapidColour, CurveKind::Line), connections) << placement;
    }
    // Two paths are still there; the path type alone makes the connections disappear.
    project.m_pathType = static_cast<int32_t>(PartsPathType::Single);
    CQVKCurves single;
    DrawPathLines(project, 1, single);
    EXPECT_EQ(CountColoured(single, parts3d_view::kRapidColour, CurveKind::Line), 0);
}

TEST(Parts3DViews, FlagRunsStartAtTheLastPointOfTheRunBefore)
{
    // Flags 1, 0, 0, 1, 1 make three runs, with 1 in the rapid colour and 0 in the path colour. A
    // run takes over the last point of the one before, so that no gap opens: 0 to 0, 0 to 2 and 2
    // to 4. The first run has a single point and is added all the same.
    CPointList points;
    for (auto [x, flag] : {std::pair{0.0, 1}, {1.0, 0}, {2.0, 0}, {3.0, 1}, {4.0, 1}})
        points.AddPoint(x, 0.0, static_cast<uint8_t>(flag));
    CQVKCurves curves;
    AddFlagPolylines(curves, points);
    ASSERT_EQ(curves.GetSize(), 3);
    const int16_t colours[] = {parts3d_view::kRapidColour, parts3d_view::kPathColour, parts3d_view::kRapidColour};
    const double spans[][2] = {{0, 0}, {0, 2}, {2, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curves.GetAt(i)->color, colours[i]) << i;
        const CRect2D r = curves.GetAt(i)->GetExtents();
        EXPECT_NEAR(r.left, spans[i][0], 1e-9) << i;
        EXPECT_NEAR(r.right, spans[i][1], 1e-9) << i;
    }
    CQVKCurves none;
    AddFlagPolylines(none, CPointList());
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(Parts3DViews, GridViewShowsTheBlockUntilComputedThenEveryCell)
{
    CParts3D project;
    MakeMachineProject(project);
    project.m_gridOn = 1;
    project.m_gridColumns = 3;
    project.m_gridRows = 2;
    project.m_gridBlockX = 2000;
    project.m_gridBlockY = 1000;
    project.m_blockOffsetX = 7;
    project.m_blockOffsetY = 4;
    TestReporter().messages.clear();
    ASSERT_TRUE(project.ComputeGrid());
    // The grid is computed with the block at zero; the offsets stay.
    EXPECT_DOUBLE_EQ(project.m_blockOffsetX, 7.0);
    EXPECT_DOUBLE_EQ(project.m_blockOffsetY, 4.0);
    CQVKCurves before;
    // The grid has been computed by now, but the view goes by its argument: with false it draws
    // the block alone.
    DrawGridView(project, ShownSides::Both, false, before);
    EXPECT_EQ(before.GetSize(), 1);
    EXPECT_EQ(CountFilled(before, parts3d_view::kBlockFill), 1);

    CQVKCurves grid;
    DrawGridView(project, ShownSides::Both, true, grid);
    EXPECT_EQ(CountFilled(grid, parts3d_view::kReferenceFill), 2 * 3 * 2);
    EXPECT_EQ(CountFilled(grid, parts3d_view::kOtherFill), 2 * 3 * 2);
    // The first part's copy in column 1, row 1.
    const CParts3DGrid& g = project.m_grid;
    const CTaperedPart& part = *project.GetAt(0);
    // The corner is put together from the computed grid values, as they depend on the fit into the
    // 2000 x 1000 block. Only Y has the margin added.
    const double x = part.m_placeX + g.shiftX + g.cellX + project.m_gridSpacingX * 0.5;
    const double y = part.m_placeY + g.shiftY + g.margin + g.cellY + project.m_gridSpacingY * 0.5;
    // Index 3 is column 1 x 2 rows + row 1, so the copies are expected part by part and, within a
    // part, column by column. Another drawing order would break this lookup even if the picture
    // stayed the same.
    ExpectRect(ExtentsOf(grid, parts3d_view::kReferenceFill, 3), x, y, x + 100, y + 50);

    // With the grid off ComputeGrid still has to succeed, and the view then shows each part once
    // at its own placement, the second again from X 120.
    project.m_gridOn = 0;
    ASSERT_TRUE(project.ComputeGrid());
    CQVKCurves plain;
    DrawGridView(project, ShownSides::Other, true, plain);
    EXPECT_EQ(CountFilled(plain, parts3d_view::kReferenceFill), 0);
    EXPECT_EQ(CountFilled(plain, parts3d_view::kOtherFill), 2);
    ExpectRect(ExtentsOf(plain, parts3d_view::kOtherFill, 1), 120, 10, 220, 60);
}

TEST(Parts3DViews, TopViewPlacesTheBlockAndSpansEachCarriagesPath)
{
    CParts3D project;
    MakeMachineProject(project);
    // The helper built its paths with the former offset. Machine and carriage paths have to be
    // made again, in this order, before the view is compared with them.
    project.m_blockOffsetX = 15;
    ASSERT_TRUE(project.BuildMachinePaths());
    ASSERT_TRUE(project.ProjectToCarriages());
    CQVKCurves curves;
    DrawBlockTopView(project, curves);
    ExpectRect(ExtentsOf(curves, parts3d_view::kMachineFill), 0, 0, project.m_carriageRunX, 300);
    // Gaps of 100 on both sides of a block 100 wide.
    ExpectRect(ExtentsOf(curves, parts3d_view::kBlockFill), 15, 100, 15 + project.m_gridBlockX, 200);
    // The second part's outline from face to face.
    ExpectRect(ExtentsOf(curves, parts3d_view::kReferenceFill, 1), 15 + 120, 100, 15 + 220, 200);
    int towers = 0;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve& c = *curves.GetAt(i);
        if (c.GetKind() != CurveKind::Line)
            continue;
        ++towers;
        // The line stands for the tower and its width comes from the carriage distance: 2 x (300 +
        // 100) = 800.
        EXPECT_EQ(c.lineweight, static_cast<int16_t>(2 * (300 + 100)));
        const CRect2D r = c.GetExtents();
        // Side 0 runs at the far edge, 300, and side 1 at 0, so the lower edge of the line is
        // enough to tell which carriage list it has to span.
        const int side = r.bottom > 1 ? 0 : 1;
        EXPECT_DOUBLE_EQ(r.bottom, side == 0 ? 300.0 : 0.0);
        double lo = 1e300, hi = -1e300;
        for (const auto& p : project.m_carriage[side]) {
            lo = std::min(lo, p->x);
            hi = std::max(hi, p->x);
        }
        EXPECT_NEAR(r.left, lo, 1e-9);
        EXPECT_NEAR(r.right, hi, 1e-9);
    }
    EXPECT_EQ(towers, 2);

    // A grid of three columns: three outlines per part.
    project.m_gridOn = 1;
    // The top view takes the column count straight from the project, since ComputeGrid is not
    // called for these values: 2 parts x 3 columns give 6 outlines.
    project.m_gridColumns = 3;
    project.m_gridRows = 1;
    CQVKCurves grid;
    DrawBlockTopView(project, grid);
    EXPECT_EQ(CountFilled(grid, parts3d_view::kReferenceFill), 2 * 3);
}

TEST(Parts3DViews, SideViewShowsWhatIsAskedFor)
{
    CParts3D project;
    MakeMachineProject(project);
    project.m_blockOffsetX = 20;
    project.m_blockOffsetY = 5;
    ASSERT_TRUE(project.BuildMachinePaths());
    ASSERT_TRUE(project.ProjectToCarriages());
    struct Case {
        // Each of the first two switches brings the parts of one side together with its final
        // list, and the last two bring only the carriage lists. A list is drawn as two runs, so
        // two carriage lists give 4 and all four switches 4 x 2 = 8.
        SideViewShown shown;
        int reference, other, pathRuns;
    };
    // Each final list and each carriage list of a single path: the rapid first point and the cut.
    const Case cases[] = {{{true, false, false, false}, 2, 0, 2},
                          {{false, true, false, false}, 0, 2, 2},
                          {{false, false, true, true}, 0, 0, 4},
                          {{true, true, true, true}, 2, 2, 8}};
    for (const Case& c : cases) {
        CQVKCurves curves;
        DrawBlockSideView(project, c.shown, curves);
        EXPECT_EQ(CountColoured(curves, parts3d_view::kAxisColour, CurveKind::Line), 2);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kMachineFill), 1);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kReferenceFill), c.reference);
        EXPECT_EQ(CountFilled(curves, parts3d_view::kOtherFill), c.other);
        EXPECT_EQ(CountColoured(curves, parts3d_view::kRapidColour, CurveKind::Polyline) +
                      CountColoured(curves, parts3d_view::kPathColour, CurveKind::Polyline),
                  c.pathRuns);
        ExpectRect(ExtentsOf(curves, parts3d_view::kBlockFill), 20, 5, 20 + project.m_gridBlockX,
                   5 + project.m_gridBlockY);
    }
    CQVKCurves curves;
    // An empty set of switches still shows the reference side, so that one is on by default. The
    // block offset is added to the placement: the second part starts at 20 + 120 = 140 and 5 + 10
    // = 15.
    DrawBlockSideView(project, {}, curves);
    ExpectRect(ExtentsOf(curves, parts3d_view::kReferenceFill, 1), 20 + 120, 5 + 10, 20 + 220, 5 + 60);
}

// --- the parts page's changes --------------------------------------------------------------------

namespace {

// A part of a 40 x 20 rectangle at (10, 5) on both faces with one synchro
// point on each outline at (30, 5).
std::unique_ptr<CTaperedPart> SynchroPart()
{
    auto part = std::make_unique<CTaperedPart>();
    for (int s = 0; s < 2; ++s) {
        // The outline has to exist before a synchro point can be put on it. The point (30, 5) is
        // the middle of the lower edge, which runs from (10, 5) to (50, 5).
        MakeRectFace(part->GetStoredSide(s), 10, 5, 40, 20);
        EXPECT_TRUE(AddSynchroPoint(part->GetStoredSide(s), 30, 5, 0.01, true));
    }
    part->m_width = 100;
    part->ConvertToMillimetres();
    return part;
}

CPoint2D FirstSynchro(CTaperedPart& part, int side)
{
    return part.GetStoredSide(side).GetSyncPoints().at(0).point;
}

}  // namespace

TEST(Parts3DPartEdits, TransformsMoveFacesAndSynchroPointsOfTheSelectedPartsOnly)
{
    struct Case {
        PartTransform kind;
        double value;
        // Built as left, top, right, bottom, while ExpectRect takes left, bottom, right, top, so
        // the values cannot be copied from one to the other in order.
        CRect2D extents;  // of stored face 0
        CPoint2D synchro;
        int reference;
    };
    // Mirroring, turning and scaling work about the origin and not about the part's centre.
    // Turning by 90 takes (x, y) to (-y, x), so the synchro point (30, 5) becomes (-5, 30).
    // SwapSides leaves the stored faces alone and changes only the reference; InvertSides does
    // that and turns Y into -Y as well.
    const Case cases[] = {
        {PartTransform::SwapSides, 0, CRect2D(10, 25, 50, 5), CPoint2D(30, 5), 1},
        {PartTransform::InvertSides, 0, CRect2D(10, -5, 50, -25), CPoint2D(30, -5), 1},
        {PartTransform::MirrorVertical, 0, CRect2D(10, -5, 50, -25), CPoint2D(30, -5), 0},
        {PartTransform::MirrorHorizontal, 0, CRect2D(-50, 25, -10, 5), CPoint2D(-30, 5), 0},
        {PartTransform::Rotate, 90, CRect2D(-25, 50, -5, 10), CPoint2D(-5, 30), 0},
        {PartTransform::Scale, 2, CRect2D(20, 50, 100, 10), CPoint2D(60, 10), 0},
    };
    for (const Case& c : cases) {
        CParts3D project;
        project.AddPart(SynchroPart());
        project.AddPart(SynchroPart());
        // There is no part 7 in a project of two. The index is passed over, and the call still
        // succeeds because part 1 was changed.
        ASSERT_TRUE(project.TransformParts({1, 7}, c.kind, c.value));
        CTaperedPart& changed = *project.GetAt(1);
        EXPECT_EQ(changed.GetReferenceIndex(), c.reference);
        for (int s = 0; s < 2; ++s) {
            const CRect2D r = changed.GetStoredSide(s).GetExtents();
            ExpectRect(r, c.extents.left, c.extents.bottom, c.extents.right, c.extents.top);
            EXPECT_NEAR(FirstSynchro(changed, s).x, c.synchro.x, 1e-6) << static_cast<int>(c.kind);
            EXPECT_NEAR(FirstSynchro(changed, s).y, c.synchro.y, 1e-6) << static_cast<int>(c.kind);
        }
        // The part not selected stays.
        ExpectRect(project.GetAt(0)->GetStoredSide(0).GetExtents(), 10, 5, 50, 25);
        EXPECT_EQ(project.GetAt(0)->GetReferenceIndex(), 0);
    }
}

TEST(Parts3DPartEdits, ATinyScaleChangesNothing)
{
    CParts3D project;
    project.AddPart(SynchroPart());
    // A refused factor must leave the faces untouched, as a face scaled to nothing could not be
    // scaled back. Since 1e-8 is positive, a check for greater than zero is not enough.
    for (double factor : {0.0, -1.0, 1e-8}) {
        EXPECT_FALSE(project.TransformParts({0}, PartTransform::Scale, factor));
        ExpectRect(project.GetAt(0)->GetStoredSide(0).GetExtents(), 10, 5, 50, 25);
    }
}

TEST(Parts3DPartEdits, CopiesAreAppendedPassByPass)
{
    CParts3D project;
    for (double width : {100.0, 110.0, 120.0}) {
        project.AddPart(SynchroPart());
        project.GetAt(project.GetSize() - 1)->m_width = width;
        project.GetAt(project.GetSize() - 1)->m_sourcePath = "part" + std::to_string(int(width));
    }
    EXPECT_FALSE(project.AddCopies({0}, 0));
    EXPECT_FALSE(project.AddCopies({0}, -2));
    EXPECT_EQ(project.GetSize(), 3);
    // Each pass appends the whole selection before the next begins, so widths 100, 120, 100, 120
    // follow the three originals and not 100, 100, 120, 120.
    ASSERT_TRUE(project.AddCopies({0, 2}, 2));
    ASSERT_EQ(project.GetSize(), 7);
    const double widths[] = {100, 110, 120, 100, 120, 100, 120};
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(project.GetAt(i)->m_width, widths[i]) << i;
    // Deep copies: changing the copy leaves the original.
    project.GetAt(3)->SwapSides();
    project.GetAt(3)->GetStoredSide(0).MoveCurve(5, 0);
    EXPECT_EQ(project.GetAt(0)->GetReferenceIndex(), 0);
    ExpectRect(project.GetAt(0)->GetStoredSide(0).GetExtents(), 10, 5, 50, 25);
    EXPECT_EQ(project.GetAt(3)->m_sourcePath, "part100");

    // The indices are unsorted, name 3 twice and all refer to the list before the removal: 0, 3
    // and 6 go, 1, 2, 4 and 5 stay. Removing them one by one as given would shift the later ones
    // and take a part too many.
    project.RemoveParts({6, 0, 3, 3});
    ASSERT_EQ(project.GetSize(), 4);
    const double left[] = {110, 120, 120, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(project.GetAt(i)->m_width, left[i]) << i;
}

// --- the path points the user drags --------------------------------------------------------------

TEST(Parts3DPathMarkers, HomeAndBothEndsOfEveryConnection)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(0, 0, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    for (int side : {0, 1}) {
        project.m_activeSide = side;
        const std::vector<PathMarker> markers = project.CollectPathMarkers();
        const CPointList& list = project.GetPaths().GetAt(0)->GetSidePoints(side);
        // Departures of the list: the first point (home) and one per connection.
        std::vector<int> departures;
        for (int j = 0; j < list.GetSize(); ++j)
            if (list.GetAt(j)->flag == static_cast<uint8_t>(PathPointRole::Departure))
                departures.push_back(j);
        ASSERT_GE(departures.size(), 2u) << side;
        // One home marker and two ends per departure, less the departure at the home point itself.
        // Two departures give 1 + 4 - 1 = 4 markers: home, arrival, departure, arrival. The fixed
        // indices below rely on that order.
        ASSERT_EQ(markers.size(), 1 + 2 * departures.size() - 1) << side;
        EXPECT_EQ(markers[0].end, PathMarkerEnd::Home);
        EXPECT_EQ(markers[0].path, -1);
        EXPECT_DOUBLE_EQ(markers[0].otherEnd.x, list.GetAt(1)->x);
        // The home point leaves for the first contour: only its arrival is a marker.
        EXPECT_EQ(markers[1].end, PathMarkerEnd::Arrival);
        EXPECT_DOUBLE_EQ(markers[1].at.x, list.GetAt(1)->x);
        EXPECT_DOUBLE_EQ(markers[1].otherEnd.x, list.GetAt(0)->x);
        const int j = departures[1];
        EXPECT_EQ(markers[2].end, PathMarkerEnd::Departure);
        EXPECT_DOUBLE_EQ(markers[2].at.x, list.GetAt(j)->x);
        EXPECT_EQ(markers[2].region, list.GetAt(j)->tag2);
        EXPECT_DOUBLE_EQ(markers[2].otherEnd.y, list.GetAt(j + 1)->y);
        EXPECT_EQ(markers[3].end, PathMarkerEnd::Arrival);
        EXPECT_EQ(markers[3].region, list.GetAt(j + 1)->tag2);
    }

    CQVKCurves curves;
    const std::vector<PathMarker> markers = project.CollectPathMarkers();
    const std::vector<int32_t> ids = DrawPathMarkers(markers, curves);
    ASSERT_EQ(ids.size(), markers.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CCurve& c = *curves.GetAt(static_cast<int>(i));
        EXPECT_EQ(c.id, ids[i]);
        EXPECT_EQ(c.GetKind(), CurveKind::Point);
        EXPECT_TRUE(c.IsSelected());
        // The drawn point carries the path number of its marker, which leads from a picked point
        // back to its path; the home marker hands on its -1.
        EXPECT_EQ(c.GetCutAttributes().partTag, markers[i].path);
    }
}

TEST(Parts3DPathMarkers, TheHomeMovesOnlyForOnePathFromHome)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(0, 0, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    CTaperedPath& path = *project.GetPaths().GetAt(0);
    // The path starts and ends at home on both faces, so four points have to move together with
    // m_home. The call records its own undo step, so no PushPathUndo is needed here.
    ASSERT_TRUE(project.MoveHomeMarker(CPoint2D(-5, 80)));
    for (int s = 0; s < 2; ++s)
        for (const CPoint2D* end : {path.GetSidePoints(s).GetAt(0), path.GetSidePoints(s).GetLast()}) {
            EXPECT_DOUBLE_EQ(end->x, -5) << s;
            EXPECT_DOUBLE_EQ(end->y, 80) << s;
        }
    EXPECT_DOUBLE_EQ(project.m_home.x, -5);
    EXPECT_TRUE(project.GetPaths().CanUndo());
    project.GetPaths().Undo();
    EXPECT_DOUBLE_EQ(path.GetSidePoints(0).GetAt(0)->x, 0);

    // Paths entered from outside have no home to drag.
    CParts3D perPart;
    MakeTwoPartProject(perPart);
    perPart.m_pathType = static_cast<int32_t>(PartsPathType::PerPart);
    perPart.PlaceParts(false);
    ASSERT_TRUE(perPart.CreateCuttingPath());
    EXPECT_FALSE(perPart.MoveHomeMarker(CPoint2D(-5, 80)));
    for (const PathMarker& m : perPart.CollectPathMarkers())
        EXPECT_NE(m.end, PathMarkerEnd::Home);
}

TEST(Parts3DPathMarkers, ALoopEntryMovesToACandidateOfItsRegion)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(0, 0, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    // The second part's loop, entered from the first.
    const PathMarker entry = project.CollectPathMarkers().back();
    ASSERT_EQ(entry.end, PathMarkerEnd::Arrival);
    CTaperedPath& path = *project.GetPaths().GetAt(0);
    CPointList candidates;
    path.GetRegionPoints(entry.region, candidates);
    ASSERT_GT(candidates.GetSize(), 2);
    // Beginning with the first candidate, the loop keeps the one farthest from the present entry,
    // so the check cannot succeed just because the entry stayed where it was.
    CPoint2D target = *candidates.GetAt(0);
    for (const auto& p : candidates)
        if (std::hypot(p->x - entry.at.x, p->y - entry.at.y) > std::hypot(target.x - entry.at.x, target.y - entry.at.y))
            target = *p;
    ASSERT_TRUE(path.MoveEntryPoint(entry.at, target, candidates, project.m_pathStep, project.m_pathType,
                                    project.m_placementType));
    // Markers are copies of path points, so they have to be collected again after the move; entry
    // still holds the old position.
    EXPECT_NEAR(project.CollectPathMarkers().back().at.x, target.x, 1e-9);
    EXPECT_NEAR(project.CollectPathMarkers().back().at.y, target.y, 1e-9);
}
