// What the TwistRot part dialog does without its window: the panel's units
// and limits, the slider's level, the quadrant list, the apply cycle with
// undo, files through the choosers (a damaged one changes nothing), the
// question before unsaved work, dragged safe points, the export refused for
// a part that is not generated, the 2D preview's zones, points and texts, the
// 3D scene, and the sum window's session.

#include "cam/parts3d/PolylineSum.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"
#include "cam/parts3d/TwistRotPartEditor.h"
#include "cam/parts3d/TwistRotPreview.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

// The reporter is one shared object that records messages and supplies the answers and file names
// a user would give. SetUp empties it before each test, so that messages or leftover answers of an
// earlier test can't change the counts or decisions here.
class TwistRotEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTempFolder(TestHome() / "Temp");
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenFile.clear();
        TestReporter().chosenSaveFile.clear();
    }
    // Counts by message id, so the checks built on it don't depend on the wording.
    static int Count(int id)
    {
        int n = 0;
        for (const ReportedMessage& m : TestReporter().messages)
            n += m.id == id ? 1 : 0;
        return n;
    }
};

int CountKind(CQVKCurves& curves, int kind)
{
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        n += curves.GetAt(i)->GetKind() == kind ? 1 : 0;
    return n;
}

bool HasText(CQVKCurves& curves, const std::string& text)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        // The kind is tested first, so that the text content is only asked of text curves. The
        // search is for a part of the text: "16" would also be found in "160", and a negative
        // check means that no text contains the string anywhere.
        CCurve* c = curves.GetAt(i);
        if (c->GetKind() == CurveKind::Text && GetTextContent(*c).find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(TwistRotEditorTest, PanelShowsDegreesAndTakesTheLimits)
{
    CTwistRotPart part;
    part.params.twistAngle = {0.0, kPi / 2};
    part.params.safeAngle = {kPi, -kPi / 4};
    part.params.activeQuadrant = 2;
    part.params.axisDistance[2] = {40, 60};
    part.params.bulge[2] = -7;
    // The panel carries values of one quadrant only, the active one. With activeQuadrant at 2, the
    // distances and the bulge come from index 2 of the arrays, and the angles are turned from
    // radians into degrees.
    TwistRotPanel panel = PanelOfPart(part);
    EXPECT_NEAR(panel.twistDegrees[1], 90.0, 1e-9);
    EXPECT_NEAR(panel.safeAngleDegrees[0], 180.0, 1e-9);
    EXPECT_NEAR(panel.safeAngleDegrees[1], -45.0, 1e-9);
    EXPECT_EQ(panel.axisDistance[0], 40);
    EXPECT_EQ(panel.bulge, -7);

    struct Case {
        int rotations;
        double kxy;
        int storedRotations;
        double storedKxy;
    };
    // Rotations are held at 3 or more and kxy at 0.01 or more, with values on the limit kept as
    // they are. NaN must also end as 0.01; a plain "less than 0.01" test would let it through,
    // because comparisons with NaN are false.
    for (const Case& c : {Case{2, 0.0, 3, 0.01}, Case{0, -1.0, 3, 0.01}, Case{3, 0.01, 3, 0.01}, Case{40, 1.5, 40, 1.5},
                          Case{16, std::nan(""), 16, 0.01}}) {
        // The same panel and part are used for all cases, so each pass must overwrite what the one
        // before stored.
        panel.rotations = c.rotations;
        panel.kxy = c.kxy;
        PanelIntoPart(panel, part);
        EXPECT_EQ(part.params.rotationsNumber, c.storedRotations) << c.rotations;
        EXPECT_DOUBLE_EQ(part.params.kxyAxes, c.storedKxy) << c.kxy;
    }
    // The other values come back as they were shown.
    EXPECT_NEAR(part.params.twistAngle[1], kPi / 2, 1e-12);
    EXPECT_NEAR(part.params.safeAngle[1], -kPi / 4, 1e-12);
    // Writing back touches the active quadrant alone: index 2 keeps the 60 that was shown, and
    // quadrant 0 still has its default of 100.
    EXPECT_EQ(part.params.axisDistance[2][1], 60);
    EXPECT_EQ(part.params.axisDistance[0][1], 100);
}

TEST_F(TwistRotEditorTest, SliderPicksTheLevelFromTheTop)
{
    struct Case {
        int position;
        int sections;
        int level;
    };
    // The figures fit (1000 - position) * (sections - 1) / 1000 with the fraction cut off:
    // position 500 of 400 sections gives 199.5 and so level 199, and position 999 gives 0.399 and
    // so level 0. No sections give -1, which is not a usable index, so callers have to expect it.
    for (const Case& c : {Case{1000, 11, 0}, Case{0, 11, 10}, Case{500, 11, 5}, Case{500, 400, 199}, Case{999, 400, 0},
                          Case{500, 0, -1}, Case{500, 1, 0}})
        EXPECT_EQ(WatermarkLevel(c.position, c.sections), c.level) << c.position << " " << c.sections;
}

TEST_F(TwistRotEditorTest, QuadrantListLeavesOutTheSymmetricOnes)
{
    TwistRotParameters p;
    // Reduces the list to its quadrant numbers. They are the stored data and can have gaps, so a
    // row's place in the list is not its quadrant.
    const auto data = [](const TwistRotParameters& params) {
        std::vector<int> d;
        for (const auto& item : QuadrantItems(params))
            d.push_back(item.first);
        return d;
    };
    EXPECT_EQ(data(p), (std::vector<int>{0, 1, 2, 3}));
    // Symmetry about 180 degrees takes quadrant 2 out of the list, but the last entry keeps its
    // number 3 and its 270 degree label. The second flag then removes that one too.
    p.multiquadrant180Symmetry = 1;
    EXPECT_EQ(data(p), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(QuadrantItems(p).back().second, "270\u00b0 quadrant");
    p.multiquadrant270Symmetry = 1;
    EXPECT_EQ(data(p), (std::vector<int>{0, 1}));
}

TEST_F(TwistRotEditorTest, PolygonPromptAnswersAsTheModelTakesThem)
{
    struct Case {
        int edges;
        double length;
        int takenEdges;
        double takenLength;
    };
    // A negative length loses its sign before the lower limit of 1 applies: -5 becomes 5, while
    // -0.2 becomes 0.2 and then 1. Edge counts are not turned positive, so -4 is simply below the
    // minimum and becomes 3.
    for (const Case& c : {Case{2, -5, 3, 5}, Case{6, 100, 6, 100}, Case{8, 0.5, 8, 1}, Case{-4, -0.2, 3, 1}}) {
        const auto [edges, length] = CorrectedPolygon(c.edges, c.length);
        EXPECT_EQ(edges, c.takenEdges);
        EXPECT_DOUBLE_EQ(length, c.takenLength);
    }
}

TEST_F(TwistRotEditorTest, ApplyUndoRedoAndTheQuestionBeforeClosing)
{
    CTwistRotPartEditor editor;
    ASSERT_TRUE(editor.OwnsPart());
    // These three calls make the starting state: a generated part, an empty history and no unsaved
    // changes. Without them the first checks would depend on what building the editor leaves
    // behind.
    editor.Apply(false);
    editor.RestartHistory();
    editor.SetModified(false);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.ConfirmClose());

    editor.Part().params.height = 120;
    EXPECT_TRUE(editor.Apply(true));
    EXPECT_TRUE(editor.Modified());
    // The default height of 200 gives 400 levels, a step of 0.5, so a height of 120 gives 240.
    EXPECT_EQ(editor.Part().GetLevelCount(), 240);
    ASSERT_TRUE(editor.CanUndo());
    // Undo has to generate the part again as well as restore the parameters; the level count
    // returning to 400 shows it.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Part().params.height, 200);
    EXPECT_EQ(editor.Part().GetLevelCount(), 400);
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(editor.Part().params.height, 120);

    // Unsaved: asked; No keeps the dialog, Yes closes.
    TestReporter().answers = {false, true};
    // The prepared answers are used up in order, one per question: No for this call, Yes for the
    // next. Both calls ask, so the message is counted twice.
    EXPECT_FALSE(editor.ConfirmClose());
    EXPECT_TRUE(editor.ConfirmClose());
    EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 2);

    // A caller's part is never asked about.
    CTwistRotPart callers;
    // The editor works directly on the caller's part through the pointer, so the height of 90
    // shows in callers without any save. The part is declared before the editor and therefore
    // outlives it.
    CTwistRotPartEditor borrowed(&callers);
    EXPECT_FALSE(borrowed.OwnsPart());
    borrowed.Part().params.height = 90;
    borrowed.Apply(true);
    TestReporter().messages.clear();
    // The part was changed and applied, yet closing raises no question, because the editor doesn't
    // own it. The messages were emptied just before so that the earlier questions are not counted.
    EXPECT_TRUE(borrowed.ConfirmClose());
    EXPECT_EQ(Count(twistrot_msg::kExitUnsaved), 0);
    EXPECT_EQ(callers.params.height, 90);
}

