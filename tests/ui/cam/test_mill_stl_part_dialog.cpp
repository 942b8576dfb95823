// "Mill Stl Part" through its widgets: a ".pstl" opened, the tool diameter kept
// at its smallest, the paths computed, the G-code written through the save
// hook, an X offset applied without a new computation, a ".spt" reduced to its
// first STL part, the path group of the 3D scene; the milling G-code format
// dialog storing what is typed; and the single-section preview drawing the
// chosen slice, path and tool into its viewer, or saying what is missing.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/MillingGCode.h"
#include "cam/parts3d/MillingPaths.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/ProgressPort.h"

#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/PartDialogFixture.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeMillSettings.h"
#include "ui/cam/CDialMillFinishing.h"
#include "ui/cam/CDialMillSectionPreview.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CStacked3DPanel.h"
#include "ui/views/previews/CChildCadViewer.h"
#include "tests/support/CurveVertices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace stacked_test;
using namespace part_dialog_test;

// Counts the progress windows the computation opens.
class CountingPort final : public IProgressPort {
public:
    std::unique_ptr<IProgressView> Open(const ProgressRequest&) override
    {
        struct View final : IProgressView {
            void SetProgress(long long, long long) override {}
            bool Pump() override { return true; }
        };
        ++opened;
        return std::make_unique<View>();
    }
    int opened = 0;
};

// The X word of the first feed move of a G-code text.
double FirstFeedX(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("G1X", 0) == 0)
            return std::stod(line.substr(3));
    return -1e9;
}

// What the section preview's viewer holds, told apart by kind and marks: the
// thick polyline is the milling path, the other polylines the section's
// outlines, the filled region the tool, the thick lines of the axis colour
// the axes.
struct PreviewText {
    std::string content;
    CPoint2D at;
};
struct PreviewEntities {
    std::vector<std::vector<CPoint2D>> outlines;
    std::vector<CPoint2D> path;
    CCurve* tool = nullptr;
    int axes = 0;
    std::vector<PreviewText> texts;
};

PreviewEntities ReadPreview(CDialMillSectionPreview& preview)
{
    using namespace mill_section_view;
    PreviewEntities out;
    CQVKCurves& curves = preview.Shown();
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve& c = *curves.GetAt(i);
        const bool thick = c.GetCutAttributes().penWidth == kThickPen;
        switch (c.GetKind()) {
        case CurveKind::Text:
            EXPECT_EQ(c.color, kTextColour);
            out.texts.push_back({c.GetTextData()->content, c.GetTextData()->insertPoint});
            break;
        case CurveKind::Region:
            EXPECT_EQ(out.tool, nullptr) << "one tool";
            EXPECT_EQ(c.color, kToolColour);
            EXPECT_EQ(GetFillColor(c), kToolColour);
            out.tool = &c;
            break;
        case CurveKind::Line:
            EXPECT_TRUE(thick);
            EXPECT_EQ(c.color, kAxisColour);
            ++out.axes;
            break;
        case CurveKind::Polyline:
            if (thick) {
                EXPECT_TRUE(out.path.empty()) << "one path";
                out.path = CurveVertices(c);
            } else {
                out.outlines.push_back(CurveVertices(c));
            }
            break;
        default: ADD_FAILURE() << "unexpected kind " << c.GetKind();
        }
    }
    return out;
}

// The points turned about the origin.
std::vector<CPoint2D> Turned(const std::vector<CPoint2D>& points, double a)
{
    std::vector<CPoint2D> out;
    for (const CPoint2D& p : points)
        out.emplace_back(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a));
    return out;
}

// The points as a polyline keeps them: one next to the last is left out.
std::vector<CPoint2D> AsPolyline(const std::vector<CPoint2D>& points)
{
    std::vector<CPoint2D> out;
    for (const CPoint2D& p : points)
        if (out.empty() || std::fabs(p.x - out.back().x) + std::fabs(p.y - out.back().y) > path_tol_point())
            out.push_back(p);
    return out;
}

