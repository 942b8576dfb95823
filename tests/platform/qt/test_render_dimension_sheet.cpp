// Linear, ordinate, radial and diameter dimensions with the entities they
// measure, drawn by the painter device, against the stored picture.

#include "core/geometry/LengthTolerance.h"
#include "core/model/CDimLinear.h"
#include "core/model/CDimOrdinate.h"
#include "core/model/CDimRadial.h"
#include "core/model/CDrawContext.h"
#include "core/model/CQVKCurves.h"
#include "core/model/TextLayout.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestSupport.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Dimension lines, extension lines and text get different colour numbers (1, 3 and 5), so a part
// drawn in another part's colour changes the picture. The face name must be one the font services
// and Qt both know.
CDimensionStyle SheetStyle(const std::string& face)
{
    CDimensionStyle s;
    s.name = "Sheet";
    s.featureScale = 1.0f;
    s.arrowSize = 4.0f;
    s.textHeight = 10.0f;
    s.textOffset = 1.0f;
    s.extLineOffset = 2.0f;
    s.extendBeyondDimLines = 3.0f;
    s.linearPrecision = 1;
    s.centerMarkType = 1;
    s.centerMarkSize = 4.0f;
    s.dimLineColour = 1;
    s.extLineColour = 3;
    s.textColour = 5;
    s.textStyle.fontFace = face;
    return s;
}

// Lays the entities out so that each dimension has its own place on the 400 by 300 sheet. Changing
// a coordinate, a colour or the order changes the drawing and so calls for a new stored picture.
void BuildSheet(CQVKCurves& curves, const CDimensionStyle& style)
{
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(30, 200), CPoint2D(170, 240), CurveKind::Line);
    line->color = 7;
    CCurve* horizontal = curves.AddNewCurve(nullptr);
    LinearDimPickParams pick;
    pick.Entity = line;
    pick.PickPoint = CPoint2D(100, 270);
    pick.Orientation = LinearOrientation::Horizontal;
    pick.Style = &style;
    MakeLinearDimension(*horizontal, pick);
    CCurve* aligned = curves.AddNewCurve(nullptr);
    // The same parameters are used again with the entity and style kept; only the orientation and
    // the point change. This point lies below the measured line, the first one above it, so the
    // two dimensions don't overlap.
    pick.Orientation = LinearOrientation::Aligned;
    pick.PickPoint = CPoint2D(90, 190);
    MakeLinearDimension(*aligned, pick);
    // Too short for its text: the text moves beside the line.
    CCurve* shortOne = curves.AddNewCurve(nullptr);
    // Here the two definition points are given directly, 12 units apart, with no entity to take
    // them from. Two arrows of size 4 leave only 4 units between them.
    LinearDimParams full;
    full.DefPoint1 = CPoint2D(30, 150);
    full.DefPoint2 = CPoint2D(42, 150);
    full.LinePoint = CPoint2D(36, 130);
    full.Orientation = LinearOrientation::Horizontal;
    full.Style = &style;
    MakeLinearDimensionFull(*shortOne, full);

    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(280, 200, 40);
    circle->color = 7;
    CCurve* radius = curves.AddNewCurve(nullptr);
    RadialDimPickParams radial;
    radial.Entity = circle;
    radial.PickPoint = CPoint2D(340, 250);
    radial.Style = &style;
    MakeRadialDimension(*radius, radial);
    CCurve* diameter = curves.AddNewCurve(nullptr);
    // The radius was picked about 78 units from the centre, outside the circle of radius 40; this
    // point is about 32 away, inside it, so both placements are drawn.
    radial.PickPoint = CPoint2D(250, 190);
    radial.Diameter = 1;
    MakeRadialDimension(*diameter, radial);

    // The features lie 20, 60 and 120 units to the right of the origin at x = 180. Only the first
    // dimension is given an origin and a leader end.
    const double xs[] = {200, 240, 300};
    CCurve* previous = nullptr;
    for (double x : xs) {
        CCurve* ordinate = curves.AddNewCurve(nullptr);
        if (!previous) {
            OrdinateDimParams p;
            p.Origin = CPoint2D(180, 40);
            p.FeaturePoint = CPoint2D(x, 40);
            p.LeaderEnd = CPoint2D(x + 10, 110);
            p.Style = &style;
            MakeOrdinateDimensionFull(*ordinate, p);
        } else {
            // A continued dimension is built from the one before it, so the loop must run in this
            // order and hand each new one on.
            MakeContinuedOrdinateDimension(*ordinate, &curves, *previous, CPoint2D(x, 40));
        }
        previous = ordinate;
    }
    CCurve* datum = curves.AddNewCurve(nullptr);
    datum->MakeSegment(CPoint2D(180, 40), CPoint2D(320, 40), CurveKind::Line);
    datum->color = 8;
}

TEST(RenderDimensionSheet, DrawingMatchesTheStoredPicture)
{
    const double savedTolerance = LengthTolerance;
    // The tolerance is a global used by the geometry. A fixed value keeps the picture from
    // depending on what an earlier test left behind.
    LengthTolerance = 1e-6;
    // The services are static so that the font file is loaded once and the pointers installed
    // below stay valid for as long as they are in use.
    static CFreeTypeFontService fonts(false);
    static CFreeTypeOutlineService outlines(false);
    static const bool fontsAdded = fonts.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf") &&
                                   outlines.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf");
    ASSERT_TRUE(fontsAdded);
    SetTextFontService(&fonts);
    SetTextOutlineService(&outlines);

    CQImageDevice device(kWidth, kHeight);
    // Qt keeps its own font list, so the same file is registered a third time; otherwise text
    // would be measured with one face and painted with another.
    const int fontId = QFontDatabase::addApplicationFont(
        QString::fromStdString((TestDataFolder() / "fonts" / "DejaVuSans.ttf").string()));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    ASSERT_FALSE(families.isEmpty());
    device.SetFaceSubstitute(families.front().toStdString());

    CQVKCurves curves;
    BuildSheet(curves, SheetStyle(families.front().toStdString()));
    // Drawing y grows upwards and device y downwards: with a scale of -1 and an origin of 300, a
    // point at y = 200 falls on row 100.
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originY = kHeight;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    // The box is in drawing coordinates, so its top is 300 and its bottom 0.
    const CRect2D box(0, kHeight, kWidth, 0);
    dc.visibleBox = &box;
    // The context only points to the device, mapping, palette and box, so all of them must live
    // until End.
    dc.Begin();
    curves.DrawAll(dc);
    dc.End();
    LengthTolerance = savedTolerance;
    // The text services are taken out only after drawing, since the texts need them until then.
    SetTextFontService(nullptr);
    SetTextOutlineService(nullptr);

    const ImageCompareResult r =
        CompareWithReference(device.Image(), TestDataFolder() / "render" / "dimension_sheet.png",
                             std::filesystem::temp_directory_path() / "ombrix-render");
    EXPECT_TRUE(r.matches) << r.message;
}

}  // namespace