TEST_F(TwistRotEditorTest, SaveOpenRoundTripAndADamagedFileChangesNothing)
{
    const fs::path file = TestHome() / "editor_part.ptw";
    // A file left by an earlier run would make the exists check pass without Save having written
    // anything.
    fs::remove(file);
    {
        // This editor ends with the block, so the values checked further down can only come from
        // the file.
        CTwistRotPartEditor editor;
        editor.Part().params.rotationsNumber = 7;
        editor.Part().params.twistAngle[1] = kPi / 3;
        editor.Apply(true);
        // The chooser's name without the extension gets it.
        TestReporter().chosenSaveFile = (TestHome() / "editor_part").string();
        ASSERT_TRUE(editor.Save());
        EXPECT_EQ(editor.filePath, file);
        EXPECT_FALSE(editor.Modified());
        EXPECT_TRUE(fs::exists(file));
    }
    CTwistRotPartEditor editor;
    editor.Apply(false);
    editor.RestartHistory();
    editor.SetModified(false);
    TestReporter().chosenFile = file.string();
    ASSERT_TRUE(editor.Open());
    EXPECT_EQ(editor.Part().params.rotationsNumber, 7);
    // The file keeps 8 decimals.
    EXPECT_NEAR(editor.Part().params.twistAngle[1], kPi / 3, 1e-8);
    EXPECT_FALSE(editor.Modified());
    // Opening a file starts a new history, so undo can't lead back to the part that was there
    // before.
    EXPECT_FALSE(editor.CanUndo());

    // A damaged file: a message, the part and its history as they were.
    const fs::path damaged = TestHome() / "damaged_part.ptw";
    // Keeps only the first 40 bytes of the good file, so that it breaks off early.
    WriteBytes(damaged, ReadBytes(file).substr(0, 40));
    editor.Part().params.height = 150;
    // Gives the part an undo step and a height that differs from the file's, so that a partial
    // load or a cleared history would be noticed.
    editor.Apply(true);
    const TwistRotParameters before = editor.Part().params;
    TestReporter().messages.clear();
    EXPECT_FALSE(editor.OpenFile(damaged));
    EXPECT_TRUE(editor.Part().params == before);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_TRUE(editor.CanUndo());
    // 150 at a step of 0.5 makes 300 levels, so the generated part has also survived the failed
    // opening, not just its parameters.
    EXPECT_EQ(editor.Part().GetLevelCount(), 300);
}

