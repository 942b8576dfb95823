// The tapered part dialog through its widgets: the match shown in the status
// line, island commands and undo, a synchro point added by a click in the
// preview, saving, and the question before unsaved work (a changed sides
// distance included) is left.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"

#include "tests/cam/parts3d/PartShapes.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "tests/support/AnswerDialog.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialTaperedPart.h"
#include "ui/cam/CutDialogIcons.h"
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CParts3D.h"
#include "core/model/drawing/CCadDrawing.h"
#include "ui/framework/EditControls.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace parts3d_test;

using dialog_test::Control;

void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Left: a square of 100 with one island; right: a square of 80 with one
// island; one synchro point on each outline.
void FillPart(CTaperedPart& part)
{
    CCurve& left = part.GetReferenceSide();
    CCurve& right = part.GetOtherSide();
    MakeSquareFace(left, 0, 0, 100);
    AddSquareIsland(left, 40, 40, 20);
    MakeSquareFace(right, 10, 10, 80);
    AddSquareIsland(right, 45, 45, 10);
    for (CCurve* side : {&left, &right}) {
        CSynchroPoint p;
        p.segment = 1;
        p.param = 1.5;
        side->SyncPoints().push_back(p);
        UpdateSynchroPoints(*side);
    }
}

class TaperedPartDialog : public testing::Test {
protected:
    void SetUp() override
    {
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        TestReporter().chosenSaveFile.clear();
        dialog = std::make_unique<CDialTaperedPart>();
        FillPart(dialog->Part());
        ASSERT_TRUE(ShowSettled(*dialog, {}, dialog->Preview()));
        // Room for the preview beside the controls, as on a desktop screen.
        dialog->resize(1600, 1000);
        ASSERT_TRUE(WaitForStableSizes({dialog.get(), dialog->Preview()}));
    }
    bool Questions(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id && m.question)
                return true;
        return false;
    }
    std::unique_ptr<CDialTaperedPart> dialog;
};

}  // namespace

TEST_F(TaperedPartDialog, StatusLineFollowsTheMatchAndUndo)
{
    QLabel* status = dialog->StatusLine();
    EXPECT_EQ(status->text(), "All OK");
    EXPECT_NE(status->styleSheet().indexOf("0,0,255"), -1);
    auto* islands = Control<QTreeWidget>(*dialog, 2308);
    ASSERT_EQ(islands->topLevelItemCount(), 1);
    EXPECT_EQ(islands->topLevelItem(0)->text(1), "A");
    EXPECT_FALSE(Control(*dialog, 1449)->isEnabled());
    // One island: it moves neither way.
    EXPECT_FALSE(Control(*dialog, 2309)->isEnabled());
    EXPECT_FALSE(Control(*dialog, 2310)->isEnabled());

    Click(*dialog, 2331);
    EXPECT_EQ(islands->topLevelItemCount(), 0);
    EXPECT_EQ(status->text(), "Unmatching Islands number");
    EXPECT_NE(status->styleSheet().indexOf("255,0,0"), -1);
    EXPECT_FALSE(Control(*dialog, 2295)->isEnabled());
    EXPECT_FALSE(Control(*dialog, 2334)->isEnabled());
    EXPECT_TRUE(dialog->Editor().IsModified());

    Click(*dialog, 1449);
    EXPECT_EQ(status->text(), "All OK");
    EXPECT_EQ(islands->topLevelItemCount(), 1);
    EXPECT_TRUE(Control(*dialog, 1026)->isEnabled());
    EXPECT_TRUE(Control(*dialog, 2295)->isEnabled());
}