void ExpectSamePoints(const std::vector<CPoint2D>& shown, const std::vector<CPoint2D>& expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i].x, expected[i].x, 1e-7) << i;
        EXPECT_NEAR(shown[i].y, expected[i].y, 1e-7) << i;
    }
}

// The placed section rings of slice s, closed as the preview draws them.
std::vector<std::vector<CPoint2D>> SectionRings(const CMillingJob& job, int s)
{
    std::vector<std::vector<CPoint2D>> out;
    for (const MillingSliceOutline& o : job.GetEntryPaths(0)->sectionOutlines)
        if (o.slice == s) {
            out.push_back(o.ring);
            out.back().push_back(o.ring.front());
        }
    return out;
}

// A square frustum on the axis: 40 x 30 at the bottom, half that at the top,
// 20 long, so that every slice has a section of its own size.
std::unique_ptr<CStlPart> MakeFrustumPart()
{
    constexpr double w = 40.0, d = 30.0, h = 20.0;
    auto part = std::make_unique<CStlPart>();
    part->solid.MakeBox(w, d, h);
    for (C3DTriangle& t : part->solid.triangles.Triangles())
        for (C3DPoint& v : t.vertices) {
            const double k = 1.0 - 0.5 * v.z / h;
            v.x = w / 2.0 + (v.x - w / 2.0) * k;
            v.y = d / 2.0 + (v.y - d / 2.0) * k;
        }
    part->solid.triangles.extents.Reset();
    part->solid.Reset();
    part->CenterOnAxis();
    part->sectionAccuracy = 0;
    part->rotationsNumber = 4;
    part->safeOffset = {5.0, 5.0};
    part->safeAngle = {0.0, 0.0};
    EXPECT_TRUE(part->Compute());
    return part;
}

class MillStlPartDialog : public PartDialogTest {
protected:
    void SetUp() override
    {
        PartDialogTest::SetUp();
        previous = SetProgressPort(&port);
        stl = TestHome() / "box.pstl";
        ASSERT_TRUE(MakeStlPart(4)->SaveFile(stl));
    }
    void TearDown() override
    {
        SetProgressPort(previous);
        PartDialogTest::TearDown();
    }

    fs::path stl;
    CountingPort port;
    IProgressPort* previous = nullptr;
};

}  // namespace