TEST_F(TwistRotEditorTest, DraggedSafePointSetsOffsetAngleAndTheModifiedFlag)
{
    CTwistRotPartEditor editor;
    editor.Apply(false);
    editor.SetModified(false);
    // The offset and the angle are measured from the end of the working curve, so the targets are
    // built from that point: 30 straight above it gives offset 30 and 90 degrees.
    const CPoint2D start = editor.Part().GetWorkingEndPoint(0, 0);
    editor.MoveSafePoint(0, CPoint2D(start.x, start.y + 30));
    EXPECT_NEAR(editor.Part().params.safeOffset[0], 30, 1e-9);
    EXPECT_NEAR(editor.Part().params.safeAngle[0], kPi / 2, 1e-12);
    EXPECT_TRUE(editor.Modified());
    const TwistRotPanel panel = PanelOfPart(editor.Part());
    EXPECT_NEAR(panel.safeAngleDegrees[0], 90.0, 1e-9);
    const CPoint2D end = editor.Part().GetWorkingEndPoint(0, 1);
    editor.MoveSafePoint(1, CPoint2D(end.x - 10, end.y));
    EXPECT_NEAR(editor.Part().params.safeOffset[1], 10, 1e-9);
    // Straight to the left is both pi and -pi, and which sign comes out can hang on rounding, so
    // only the size is compared.
    EXPECT_NEAR(std::fabs(editor.Part().params.safeAngle[1]), kPi, 1e-12);
}

TEST_F(TwistRotEditorTest, ExportIsRefusedWhileThePartIsNotGenerated)
{
    CTwistRotPartEditor editor;
    editor.Part().params.revolutionKind[0] = 2;
    EXPECT_FALSE(editor.Apply(true));
    const fs::path stl = TestHome() / "refused.stl";
    fs::remove(stl);
    // With a file name ready in the chooser, a false result can't be taken for a cancelled dialog;
    // the refusal has to come from the part's state.
    TestReporter().chosenSaveFile = stl.string();
    EXPECT_FALSE(editor.ExportStl());
    EXPECT_FALSE(fs::exists(stl));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().text, kTwistRotExportRefusedText);

    // Only the profile kind is put back and applied, after which the same editor exports: the
    // failed Apply leaves nothing behind that blocks a later one.
    editor.Part().params.revolutionKind[0] = 0;
    ASSERT_TRUE(editor.Apply(true));
    ASSERT_TRUE(editor.ExportStl());
    CStlFile read;
    ASSERT_TRUE(read.Read(stl.string()));
    ASSERT_EQ(read.solids.size(), 1u);
    // The number equals 400 levels * 16 section corners * 2 triangles. A change of the default
    // height, level step or section alters it here and in the scene test.
    EXPECT_EQ(read.solids[0]->triangles.GetSize(), 12800);
}