TEST_F(TaperedPartDialog, IconButtonsShowTheirPictures)
{
    // Button and the resource number of its picture.
    const std::pair<int, int> buttons[] = {{2321, 539}, {2329, 539}, {2330, 539}, {2331, 539}, {2300, 570},
                                           {2310, 570}, {2299, 571}, {2309, 571}, {2328, 572}, {2336, 532},
                                           {2295, 562}, {2182, 562}, {2334, 198}, {2327, 533}, {1026, 537},
                                           {1449, 538}, {2, 563},    {1, 527},    {9, 564}};
    std::map<int, QImage> pictures;
    for (const auto& [id, resource] : buttons) {
        auto* button = Control<QPushButton>(*dialog, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_FALSE(button->icon().isNull()) << id;
        const QImage image = button->icon().pixmap(button->iconSize()).toImage();
        ASSERT_FALSE(image.isNull()) << id;
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << id;
        // The picture of its own number, the same one its twin shows.
        EXPECT_EQ(image, CutDialogIcon(resource).pixmap(button->iconSize()).toImage()) << id;
        pictures.emplace(resource, image);
    }
    // No two numbers share a picture.
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " " << b->first;
}

TEST_F(TaperedPartDialog, ThreeDPreviewShowsThePartAtTheEditedWidth)
{
    Retype(Control<QLineEdit>(*dialog, 2325), "150");
    bool answered = false;
    double depth = 0.0;
    int groups = 0;
    AnswerDialog<CDial3DPreview>(
        dialog.get(),
        [&](CDial3DPreview& preview) {
            groups = preview.scene->groups.GetSize();
            depth = preview.scene->extents.SizeZ();
            preview.reject();
        },
        answered);
    Click(*dialog, 2327);
    ASSERT_TRUE(answered);
    // The part and its synchro point markers, the faces 150 apart.
    EXPECT_EQ(groups, 2);
    EXPECT_NEAR(depth, 150.0, 1.0);
    // Unmatched sides: no preview.
    Click(*dialog, 2331);
    EXPECT_FALSE(Control(*dialog, 2327)->isEnabled());
}

TEST_F(TaperedPartDialog, ClickInThePreviewAddsASynchroPoint)
{
    // On its mark: a radio button takes clicks on its mark and its text only.
    auto* add = Control<QRadioButton>(*dialog, 2319);
    QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, QPoint(8, add->height() / 2));
    ASSERT_TRUE(add->isChecked());
    CChildCadViewer4& preview = *dialog->Preview();
    ASSERT_EQ(preview.pickMode, CChildCadViewer4::PickMode::Pick);
    // On the right side's left edge, the active side at the start.
    const QPoint at = preview.WorldToClient(CPoint2D(10, 30));
    QWidget* port = preview.viewport();
    QTest::mouseMove(port, at);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(dialog->Part().GetOtherSide().GetSyncPoints().size(), 2u);
    EXPECT_EQ(dialog->StatusLine()->text(), "Unmatching Synchro Points number on contour");
    // Far from every contour: nothing changes.
    const double tol = preview.GetViewMapping().LengthToWorld(GetOptions().PickBoxSizePixel);
    ASSERT_LT(tol, 10.0);
    const QPoint away = preview.WorldToClient(CPoint2D(27, 30));
    QTest::mouseMove(port, away);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, away);
    EXPECT_EQ(dialog->Part().GetOtherSide().GetSyncPoints().size(), 2u);
}

TEST_F(TaperedPartDialog, ExitAsksOnlyAfterUnsavedWork)
{
    // Nothing changed: Exit closes at once.
    Click(*dialog, 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(TaperedPartDialog, ExitAfterADistanceChangeAsks)
{
    auto* distance = Control<CEditReal>(*dialog, 2325);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->text(), "100.00");
    Retype(distance, "120");
    EXPECT_DOUBLE_EQ(dialog->Part().m_width, 120.0);

    TestReporter().answer = false;
    Click(*dialog, 2);
    EXPECT_TRUE(Questions(64649));
    EXPECT_TRUE(dialog->isVisible());

    // Saved: Exit asks nothing more.
    TestReporter().messages.clear();
    const fs::path file = TestHome() / "tapered.p3d";
    TestReporter().chosenSaveFile = file.string();
    Click(*dialog, 2295);
    ASSERT_TRUE(fs::exists(file));
    CTaperedPart read;
    ASSERT_TRUE(read.ReadFile(file));
    EXPECT_DOUBLE_EQ(read.m_width, 120.0);
    Click(*dialog, 2);
    EXPECT_FALSE(Questions(64649));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(TaperedPartDialog, YesLeavesUnsavedWork)
{
    Click(*dialog, 2328);
    TestReporter().answer = true;
    Click(*dialog, 2);
    EXPECT_TRUE(Questions(64649));
    EXPECT_FALSE(dialog->isVisible());
}

TEST(TaperedPartDialogCut, NewPartGoesToTheProjectThroughTheTemporaryFile)
{
    TestReporter().messages.clear();
    CDialTaperedPart dialog;
    FillPart(dialog.Part());
    // Hidden while nothing can take the part.
    ASSERT_TRUE(ShowSettled(dialog));
    EXPECT_FALSE(Control(dialog, 2336)->isVisible());
    dialog.hide();

    CDialTaperedPart cutting;
    FillPart(cutting.Part());
    cutting.cutParts = RunCutProject;
    ASSERT_TRUE(ShowSettled(cutting));
    bool answered = false;
    std::string source;
    int parts = 0;
    AnswerDialog<CCutParts3DSheet>(
        &cutting,
        [&](CCutParts3DSheet& sheet) {
            parts = sheet.GetProject().GetSize();
            if (parts > 0)
                source = sheet.GetProject().GetAt(0)->m_sourcePath;
            sheet.reject();
        },
        answered);
    Click(cutting, 2336);
    ASSERT_TRUE(answered);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(fs::path(source), GetTempFolder() / "Temporary.p3d");
    EXPECT_TRUE(fs::exists(GetTempFolder() / "Temporary.p3d"));
}
