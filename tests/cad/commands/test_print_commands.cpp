// The drawing limits, the placing of a new print area and the calibration of
// the background image, typed through the command line.

#include "CommandTestHost.h"
#include "cad/commands/print/PrintCommands.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/settings/CRasterCalibration.h"
#include "platform/base/Folders.h"
#include "platform/gdi/RgbaBitmap.h"
#include "platform/image/TiffEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Entries run in order, each as a finished line, so a command's name, its points and its options
// can be given in one list. A command left waiting goes on with the next call of Type.
void Type(CommandFixture& f, std::initializer_list<const char*> entries)
{
    for (const char* e : entries)
        f.core->RunCommandString(e);
}

// A white picture of width x 10 pixels at 25.4 DPI (1 mm a pixel) as the drawing's background.
std::string AddBackground(CommandFixture& f, int width, const std::string& name = "scan")
{
    // The program makes its data folder at start-up; the calibration file lives there.
    std::filesystem::create_directories(GetDataFolder());
    // The path is also the key under which the calibration is stored, so pictures that must not
    // share a pixel size need different names.
    const auto file = TestHome() / (name + ".tif");
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(width, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->Set(x, y, RgbaPixel{255, 255, 255, 255});
    const std::vector<uint8_t> bytes = EncodeTiff(*bitmap, 25.4);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is loaded below.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Exactly a millimetre a pixel to start with (the file's resolution is stored rounded).
    EXPECT_TRUE(CRasterCalibration().SetPixelDimension(file.string(), 1.0));
    // The path has to be set before LoadRaster, which is given no file name of its own.
    f.drawing.rasterFile = file.string();
    EXPECT_EQ(f.drawing.LoadRaster(true), 1);
    return file.string();
}

}  // namespace

// Rectangles are written left, top, right, bottom. When the typed rectangle doesn't cover the
// drawing, the limits grow to hold both: typed 10 to 20 around a line from (-5, 0) to (200, 30)
// gives -5 to 200 and 0 to 30, with a message. One that covers it all is kept as typed.
TEST(LimitsCommand, TwoCornersInAnyOrderGiveTheRectangle)
{
    struct Case {
        const char* name;
        bool drawingAround;
        const char* first;
        const char* second;
        CRect2D limits;
        bool expanded;
    } cases[] = {
        {"empty drawing", false, "100,0", "0,50", CRect2D(0, 50, 100, 0), false},
        {"around part of a drawing", true, "10,10", "20,20", CRect2D(-5, 30, 200, 0), true},
        {"around all of it", true, "-10,-10", "300,300", CRect2D(-10, 300, 300, -10), false},
    };
    for (const Case& c : cases) {
        CommandFixture f;
        if (c.drawingAround) {
            f.AddLine(-5, 0, 200, 30);
            // Brings the extents up to date with the new line before the command compares them
            // with the typed corners.
            f.Curves().RecalcExtents(false);
        }
        Type(f, {"LIMITS", c.first});
        // The first corner was accepted and the command now waits for the second.
        EXPECT_EQ(f.State().step, 413) << c.name;
        Type(f, {c.second});
        EXPECT_EQ(f.State().commandId, 0) << c.name;
        EXPECT_DOUBLE_EQ(f.drawing.limits.left, c.limits.left) << c.name;
        EXPECT_DOUBLE_EQ(f.drawing.limits.right, c.limits.right) << c.name;
        EXPECT_DOUBLE_EQ(f.drawing.limits.bottom, c.limits.bottom) << c.name;
        EXPECT_DOUBLE_EQ(f.drawing.limits.top, c.limits.top) << c.name;
        // Giving a rectangle also switches the limits on, without a separate ON.
        EXPECT_EQ(f.drawing.limitsOn, 1) << c.name;
        EXPECT_EQ(f.PaneHas("Limits expanded to actual drawing size!"), c.expanded) << c.name;
    }
}

// ON and OFF change only the switch. The repeated corner (5, 5) would make an empty rectangle, so
// the command stays at the second corner and the old limits, with 3 on the right, remain.
TEST(LimitsCommand, OnAndOffKeepTheRectangleAndASecondCornerOnTheFirstIsIgnored)
{
    CommandFixture f;
    f.drawing.limits = CRect2D(1, 2, 3, 0);
    Type(f, {"LIMITS", "ON"});
    EXPECT_EQ(f.drawing.limitsOn, 1);
    Type(f, {"LIMITS", "OFF"});
    EXPECT_EQ(f.drawing.limitsOn, 0);
    EXPECT_DOUBLE_EQ(f.drawing.limits.right, 3);
    Type(f, {"LIMITS", "5,5", "5,5"});
    EXPECT_EQ(f.State().step, 413);
    EXPECT_DOUBLE_EQ(f.drawing.limits.right, 3);
}

TEST(PrintAreaSteps, ByCentreAndByCornersInsertTheActiveArea)
{
    for (const bool corners : {false, true}) {
        CommandFixture f;
        auto sheet = std::make_unique<CCurve>();
        // The paper size survives only when placing by centre. By corners it is replaced by the
        // picked rectangle, which is why the checks at the end expect two different sizes.
        PrintSheetValues v;
        v.paperWidth = 100;
        v.paperHeight = 50;
        v.rotation = 0.5;
        MakePrintSheet(*sheet, f.Curves(), v);
        // The sheet is moved into the call, so the test must not use it afterwards and finds the
        // placed one again through the active print sheet.
        StartPrintAreaPlacement(*f.core, std::move(sheet), corners);
        if (corners) {
            EXPECT_EQ(f.State().step, 410);
            EXPECT_EQ(f.LastLine(), "Specify first vertex: ");
            // The second "0,0" falls on the first corner and is ignored, leaving step 411 open.
            // The corner (40, -20) then gives the centre (20, -10) and a size of 40 x 20, positive
            // although y runs downwards.
            Type(f, {"0,0", "0,0"});
            EXPECT_EQ(f.State().step, 411);
            Type(f, {"40,-20"});
        } else {
            EXPECT_EQ(f.State().step, 409);
            EXPECT_EQ(f.LastLine(), "Pick center point of printing area: ");
            f.core->MouseMove(CPoint2D(10, 10));
            EXPECT_EQ(f.core->CurvaDin1.color, 1);
            Type(f, {"10,10"});
        }
        EXPECT_EQ(f.State().commandId, 0);
        CCurve* placed = f.Curves().FindCurveById(GetActivePrintSheet(f.Curves(), nullptr));
        // Both pointers are asserted before use: a missing sheet ends the test here instead of
        // crashing it.
        ASSERT_NE(placed, nullptr);
        const CPrintSheetData* d = GetPrintSheetData(*placed);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(IsActivePrintSheet(*placed));
        EXPECT_EQ(f.Switches().showPrintArea, 1);
        EXPECT_TRUE(f.PaneHas("New printing layout inserted"));
        EXPECT_DOUBLE_EQ(d->centre.x, corners ? 20.0 : 10.0);
        EXPECT_DOUBLE_EQ(d->centre.y, corners ? -10.0 : 10.0);
        EXPECT_DOUBLE_EQ(d->paperWidth, corners ? 40.0 : 100.0);
        EXPECT_DOUBLE_EQ(d->paperHeight, corners ? 20.0 : 50.0);
    }
}

// The picture starts at 1 mm a pixel, so points 200 units apart span 200 pixels. A typed 50 gives
// 50 / 200 = 0.25 mm a pixel, 100 gives 0.5, and the sign of -50 is dropped.
TEST(CalibrationSteps, TwoHundredPixelsTypedAsFiftyGiveAQuarterMillimetre)
{
    struct Case {
        const char* typed;
        double pixelSize;
    } cases[] = {{"50", 0.25}, {"-50", 0.25}, {"100", 0.5}};
    for (const Case& c : cases) {
        CommandFixture f;
        // A file of its own: the calibration of the one before stays stored.
        const std::string file = AddBackground(f, 400, std::string("scan") + c.typed);
        // Moves the picture off the origin, so that the zeros checked at the end prove it was
        // placed again.
        f.drawing.rasterFrame.Offset(30, 40);
        StartImageCalibration(*f.core);
        EXPECT_EQ(f.LastLine(), "Click the first vertex of calibration segment : ");
        Type(f, {"0,0", "200,0"});
        EXPECT_EQ(f.LastLine(), "Specify the calibration length  (mm) : ");
        Type(f, {c.typed});
        EXPECT_EQ(f.State().commandId, 0) << c.typed;
        EXPECT_NEAR(CRasterCalibration().GetPixelDimension(file, 0.0), c.pixelSize, 1e-9) << c.typed;
        // An independent reader of the calibration file.
        const std::string stored = CommandOutput("crudini --get '" + CRasterCalibration().GetPath().string() + "' '" +
                                                 file + "' PixelDimension 2>/dev/null");
        // If the tool prints nothing, atof gives 0 and the check fails rather than passing
        // unnoticed.
        EXPECT_NEAR(std::atof(stored.c_str()), c.pixelSize, 1e-8) << stored;
        // Placed again at the origin with the new size.
        EXPECT_DOUBLE_EQ(f.drawing.rasterFrame.left, 0.0);
        EXPECT_DOUBLE_EQ(f.drawing.rasterFrame.bottom, 0.0);
        // 400 pixels at 0.25 mm make a picture 100 wide.
        EXPECT_NEAR(f.drawing.rasterFrame.right, 400 * c.pixelSize, 1e-9);
    }
}

// Text and zero are both refused, and the prompt then spells out the unit. The two points are
// kept: after the wrong entries "50" alone finishes the calibration.
TEST(CalibrationSteps, AWrongLengthAsksAgainWithTheUnitName)
{
    CommandFixture f;
    const std::string file = AddBackground(f, 400);
    StartImageCalibration(*f.core);
    Type(f, {"0,0", "200,0"});
    for (const char* wrong : {"abc", "0"}) {
        Type(f, {wrong});
        EXPECT_TRUE(f.PaneHas("Wrong value....")) << wrong;
        EXPECT_EQ(f.State().step, 416) << wrong;
        EXPECT_EQ(f.LastLine(), "Specify the calibration length  (millimeter) : ") << wrong;
    }
    // A refused length must leave the stored size of 1.0 alone. The default of -1.0 would come
    // back if the entry were missing.
    EXPECT_EQ(CRasterCalibration().GetPixelDimension(file, -1.0), 1.0);
    Type(f, {"50"});
    EXPECT_NEAR(CRasterCalibration().GetPixelDimension(file, -1.0), 0.25, 1e-9);
}
