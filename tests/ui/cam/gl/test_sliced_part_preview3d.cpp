// The sliced STL part dialogs' 3D views on a real OpenGL context: the
// selected slice plane of the slicing dialog and a slice's outline in the
// untapered cutting dialog are drawn. Each check compares a frame with the
// group shown against one with it hidden, so it holds whatever the size of
// the window, the driver's rounding or the machine's load. The slicing
// dialog's view fits the part it is given and every imported one: measured
// through the camera, not the pixels.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/SliceCuttingScene.h"
#include "cam/parts3d/SlicedPartPreview.h"
#include "core/settings/IniFilePath.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"

#include "tests/cam/parts3d/SlicedBoxPart.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/CDialStlPartSliceUntapered.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Pixels that must change when a group is hidden. The dialogs open on a view
// that shows the whole scene with room around it (the part is small in it),
// so this is far below what a plane or an outline covers there; two renders
// of one scene on one context are alike to the pixel.
constexpr int kMinChangedPixels = 20;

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

// A fitted view shows the whole part it was given over at least this share
// of its area.
constexpr double kLeastFittedShare = 0.05;
// A view fitted to another part shows it at much the same size: its share
// stays within this factor of the first part's (the 10 mm margins of the
// plane around the part set the view of a small part a little larger).
constexpr double kFittedShareFactor = 4.0;

struct ViewCover {
    double share = 0.0;         // of the view's area, by the box the corners span, unclipped
    double span = 0.0;          // the larger of that box's width and height, as a share of the view's
    double cx = 0.0, cy = 0.0;  // centre of that box
    bool inside = true;         // every corner within the view
};

// The solid's box seen through the window's camera: its eight corners
// projected (-1 to 1 across the view).
ViewCover Cover(const C3DPreviewWnd& window, CStlSolid& solid)
{
    const C3DBox box = solid.GetExtents();
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
    ViewCover cover;
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner(k & 1 ? box.maxX : box.minX, k & 2 ? box.maxY : box.minY, k & 4 ? box.maxZ : box.minZ);
        const glm::vec3 p = window.ToViewCoordinates(corner);
        cover.inside = cover.inside && std::abs(p.x) <= 1.0f && std::abs(p.y) <= 1.0f;
        x0 = std::min(x0, double(p.x));
        x1 = std::max(x1, double(p.x));
        y0 = std::min(y0, double(p.y));
        y1 = std::max(y1, double(p.y));
    }
    cover.share = (x1 - x0) * (y1 - y0) / 4.0;
    cover.span = std::max(x1 - x0, y1 - y0) / 2.0;
    cover.cx = (x0 + x1) / 2.0;
    cover.cy = (y0 + y1) / 2.0;
    return cover;
}

std::filesystem::path WriteBox(const std::string& name, double sx, double sy, double sz)
{
    CStlSolid box;
    box.MakeBox(sx, sy, sz);
    CStlFile file;
    file.solids.AddSolidCopy(box);
    const std::filesystem::path path = TestHome() / name;
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

class SlicedPartPreview3D : public testing::Test {
protected:
    void SetUp() override
    {
        C3DPreviewWnd::Disable3DSwitch() = false;
        std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
        TestReporter().messages.clear();
        slice_test::MakeSlicedBox(part);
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

TEST_F(SlicedPartPreview3D, TheViewFitsThePartItIsGivenAndEachImportedOne)
{
    CDialStlPartSlice dialog(&part);
    Show(dialog);
    C3DPreviewWnd* window = dialog.Preview3D();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY(window->isVisible() && window->width() > 50 && window->height() > 50);
    const ViewCover given = Cover(*window, part.solid);
    EXPECT_TRUE(given.inside);
    EXPECT_GT(given.share, kLeastFittedShare) << "the part it was given";

    auto* import = dialog.findChild<QAction*>("cmd34385");
    ASSERT_NE(import, nullptr);
    struct Case {
        const char* name;
        double sx, sy, sz;
        // The first part's shape: its share is compared with the first's. A
        // part of another shape fills a share that depends on the view's
        // proportions (a long flat part in a narrow view is a thin band), so
        // its longest side is compared instead.
        bool sameShape;
    };
    const Case cases[] = {
        {"ten times larger", 400, 400, 300, true}, {"half", 20, 20, 15, true}, {"long and flat", 300, 20, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().chosenFile = WriteBox(std::string(c.name) + ".stl", c.sx, c.sy, c.sz).string();
        import->trigger();
        QApplication::processEvents();
        ASSERT_NEAR(part.solid.GetExtents().SizeX(), c.sx, 1e-6);
        const ViewCover imported = Cover(*window, part.solid);
        EXPECT_LT(std::abs(imported.cx), 1.0);
        EXPECT_LT(std::abs(imported.cy), 1.0);
        if (c.sameShape) {
            EXPECT_GT(imported.share, given.share / kFittedShareFactor);
        } else {
            EXPECT_GT(imported.span, given.span / kFittedShareFactor) << "share " << imported.share;
        }
        EXPECT_LT(imported.share, given.share * kFittedShareFactor);
    }
    TestReporter().chosenFile.clear();
    dialog.reject();
}