TEST_F(TwistRotEditorTest, PreviewZonesStartAboveATenth)
{
    struct Case {
        double cutout;
        double minAxis;
        int regions;  // the internal minimum axis zone is always there (10 mm); cut-outs at both ends
    };
    // A zone is drawn only when its value is above 0.1, so 0.1 itself adds nothing. A cut-out of
    // 0.11 adds two regions, one at each end, and makes 3; a minimum axis distance of 0.11 is set
    // at one end only and makes 2. Both together give 1 + 2 + 1 = 4.
    for (const Case& c : {Case{0.1, 0.1, 1}, Case{0.11, 0.1, 3}, Case{0.1, 0.11, 2}, Case{5, 5, 4}}) {
        CTwistRotPart part;
        part.params.cutoutOffset = {c.cutout, c.cutout};
        part.params.minAxisDist = {c.minAxis, 0.0};
        ASSERT_TRUE(part.Generate());
        TwistRotPreviewOptions o;
        // The watermark is turned off so that nothing it draws can enter the region count.
        o.display.watermark2D = 0;
        CQVKCurves out;
        BuildTwistRotPreview(part, o, out);
        EXPECT_EQ(CountKind(out, CurveKind::Region), c.regions) << c.cutout << " " << c.minAxis;
    }
}

TEST_F(TwistRotEditorTest, PreviewSafePointsSectionAndTexts)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());
    TwistRotPreviewOptions o;
    o.editSafePoints = true;
    o.level = WatermarkLevel(500, part.m_sections.GetSize());
    CQVKCurves out;
    const TwistRotPreviewResult r = BuildTwistRotPreview(part, o, out);
    for (int e = 0; e < 2; ++e) {
        // The result hands back curve ids instead of pointers, and the caller looks the points up
        // in the list the preview has filled.
        CCurve* point = out.FindCurveById(r.safePointIds[e]);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->GetKind(), CurveKind::Point);
        EXPECT_TRUE(point->IsSelected());
        CPoint2D at;
        ASSERT_TRUE(point->GetEndPoint(0, at));
        const CPoint2D safe = part.GetSafePoint(0, e);
        EXPECT_NEAR(at.x, safe.x, 1e-9);
        EXPECT_NEAR(at.y, safe.y, 1e-9);
        // Linked to the line from the curve's end.
        CCurve* line = out.FindCurveById(point->GetCutAttributes().partTag);
        // The point's partTag holds the id of its line. This link lets code that moves the point
        // find the line belonging to it.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetKind(), CurveKind::Line);
    }
    // The slider's middle stands for half of the default height of 200. Levels are 0.5 apart, so
    // the nearest one may miss 100 by up to that much.
    EXPECT_NEAR(r.watermarkHeight, 100.0, 0.5);
    // The section's 16 corners are numbered.
    EXPECT_TRUE(HasText(out, "16"));
    EXPECT_FALSE(HasText(out, "17"));

    // Without editing no point; quadrant 2 of a multiquadrant part says so.
    o.editSafePoints = false;
    part.params.enableMultiquadrant = 1;
    part.params.activeQuadrant = 2;
    ASSERT_TRUE(part.Generate());
    // The list still holds the first preview when it is passed in again. Finding no point curves
    // afterwards shows that the build replaces the old content and doesn't add to it.
    const TwistRotPreviewResult r2 = BuildTwistRotPreview(part, o, out);
    // With editing off there are no point curves, and -1 stands in place of an id.
    EXPECT_EQ(r2.safePointIds[0], -1);
    EXPECT_EQ(CountKind(out, CurveKind::Point), 0);
    EXPECT_TRUE(HasText(out, "180\u00b0"));

    // A part that is not generated says so.
    o.generated = false;
    // The part itself is generated at this moment; the text depends on the option alone, so a
    // caller has to pass the outcome of Generate on.
    BuildTwistRotPreview(part, o, out);
    EXPECT_TRUE(HasText(out, "could not be generated"));
}

TEST_F(TwistRotEditorTest, PreviewSaysWhenConcavitiesHadToBeResampled)
{
    // More inward teeth than the fixing passes bridge.
    twistrot::Points saw = {CPoint2D(50, 0)};
    // Each tooth goes out to x = 70 and then back in to 55 at a y that is 4 lower, for example up
    // to 8 and down to 4, then up to 18 and down to 14. The profile therefore turns back on itself
    // 60 times.
    for (int k = 0; k < 60; ++k) {
        saw.emplace_back(70, 10 * k + 8);
        saw.emplace_back(55, 10 * k + 4);
    }
    saw.emplace_back(70, 608);
    CCurve profile;
    twistrot::SetPolyline(profile, saw);
    const std::string said = TwistRotText(twistrot_msg::kConcavitiesFixed);
    struct Case {
        int fix;
        int warnings;
        bool shown;
    };
    // The warning needs both settings. With fixing off there is nothing to report, and with
    // warnings off the part is still resampled but the preview stays silent about it.
    for (const Case c : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        CTwistRotPart part;
        // Storing the curve is not enough: the part uses it only with revolutionKind at 1, which
        // the next line sets.
        ASSERT_EQ(part.SetRevolutionCurve(profile), 1);
        part.params.revolutionKind[0] = 1;
        part.params.fixConcavities = c.fix;
        part.params.minAxisDistInternal = 0;
        part.params.levelStep = 1;
        ASSERT_TRUE(part.Generate());
        TwistRotPreviewOptions o;
        o.display.warning2D = c.warnings;
        CQVKCurves out;
        BuildTwistRotPreview(part, o, out);
        EXPECT_EQ(HasText(out, said), c.shown) << c.fix << c.warnings;
    }
}