TEST_F(MillStlPartDialog, OpensComputesAndWritesThroughItsWidgets)
{
    CDialMillStlPart dialog;
    dialog.resize(1100, 800);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(WaitForStableSizes({&dialog}));
    EXPECT_EQ(dialog.windowTitle(), "Mill Stl Part");
    EXPECT_FALSE(Control(dialog, 2434)->isEnabled()) << "no part yet";
    EXPECT_FALSE(Control(dialog, 2443)->isEnabled());
    // Without 3D the controls are filled all the same.
    EXPECT_FALSE(Control<QLineEdit>(dialog, 2430)->text().isEmpty());

    TestReporter().chosenFile = stl.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(Control<QLineEdit>(dialog, 2461)->text(), "box");
    EXPECT_TRUE(Control(dialog, 2434)->isEnabled());

    // A tool below the smallest is kept at the smallest.
    Control<QComboBox>(dialog, 2437)->setCurrentIndex(0);
    Retype(Control<QLineEdit>(dialog, 2430), "0.1");
    Click(dialog, 2434);
    EXPECT_DOUBLE_EQ(dialog.Stack().milling.ToolDiameterMM, 0.2);
    EXPECT_EQ(Control<QLineEdit>(dialog, 2430)->text().toDouble(), 0.2);
    EXPECT_EQ(IniFilePath().IniReadDouble("MillingLathe", "ToolDiameterMM", 0.0), 0.2);

    Retype(Control<QLineEdit>(dialog, 2430), "4");
    Click(dialog, 2434);
    EXPECT_EQ(dialog.Stack().pathsValid, 1);
    ASSERT_TRUE(Control(dialog, 2443)->isEnabled());
    const int computations = port.opened;

    // The scene's path group, drawn through the part with "Full Path".
    C3DObjectGroup* paths = dialog.Scene().groups.FindOrAdd(CDialMillStlPart::kPathsGroup, false);
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->meshes.size(), 1u);
    EXPECT_GT(paths->meshes[0]->lineStarts.GetSize(), 10);
    EXPECT_EQ(paths->meshes[0]->lineStarts.GetSize(), paths->meshes[0]->lineEnds.GetSize());
    EXPECT_EQ(paths->meshes[0]->edgesOnTop, 0);
    Click(dialog, 1147);
    EXPECT_EQ(paths->meshes[0]->edgesOnTop, 1);
    Click(dialog, 1146);
    EXPECT_EQ(paths->visible, 0);

    // The single-section preview names the first section of the part's slices.
    bool previewed = false;
    AnswerDialog<CDialMillSectionPreview>(
        &dialog,
        [&](CDialMillSectionPreview& preview) {
            const std::size_t slices = dialog.Job().GetEntryPaths(0)->paths.size();
            const PreviewEntities shown = ReadPreview(preview);
            ASSERT_EQ(shown.texts.size(), 1u);
            EXPECT_EQ(shown.texts[0].content, "Section N.1 of " + std::to_string(slices));
            EXPECT_FALSE(shown.path.empty());
            EXPECT_NE(shown.tool, nullptr);
            Click(preview, 2);
        },
        previewed);
    Click(dialog, 2435);
    EXPECT_TRUE(previewed);

    const fs::path nc = TestHome() / "mill.nc";
    TestReporter().chosenSaveFile = nc.string();
    Click(dialog, 2443);
    ASSERT_TRUE(fs::exists(nc));
    const double x0 = FirstFeedX(ReadBytes(nc));

    // Only the X offset changes: no new computation, the new offset in the file.
    Retype(Control<QLineEdit>(dialog, 2246), QString::number(dialog.Stack().milling.XOffsetMM + 7.0));
    Click(dialog, 2434);
    EXPECT_EQ(port.opened, computations);
    Click(dialog, 2443);
    EXPECT_NEAR(FirstFeedX(ReadBytes(nc)), x0 + 7.0, 1e-4);
}

TEST_F(MillStlPartDialog, ThePartLiesInTheMachineFrameSeenFromTheSide)
{
    // The box (40 x 30, 20 long on the axis) milled from the top or from below,
    // with working offsets X 30 and Z 5.
    struct Case {
        const char* name;
        bool fromTop;
        double side;  // where the part's +x side ends up across the machine's Z
    };
    // A right-handed quarter turn about Y takes the part's +x side below the
    // axis; milled from the top, the half turn about X brings it above.
    for (const Case c : {Case{"from the top", true, 1.0}, Case{"from below", false, -1.0}}) {
        SCOPED_TRACE(c.name);
        CDialMillStlPart dialog;
        dialog.resize(1100, 800);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        TestReporter().chosenFile = stl.string();
        Click(dialog, 2462);
        ASSERT_EQ(dialog.Stack().GetSize(), 1);
        Control<QCheckBox>(dialog, 1141)->setChecked(c.fromTop);
        Retype(Control<QLineEdit>(dialog, 2246), "30");
        Retype(Control<QLineEdit>(dialog, 2441), "5");
        Control<QComboBox>(dialog, 2437)->setCurrentIndex(0);
        Retype(Control<QLineEdit>(dialog, 2430), "4");
        // The computation takes the offsets into the working settings; placing turns the view to XZ.
        dialog.Panel()->Button(1310)->click();
        ASSERT_TRUE(dialog.Panel()->Button(1310)->isChecked());
        Click(dialog, 2434);
        ASSERT_EQ(dialog.Stack().pathsValid, 1);
        EXPECT_TRUE(dialog.Panel()->Button(1308)->isChecked());
        for (int view : {1307, 1309, 1310})
            EXPECT_FALSE(dialog.Panel()->Button(view)->isChecked()) << view;

        const CStackedPartEntry& e = *dialog.Stack().GetAt(0);
        C3DObjectGroup* group = dialog.Scene().groups.FindOrAdd("PartId" + std::to_string(e.partId), false);
        ASSERT_NE(group, nullptr);
        ASSERT_FALSE(group->meshes.empty());
        const CTransform3D& t = group->meshes.front()->transform;
        const double length = e.GetExtents().SizeZ();
        // The axis runs along X, moved by the X offset, at the height of the Z offset.
        for (const double z : {0.0, length}) {
            C3DPoint p(0.0, 0.0, z);
            t.TransformPoint(p);
            EXPECT_NEAR(p.x, z + 30.0, 1e-9);
            EXPECT_NEAR(p.y, 0.0, 1e-9);
            EXPECT_NEAR(p.z, 5.0, 1e-9);
        }
        // Across the axis.
        C3DPoint q(10.0, 0.0, 0.0);
        t.TransformPoint(q);
        EXPECT_NEAR(q.x, 30.0, 1e-9);
        EXPECT_NEAR(q.z - 5.0, 10.0 * c.side, 1e-9);
        const C3DSceneExtents& x = dialog.Scene().extents;
        EXPECT_NEAR(x.minX, 30.0, 1e-4);
        EXPECT_NEAR(x.maxX, 30.0 + length, 1e-4);
        EXPECT_NEAR(x.minY, -20.0, 1e-4);
        EXPECT_NEAR(x.maxY, 20.0, 1e-4);
        EXPECT_NEAR(x.minZ, 5.0 - 15.0, 1e-4);
        EXPECT_NEAR(x.maxZ, 5.0 + 15.0, 1e-4);
        // The tool path is drawn in the same frame: along the part, never inside its box.
        C3DObjectGroup* paths = dialog.Scene().groups.FindOrAdd(CDialMillStlPart::kPathsGroup, false);
        ASSERT_NE(paths, nullptr);
        ASSERT_FALSE(paths->meshes.empty());
        const C3DPointArray& starts = paths->meshes.front()->lineStarts;
        double lo = 1e20, hi = -1e20;
        for (const auto& p : starts) {
            lo = std::min(lo, p->x);
            hi = std::max(hi, p->x);
        }
        EXPECT_GE(lo, 30.0 - 1e-6);
        EXPECT_LE(hi, 30.0 + length + 1e-6);
        dialog.reject();
    }
}

