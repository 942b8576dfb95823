// The sliced STL part dialogs' 3D views on a real OpenGL context: the
// selected slice plane of the slicing dialog and a slice's outline in the
// untapered cutting dialog are drawn. Each check compares a frame with the
// group shown against one with it hidden, so it holds whatever the size of
// the window, the driver's rounding or the machine's load.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/SliceCuttingScene.h"
#include "cam/parts3d/SlicedPartPreview.h"
#include "core/settings/IniFilePath.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/CDialStlPartSliceUntapered.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Pixels that must change when a group is hidden. The dialogs open on a view
// that shows the whole scene with room around it (the part is small in it),
// so this is far below what a plane or an outline covers there; two renders
// of one scene on one context are alike to the pixel.
constexpr int kMinChangedPixels = 20;

void MakeBoxPart(CPartStlSlice& part)
{
    part.solid.MakeBox(40.0, 40.0, 30.0);
    part.solid.Reset();
    part.PlaceSolid();
    part.SlicesThicknessMM = 10.0;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();
}

QImage Frame(C3DPreviewWnd& window)
{
    window.Redraw();
    QApplication::processEvents();
    return window.grabFramebuffer();
}

// The pixels that differ between two frames of one size.
int ChangedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// The frame with the group shown and with it hidden differ in a visible part
// of the view; the group is shown again afterwards.
void ExpectGroupDrawn(C3DPreviewWnd& window, CDati3DView& scene, const std::string& name)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(name, false);
    ASSERT_NE(group, nullptr) << name;
    group->visible = 1;
    const QImage shown = Frame(window);
    group->visible = 0;
    const QImage hidden = Frame(window);
    group->visible = 1;
    ASSERT_FALSE(shown.isNull()) << name;
    ASSERT_EQ(shown.size(), hidden.size()) << name;
    EXPECT_GT(ChangedPixels(shown, hidden), kMinChangedPixels) << name << " is not drawn";
}

class SlicedPartPreview3D : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = false;
        std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
        TestReporter().messages.clear();
        MakeBoxPart(part);
        ASSERT_EQ(part.slices.GetSize(), 3);
    }

    static void Show(QWidget& dialog)
    {
        dialog.resize(1200, 800);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
    }

    CPartStlSlice part;
};

}  // namespace

TEST_F(SlicedPartPreview3D, TheSelectedSlicePlaneIsDrawn)
{
    CDialStlPartSlice dialog(&part);
    Show(dialog);
    C3DPreviewWnd* window = dialog.Preview3D();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50 && window->height() > 50);
    QTRY_VERIFY(dialog.Scene().groups.FindOrAdd(kSlicedPlaneGroup, false) != nullptr);
    ExpectGroupDrawn(*window, dialog.Scene(), kSlicedPlaneGroup);
    // The solid is drawn as well, so the plane is not all the view holds.
    ExpectGroupDrawn(*window, dialog.Scene(), kSlicedSolidGroup);
    dialog.reject();
}

TEST_F(SlicedPartPreview3D, AnUntaperedSliceOutlineIsDrawn)
{
    CDialStlPartSliceUntapered dialog(part);
    Show(dialog);
    ASSERT_TRUE(dialog.Has3D());
    C3DPreviewWnd* window = dialog.findChild<C3DPreviewWnd*>();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50 && window->height() > 50);
    const std::string name = UntaperedSliceGroupName(1);
    QTRY_VERIFY(dialog.Scene().groups.FindOrAdd(name, false) != nullptr);
    // The solid hides the outlines inside it: it is left out of these frames.
    C3DObjectGroup* solid = dialog.Scene().groups.FindOrAdd(slice_scene::kStlGroup, false);
    if (solid != nullptr)
        solid->visible = 0;
    ExpectGroupDrawn(*window, dialog.Scene(), name);
    dialog.reject();
}