TEST_F(TwistRotEditorTest, SceneHoldsTheMeshAndTheWatermarkPlane)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());
    CDati3DView scene;
    TwistRotDisplay display;
    ASSERT_TRUE(BuildTwistRotScene(part, display, scene));
    // With false the lookup doesn't create a group, so a null result means the scene builder has
    // not made it.
    C3DObjectGroup* stl = scene.groups.FindOrAdd(twistrot_scene::kStlGroup, false);
    ASSERT_NE(stl, nullptr);
    ASSERT_EQ(stl->meshes.size(), 1u);
    EXPECT_EQ(stl->meshes[0]->Triangles().GetSize(), 12800);
    EXPECT_EQ(stl->meshes[0]->lineStarts.GetSize(), part.m_wireStarts.GetSize());
    EXPECT_EQ(stl->meshes[0]->color, 65280u);
    C3DObjectGroup* wm = scene.groups.FindOrAdd(twistrot_scene::kWatermarkGroup, false);
    ASSERT_NE(wm, nullptr);
    ASSERT_EQ(wm->polylines.GetSize(), 1);
    // Six points are two triangles of three corners each, which together form the rectangular
    // plane.
    EXPECT_EQ(wm->polylines.GetAt(0)->points.GetSize(), 6);
    // The true result means that the plane was found and updated; hiding it through the last
    // argument is no failure. The plane stays in its group with visible at 0.
    EXPECT_TRUE(PlaceWatermarkPlane(scene, 50, false));
    EXPECT_EQ(wm->polylines.GetAt(0)->visible, 0);
    // Built twice, still one of each.
    ASSERT_TRUE(BuildTwistRotScene(part, display, scene));
    // stl and wm were fetched before the second build and are read again here, so a rebuild has to
    // keep the group objects and renew only their contents.
    EXPECT_EQ(stl->meshes.size(), 1u);
    EXPECT_EQ(wm->polylines.GetSize(), 1);

    CTwistRotPart failed;
    failed.params.revolutionKind[0] = 2;
    // The result of Generate is left unread on purpose of the next check: the scene builder must
    // find out from the part that there is nothing to show.
    failed.Generate();
    CDati3DView other;
    EXPECT_FALSE(BuildTwistRotScene(failed, display, other));
}

TEST_F(TwistRotEditorTest, SumSessionUndoesAndAsksBeforeDroppingSums)
{
    CCurve line;
    twistrot::SetPolyline(line, {CPoint2D(100, 0), CPoint2D(100, 200)});
    // 401 samples over a height of 200 lie 0.5 apart. The range 0 to 0.6 at the end of the test
    // therefore holds just the samples at 0 and 0.5, too few for CheckRange.
    CPolylineSumSession session(401);
    session.Start(line);
    EXPECT_DOUBLE_EQ(session.Range().bottom, 0);
    EXPECT_DOUBLE_EQ(session.Range().top, 200);
    EXPECT_TRUE(session.ConfirmCancel());
    EXPECT_EQ(Count(twistrot_msg::kCancelSure), 0);
    // The addresses are compared, not the shapes: before any range or sum, the drawing start is
    // the session's curve itself and no copy of it.
    EXPECT_EQ(&session.DrawingStart(), &session.Curve());

    // 250 and 50 are first put in order and then cut to the curve's extent of 0 to 200, which
    // leaves 50 to 200.
    session.SetRange({250, 50});  // swapped and held within the curve
    EXPECT_DOUBLE_EQ(session.Range().bottom, 50);
    EXPECT_DOUBLE_EQ(session.Range().top, 200);
    WaveSettings wave;
    wave.halfWaves = 0;
    wave.heightFactor = 0.001;
    wave.facets = 1;
    // The three values lie below their limits and are raised rather than refused: half waves to 1,
    // the height factor to 0.01 and the facets to 2. Reading the settings back gives the values
    // that will be used.
    session.SetWave(wave);
    EXPECT_EQ(session.Wave().halfWaves, 1);
    EXPECT_DOUBLE_EQ(session.Wave().heightFactor, 0.01);
    EXPECT_EQ(session.Wave().facets, 2);
    ASSERT_TRUE(session.CheckRange());
    ASSERT_TRUE(session.SumWave());
    // The line stood at x = 100 throughout, so anything further right comes from the added wave.
    EXPECT_GT(session.Curve().GetExtents().right, 100.0);
    CCurve start;
    start.Copy(session.DrawingStart());
    EXPECT_DOUBLE_EQ(start.GetExtents().Height(), 100.0);

    TestReporter().answers = {false};
    // A sum has been made, so cancelling now asks, and the answer No keeps the session open.
    // Before the sum the same call went through without a question.
    EXPECT_FALSE(session.ConfirmCancel());
    EXPECT_EQ(Count(twistrot_msg::kCancelSure), 1);
    ASSERT_TRUE(session.Undo());
    EXPECT_DOUBLE_EQ(session.Curve().GetExtents().right, 100.0);
    // Undo took back the only sum, so nothing would be lost and the session can be cancelled
    // again.
    EXPECT_TRUE(session.ConfirmCancel());
    ASSERT_TRUE(session.Redo());
    EXPECT_GT(session.Curve().GetExtents().right, 100.0);

    // A range of two samples.
    session.ResetRange();
    session.SetRange({0, 0.6});
    TestReporter().messages.clear();
    EXPECT_FALSE(session.CheckRange());
    ASSERT_EQ(Count(twistrot_msg::kRangeTooSmall), 1);
    EXPECT_EQ(TestReporter().messages[0].text, "The selected Range is too small, operation aborted.");
}

}  // namespace