TEST_F(MillStlPartDialog, AStackFileKeepsItsFirstStlPart)
{
    const fs::path spt = TestHome() / "three.spt";
    {
        CStackedParts stack;
        stack.AddTwistRotPart(-1, MakeTwistRot(), "Twist");
        stack.AddStlPart(-1, MakeStlPart(4), "First");
        stack.AddStlPart(-1, MakeStlPart(5), "Second");
        stack.UpdateLayout();
        ASSERT_TRUE(stack.SaveArchive(spt));
    }
    CDialMillStlPart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TestReporter().chosenFile = spt.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "First");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64810);

    // A ".pstl" that does not load leaves the stack as it was.
    const fs::path broken = TestHome() / "broken.pstl";
    WriteBytes(broken, "not a part");
    TestReporter().chosenFile = broken.string();
    Click(dialog, 2462);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "First");
}

TEST_F(MillStlPartDialog, TheFormatDialogStoresWhatIsTyped)
{
    CDialGCodeMillSettings dialog(StackedMachine::Lathe);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "G-code file creation settings for Stacked Parts foam Milling Lathe type");
    EXPECT_FALSE(Control(dialog, 1636)->isEnabled());
    Click(dialog, 1635);
    EXPECT_TRUE(Control(dialog, 1636)->isEnabled());
    Click(dialog, 1649);
    Click(dialog, 1650);
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1649)->isChecked()) << "one blank option at a time";
    Retype(Control<QLineEdit>(dialog, 2458), "250");
    Control<QComboBox>(dialog, 1032)->setCurrentText("B");
    Click(dialog, 1);
    CDialGCodeMill stored(StackedMachine::Lathe);
    stored.LoadSettings();
    EXPECT_EQ(stored.AbilitaNumBlocchi, 1);
    EXPECT_EQ(stored.AddSpazio, 0);
    EXPECT_EQ(stored.AddSpazioDopoG, 1);
    EXPECT_DOUBLE_EQ(stored.VelocitaMillMM_Min, 250.0);
    EXPECT_EQ(stored.NomeAsseRot, "B");
}

