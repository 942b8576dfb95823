// The 3D preview window and its dialogs on a real OpenGL context: a cube
// drawn in dialog 593, the plan view's read-out and distance, the wheel, the
// grid and background dialog 215, a picture set textured on its rectangle, a
// group's device copies given back and loaded again, a new object where an
// old one was drawing its own block, and no context at all while 3D is off.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"
#include "core/settings/IniFilePath.h"

#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace {

constexpr int kTopViewId = 1307;

// A 100 mm cube in its own group, measured and refreshed.
struct CubeScene {
    CStlSolid solid;
    CDati3DView scene;
    CubeScene()
    {
        mesh_test::MakeBoxSolid(solid, 100, 100, 100);
        C3DMeshObject& mesh = *scene.groups.FindOrAdd("STL", true)->AddMesh();
        mesh.name = "Cube";
        mesh.color = 0x808080;
        mesh.SetMesh(solid.triangles, true, true);
        scene.ComputeExtents();
        scene.Refresh();
    }
};

// Shows the dialog on the scene and waits until its window has drawn.
// Right-handed (mirrored Z) unless told, as STL files are shown.
void Open(CDial3DPreview& dialog, CDati3DView& scene, bool mirroredZ = true)
{
    dialog.scene = &scene;
    dialog.mirroredZ = mirroredZ;
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
}

// x and y of "x: 12.34 mm - y: 56.78 mm...".
bool ReadXY(const std::string& text, double& x, double& y)
{
    return std::sscanf(text.c_str(), "x: %lf mm - y: %lf mm", &x, &y) == 2;
}

}  // namespace

TEST(Preview3D, CubeCoversTheMiddleOfTheView)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    CubeScene cube;
    CDial3DPreview dialog;
    Open(dialog, cube.scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    const QImage frame = window->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    const QColor corner = frame.pixelColor(2, frame.height() - 3);
    EXPECT_EQ(corner, QColor(Qt::white)) << "the background";
    EXPECT_NE(middle, QColor(Qt::white)) << "the cube";
    // The tree shows the group and its solid.
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), "STL");
    EXPECT_EQ(dialog.Tree()->topLevelItem(0)->child(0)->text(0), "Cube");
    // Unchecking the solid hides it.
    dialog.Tree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(cube.scene.groups.GetAt(0)->meshes[0]->visible, 0);
}