namespace {

// Takes a const curve and works on a copy of it, so the measured curve can't be altered; end 0 is
// the start and, in the helper below, end 1 the finish.
CPoint2D Start(const CCurve& c)
{
    CCurve copy;
    copy.Copy(c);
    CPoint2D p;
    copy.GetEndPoint(0, p);
    return p;
}

CPoint2D End(const CCurve& c)
{
    CCurve copy;
    copy.Copy(c);
    CPoint2D p;
    copy.GetEndPoint(1, p);
    return p;
}

TEST_F(TwistRotEditorTest, TwistAndAxisCurveOperations)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. They get the
        // part and a plane number, where -1 means the twist curve and 0 or 1 an axis curve.
        int (*run)(CTwistRotPart&, int plane);
        int result;
        CPoint2D start;
        CPoint2D end;
    };
    // A slant adds y * tan(angle) to x: at 45 degrees the end at (10, 200) moves to x = 210.
    // Angles beyond 80 degrees are held there, so 85 degrees is expected to give 10 + 200 * tan(80
    // degrees), about 1144.
    const double tan80 = std::tan(80 * kPi / 180);
    // The curve (0, 0) - (10, 200) before each operation.
    const Case cases[] = {
        {"flip horizontally",
         [](CTwistRotPart& p, int j) {
             return j < 0 ? p.FlipTwistCurveHorizontally() : p.FlipAxisCurveHorizontally(j);
         },
         1,
         {10, 0},
         {0, 200}},
        {"flip vertically",
         [](CTwistRotPart& p, int j) { return j < 0 ? p.FlipTwistCurveVertically() : p.FlipAxisCurveVertically(j); },
         1,
         {10, 0},
         {0, 200}},
        {"move 5",
         [](CTwistRotPart& p, int j) { return j < 0 ? p.MoveTwistCurve(5) : p.MoveAxisCurve(j, 5); },
         1,
         {5, 0},
         {15, 200}},
        {"scale width -3",
         [](CTwistRotPart& p, int j) { return j < 0 ? p.ScaleTwistCurve(-3, 1) : p.ScaleAxisCurve(j, -3, 1); },
         1,
         {0, 0},
         {30, 200}},
        {"scale 0.0005 refused",
         [](CTwistRotPart& p, int j) { return j < 0 ? p.ScaleTwistCurve(0.0005, 1) : p.ScaleAxisCurve(j, 0.0005, 1); },
         0,
         {0, 0},
         {10, 200}},
        {"slant 45",
         [](CTwistRotPart& p, int j) {
             return j < 0 ? p.SlantTwistCurveVertically(kPi / 4) : p.SlantAxisCurveVertically(j, kPi / 4);
         },
         1,
         {0, 0},
         {210, 200}},
        {"slant 85 held at 80",
         [](CTwistRotPart& p, int j) {
             return j < 0 ? p.SlantTwistCurveVertically(85 * kPi / 180) : p.SlantAxisCurveVertically(j, 85 * kPi / 180);
         },
         1,
         {0, 0},
         {10 + 200 * tan80, 200}},
    };
    for (int plane : {-1, 0, 1}) {
        // Both flips expect the same result. A vertical flip turns the line into (0, 200) to (10,
        // 0), and the curve is then reversed so that it still starts at the bottom. Scaling by -3
        // acts like 3, while 0.0005 is too small: the call returns 0 and the curve keeps its
        // shape.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " plane " + std::to_string(plane));
            CTwistRotPart part;
            // A reference into the part, so the checks after the operation see the changed curve
            // and not an earlier copy.
            CCurve& curve = plane < 0 ? part.twistCurve : part.axisCurves[plane];
            twistrot::SetPolyline(curve, {CPoint2D(0, 0), CPoint2D(10, 200)});
            EXPECT_EQ(c.run(part, plane), c.result);
            EXPECT_NEAR(Start(curve).x, c.start.x, 1e-9);
            EXPECT_NEAR(Start(curve).y, c.start.y, 1e-9);
            // The end's x can pass 1000 in the steepest slant, so its tolerance is wider than that
            // of the other coordinates.
            EXPECT_NEAR(End(curve).x, c.end.x, 1e-6);
            EXPECT_NEAR(End(curve).y, c.end.y, 1e-9);
        }
    }
    // Empty curves and planes other than 0 and 1 are refused.
    CTwistRotPart part;
    EXPECT_EQ(part.FlipTwistCurveVertically(), 0);
    EXPECT_EQ(part.MoveAxisCurve(0, 3), 0);
    twistrot::SetPolyline(part.axisCurves[1], {CPoint2D(0, 0), CPoint2D(1, 1)});
    // The plane number is checked before it is used as an index; 2 and -1 return 0 even though
    // axis curve 1 holds a line.
    EXPECT_EQ(part.MoveAxisCurve(2, 3), 0);
    EXPECT_EQ(part.SlantAxisCurveVertically(-1, 0.1), 0);
}