TEST_F(MillStlPartDialog, TheStackDialogsMillingFinishingEditsItsStack)
{
    CDialStackedParts stackDialog;
    stackDialog.Stack().AddTwistRotPart(-1, MakeTwistRot(36), "Twist");
    stackDialog.Stack().AddStlPart(-1, MakeStlPart(4), "Middle");
    stackDialog.Stack().AddStlPart(-1, MakeStlPart(5), "Top");
    stackDialog.Stack().UpdateLayout();
    stackDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stackDialog));
    stackDialog.FillPartList();
    stackDialog.UpdateControlStates();
    const int sections = stackDialog.Stack().GetAt(0)->GetSectionCount();
    ASSERT_GT(sections, 10);
    bool answered = false;
    AnswerDialog<CDialMillFinishing>(
        &stackDialog,
        [&](CDialMillFinishing& d) {
            EXPECT_EQ(d.windowTitle(), "Lathe type Milling finishing");
            QTreeWidget* list = d.List();
            ASSERT_EQ(list->topLevelItemCount(), 3);
            // Bottom-up: the top of the stack in the first row.
            EXPECT_EQ(list->topLevelItem(0)->text(0), "Top");
            EXPECT_EQ(list->topLevelItem(2)->text(0), "Twist");
            list->setCurrentItem(list->topLevelItem(2));
            EXPECT_EQ(d.GetSelectedPart(), 0);
            EXPECT_TRUE(Control(d, 2432)->isVisible()) << "virtual rotations of a TwistRot part";
            EXPECT_FALSE(Control(d, 1149)->isVisible()) << "no Y axis for a TwistRot part";
            Retype(Control<QLineEdit>(d, 2432), "10");
            Click(d, 2426);
            EXPECT_EQ(d.Stack().GetAt(0)->millingRotationsNumberTwistRot, sections);
            list->setCurrentItem(list->topLevelItem(0));
            EXPECT_FALSE(Control(d, 2432)->isVisible());
            EXPECT_TRUE(Control(d, 1149)->isVisible());
            // Without "Apply Milling" the options are off, Apply stays on.
            QCheckBox* apply = Control<QCheckBox>(d, 1142);
            ASSERT_TRUE(apply->isChecked());
            // On the box itself: the check box spans the row.
            QTest::mouseClick(apply, Qt::LeftButton, Qt::NoModifier, QPoint(6, apply->height() / 2));
            EXPECT_FALSE(apply->isChecked());
            EXPECT_FALSE(Control(d, 2455)->isEnabled());
            EXPECT_TRUE(Control(d, 2426)->isEnabled());
            Click(d, 2);
        },
        answered);
    Click(stackDialog, 2423);
    EXPECT_TRUE(answered);
    EXPECT_EQ(stackDialog.Stack().GetAt(0)->millingRotationsNumberTwistRot, sections);
}

TEST_F(MillStlPartDialog, NewAndModifiedPartsGoThroughThePartDialog)
{
    auto& edit = CDialMillStlPart::EditStlPort();
    const auto saved = edit;
    bool accept = true;
    edit = [&](CStlPart& part, QWidget*) {
        part.CopyFrom(*MakeStlPart(6));
        part.ComputeCuts();
        return accept;
    };
    CDialMillStlPart dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, 2463);
    ASSERT_EQ(dialog.Stack().GetSize(), 1);
    EXPECT_EQ(dialog.Stack().GetAt(0)->name, "New Stl Part");
    EXPECT_EQ(dialog.Stack().GetAt(0)->GetStlPart()->rotationsNumber, 6);
    // Cancel in the part dialog restores the part.
    edit = [&](CStlPart& part, QWidget*) {
        part.rotationsNumber = 9;
        return false;
    };
    Click(dialog, 2464);
    EXPECT_EQ(dialog.Stack().GetAt(0)->GetStlPart()->rotationsNumber, 6);
    bool answered = false;
    AnswerDialog<CDialCutLathe>(
        &dialog,
        [&](CDialCutLathe& cut) {
            EXPECT_EQ(cut.windowTitle(), "Cut by Lathe");
            Click(cut, 1);
        },
        answered);
    Click(dialog, 2421);
    EXPECT_TRUE(answered);
    edit = saved;
}

