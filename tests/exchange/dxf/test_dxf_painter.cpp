// Painting a DXF drawing onto a recording device: the view window and its
// mapping, zoom to extents, what is drawn and what is left out, dashes,
// colours and the placing of texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"
#include "exchange/dxf/DxfPainter.h"
#include "platform/gdi/RecordingDevice.h"

namespace {

std::string Minimal(const std::string& entities, const std::string& blocks = "", const std::string& tables = "")
{
    return tables + "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// Paints the text's model space into a 400 x 300 window at zoom 1.
std::vector<std::string> Paint(const std::string& bytes, CDxfDrawing* keep = nullptr)
{
    CDxfDrawing local;
    CDxfDrawing& dxf = keep ? *keep : local;
    dxf.Create();
    EXPECT_TRUE(DxfLoadMemory(*dxf.Database(), 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    dxf.SetViewWindow(0, 0, 400, 300);
    CRecordingDevice device(400, 300);
    dxf.Paint(device);
    return device.Calls();
}

int Count(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

}  // namespace

TEST(DxfPainter, ViewWindowAndZoomToExtents)
{
    DxfDatabase db;
    DxfSetViewWindow(db, 0, 0, 400, 300);
    EXPECT_EQ(DxfMapPoint(db.view, 0, 0), (DevicePoint{0, 300}));
    EXPECT_EQ(DxfMapPoint(db.view, 1, 1), (DevicePoint{20, 280}));
    EXPECT_DOUBLE_EQ(db.view.world_right, 20.0);
    EXPECT_DOUBLE_EQ(db.view.world_top, 15.0);

    const DxfRect box{50, 0, 0, 100};
    const struct {
        int w, h;
        double origin_y;
    } cases[] = {{410, 210, -1.25}, {410, 310, -13.75}};
    for (const auto& c : cases) {
        DxfSetViewWindow(db, 0, 0, c.w, c.h);
        DxfZoomExtents(db, &box);
        EXPECT_DOUBLE_EQ(db.view.zoom, 0.2);
        EXPECT_DOUBLE_EQ(db.view.origin_x, -1.25);
        EXPECT_DOUBLE_EQ(db.view.origin_y, c.origin_y);
    }
    // A box without height or an empty drawing divide by nothing.
    const DxfRect flat{5, 0, 5, 100};
    DxfZoomExtents(db, &flat);
    EXPECT_GT(db.view.zoom, 0.0);
    DxfZoomExtents(db);
    EXPECT_GT(db.view.zoom, 0.0);

    const DxfRect empty = DxfGetExtents(db);
    EXPECT_LT(empty.top, empty.bottom);
    EXPECT_GT(empty.left, empty.right);
}

TEST(DxfPainter, ExtentsOfTheModelSpace)
{
    CDxfDrawing dxf;
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nICE\n70\n1\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
    Paint(Minimal("0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n"
                  "0\nARC\n10\n0\n20\n0\n40\n2\n50\n0\n51\n90\n"                 // top reaches 2, left 0
                  "0\nLWPOLYLINE\n90\n2\n10\n20\n20\n0\n42\n1\n10\n30\n20\n0\n"  // half circle below
                  "0\nINSERT\n2\nB\n10\n100\n20\n100\n50\n90\n"
                  "0\nCIRCLE\n8\nICE\n10\n1000\n20\n1000\n40\n1\n"
                  "0\nPOINT\n10\n-500\n20\n0\n",
                  "0\nBLOCK\n2\nB\n10\n10\n20\n0\n0\nLINE\n10\n10\n20\n0\n11\n12\n21\n0\n0\nENDBLK\n", tables),
          &dxf);
    const DxfRect r = dxf.GetExtents();
    EXPECT_DOUBLE_EQ(r.left, 0.0);
    EXPECT_NEAR(r.bottom, -5.0, 1e-9);  // the bulge of radius 5 below y = 0
    EXPECT_NEAR(r.right, 100.0, 1e-9);  // the block's base point lands on the insertion point
    EXPECT_NEAR(r.top, 102.0, 1e-9);    // rotated by 90 degrees the block line goes up
}

TEST(DxfPainter, EntitiesAndWhatIsLeftOut)
{
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nICE\n70\n1\n6\nCONTINUOUS\n0\nL"
                               "AYER\n2\nOFF\n62\n-1\n6\nCONTINUOUS\n0\nENDTAB\n"
                               "0\nENDSEC\n";
    // A circle of radius 1 at zoom 1 and base 20: 26 pieces.
    auto calls = Paint(Minimal("0\nCIRCLE\n10\n5\n20\n5\n40\n1\n"));
    EXPECT_EQ(Count(calls, "LineTo"), 26);
    calls = Paint(Minimal("0\nCIRCLE\n10\n5\n20\n5\n40\n0.001\n0\nCIRCLE\n10\n5\n20\n5\n40\n1000\n"));
    EXPECT_EQ(Count(calls, "LineTo"), 8 + 100);
    // Frozen, off, paper space: nothing.
    calls = Paint(Minimal("0\nLINE\n8\nICE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nLINE\n8\nOFF\n10\n0\n20\n0\n11\n1\n21\n1\n"
                          "0\nLINE\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1\n",
                          "", tables));
    EXPECT_EQ(Count(calls, "LineTo"), 0);
    calls = Paint(Minimal("0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n0\nPOINT\n10\n1\n20\n1\n"
                          "0\nSOLID\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MoveTo 20 280"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 40 280"), calls.end());
    EXPECT_EQ(Count(calls, "SetPixel 20 280"), 1);
    // The solid's corners in the order 1, 2, 4, 3.
    EXPECT_EQ(Count(calls, "Polygon 4 0 300 20 300 20 280 0 280"), 1);
    // A self-inserting block ends.
    calls = Paint(Minimal("0\nINSERT\n2\nSELF\n10\n0\n20\n0\n",
                          "0\nBLOCK\n2\nSELF\n0\nINSERT\n2\nSELF\n10\n1\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
                          "0\nENDBLK\n"));
    EXPECT_GT(Count(calls, "LineTo"), 10);
}

TEST(DxfPainter, DashesContinueAcrossVertices)
{
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n"
        "0\nLTYPE\n2\nFINE\n73\n2\n40\n0.2\n49\n0.1\n49\n-0.1\n0\nENDTAB\n0\nENDSEC\n";
    // 0.6 and 0.6: a dash of 0.5, a gap, then the second segment starts 0.1 into the gap.
    auto calls =
        Paint(Minimal("0\nLWPOLYLINE\n6\nDASHED\n90\n3\n10\n0\n20\n0\n10\n0.6\n20\n0\n10\n1.2\n20\n0\n", "", tables));
    const std::vector<std::string> want = {"MoveTo 0 300", "LineTo 10 300", "MoveTo 12 300", "MoveTo 15 300",
                                           "LineTo 24 300"};
    auto at = std::find(calls.begin(), calls.end(), want[0]);
    ASSERT_NE(at, calls.end());
    std::vector<std::string> got;
    for (; at != calls.end() && got.size() < want.size(); ++at)
        if (at->rfind("MoveTo", 0) == 0 || at->rfind("LineTo", 0) == 0)
            got.push_back(*at);
    EXPECT_EQ(got, want);
    // A pattern shorter than 5 device units draws solid.
    calls = Paint(Minimal("0\nLINE\n6\nFINE\n10\n0\n20\n0\n11\n10\n21\n0\n", "", tables));
    EXPECT_EQ(Count(calls, "LineTo"), 1);
    EXPECT_EQ(Count(calls, "MoveTo"), 1);
}

TEST(DxfPainter, ColoursAndTexts)
{
    EXPECT_EQ(DxfColorOf(1), DeviceRgb(255, 0, 0));
    EXPECT_EQ(DxfColorOf(7), DeviceRgb(255, 255, 255));
    EXPECT_EQ(DxfColorOf(8), DeviceRgb(128, 128, 128));
    const ColorRef first_hue[10] = {DeviceRgb(255, 0, 0),     DeviceRgb(255, 127, 127), DeviceRgb(204, 0, 0),
                                    DeviceRgb(204, 102, 102), DeviceRgb(153, 0, 0),     DeviceRgb(153, 76, 76),
                                    DeviceRgb(127, 0, 0),     DeviceRgb(127, 63, 63),   DeviceRgb(76, 0, 0),
                                    DeviceRgb(76, 38, 38)};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DxfColorOf(10 + i), first_hue[i]) << i;
    EXPECT_EQ(DxfColorOf(250), DeviceRgb(51, 51, 51));
    EXPECT_EQ(DxfColorOf(255), DeviceRgb(255, 255, 255));

    DxfViewRecord view;  // zoom 1, base scale 20
    DxfTextData t;
    t.height = 2.5;
    t.width_factor = 0.8;
    DxfTextFont f = DxfMakeTextFont(view, t, nullptr, DxfPlacement{}, false, 96);
    EXPECT_EQ(f.height, -75);
    EXPECT_EQ(f.width, 30);
    t.height = 0.05;
    EXPECT_EQ(DxfMakeTextFont(view, t, nullptr, DxfPlacement{}, false, 96).height, -1);
    t.height = 1;
    t.rotation = 30;
    DxfPlacement block;
    block.rotation = 60;
    EXPECT_EQ(DxfMakeTextFont(view, t, nullptr, block, false, 96).escapement, 900);
    DxfTextData m;
    m.height = 1;
    m.second = {0, 1, 0};
    EXPECT_EQ(DxfMakeTextFont(view, m, nullptr, DxfPlacement{}, true, 96).escapement, 900);

    const DxfTextOutput right = DxfPlaceText(258, {100, 100}, 40, 10, 0.0);
    EXPECT_EQ(right.point, (DevicePoint{100, 100}));
    EXPECT_EQ(right.align.horizontal, TextHAlign::Right);
    EXPECT_EQ(right.align.vertical, TextVAlign::Bottom);
    const DxfTextOutput left = DxfPlaceText(0, {100, 100}, 40, 10, 0.0);
    EXPECT_EQ(left.point, (DevicePoint{100, 102}));  // 0.2 x cy lower
    EXPECT_EQ(left.align.horizontal, TextHAlign::Left);

    auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 10; };
    EXPECT_EQ(DxfWrapParagraph("one two three", 80, width), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(DxfWrapParagraph("enormousword a", 50, width), (std::vector<std::string>{"enormousword", "a"}));
    EXPECT_EQ(DxfWrapParagraph("one two three", 0, width), (std::vector<std::string>{"one two three"}));
    EXPECT_EQ(DxfWrapParagraph("a  b", 80, width), (std::vector<std::string>{"a  b"}));

    // A white text on a light background is drawn black; an MTEXT of two
    // paragraphs of height 2 puts its second line 3 units (60 device units) lower.
    const auto calls = Paint(Minimal("0\nTEXT\n62\n7\n10\n1\n20\n1\n40\n2.5\n1\nHello\n"
                                     "0\nMTEXT\n10\n5\n20\n10\n40\n2\n1\nup\\Pdown\n"));
    EXPECT_GE(Count(calls, "SetTextColor"), 1);
    std::vector<std::string> texts;
    for (const auto& c : calls)
        if (c.rfind("TextOut", 0) == 0)
            texts.push_back(c);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "TextOut 100 100 \"up\"");
    EXPECT_EQ(texts[2], "TextOut 100 160 \"down\"");
}

// Texts are drawn at their angle: the text is output at its point turned about
// that point (counter-clockwise as seen), the transform put back after it;
// an unrotated text is output without a transform.
TEST(DxfPainter, TextsAreTurnedAboutTheirOutputPoint)
{
    const WorldTransform t{0.5, -0.25, 2.0, 1.0, 10.0, -4.0};
    const WorldTransform u{1.0, 0.0, 0.0, -1.0, 3.0, 7.0};
    const WorldTransform both = DxfComposeTransforms(t, u);
    // Point (2, 3): t gives (17, -1.5), u then (20, 8.5).
    EXPECT_DOUBLE_EQ(2 * both.eM11 + 3 * both.eM21 + both.eDx, 20.0);
    EXPECT_DOUBLE_EQ(2 * both.eM12 + 3 * both.eM22 + both.eDy, 8.5);

    const struct {
        const char* entity;
        double degrees;
    } cases[] = {
        {"0\nTEXT\n10\n5\n20\n10\n40\n2.5\n50\n30\n1\nTurned\n", 30.0},
        {"0\nTEXT\n10\n5\n20\n10\n40\n2.5\n50\n-90\n1\nDown\n", -90.0},
        {"0\nMTEXT\n10\n5\n20\n10\n40\n2\n11\n0\n21\n1\n1\nUp\n", 90.0},
        {"0\nTEXT\n10\n5\n20\n10\n40\n2.5\n1\nLevel\n", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        const auto calls = Paint(Minimal(c.entity));
        const auto out =
            std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("TextOut", 0) == 0; });
        ASSERT_NE(out, calls.end());
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(out->c_str(), "TextOut %d %d", &x, &y), 2);
        const bool level = c.degrees == 0.0;
        ASSERT_EQ(Count(calls, "SetWorldTransform"), level ? 0 : 2);
        if (level)
            continue;
        const auto turn = std::find_if(calls.begin(), calls.end(),
                                       [](const std::string& s) { return s.rfind("SetWorldTransform", 0) == 0; });
        ASSERT_LT(turn, out);
        double m[6] = {};
        ASSERT_EQ(std::sscanf(turn->c_str(), "SetWorldTransform %lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3],
                              &m[4], &m[5]),
                  6);
        const double a = c.degrees * std::numbers::pi / 180.0;
        EXPECT_NEAR(m[0], std::cos(a), 1e-9);
        EXPECT_NEAR(m[1], -std::sin(a), 1e-9);
        EXPECT_NEAR(m[2], std::sin(a), 1e-9);
        EXPECT_NEAR(m[3], std::cos(a), 1e-9);
        // The output point stays where it is.
        EXPECT_NEAR(x * m[0] + y * m[2] + m[4], x, 1e-6);
        EXPECT_NEAR(x * m[1] + y * m[3] + m[5], y, 1e-6);
        const auto back =
            std::find_if(out, calls.end(), [](const std::string& s) { return s.rfind("SetWorldTransform", 0) == 0; });
        ASSERT_NE(back, calls.end());
        EXPECT_EQ(*back, "SetWorldTransform 1 0 0 1 0 0");
    }
}

TEST(DxfPainter, HatchLinesInsideTheirLoops)
{
    // A square from (1, 1) to (11, 11) with a square island from (4, 4) to
    // (8, 8), hatched with lines along X 2.5 apart (at y 2.5, 5, 7.5 and 10).
    auto square = [](double lo, double hi, const char* flags) {
        const std::string a = std::to_string(lo), b = std::to_string(hi);
        return std::string("92\n") + flags + "\n72\n0\n73\n1\n93\n4\n10\n" + a + "\n20\n" + a + "\n10\n" + b +
               "\n20\n" + a + "\n10\n" + b + "\n20\n" + b + "\n10\n" + a + "\n20\n" + b + "\n97\n0\n";
    };
    auto hatch = [&](const std::string& dashes, bool island) {
        return "0\nHATCH\n2\nLINES\n70\n0\n91\n" + std::string(island ? "2" : "1") + "\n" + square(1, 11, "3") +
               (island ? square(4, 8, "2") : std::string()) +
               "75\n1\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n2.5\n" + dashes + "98\n0\n";
    };
    auto lines = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0)
                out.push_back(c);
        return out;
    };
    // Device: x = 20 x, y = 300 - 20 y.
    EXPECT_EQ(lines(Paint(Minimal(hatch("79\n0\n", false)))),
              (std::vector<std::string>{"MoveTo 20 250", "LineTo 220 250", "MoveTo 20 200", "LineTo 220 200",
                                        "MoveTo 20 150", "LineTo 220 150", "MoveTo 20 100", "LineTo 220 100"}));
    // The island is left out (the line at y 5 and 7.5 crosses it).
    EXPECT_EQ(lines(Paint(Minimal(hatch("79\n0\n", true)))),
              (std::vector<std::string>{"MoveTo 20 250", "LineTo 220 250", "MoveTo 20 200", "LineTo 80 200",
                                        "MoveTo 160 200", "LineTo 220 200", "MoveTo 20 150", "LineTo 80 150",
                                        "MoveTo 160 150", "LineTo 220 150", "MoveTo 20 100", "LineTo 220 100"}));
    // Dashes of 5 and gaps of 5 counted from the line's origin at x 0.
    const std::vector<std::string> dashed = lines(Paint(Minimal(hatch("79\n2\n49\n5\n49\n-5\n", false))));
    ASSERT_GE(dashed.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(dashed.begin(), dashed.begin() + 4),
              (std::vector<std::string>{"MoveTo 20 250", "LineTo 100 250", "MoveTo 200 250", "LineTo 220 250"}));
    // A solid hatch: a line for every device row of the square, none outside it.
    const std::string solid = "0\nHATCH\n2\nSOLID\n70\n1\n91\n1\n" + square(1, 11, "3") + "75\n0\n76\n1\n98\n0\n";
    const std::vector<std::string> rows = lines(Paint(Minimal(solid)));
    EXPECT_GE(rows.size(), 2u * 199);
    EXPECT_LE(rows.size(), 2u * 201);
    for (const std::string& c : rows) {
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.c_str() + 7, "%d %d", &x, &y), 2) << c;
        EXPECT_TRUE(x == 20 || x == 220) << c;
        EXPECT_TRUE(y >= 80 && y <= 280) << c;
    }
    // The extents take the hatch's loops.
    CDxfDrawing dxf;
    Paint(Minimal(solid), &dxf);
    const DxfRect box = dxf.GetExtents();
    EXPECT_DOUBLE_EQ(box.left, 1.0);
    EXPECT_DOUBLE_EQ(box.top, 11.0);
}