TEST_F(TwistRotEditorTest, RotationCurveOperations)
{
    CTwistRotPart part;
    EXPECT_EQ(part.ScaleRotationCurve(2, 2), 0);
    ASSERT_EQ(part.MakePolygonRotationCurve(4, 100, true), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Width(), 100, 1e-9);
    EXPECT_NEAR(part.params.originalCustomWidth, 100, 1e-9);
    EXPECT_EQ(part.FlipRotationCurveHorizontally(), 1);
    EXPECT_EQ(part.FlipRotationCurveVertically(), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().left, -50, 1e-9);
    // The sign of the factor is dropped, so -2 doubles the width from 100 to 200.
    // originalCustomWidth has to follow, while the refused scaling below leaves it at 200.
    EXPECT_EQ(part.ScaleRotationCurve(-2, 2), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Width(), 200, 1e-9);
    EXPECT_NEAR(part.params.originalCustomWidth, 200, 1e-9);
    EXPECT_EQ(part.ScaleRotationCurve(0.0005, 1), 0);
    EXPECT_NEAR(part.params.originalCustomWidth, 200, 1e-9);
    EXPECT_EQ(part.ScaleRotationCurve(1, 0.5), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Height(), 100, 1e-9);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Width(), 200, 1e-9);
    // A quarter turn swaps the extents: 200 wide and 100 high becomes 100 wide and 200 high.
    EXPECT_EQ(part.RotateRotationCurve(kPi / 2), 1);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Height(), 200, 1e-9);
    EXPECT_NEAR(part.rotationCurve.GetExtents().Width(), 100, 1e-9);
    // A section shape drawn off the axis is centred on it.
    CCurve drawn;
    // The box runs from 10 to 70 in x and from 10 to 50 in y, so it is 60 by 40 and once centred
    // reaches from -30 to 30 and from -20 to 20. The last point repeats the first, which makes the
    // curve closed.
    twistrot::SetPolyline(drawn, {CPoint2D(10, 10), CPoint2D(70, 10), CPoint2D(70, 50), CPoint2D(10, 10)});
    ASSERT_EQ(part.SetRotationCurve(drawn), 1);
    const CRect2D box = part.rotationCurve.GetExtents();
    EXPECT_NEAR(box.left, -30, 1e-9);
    EXPECT_NEAR(box.top, 20, 1e-9);
    EXPECT_NEAR(part.params.originalCustomWidth, 60, 1e-9);
    CCurve open;
    twistrot::SetPolyline(open, {CPoint2D(0, 0), CPoint2D(10, 0), CPoint2D(10, 10)});
    // The last point (10, 10) is not the first, so the curve bounds no section and is refused.
    EXPECT_EQ(part.SetRotationCurve(open), 0);
}