TEST_F(MillStlPartDialog, TheSectionPreviewShowsTheChosenSliceAndToolPosition)
{
    // Milled from the top the drawing is turned a quarter to the left, from
    // below a quarter to the right: the tool stands up or hangs down.
    struct Case {
        const char* name;
        int fromTop;
        double turn;
    };
    for (const Case c :
         {Case{"from the top", 1, std::numbers::pi / 2.0}, Case{"from below", 0, -std::numbers::pi / 2.0}}) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        stack.AddStlPart(-1, MakeFrustumPart(), "Frustum");
        stack.milling.ToolDiameterMM = 4.0;
        stack.milling.Accuracy = 0;
        stack.milling.FromTop = c.fromTop;
        stack.UpdateLayout();
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        const MillingEntryPaths& paths = *job.GetEntryPaths(0);
        ASSERT_GE(paths.paths.size(), 3u);
        const auto pointsOf = [&](int s) {
            std::vector<CPoint2D> curve;
            std::vector<C3DPoint> points;
            PathPointsToCurve(paths.paths[static_cast<std::size_t>(s)], curve, points);
            return std::pair{curve, points};
        };

        CDialMillSectionPreview preview(job);
        ASSERT_TRUE(ShowSettled(preview, QSize(900, 700), preview.Viewer()));
        QSlider* section = Control<QSlider>(preview, 1154);
        QSlider* tool = Control<QSlider>(preview, 1155);
        EXPECT_EQ(section->maximum(), static_cast<int>(paths.paths.size()) - 1);

        // Section s with the tool at position t: the section and the path turned
        // so that the tool's position lies on the axis's normal, the tool's
        // round end there, its body away from the part's axis.
        const auto expectShown = [&](int s, int t) {
            SCOPED_TRACE("section " + std::to_string(s) + ", tool " + std::to_string(t));
            const auto [curve, points] = pointsOf(s);
            ASSERT_EQ(tool->maximum(), static_cast<int>(points.size()) - 1);
            const C3DPoint& at = points[static_cast<std::size_t>(t)];
            const double a = c.turn - at.w;
            const PreviewEntities shown = ReadPreview(preview);
            const auto rings = SectionRings(job, s);
            ASSERT_FALSE(rings.empty());
            ASSERT_EQ(shown.outlines.size(), rings.size());
            for (std::size_t i = 0; i < rings.size(); ++i)
                ExpectSamePoints(shown.outlines[i], Turned(rings[i], a));
            ExpectSamePoints(shown.path, AsPolyline(Turned(curve, a)));
            EXPECT_EQ(shown.axes, 2);
            ASSERT_EQ(shown.texts.size(), 1u);
            EXPECT_EQ(shown.texts[0].content,
                      "Section N." + std::to_string(s + 1) + " of " + std::to_string(paths.paths.size()));
            // The tool's centre is the path's point of that position.
            ASSERT_NE(shown.tool, nullptr);
            const CPoint2D centre = Turned({CPoint2D(at.z, at.y)}, c.turn)[0];
            const CPoint2D onPath = Turned({curve[static_cast<std::size_t>(t)]}, a)[0];
            EXPECT_NEAR(onPath.x, centre.x, 1e-7);
            EXPECT_NEAR(onPath.y, centre.y, 1e-7);
            const CRect2D box = shown.tool->GetExtents();
            const double r = stack.milling.ToolDiameterMM / 2.0;
            const double low = std::min(box.top, box.bottom), high = std::max(box.top, box.bottom);
            EXPECT_NEAR((box.left + box.right) / 2.0, centre.x, 1e-6);
            EXPECT_NEAR(std::fabs(box.right - box.left), 2.0 * r, 1e-6);
            // Both ends are round.
            if (c.fromTop) {
                EXPECT_NEAR(low, centre.y - r, 1e-6);
                EXPECT_NEAR(high, centre.y + 500.0 + r, 1e-6);
            } else {
                EXPECT_NEAR(high, centre.y + r, 1e-6);
                EXPECT_NEAR(low, centre.y - 500.0 - r, 1e-6);
            }
        };
        expectShown(0, 0);

        // The tool slider moves the tool along the path, the drawing turning with it.
        tool->setFocus();
        QTest::keyClick(tool, Qt::Key_Up);
        ASSERT_EQ(tool->value(), 1);
        expectShown(0, 1);
        QTest::keyClick(tool, Qt::Key_End);
        ASSERT_EQ(tool->value(), tool->maximum());
        expectShown(0, tool->maximum());

        // The next section: its own outlines (the frustum narrows), the tool back at the start.
        const auto first = SectionRings(job, 0), second = SectionRings(job, 1);
        ASSERT_EQ(first.size(), second.size());
        double apart = 0.0;
        for (std::size_t i = 0; i < first.size(); ++i)
            for (std::size_t k = 0; k < std::min(first[i].size(), second[i].size()); ++k)
                apart = std::max(apart, std::hypot(first[i][k].x - second[i][k].x, first[i][k].y - second[i][k].y));
        ASSERT_GT(apart, 1.0) << "slices of the fixture differ";
        section->setFocus();
        QTest::keyClick(section, Qt::Key_Right);
        ASSERT_EQ(section->value(), 1);
        EXPECT_EQ(tool->value(), 0);
        expectShown(1, 0);
        QTest::keyClick(tool, Qt::Key_Up);
        expectShown(1, 1);

        // Without path, section and axes only the tool and the caption are left.
        for (int id : {1141, 1142, 1143})
            Click(preview, id);
        const PreviewEntities bare = ReadPreview(preview);
        EXPECT_TRUE(bare.outlines.empty());
        EXPECT_TRUE(bare.path.empty());
        EXPECT_EQ(bare.axes, 0);
        EXPECT_NE(bare.tool, nullptr);
        EXPECT_EQ(bare.texts.size(), 1u);
        Click(preview, 2);
    }
}

