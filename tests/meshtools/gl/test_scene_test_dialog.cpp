// Dialog 173 on a real OpenGL context: a cube drawn over the background, the
// opacity slider, Save 3Dv and Load 3Dv through the scene file, and the top
// view's read-out in millimetres whatever the program's unit.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"

#include "meshtools/CDialScene3DTest.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Adds a red cube with sides of 100 to the group "STL", which is created if needed. The colour
// holds red in its low byte, so 0x0000FF is pure red and not blue.
void AddCube(CDati3DView& scene)
{
    C3DMeshObject& mesh = *scene.groups.FindOrAdd("STL", true)->AddMesh();
    C3DTriangleArray cube;
    mesh_test::AddBox(cube, 0, 0, 0, 100, 100, 100);
    mesh.name = "Cube";
    mesh.color = 0x0000FF;
    mesh.SetMesh(cube, false, true);
}

// Shows the dialog and brings its view up to date. The scene must be filled beforehand, because
// the extents are computed here. A failed ASSERT leaves only this helper, and the calling test
// continues.
void Open(CDialScene3DTest& dialog)
{
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_NE(dialog.Window(), nullptr);
    // The framebuffer is read and the mouse is placed by window size, so the layout has to settle
    // first.
    EXPECT_TRUE(WaitForStableSizes({&dialog, dialog.Window()}));
    dialog.Scene().ComputeExtents();
    dialog.SceneChanged();
    QApplication::processEvents();
}

}  // namespace

TEST(SceneTestDialog, ShowsACubeAndTheSliderMakesItOpaque)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    // The switch is a shared flag returned by reference. It is cleared so that an earlier setting
    // cannot turn the 3D view off.
    C3DPreviewWnd::Disable3DSwitch() = false;
    CDialScene3DTest dialog;
    AddCube(dialog.Scene());
    Open(dialog);
    const QImage frame = dialog.Window()->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    // The corner lies outside the cube and shows plain background, while the middle of the frame
    // lies on the cube.
    const QRgb corner = frame.pixel(2, 2);
    const QRgb middle = frame.pixel(frame.width() / 2, frame.height() / 2);
    // The mask drops the top byte of a QRgb, its alpha, and leaves only the colour to compare.
    EXPECT_EQ(corner & 0xFFFFFF, dialog.Window()->backgroundColor & 0xFFFFFF);
    EXPECT_NE(middle & 0xFFFFFF, corner & 0xFFFFFF);
    // Red dominates the lit faces of a red cube.
    EXPECT_GT(qRed(middle), qBlue(middle));
    // One row at the top level for the single group "STL".
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 1);

    // Starts from a half transparent value, so that 255 afterwards must come from the slider.
    dialog.Scene().SetAlpha(100);
    dialog.OpacitySlider()->setValue(0);
    // setValue alone does not emit sliderReleased, so the end of a drag is signalled by hand.
    emit dialog.OpacitySlider()->sliderReleased();
    EXPECT_EQ(dialog.Scene().alpha, 255);
}

TEST(SceneTestDialog, SaveAndLoadRoundTrip)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    C3DPreviewWnd::Disable3DSwitch() = false;
    // The name has no extension on purpose: saving adds ".plv", as the read below expects.
    const std::filesystem::path file = TestHome() / "scene";
    std::string saved;
    {
        CDialScene3DTest dialog;
        AddCube(dialog.Scene());
        Open(dialog);
        TestReporter().chosenSaveFile = file.string();
        dialog.Button(CDialScene3DTest::kSaveId)->click();
        // The dialog must not be left in its busy state once the click returns.
        EXPECT_FALSE(dialog.Busy());
        saved = ReadBytes(file.string() + ".plv");
        ASSERT_FALSE(saved.empty());
    }
    CDialScene3DTest dialog;
    Open(dialog);
    // The new dialog starts empty, so what appears after the load can only come from the file.
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
    TestReporter().chosenFile = file.string() + ".plv";
    dialog.Button(CDialScene3DTest::kLoadId)->click();
    EXPECT_FALSE(dialog.Busy());
    ASSERT_EQ(dialog.Scene().groups.GetSize(), 1);
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    // This name already carries the extension and must be used as it is, without a second one.
    TestReporter().chosenSaveFile = (TestHome() / "again.plv").string();
    dialog.Button(CDialScene3DTest::kSaveId)->click();
    // Saving the loaded scene again gives the same bytes, so nothing that the file holds was lost
    // or changed by loading.
    EXPECT_EQ(ReadBytes(TestHome() / "again.plv"), saved);
    // A cancelled dialog changes nothing.
    TestReporter().chosenFile.clear();
    dialog.Button(CDialScene3DTest::kLoadId)->click();
    EXPECT_EQ(dialog.Scene().groups.GetSize(), 1);
}

TEST(SceneTestDialog, TopViewReadsOutMillimetresAlsoInInches)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    C3DPreviewWnd::Disable3DSwitch() = false;
    CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The unit is shared by the whole program, so a copy is kept and assigned back after the loop.
    const CUnitOfMeasure kept = unit;
    // Code 0 is millimetres and code 1 inches.
    for (const int code : {0, 1}) {
        SCOPED_TRACE(code);
        unit.SetCode(code);
        CDialScene3DTest dialog;
        AddCube(dialog.Scene());
        Open(dialog);
        dialog.Button(CDialScene3DTest::kTopId)->click();
        QWidget* window = dialog.Window();
        // A new position each round, so that the pointer really moves.
        QTest::mouseMove(window, QPoint(window->width() / 2 + 20 + 7 * code, window->height() / 2 - 10));
        QApplication::processEvents();
        double x = 0, y = 0;
        const std::string text = dialog.Scene().topLeftText;
        // A result of 2 needs both numbers and the literal "mm - y: " between them, so a read-out
        // in inches would stop after the first.
        EXPECT_EQ(std::sscanf(text.c_str(), "x: %lfmm - y: %lfmm", &x, &y), 2) << text;
    }
    unit = kept;
}
