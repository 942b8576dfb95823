// The Simple cut dialog's preview shows the path that will be cut: around a
// round hole it follows the circle, whichever way the islands are cut, and
// draws nothing across the hole.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "ui/views/previews/CChildCadViewer.h"
#include "core/model/drawing/CCadDrawing.h"
#include "tests/cam/hotwire/HotwireFixtures.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialSimpleCut.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using dialog_test::Control;

// A 100 x 100 square with a hole of radius 30 in its middle, the hole made
// of two half circles.
void AddSquareWithRoundHole(CQVKCurves& curves)
{
    CCurve& square = AddRegion(curves, RectanglePoints(0, 0, 100, 100));
    CCurve hole(-1);
    hole.BeginPolyline(80, 50);
    hole.AddArc3(CPoint2D(80, 50), CPoint2D(50, 80), CPoint2D(20, 50));
    hole.AddArc3(CPoint2D(20, 50), CPoint2D(50, 20), CPoint2D(80, 50));
    ASSERT_GT(AddIsland(square, hole, false, false, false), 0);
}

// The curve of the engine's path around the hole: the one about 60 wide and high.
CCurve* HolePath(CQVKCurves& path)
{
    for (int i = 0; i < path.GetSize(); ++i) {
        const CRect2D box = path.GetAt(i)->GetExtents();
        if (std::abs(box.Width() - 60.0) < 5.0 && std::abs(std::abs(box.Height()) - 60.0) < 5.0)
            return path.GetAt(i);
    }
    return nullptr;
}

TEST(CutPreviewCurves, TheHolePathIsDrawnAlongItsCircle)
{
    GetOptions() = COpzioni();
    GetUnitOfMeasure().SetCode(0);
    std::filesystem::create_directories(GetDataFolder());
    CCadDrawing parts;
    parts.Attach("", std::make_unique<CQVKCurves>());
    AddSquareWithRoundHole(*parts.GetCurves());
    CDialSimpleCut d;
    d.SetSourceDrawing(&parts);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    CChildCadViewer2& preview = *d.Preview();
    // The dialog fills the screen's work area: on a small screen (or one of a
    // large device pixel ratio) its preview is left at its least size. The
    // test gives it one size on every screen, where the hole is drawn large
    // enough to follow and its straight pieces lie within a pixel of the circle.
    // Its controls take more room with a larger font: the dialog grows until the
    // preview is as wide as at the usual font (and at least as high; the square
    // drawing is fitted to the width, so the hole is drawn the same).
    const QSize wanted(336, 758);
    d.resize(780, 780);
    ASSERT_TRUE(WaitForStableSizes({&d, preview.viewport()}));
    for (int round = 0; round < 3 && preview.viewport()->size() != wanted; ++round) {
        d.resize(d.size() + wanted - preview.viewport()->size());
        ASSERT_TRUE(WaitForStableSizes({&d, preview.viewport()}));
    }
    ASSERT_EQ(preview.viewport()->width(), wanted.width());
    ASSERT_GE(preview.viewport()->height(), wanted.height());
    auto* islands = Control<QCheckBox>(d, 1145);
    ASSERT_NE(islands, nullptr);
    for (const bool clockwise : {false, true}) {
        if (islands->isChecked() != clockwise)
            QTest::mouseClick(islands, Qt::LeftButton, Qt::NoModifier, QPoint(8, islands->height() / 2));
        ASSERT_EQ(islands->isChecked(), clockwise);
        QTest::mouseClick(Control(d, 2250), Qt::LeftButton);
        // The preview fits itself once it has its size.
        QSize size;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QSize now = preview.viewport()->size();
            const bool same = now == size;
            size = now;
            QTest::qWait(20);
            return same;
        }));
        CCurve* hole = HolePath(d.Logic().Engine().GetPath());
        ASSERT_NE(hole, nullptr) << clockwise;
        const CRect2D box = hole->GetExtents();
        const CPoint2D centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        const double r = box.Width() / 2;
        const QImage picture = preview.PaintNow();
        const QPoint c = preview.WorldToClient(centre);
        const double pixels = std::hypot(preview.WorldToClient(CPoint2D(centre.x + r, centre.y)).x() - c.x(), 0.0);
        ASSERT_GT(pixels, 40.0) << clockwise;
        // Inside the hole, away from its edge, nothing but the background.
        const QRgb background = picture.pixel(c);
        int drawnInside = 0;
        for (int y = c.y() - static_cast<int>(pixels); y <= c.y() + pixels; ++y)
            for (int x = c.x() - static_cast<int>(pixels); x <= c.x() + pixels; ++x)
                if (std::hypot(x - c.x(), y - c.y()) < 0.7 * pixels && picture.pixel(x, y) != background)
                    ++drawnInside;
        EXPECT_EQ(drawnInside, 0) << "islands clockwise " << clockwise;
        // Along the circle, drawn within a pixel everywhere.
        int missing = 0;
        for (int i = 0; i < 360; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 360.0;
            const QPoint p = preview.WorldToClient(CPoint2D(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
            bool drawn = false;
            for (int dy = -1; dy <= 1 && !drawn; ++dy)
                for (int dx = -1; dx <= 1 && !drawn; ++dx)
                    drawn = picture.pixel(p.x() + dx, p.y() + dy) != background;
            missing += drawn ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "islands clockwise " << clockwise;
    }
    GetOptions() = COpzioni();
}

}  // namespace