TEST_F(MillStlPartDialog, TheSectionPreviewSaysWhatIsMissing)
{
    // Each case: how the stack is left, the axes drawn, then the texts the
    // drawing holds, top down.
    struct Case {
        const char* name;
        int parts;
        bool apply;
        bool compute;
        bool partly;
        int axes;
        std::vector<std::string> texts;
    };
    const std::string partly = "Milling path only partially computed (Aborted by user or system problem)";
    for (const Case& c : {
             Case{"an empty stack", 0, true, false, false, 0, {"No part selected"}},
             Case{"milling not applied", 1, false, true, false, 2, {"Milling not applied to the selected part"}},
             Case{"nothing computed",
                  1,
                  true,
                  false,
                  false,
                  2,
                  {"Still no milling path computed for the selected part"}},
             Case{"partly computed", 1, true, true, true, 2, {partly, "Section N.1 of "}},
         }) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        for (int i = 0; i < c.parts; ++i)
            stack.AddStlPart(-1, MakeFrustumPart(), "Frustum")->millingApply = c.apply ? 1 : 0;
        stack.milling.ToolDiameterMM = 4.0;
        stack.milling.Accuracy = 0;
        stack.UpdateLayout();
        CMillingJob job(stack);
        if (c.compute)
            job.ComputeMillingPaths();
        if (c.partly)
            stack.pathsValid = 0;
        CDialMillSectionPreview preview(job);
        ASSERT_TRUE(ShowSettled(preview, QSize(900, 700), preview.Viewer()));
        const PreviewEntities shown = ReadPreview(preview);
        ASSERT_EQ(shown.texts.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(shown.texts[i].content.rfind(c.texts[i], 0), 0u) << shown.texts[i].content;
        // A second message goes below the first, not over it.
        if (shown.texts.size() == 2) {
            EXPECT_LT(shown.texts[1].at.y, shown.texts[0].at.y);
        }
        EXPECT_EQ(shown.tool != nullptr, c.partly);
        EXPECT_EQ(shown.path.empty(), !c.partly);
        // An empty stack has no box to draw axes through.
        EXPECT_EQ(shown.axes, c.axes);
        Click(preview, 2);
    }
}