TEST_F(TwistRotEditorTest, MultiquadrantTakesTheMainProfileUnlessRefused)
{
    CTwistRotPart part;
    part.params.axisDistance[0] = {80, 60};
    part.params.bulge[0] = 5;
    // Quadrants 1 to 3 have no profiles of their own yet, so the main quadrant's values are copied
    // over them without a question.
    part.EnableMultiquadrant(true);
    EXPECT_EQ(part.params.enableMultiquadrant, 1);
    EXPECT_EQ(Count(twistrot_msg::kApplyMainToQuadrants), 0);
    for (int q = 1; q < 4; ++q) {
        EXPECT_EQ(part.params.axisDistance[q][0], 80) << q;
        EXPECT_EQ(part.params.bulge[q], 5) << q;
    }
    part.params.activeQuadrant = 2;
    part.EnableMultiquadrant(false);
    EXPECT_EQ(part.params.enableMultiquadrant, 0);
    // Quadrant 2 was active and no longer exists as a choice once the mode is off, so the active
    // index goes back to 0.
    EXPECT_EQ(part.params.activeQuadrant, 0);

    // Quadrant 1 with a profile of its own: asked, No keeps it.
    twistrot::SetPolyline(part.revolutionCurves[1], {CPoint2D(30, 0), CPoint2D(30, 200)});
    part.params.bulge[1] = -2;
    TestReporter().answers = {false};
    part.EnableMultiquadrant(true);
    // One question covers all the quadrants together. After No the bulge and the curve of quadrant
    // 1 stay as they were, but the mode itself is turned on.
    EXPECT_EQ(Count(twistrot_msg::kApplyMainToQuadrants), 1);
    EXPECT_EQ(part.params.bulge[1], -2);
    EXPECT_NEAR(part.revolutionCurves[1].GetExtents().left, 30, 1e-9);
    TestReporter().answers = {true};
    // The mode is already on here; calling again still asks and, after Yes, copies the main
    // profile over quadrant 1. Its curve is replaced as well, so it ends with the same kind as the
    // main one, which was never drawn.
    part.EnableMultiquadrant(true);
    EXPECT_EQ(part.params.bulge[1], 5);
    EXPECT_EQ(part.revolutionCurves[1].GetKind(), part.revolutionCurves[0].GetKind());
}

}  // namespace

namespace {

TEST_F(TwistRotEditorTest, FacetsAndAttachingToTheAxis)
{
    struct Case {
        int asked;
        std::size_t vertices;
    };
    // A quarter arc of radius 100 about (0, 100), from (0, 0) to (100, 100).
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{4, 5}, Case{10, 11}}) {
        CTwistRotPart part;
        twistrot::Points arc;
        for (int i = 0; i <= 90; ++i) {
            const double t = i * kPi / 180;
            arc.emplace_back(100 * std::sin(t), 100 - 100 * std::cos(t));
        }
        twistrot::SetPolyline(part.twistCurve, arc);
        ASSERT_EQ(part.MakeTwistCurveFacets(c.asked), 1);
        const twistrot::Points p = twistrot::FlatVertices(part.twistCurve);
        ASSERT_EQ(p.size(), c.vertices) << c.asked;
        EXPECT_NEAR(p.back().x, 100, 1e-9);
        EXPECT_NEAR(p.back().y, 100, 1e-9);
        // Equal chords.
        for (std::size_t i = 2; i < p.size(); ++i)
            EXPECT_NEAR(std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y),
                        std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 1e-6);
    }
    CTwistRotPart part;
    EXPECT_EQ(part.MakeRotationCurveFacets(3), 0);
    ASSERT_EQ(part.MakePolygonRotationCurve(4, 100, true), 1);
    ASSERT_EQ(part.MakeRotationCurveFacets(8), 1);
    // The square is closed, so its 8 facets give 9 vertices, the last one lying on the first.
    EXPECT_EQ(twistrot::FlatVertices(part.rotationCurve).size(), 9u);
    EXPECT_EQ(part.MakeAxisCurveFacets(2, 3), 0);

    // A custom profile 40 off the axis: attached at its bottom or its top.
    for (int end : {0, 1}) {
        CTwistRotPart p;
        twistrot::SetPolyline(p.revolutionCurves[0], {CPoint2D(40, 0), CPoint2D(90, 100), CPoint2D(60, 200)});
        p.params.revolutionKind[0] = 1;
        // The working curve, whose end decides how far the profile moves, is made by Generate, so
        // this has to run before attaching.
        ASSERT_TRUE(p.Generate());
        // Read before the profile is moved, because it is the distance that attaching takes off.
        // The whole curve shifts left by x, so its right edge goes from 90 to 90 - x.
        const double x = p.GetWorkingEndPoint(0, end).x;
        ASSERT_EQ(p.AttachRevolutionCurveToAxis(end), 1);
        EXPECT_NEAR(p.revolutionCurves[0].GetExtents().right, 90 - x, 1e-9);
    }
    // A profile whose whole width lies left of its start's x: refused with 64766.
    CTwistRotPart thin;
    twistrot::SetPolyline(thin.revolutionCurves[0], {CPoint2D(40, 0), CPoint2D(40.5, 200)});
    thin.params.revolutionKind[0] = 1;
    thin.Generate();
    // Makes sure that a working curve exists, so the refusal below comes from the profile's small
    // width and not from a missing curve.
    ASSERT_GT(thin.workingRevolutionCurves[0].GetKind(), 0);
    TestReporter().messages.clear();
    EXPECT_EQ(thin.AttachRevolutionCurveToAxis(0), 0);
    EXPECT_EQ(Count(twistrot_msg::kNotValidForCurve), 1);
    // The refused call must leave the profile where it was drawn, with its left edge at 40.
    EXPECT_NEAR(thin.revolutionCurves[0].GetExtents().left, 40, 1e-9);
}

}  // namespace