TEST(Preview3D, TopViewReadsOutCoordinatesAndMeasures)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    CubeScene cube;
    CDial3DPreview dialog;
    Open(dialog, cube.scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(dialog.Button(kTopViewId), Qt::LeftButton);
    EXPECT_EQ(window->GetViewMode(), C3DPreviewWnd::ViewMode::Top);
    EXPECT_FALSE(window->IsMeasuring());
    const QPoint middle(window->width() / 2, window->height() / 2);
    QTest::mouseMove(window, middle);
    QTRY_VERIFY(!cube.scene.topLeftText.empty());
    double x = 0, y = 0;
    ASSERT_TRUE(ReadXY(cube.scene.topLeftText, x, y)) << cube.scene.topLeftText;
    // The middle of the view is the middle of the cube.
    EXPECT_NEAR(x, 50.0, 2.0);
    EXPECT_NEAR(y, 50.0, 2.0);
    EXPECT_EQ(cube.scene.topLeftText.find(" - Dist: "), std::string::npos);
    QTest::mouseClick(window, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(window->IsMeasuring());
    QTest::mouseMove(window, middle + QPoint(40, 0));
    QTRY_VERIFY(cube.scene.topLeftText.find(" - Dist: ") != std::string::npos);
    EXPECT_NE(cube.scene.topLeftText.find(" dx: "), std::string::npos) << cube.scene.topLeftText;
    // A view button ends the measurement; the free view shows no read-out.
    dialog.Button(1310)->click();
    EXPECT_FALSE(window->IsMeasuring());
    EXPECT_TRUE(cube.scene.topLeftText.empty());
    QTest::mouseMove(window, middle + QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_TRUE(cube.scene.topLeftText.empty());
}

TEST(Preview3D, AWheelNotchMovesSixty)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    // Along the view axis: towards the eye, which mirroring Z turns round.
    for (const bool mirroredZ : {false, true}) {
        CubeScene cube;
        CDial3DPreview dialog;
        Open(dialog, cube.scene, mirroredZ);
        C3DPreviewWnd* window = dialog.Window();
        ASSERT_NE(window, nullptr);
        const float before = window->Camera().TranslationMatrix()[3][2];
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        QWheelEvent notch(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &notch);
        EXPECT_FLOAT_EQ(window->Camera().TranslationMatrix()[3][2] - before, mirroredZ ? -60.0f : 60.0f);
    }
}

TEST(Preview3D, GridDialogClampsStepsAndStoresTheBackground)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    CubeScene cube;
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CDial3DPreview dialog;
    Open(dialog, cube.scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    const auto previous = CDialGridBackground::SetColourChooser([](QWidget*, uint32_t) {
        return std::optional<uint32_t>(0x00332211);  // red 0x11, green 0x22, blue 0x33
    });
    {
        CDialGridBackground grid(&cube.scene, window, &dialog);
        grid.show();
        struct Case {
            const char* typed;
            double kept;
        };
        for (const Case& c : {Case{"5", 10.0}, Case{"800", 500.0}, Case{"120", 120.0}}) {
            grid.StepEdit(0)->setText(c.typed);
            QTest::mouseClick(qobject_cast<QPushButton*>(grid.Item(CDialGridBackground::kApplyId)), Qt::LeftButton);
            EXPECT_EQ(cube.scene.gridStep[0], c.kept) << c.typed;
            EXPECT_EQ(grid.StepEdit(0)->GetValue(), c.kept) << "the field shows the kept step";
        }
        QTest::mouseClick(grid.BackgroundButton(), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(grid.Item(1)), Qt::LeftButton);
        EXPECT_EQ(window->backgroundColor, 0x00112233u);
        EXPECT_EQ(IniFilePath().IniReadInt("3DStl", "BGColor", 0), 0x00112233);
    }
    {
        // Cancel: the grid colour chosen stays, the background does not change.
        CDialGridBackground::SetColourChooser([](QWidget*, uint32_t) { return std::optional<uint32_t>(0x0000FF); });
        CDialGridBackground grid(&cube.scene, window, &dialog);
        grid.show();
        QTest::mouseClick(grid.GridColourButton(0), Qt::LeftButton);
        CDialGridBackground::SetColourChooser([](QWidget*, uint32_t) { return std::optional<uint32_t>(0xFFFFFF); });
        QTest::mouseClick(grid.BackgroundButton(), Qt::LeftButton);
        grid.StepEdit(1)->setText("300");
        QTest::mouseClick(qobject_cast<QPushButton*>(grid.Item(2)), Qt::LeftButton);
        EXPECT_EQ(cube.scene.gridColor[0], 0x0000FFu);
        EXPECT_EQ(window->backgroundColor, 0x00112233u);
        EXPECT_EQ(cube.scene.gridStep[1], 50.0);
    }
    CDialGridBackground::SetColourChooser(previous);
}

// A picture of a set is its image laid on two triangles: seen from the top,
// the middle of the view takes the image's colour, and nothing of it once the
// set is hidden.
TEST(Preview3D, APictureSetShowsItsImageOnItsRectangle)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const std::filesystem::path imagePath = TestHome() / "red.png";
    ASSERT_TRUE(red.save(QString::fromStdString(imagePath.string())));

    CDati3DView scene;
    C3DPictureSet& set = *scene.groups.FindOrAdd("Images", true)->AddPictureSet();
    C3DPicture& picture = *set.AddNew();
    picture.imagePath = imagePath.string();
    const C3DPoint a(0, 0, 0), b(100, 0, 0), c(100, 100, 0), d(0, 100, 0);
    picture.halves[0].vertices[0] = a;
    picture.halves[0].vertices[1] = b;
    picture.halves[0].vertices[2] = c;
    picture.halves[1].vertices[0] = a;
    picture.halves[1].vertices[1] = c;
    picture.halves[1].vertices[2] = d;
    picture.vertexCount = 6;
    scene.SetExtents(0, 100, 0, 100, -1, 1);
    scene.Refresh();

    CDial3DPreview dialog;
    Open(dialog, scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(dialog.Button(kTopViewId), Qt::LeftButton);
    const auto middle = [window] {
        const QImage frame = window->grabFramebuffer();
        return frame.pixelColor(frame.width() / 2, frame.height() / 2);
    };
    const QColor shown = middle();
    EXPECT_GT(shown.red(), 120) << shown.name().toStdString();
    EXPECT_LT(shown.green(), 60) << shown.name().toStdString();
    EXPECT_LT(shown.blue(), 60) << shown.name().toStdString();

    set.visible = 0;
    window->update();
    const QColor hidden = middle();
    EXPECT_FALSE(hidden.red() > 120 && hidden.green() < 60) << hidden.name().toStdString();
}

TEST(Preview3D, AGroupsDeviceCopiesGoAndComeBackOnTheNextPaint)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    CubeScene cube;
    CDial3DPreview dialog;
    Open(dialog, cube.scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    const C3DObjectGroup& group = *cube.scene.groups.GetAt(0);
    const QImage before = window->grabFramebuffer();
    ASSERT_NE(before.pixelColor(before.width() / 2, before.height() / 2), QColor(Qt::white)) << "the cube";
    EXPECT_GT(window->GroupDeviceBlockCount(group), 0);

    window->ReleaseGroupDeviceBlocks(group);
    EXPECT_EQ(window->GroupDeviceBlockCount(group), 0);
    // The memory blocks stay: the next frame loads them again and looks the same.
    EXPECT_TRUE(group.meshes[0]->HasBlocks());
    const QImage after = window->grabFramebuffer();
    EXPECT_GT(window->GroupDeviceBlockCount(group), 0);
    EXPECT_EQ(after, before);
}

// An object made where a drawn one was (the window keeps its device copies by
// the blocks' addresses) draws its own triangles, not the copy of the old ones.
TEST(Preview3D, ANewObjectWhereAnOldOneWasDrawsItsOwnBlock)
{
    C3DPreviewWnd::Disable3DSwitch() = false;
    // A small box of as many triangles in the corner; the scene shares them.
    CStlSolid corner;
    mesh_test::AddBox(corner.triangles, 0, 0, 0, 10, 10, 10);
    CubeScene cube;
    CDial3DPreview dialog;
    Open(dialog, cube.scene);
    C3DPreviewWnd* window = dialog.Window();
    ASSERT_NE(window, nullptr);
    const auto middle = [window] {
        const QImage frame = window->grabFramebuffer();
        return frame.pixelColor(frame.width() / 2, frame.height() / 2);
    };
    ASSERT_NE(middle(), QColor(Qt::white)) << "the cube";
    C3DMeshObject* old = cube.scene.groups.GetAt(0)->meshes[0].get();
    const uint32_t oldVersion = old->version;

    // The corner box in the old object's storage.
    ASSERT_EQ(corner.triangles.size(), cube.solid.triangles.size());
    std::destroy_at(old);
    C3DMeshObject* replacement = ::new (static_cast<void*>(old)) C3DMeshObject();
    replacement->name = "Corner";
    replacement->color = 0x808080;
    replacement->SetMesh(corner.triangles, true, true);
    replacement->InitMaterials();
    replacement->BuildBlocks(cube.scene.alpha);
    EXPECT_NE(replacement->version, oldVersion);
    window->update();
    EXPECT_EQ(middle(), QColor(Qt::white)) << "the cube's copy is not drawn again";
}

TEST(Preview3D, NoContextWhileThreeDIsOff)
{
    C3DPreviewWnd::Disable3DSwitch() = true;
    const int probes = C3DPreviewWnd::ContextProbes();
    {
        CubeScene cube;
        CDial3DPreview dialog;
        Open(dialog, cube.scene);
        EXPECT_EQ(dialog.Window(), nullptr);
        EXPECT_TRUE(dialog.findChildren<QOpenGLWidget*>().isEmpty());
        // Every button and switch does nothing.
        QTest::mouseClick(dialog.Button(kTopViewId), Qt::LeftButton);
        dialog.Check(1305)->click();
        dialog.Check(1319)->click();
        dialog.resize(600, 500);
        QApplication::processEvents();
        EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 1) << "the tree still shows the scene";
    }
    EXPECT_EQ(C3DPreviewWnd::ContextProbes(), probes);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    C3DPreviewWnd::Disable3DSwitch() = false;
}
